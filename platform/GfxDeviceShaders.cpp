// The one shader program that stands in for the fixed-function stage 0, the alpha test and
// the transforms, and the uniforms that feed it the device's current state.
#include "platform/GfxDeviceImpl.h"

#include <cstdio>

namespace
{

const char* vertexShaderSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uMatrix;
uniform vec2 uPixelShift;
out vec4 vColor;
out vec2 vUV;
void main()
{
    // The matrix holds the row-vector product world x view x projection, stored row by row,
    // which GLSL reads as columns: M * v is then the row-vector transform.
    vec4 p = uMatrix * vec4(aPosition, 1.0);
    p.x += p.w * uPixelShift.x;
    p.y -= p.w * uPixelShift.y;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vColor = aColor;
    vUV = aUV;
}
)";

const char* fragmentShaderSource = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
uniform vec4 uFactor;
uniform ivec3 uColorStage;
uniform ivec3 uAlphaStage;
uniform int uAlphaFunc;
uniform float uAlphaRef;
out vec4 fragColor;
vec4 argument(int a, vec4 t)
{
    if (a == 2) return t;
    if (a == 3) return uFactor;
    return vColor;
}
vec4 operation(int op, vec4 a1, vec4 a2)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return min(a1 * a2 * 2.0, vec4(1.0));
    if (op == 6) return min(a1 * a2 * 4.0, vec4(1.0));
    if (op == 7) return min(a1 + a2, vec4(1.0));
    return vColor;
}
void main()
{
    vec4 t = texture(uTexture, vUV);
    vec3 rgb = operation(uColorStage.x, argument(uColorStage.y, t), argument(uColorStage.z, t)).rgb;
    float a = operation(uAlphaStage.x, argument(uAlphaStage.y, t), argument(uAlphaStage.z, t)).a;
    if (uAlphaFunc != 0) {
        float a8 = floor(a * 255.0 + 0.5);
        bool pass = true;
        if (uAlphaFunc == 1) pass = false;
        else if (uAlphaFunc == 2) pass = a8 < uAlphaRef;
        else if (uAlphaFunc == 3) pass = a8 == uAlphaRef;
        else if (uAlphaFunc == 4) pass = a8 <= uAlphaRef;
        else if (uAlphaFunc == 5) pass = a8 > uAlphaRef;
        else if (uAlphaFunc == 6) pass = a8 != uAlphaRef;
        else if (uAlphaFunc == 7) pass = a8 >= uAlphaRef;
        if (!pass) discard;
    }
    fragColor = vec4(rgb, a);
}
)";

GLuint compileShader(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "shader compilation failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

bool GfxDeviceImpl::buildProgram()
{
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexShaderSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentShaderSource);
    if (!vs || !fs) return false;
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    uMatrix = glGetUniformLocation(program, "uMatrix");
    uPixelShift = glGetUniformLocation(program, "uPixelShift");
    uFactor = glGetUniformLocation(program, "uFactor");
    uColorStage = glGetUniformLocation(program, "uColorStage");
    uAlphaStage = glGetUniformLocation(program, "uAlphaStage");
    uAlphaFunc = glGetUniformLocation(program, "uAlphaFunc");
    uAlphaRef = glGetUniformLocation(program, "uAlphaRef");
    uTexture = glGetUniformLocation(program, "uTexture");
    return true;
}

void GfxDeviceImpl::applyShaderState()
{
    glUseProgram(program);
    Matrix m = matrixMultiply(matrixMultiply(world, view), projection);
    glUniformMatrix4fv(uMatrix, 1, GL_FALSE, &m[0][0]);
    glUniform2f(uPixelShift, 1.0f / static_cast<float>(viewport.width), 1.0f / static_cast<float>(viewport.height));
    uint32_t f = renderStates[GFXRS_TEXTUREFACTOR];
    glUniform4f(uFactor, ((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                ((f >> 24) & 0xFF) / 255.0f);
    glUniform3i(uColorStage, static_cast<GLint>(stageStates[GFXTSS_COLOROP]),
                static_cast<GLint>(stageStates[GFXTSS_COLORARG1] & 0xF),
                static_cast<GLint>(stageStates[GFXTSS_COLORARG2] & 0xF));
    glUniform3i(uAlphaStage, static_cast<GLint>(stageStates[GFXTSS_ALPHAOP]),
                static_cast<GLint>(stageStates[GFXTSS_ALPHAARG1] & 0xF),
                static_cast<GLint>(stageStates[GFXTSS_ALPHAARG2] & 0xF));
    glUniform1i(uAlphaFunc,
                renderStates[GFXRS_ALPHATESTENABLE] ? static_cast<GLint>(renderStates[GFXRS_ALPHAFUNC]) : 0);
    glUniform1f(uAlphaRef, static_cast<float>(renderStates[GFXRS_ALPHAREF] & 0xFF));
    glActiveTexture(GL_TEXTURE0);
    applyTextureParameters(boundTexture);
    glUniform1i(uTexture, 0);
}
