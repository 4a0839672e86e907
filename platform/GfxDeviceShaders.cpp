// The shader programs that stand in for the fixed-function stage 0, the alpha test and the
// transforms. Each stage setting gets a program of its own, made on first use, in which the
// operations, arguments and the alpha function are constants.
#include "platform/GfxDeviceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace
{

// Batched vertices arrive already in clip space: their program is built with CLIP_SPACE and
// leaves out the matrix, which a software rasterizer would otherwise apply to every vertex.
const char* vertexShaderBody = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aFactor;
layout(location = 4) in float aLayer;
uniform mat4 uMatrix;
uniform vec2 uPixelShift;
out vec4 vColor;
out vec2 vUV;
flat out vec4 vFactor;
flat out float vLayer;
void main()
{
    // The matrix holds the row-vector product world x view x projection, stored row by row,
    // which GLSL reads as columns: M * v is then the row-vector transform. Batched vertices
    // arrive already transformed.
#if CLIP_SPACE
    vec4 p = aPosition;
#else
    vec4 p = uMatrix * aPosition;
#endif
    p.x += p.w * uPixelShift.x;
    p.y -= p.w * uPixelShift.y;
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vColor = aColor;
    vUV = aUV;
    vFactor = aFactor;
    vLayer = aLayer;
}
)";

