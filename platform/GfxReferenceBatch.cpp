// The plain GL sprite renderer that measurements hold the device's drawing against.
#include "platform/GfxReferenceBatch.h"

#include "platform/GfxDeviceImpl.h"

namespace
{

const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aTint;
uniform vec2 uPixelShift;
out vec2 vUV;
flat out vec4 vTint;
void main()
{
    vec4 p = aPosition;
    p.x += p.w * uPixelShift.x;
    p.y -= p.w * uPixelShift.y;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vUV = aUV;
    vTint = aTint;
}
)";

const char* fragmentSource = R"(#version 330 core
in vec2 vUV;
flat in vec4 vTint;
uniform sampler2D uTexture;
out vec4 fragColor;
void main()
{
    vec4 c = texture(uTexture, vUV) * vTint;
    if (floor(c.a * 255.0 + 0.5) <= 0.0) discard;
    fragColor = c;
}
)";

GLuint compile(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

constexpr int FLOATS_PER_VERTEX = 10; // x y z w, u v, tint r g b a

} // namespace

GfxReferenceBatch::GfxReferenceBatch(GfxDevice* d) : device(static_cast<GfxDeviceImpl*>(d))
{
    device->activate();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok)
            program = p;
        else
            glDeleteProgram(p);
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) return;
    uPixelShift = glGetUniformLocation(program, "uPixelShift");
    uTexture = glGetUniformLocation(program, "uTexture");
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    device->forgetState();
}

GfxReferenceBatch::~GfxReferenceBatch()
{
    device->activate();
    if (program) glDeleteProgram(program);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (buffer) glDeleteBuffers(1, &buffer);
    if (sampler) glDeleteSamplers(1, &sampler);
    device->forgetState();
}

void GfxReferenceBatch::draw(const std::vector<Group>& groups, const Matrix& view, const Matrix& projection)
{
    if (!program) return;
    device->activate();
    device->flush();
    GfxViewport vp;
    device->getViewport(&vp);
    glBindFramebuffer(GL_FRAMEBUFFER, device->backBufferFramebuffer());
    glViewport(static_cast<GLint>(vp.x),
               static_cast<GLint>(device->backBufferHeight()) - static_cast<GLint>(vp.y + vp.height),
               static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
    glUseProgram(program);
    glUniform2f(uPixelShift, 1.0f / static_cast<float>(vp.width), 1.0f / static_cast<float>(vp.height));
    glUniform1i(uTexture, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // The device's filtering, so that both draw the same texels.
    uint32_t mag = 0, min = 0;
    device->getTextureStageState(0, GFXTSS_MAGFILTER, &mag);
    device->getTextureStageState(0, GFXTSS_MINFILTER, &min);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glBindSampler(0, sampler);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const Group& group : groups) {
        if (group.sprites.empty()) continue;
        vertices.clear();
        vertices.reserve(group.sprites.size() * 6 * FLOATS_PER_VERTEX);
        for (const Sprite& s : group.sprites) {
            const Matrix m = matrixMultiply(matrixMultiply(s.world, view), projection);
            const float tint[4] = {((s.tint >> 16) & 0xFF) / 255.0f, ((s.tint >> 8) & 0xFF) / 255.0f,
                                   (s.tint & 0xFF) / 255.0f, ((s.tint >> 24) & 0xFF) / 255.0f};
            const float corner[4][4] = {{-s.halfWidth, s.halfHeight, s.u0, s.v0},
                                        {s.halfWidth, s.halfHeight, s.u1, s.v0},
                                        {-s.halfWidth, -s.halfHeight, s.u0, s.v1},
                                        {s.halfWidth, -s.halfHeight, s.u1, s.v1}};
            // The rectangle's two triangles with the windings of a four-vertex strip.
            for (int k : {0, 1, 2, 2, 1, 3}) {
                const float x = corner[k][0], y = corner[k][1];
                for (int j = 0; j < 4; ++j)
                    vertices.push_back(m[0][j] * x + m[1][j] * y + m[2][j] * 0.0f + m[3][j]);
                vertices.push_back(corner[k][2]);
                vertices.push_back(corner[k][3]);
                vertices.insert(vertices.end(), tint, tint + 4);
            }
        }
        glBindTexture(GL_TEXTURE_2D, group.texture ? group.texture->glTexture : 0);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / FLOATS_PER_VERTEX));
        ++drawCalls;
    }
    glBindSampler(0, 0);
    device->forgetState();
}