// The stage and alpha-test constants are put in front of this.
const char* fragmentShaderBody = R"(
in vec4 vColor;
in vec2 vUV;
flat in vec4 vFactor;
flat in float vLayer;
uniform sampler2DArray uTextures[UNITS];
uniform float uAlphaRef;
out vec4 fragColor;
vec4 argument(int a, vec4 t)
{
    if (a == 2) return t;
    if (a == 3) return vFactor;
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
// The layer code is flat, so a whole primitive takes one branch: each texel is sampled by the
// sampler of its own unit, as a draw with that texture alone would sample it.
vec4 stageTexel()
{
    // A negative code is an unbound stage, which samples opaque white.
    if (vLayer < 0.0) return vec4(1.0);
    int code = int(vLayer);
    int unit = code / LAYER_CODE_UNIT;
    vec3 at = vec3(vUV, float(code - unit * LAYER_CODE_UNIT));
SAMPLE_UNITS    return vec4(1.0);
}
void main()
{
    vec4 t = stageTexel();
    vec3 rgb = operation(COLOR_OP, argument(COLOR_ARG1, t), argument(COLOR_ARG2, t)).rgb;
    float a = operation(ALPHA_OP, argument(ALPHA_ARG1, t), argument(ALPHA_ARG2, t)).a;
    if (ALPHA_FUNC != 0) {
        float a8 = floor(a * 255.0 + 0.5);
        bool pass = true;
        if (ALPHA_FUNC == 1) pass = false;
        else if (ALPHA_FUNC == 2) pass = a8 < uAlphaRef;
        else if (ALPHA_FUNC == 3) pass = a8 == uAlphaRef;
        else if (ALPHA_FUNC == 4) pass = a8 <= uAlphaRef;
        else if (ALPHA_FUNC == 5) pass = a8 > uAlphaRef;
        else if (ALPHA_FUNC == 6) pass = a8 != uAlphaRef;
        else if (ALPHA_FUNC == 7) pass = a8 >= uAlphaRef;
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

// Operations outside the known ones all give the diffuse colour; alpha functions past
// "greater or equal" all pass. Folding them keeps one program per behaviour.
uint32_t programOp(uint32_t op)
{
    return op >= 2 && op <= 7 ? op : 0;
}

uint32_t programAlphaFunc(uint32_t f)
{
    return f <= 7 ? f : 8;
}

uint64_t programKey(uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2, uint32_t alphaOp, uint32_t alphaArg1,
                    uint32_t alphaArg2, uint32_t alphaFunc)
{
    return uint64_t(colorOp) | uint64_t(colorArg1) << 4 | uint64_t(colorArg2) << 8 | uint64_t(alphaOp) << 12 |
           uint64_t(alphaArg1) << 16 | uint64_t(alphaArg2) << 20 | uint64_t(alphaFunc) << 24;
}

} // namespace

GfxDeviceImpl::Program* GfxDeviceImpl::programFor(const DrawState& s, uint32_t pageCount, bool bClipSpace)
{
    // A program samples as many units as the next power of two up from the pages it is given:
    // a fragment pays for every unit's branch on a software rasterizer, so a batch of one page
    // samples one.
    uint32_t units = 1;
    while (units < pageCount && units < batchUnits)
        units *= 2;
    units = std::min(units, batchUnits);
    uint64_t key = programKey(programOp(s.colorOp), s.colorArg1 & 0xF, s.colorArg2 & 0xF, programOp(s.alphaOp),
                              s.alphaArg1 & 0xF, s.alphaArg2 & 0xF, programAlphaFunc(s.alphaFunc)) |
                   uint64_t(units) << 32 | uint64_t(bClipSpace ? 1 : 0) << 40;
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.id ? &it->second : nullptr;
    Program& p = programs[key];
    // A program that fails to build stays in the table empty, so that it is not tried every draw.
    if (!buildProgram(s, units, bClipSpace, p)) return nullptr;
    return &p;
}

bool GfxDeviceImpl::buildProgram(const DrawState& s, uint32_t units, bool bClipSpace, Program& p)
{
    char defines[400];
    std::snprintf(defines, sizeof(defines),
                  "#version 330 core\n"
                  "#define UNITS %u\nconst int LAYER_CODE_UNIT = %u;\n"
                  "const int COLOR_OP = %u;\nconst int COLOR_ARG1 = %u;\nconst int COLOR_ARG2 = %u;\n"
                  "const int ALPHA_OP = %u;\nconst int ALPHA_ARG1 = %u;\nconst int ALPHA_ARG2 = %u;\n"
                  "const int ALPHA_FUNC = %u;\n",
                  units, LAYER_CODE_UNIT, programOp(s.colorOp), s.colorArg1 & 0xF, s.colorArg2 & 0xF,
                  programOp(s.alphaOp), s.alphaArg1 & 0xF, s.alphaArg2 & 0xF, programAlphaFunc(s.alphaFunc));
    // GLSL 3.30 indexes sampler arrays only by constants: one branch per unit.
    std::string branches;
    for (uint32_t i = 0; i < units; ++i)
        branches +=
            "    if (unit == " + std::to_string(i) + ") return texture(uTextures[" + std::to_string(i) + "], at);\n";
    std::string fragment = std::string(defines) + fragmentShaderBody;
    fragment.replace(fragment.find("SAMPLE_UNITS"), 12, branches);
    const std::string vertex =
        std::string("#version 330 core\n#define CLIP_SPACE ") + (bClipSpace ? "1" : "0") + vertexShaderBody;
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex.c_str());
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment.c_str());
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        return false;
    }
    p.id = id;
    p.uMatrix = glGetUniformLocation(id, "uMatrix");
    p.uPixelShift = glGetUniformLocation(id, "uPixelShift");
    p.uAlphaRef = glGetUniformLocation(id, "uAlphaRef");
    p.uTexture = glGetUniformLocation(id, "uTextures");
    const float unset = std::numeric_limits<float>::quiet_NaN();
    std::fill(std::begin(p.matrix), std::end(p.matrix), unset);
    p.pixelShift[0] = p.pixelShift[1] = unset;
    p.alphaRef = unset;
    glUseProgram(id);
    GLint unitNumbers[MAX_BATCH_PAGES];
    for (uint32_t i = 0; i < MAX_BATCH_PAGES; ++i)
        unitNumbers[i] = static_cast<GLint>(i);
    glUniform1iv(p.uTexture, static_cast<GLsizei>(units), unitNumbers);
    shadow.program = id;
    return true;
}

void GfxDeviceImpl::deletePrograms()
{
    for (auto& [key, p] : programs)
        if (p.id) glDeleteProgram(p.id);
    programs.clear();
    shadow.program = ~0u;
}
