// The graphics layer on SDL2 and OpenGL 3.3 core. The fixed-function stage 0 (texture and
// texture factor, select or modulate), the alpha test and the transforms run in one small
// shader. The back buffer is an offscreen colour buffer of exactly the presented size, read
// back for screenshots and scaled onto the window at present. Geometry is shifted by half a
// pixel so that pixel centres sit where the classic API puts them (on integer coordinates):
// the cameras' texel alignment then lands texels exactly on pixels.
#include "platform/GfxDevice.h"

#include "platform/GfxCaps.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{

std::optional<GfxAdapterScript>& adapterScriptSlot()
{
    static std::optional<GfxAdapterScript> script;
    return script;
}

GfxFormat formatFromSdl(Uint32 f)
{
    switch (f) {
    case SDL_PIXELFORMAT_RGB888:
        return GFXFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888:
        return GFXFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return GFXFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return GFXFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
        return GFXFMT_A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB4444:
        return GFXFMT_A4R4G4B4;
    case SDL_PIXELFORMAT_RGB444:
        return GFXFMT_X4R4G4B4;
    case SDL_PIXELFORMAT_RGB24:
        return GFXFMT_R8G8B8;
    case SDL_PIXELFORMAT_ARGB2101010:
        return GFXFMT_A2B10G10R10;
    default:
        return SDL_BITSPERPIXEL(f) == 24 || SDL_BITSPERPIXEL(f) == 32 ? GFXFMT_X8R8G8B8 : GFXFMT_UNKNOWN;
    }
}

// What the adapter and its GL driver told us; gathered once per process from a probe context.
struct ProbeInfo {
    bool bValid = false;
    GfxCaps caps;
    GfxAdapterIdentifier identifier;
    uint32_t textureMemory = 0;
};

void setFlags(uint32_t& field, const char* fieldName, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        field |= gfxCapsBit(fieldName, n);
}

uint32_t fnv1a(const std::string& s, uint32_t seed)
{
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

void fillFromGl(ProbeInfo& info)
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::string v = vendor ? vendor : "", r = renderer ? renderer : "", ver = version ? version : "";

    GfxAdapterIdentifier& id = info.identifier;
    std::snprintf(id.driver, sizeof(id.driver), "OpenGL %s", ver.c_str());
    std::snprintf(id.description, sizeof(id.description), "%s (%s)", r.c_str(), v.c_str());
    // Driver version: GL major and minor, then the first two numbers after the version's own.
    int parts[4] = {0, 0, 0, 0};
    int n = 0;
    for (size_t i = 0; i < ver.size() && n < 4;) {
        if (std::isdigit(static_cast<unsigned char>(ver[i]))) {
            int value = 0;
            while (i < ver.size() && std::isdigit(static_cast<unsigned char>(ver[i])))
                value = value * 10 + (ver[i++] - '0');
            parts[n++] = value & 0xFFFF;
        } else {
            ++i;
        }
    }
    id.driverVersion =
        (uint64_t(parts[0]) << 48) | (uint64_t(parts[1]) << 32) | (uint64_t(parts[2]) << 16) | uint64_t(parts[3]);
    std::string lower = v;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("nvidia") != std::string::npos)
        id.vendorId = 0x10de;
    else if (lower.find("amd") != std::string::npos || lower.find("ati ") != std::string::npos)
        id.vendorId = 0x1002;
    else if (lower.find("intel") != std::string::npos)
        id.vendorId = 0x8086;
    std::string all = v + "|" + r + "|" + ver;
    id.deviceIdentifier.data1 = fnv1a(all, 1);
    uint32_t h2 = fnv1a(all, 2), h3 = fnv1a(all, 3), h4 = fnv1a(all, 4);
    id.deviceIdentifier.data2 = static_cast<uint16_t>(h2);
    id.deviceIdentifier.data3 = static_cast<uint16_t>(h2 >> 16);
    for (int i = 0; i < 4; ++i) {
        id.deviceIdentifier.data4[i] = static_cast<uint8_t>(h3 >> (8 * i));
        id.deviceIdentifier.data4[4 + i] = static_cast<uint8_t>(h4 >> (8 * i));
    }

    GLint maxTex = 0, max3d = 0, maxUnits = 0, maxAttribs = 0, maxVerts = 0, maxClip = 0, maxUniform = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3d);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
    glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &maxVerts);
    glGetIntegerv(GL_MAX_CLIP_DISTANCES, &maxClip);
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &maxUniform);
    GLfloat pointRange[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointRange);
    GLfloat maxAniso = 1.0f;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
    bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                    r.find("swrast") != std::string::npos || r.find("Software") != std::string::npos;

    GfxCaps& c = info.caps;
    c = GfxCaps();
    c.DeviceType = GFXDEVTYPE_HAL;
    c.AdapterOrdinal = 0;
    setFlags(c.Caps2, "Caps2", {"CANRENDERWINDOWED", "FULLSCREENGAMMA"});
    setFlags(c.PresentationIntervals, "PresentationIntervals", {"IMMEDIATE", "ONE"});
    setFlags(c.CursorCaps, "CursorCaps", {"COLOR", "LOWRES"});
    setFlags(c.DevCaps, "DevCaps",
             {"CANRENDERAFTERFLIP", "DRAWPRIMTLVERTEX", "EXECUTESYSTEMMEMORY", "EXECUTEVIDEOMEMORY",
              "TEXTURESYSTEMMEMORY", "TEXTUREVIDEOMEMORY", "TLVERTEXSYSTEMMEMORY", "TLVERTEXVIDEOMEMORY"});
    if (!software) setFlags(c.DevCaps, "DevCaps", {"HWRASTERIZATION", "HWTRANSFORMANDLIGHT"});
    setFlags(c.PrimitiveMiscCaps, "PrimitiveMiscCaps",
             {"BLENDOP", "CLIPTLVERTS", "COLORWRITEENABLE", "CULLCCW", "CULLCW", "CULLNONE", "MASKZ"});
    setFlags(c.RasterCaps, "RasterCaps", {"COLORPERSPECTIVE", "MIPMAPLODBIAS", "ZTEST"});
    if (maxAniso > 1.0f) setFlags(c.RasterCaps, "RasterCaps", {"ANISOTROPY"});
    std::initializer_list<const char*> cmp = {"ALWAYS", "EQUAL",     "GREATER", "GREATEREQUAL",
                                              "LESS",   "LESSEQUAL", "NEVER",   "NOTEQUAL"};
    setFlags(c.ZCmpCaps, "ZCmpCaps", cmp);
    setFlags(c.AlphaCmpCaps, "AlphaCmpCaps", cmp);
    std::initializer_list<const char*> blend = {"DESTALPHA",   "DESTCOLOR",   "INVDESTALPHA", "INVDESTCOLOR",
                                                "INVSRCALPHA", "INVSRCCOLOR", "ONE",          "SRCALPHA",
                                                "SRCALPHASAT", "SRCCOLOR",    "ZERO"};
    setFlags(c.SrcBlendCaps, "SrcBlendCaps", blend);
    setFlags(c.DestBlendCaps, "DestBlendCaps", blend);
    setFlags(c.ShadeCaps, "ShadeCaps", {"ALPHAGOURAUDBLEND", "COLORGOURAUDRGB"});
    setFlags(c.TextureCaps, "TextureCaps", {"ALPHA", "MIPMAP", "PERSPECTIVE", "PROJECTED", "CUBEMAP", "VOLUMEMAP"});
    std::initializer_list<const char*> filters = {"MAGFLINEAR", "MAGFPOINT",  "MINFLINEAR",
                                                  "MINFPOINT",  "MIPFLINEAR", "MIPFPOINT"};
    setFlags(c.TextureFilterCaps, "TextureFilterCaps", filters);
    setFlags(c.CubeTextureFilterCaps, "CubeTextureFilterCaps", filters);
    setFlags(c.VolumeTextureFilterCaps, "VolumeTextureFilterCaps", filters);
    if (maxAniso > 1.0f) setFlags(c.TextureFilterCaps, "TextureFilterCaps", {"MAGFANISOTROPIC", "MINFANISOTROPIC"});
    std::initializer_list<const char*> address = {"BORDER", "CLAMP", "INDEPENDENTUV", "MIRROR", "WRAP"};
    setFlags(c.TextureAddressCaps, "TextureAddressCaps", address);
    setFlags(c.VolumeTextureAddressCaps, "VolumeTextureAddressCaps", address);
    setFlags(c.LineCaps, "LineCaps", {"ALPHACMP", "BLEND", "TEXTURE"});
    c.MaxTextureWidth = c.MaxTextureHeight = static_cast<uint32_t>(maxTex);
    c.MaxVolumeExtent = static_cast<uint32_t>(max3d);
    c.MaxTextureRepeat = 32768;
    c.MaxTextureAspectRatio = static_cast<uint32_t>(maxTex);
    c.MaxAnisotropy = static_cast<uint32_t>(maxAniso);
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = c.GuardBandTop = -32768.0f;
    c.GuardBandRight = c.GuardBandBottom = 32768.0f;
    c.StencilCaps = 0;
    c.FVFCaps = 8;
    setFlags(c.TextureOpCaps, "TextureOpCaps",
             {"ADD", "DISABLE", "MODULATE", "MODULATE2X", "MODULATE4X", "SELECTARG1", "SELECTARG2"});
    c.MaxTextureBlendStages = 1;
    c.MaxSimultaneousTextures = 1;
    c.MaxUserClipPlanes = static_cast<uint32_t>(maxClip);
    c.MaxPointSize = pointRange[1];
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = static_cast<uint32_t>(maxVerts > 0 ? maxVerts : 0xFFFF);
    c.MaxStreams = static_cast<uint32_t>(std::min(maxAttribs, 16));
    c.MaxStreamStride = 2048;
    c.VertexShaderVersion = 0xFFFE0000;
    c.MaxVertexShaderConst = static_cast<uint32_t>(maxUniform / 4);
    c.PixelShaderVersion = 0xFFFF0000;
    c.MaxPixelShaderValue = 1.0f;

    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &kb);
        info.textureMemory = static_cast<uint32_t>(kb) * 1024u;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint kb[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kb);
        info.textureMemory = static_cast<uint32_t>(kb[0]) * 1024u;
    } else {
        // A renderer in system memory: half the machine's memory, within the 32-bit count.
        uint64_t bytes = uint64_t(SDL_GetSystemRAM()) * 1024u * 1024u / 2u;
        info.textureMemory = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFF00000u));
    }
    info.bValid = true;
}

const ProbeInfo& probe()
{
    static ProbeInfo info;
    static bool bProbed = false;
    if (bProbed) return info;
    bProbed = true;
    platform::Window* w = platform::Window::create("probe", 0, 0, 16, 16, false);
    if (!w) return info;
    SDL_HideWindow(w->handle());
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext ctx = SDL_GL_CreateContext(w->handle());
    if (ctx) {
        fillFromGl(info);
        SDL_GL_MakeCurrent(w->handle(), nullptr);
        SDL_GL_DeleteContext(ctx);
    }
    if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    delete w;
    return info;
}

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

GLenum blendFactor(uint32_t b)
{
    switch (b) {
    case GFXBLEND_ZERO:
        return GL_ZERO;
    case GFXBLEND_ONE:
        return GL_ONE;
    case GFXBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case GFXBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GFXBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case GFXBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GFXBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case GFXBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case GFXBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case GFXBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum backBufferInternalFormat(GfxFormat f)
{
    switch (f) {
    case GFXFMT_A8R8G8B8:
        return GL_RGBA8;
    case GFXFMT_R5G6B5:
        return GL_RGB565;
    case GFXFMT_X1R5G5B5:
    case GFXFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        return GL_RGB8;
    }
}

bool formatHasAlpha(GfxFormat f)
{
    return f == GFXFMT_A8R8G8B8 || f == GFXFMT_A1R5G5B5 || f == GFXFMT_A4R4G4B4 || f == GFXFMT_A2B10G10R10;
}

} // namespace

const char* gfxResultName(GfxResult r)
{
    switch (static_cast<uint32_t>(r)) {
    case 0x88760868ul:
        return "D3DERR_DEVICELOST";
    case 0x88760869ul:
        return "D3DERR_DEVICENOTRESET";
    case 0x8876086Aul:
        return "D3DERR_NOTAVAILABLE";
    case 0x8876086Cul:
        return "D3DERR_INVALIDCALL";
    case 0x8876017Cul:
        return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x8007000Eul:
        return "E_OUTOFMEMORY";
    case 0x80004005ul:
        return "E_FAIL";
    case 0x88760827ul:
        return "D3DERR_DRIVERINTERNALERROR";
    case 0x8876086Bul:
        return "D3DERR_INVALIDDEVICE";
    case 0x8876086Dul:
        return "D3DERR_DRIVERINVALIDCALL";
    case 0x88760818ul:
        return "D3DERR_WRONGTEXTUREFORMAT";
    case 0x8876081Dul:
        return "D3DERR_CONFLICTINGRENDERSTATE";
    case 0x88760819ul:
        return "D3DERR_UNSUPPORTEDCOLOROPERATION";
    case 0x8876081Aul:
        return "D3DERR_UNSUPPORTEDCOLORARG";
    case 0x8876081Bul:
        return "D3DERR_UNSUPPORTEDALPHAOPERATION";
    case 0x8876081Cul:
        return "D3DERR_UNSUPPORTEDALPHAARG";
    case 0x8876081Eul:
        return "D3DERR_UNSUPPORTEDFACTORVALUE";
    case 0x88760820ul:
        return "D3DERR_TOOMANYOPERATIONS";
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The device.

class GfxDeviceImpl final : public GfxDevice
{
public:
    GfxDeviceImpl(platform::Window* window, SDL_GLContext context) : window(window), context(context) {}
    ~GfxDeviceImpl() override;

    bool init(GfxPresentParams* params);
    void activate()
    {
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window->handle(), context);
    }
    void forget(GfxVertexBuffer* r) { buffers.erase(r); }
    void forget(GfxTexture* r) { textures.erase(r); }
    void forget(GfxSurface* r) { surfaces.erase(r); }
    void unbindTexture(GfxTexture* t)
    {
        if (boundTexture == t) boundTexture = nullptr;
    }
    void unbindBuffer(GfxVertexBuffer* b)
    {
        if (streamSource == b) streamSource = nullptr;
    }
    GLuint backBufferFramebuffer() const { return framebuffer; }
    GfxFormat backBufferFormat() const { return params.backBufferFormat; }
    uint32_t backBufferWidth() const { return params.backBufferWidth; }
    uint32_t backBufferHeight() const { return params.backBufferHeight; }

    void release() override { delete this; }
    GfxResult testCooperativeLevel() override;
    GfxResult reset(GfxPresentParams* params) override;
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil) override;
    GfxResult present() override;
    GfxResult setViewport(const GfxViewport* viewport) override;
    GfxResult getViewport(GfxViewport* viewport) override;
    GfxResult setRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult getRenderState(GfxRenderState state, uint32_t* value) override;
    GfxResult setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) override;
    GfxResult getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value) override;
    GfxResult setTransform(GfxTransformType type, const Matrix* matrix) override;
    GfxResult getTransform(GfxTransformType type, Matrix* matrix) override;
    GfxResult setTexture(uint32_t stage, GfxTexture* texture) override;
    GfxResult setVertexShader(uint32_t fvf) override;
    GfxResult setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override;
    GfxResult drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    GfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                 GfxVertexBuffer** buffer) override;
    GfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                            GfxPool pool, GfxTexture** texture) override;
    GfxResult createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface) override;
    GfxResult getBackBuffer(uint32_t index, GfxSurface** surface) override;
    GfxResult validateDevice(uint32_t* passes) override;
    uint32_t getAvailableTextureMem() override;
    void setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp) override;
    void windowToBackBuffer(float* x, float* y) override;
    void simulateDeviceLoss(int lostTests) override
    {
        bSimulatedLoss = true;
        lostTestsLeft = lostTests;
    }
    void simulateResetFailures(int count) override { resetFailuresLeft = count; }
    uint32_t presentCount() const override { return presents; }

private:
    void setDefaultState();
    bool createBackBuffer();
    void applyViewport();
    void presentRect(int width, int height, int* x0, int* y0, int* x1, int* y1) const;
    void applyTextureParameters(GfxTexture* t);

    platform::Window* window;
    SDL_GLContext context;
    GfxPresentParams params;
    GLuint program = 0, vertexArray = 0, framebuffer = 0, colorBuffer = 0, whiteTexture = 0;
    GLint uMatrix = -1, uPixelShift = -1, uFactor = -1, uColorStage = -1, uAlphaStage = -1, uAlphaFunc = -1,
          uAlphaRef = -1, uTexture = -1;
    uint32_t renderStates[256] = {};
    uint32_t stageStates[32] = {};
    Matrix world{1.0f}, view{1.0f}, projection{1.0f};
    GfxViewport viewport;
    GfxTexture* boundTexture = nullptr;
    GfxVertexBuffer* streamSource = nullptr;
    uint32_t streamStride = 24;
    uint32_t vertexFormat = 0;
    bool bInScene = false;
    bool bSimulatedLoss = false;
    int lostTestsLeft = 0;
    int resetFailuresLeft = 0;
    uint32_t presents = 0;
    // Live resources; those still alive when the device goes are cut loose from it.
    std::set<GfxVertexBuffer*> buffers;
    std::set<GfxTexture*> textures;
    std::set<GfxSurface*> surfaces;

    friend class GfxVertexBuffer;
    friend class GfxTexture;
    friend class GfxSurface;
    friend GfxResult gfxLoadSurfaceFromMemory(GfxSurface*, const GfxRect*, const void*, GfxFormat, uint32_t,
                                              const GfxRect*);
    friend GfxResult gfxLoadSurfaceFromSurface(GfxSurface*, const GfxRect*, GfxSurface*, const GfxRect*);
};

namespace
{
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

bool GfxDeviceImpl::init(GfxPresentParams* p)
{
    activate();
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
    glGenVertexArrays(1, &vertexArray);
    // An unbound stage samples opaque white, so untextured draws show the stage's other argument.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GfxResult r = reset(p);
    return !gfxFailed(r);
}

GfxDeviceImpl::~GfxDeviceImpl()
{
    activate();
    // Resources the owner did not release yet lose their GL objects with the context.
    for (GfxVertexBuffer* b : buffers) {
        glDeleteBuffers(1, &b->glBuffer);
        b->device = nullptr;
    }
    for (GfxTexture* t : textures) {
        glDeleteTextures(1, &t->glTexture);
        t->device = nullptr;
    }
    for (GfxSurface* s : surfaces)
        s->device = nullptr;
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &whiteTexture);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    SDL_GL_MakeCurrent(window->handle(), nullptr);
    SDL_GL_DeleteContext(context);
}

void GfxDeviceImpl::setDefaultState()
{
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    renderStates[GFXRS_ZENABLE] = 0;
    renderStates[GFXRS_SRCBLEND] = GFXBLEND_ONE;
    renderStates[GFXRS_DESTBLEND] = GFXBLEND_ZERO;
    renderStates[GFXRS_CULLMODE] = GFXCULL_CCW;
    renderStates[GFXRS_ALPHAFUNC] = GFXCMP_ALWAYS;
    renderStates[GFXRS_LIGHTING] = 1;
    renderStates[GFXRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    std::fill(std::begin(stageStates), std::end(stageStates), 0u);
    stageStates[GFXTSS_COLOROP] = GFXTOP_MODULATE;
    stageStates[GFXTSS_COLORARG1] = GFXTA_TEXTURE;
    stageStates[GFXTSS_COLORARG2] = GFXTA_CURRENT;
    stageStates[GFXTSS_ALPHAOP] = GFXTOP_SELECTARG1;
    stageStates[GFXTSS_ALPHAARG1] = GFXTA_TEXTURE;
    stageStates[GFXTSS_ALPHAARG2] = GFXTA_CURRENT;
    stageStates[GFXTSS_ADDRESSU] = GFXTADDRESS_WRAP;
    stageStates[GFXTSS_ADDRESSV] = GFXTADDRESS_WRAP;
    stageStates[GFXTSS_MAGFILTER] = GFXTEXF_POINT;
    stageStates[GFXTSS_MINFILTER] = GFXTEXF_POINT;
    stageStates[GFXTSS_MIPFILTER] = GFXTEXF_NONE;
    world = view = projection = Matrix(1.0f);
    boundTexture = nullptr;
    streamSource = nullptr;
    vertexFormat = 0;
    viewport = GfxViewport();
    viewport.width = params.backBufferWidth;
    viewport.height = params.backBufferHeight;
}

bool GfxDeviceImpl::createBackBuffer()
{
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, backBufferInternalFormat(params.backBufferFormat),
                          static_cast<GLsizei>(params.backBufferWidth), static_cast<GLsizei>(params.backBufferHeight));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glClearColor(0, 0, 0, 1);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return ok;
}

GfxResult GfxDeviceImpl::testCooperativeLevel()
{
    if (!bSimulatedLoss) return GFX_OK;
    if (lostTestsLeft > 0) {
        --lostTestsLeft;
        return GFXERR_DEVICELOST;
    }
    return GFXERR_DEVICENOTRESET;
}

GfxResult GfxDeviceImpl::reset(GfxPresentParams* p)
{
    if (!p) return GFXERR_INVALIDCALL;
    if (resetFailuresLeft > 0) {
        --resetFailuresLeft;
        bSimulatedLoss = true;
        return GFXERR_INVALIDCALL;
    }
    activate();
    GfxPresentParams next = *p;
    if (next.windowed && (next.backBufferWidth == 0 || next.backBufferHeight == 0)) {
        int w = 0, h = 0;
        window->getClientSize(&w, &h);
        if (next.backBufferWidth == 0) next.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        if (next.backBufferHeight == 0) next.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (next.backBufferWidth == 0 || next.backBufferHeight == 0 || next.backBufferWidth > uint32_t(maxSize) ||
        next.backBufferHeight > uint32_t(maxSize))
        return GFXERR_INVALIDCALL;
    if (next.backBufferFormat == GFXFMT_UNKNOWN) next.backBufferFormat = GFXFMT_X8R8G8B8;
    params = next;
    window->setFullScreen(!params.windowed);
    SDL_GL_SetSwapInterval(!params.windowed && params.fullScreenPresentationInterval == GFXPRESENT_INTERVAL_ONE ? 1
                                                                                                                : 0);
    if (!createBackBuffer()) return GFXERR_OUTOFVIDEOMEMORY;
    setDefaultState();
    bSimulatedLoss = false;
    lostTestsLeft = 0;
    bInScene = false;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::beginScene()
{
    if (bInScene) return GFXERR_INVALIDCALL;
    bInScene = true;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::endScene()
{
    if (!bInScene) return GFXERR_INVALIDCALL;
    bInScene = false;
    return GFX_OK;
}

void GfxDeviceImpl::applyViewport()
{
    GLint y = static_cast<GLint>(params.backBufferHeight) - static_cast<GLint>(viewport.y + viewport.height);
    glViewport(static_cast<GLint>(viewport.x), y, static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
}

GfxResult GfxDeviceImpl::clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil)
{
    if (!(flags & GFXCLEAR_TARGET)) return GFX_OK;
    activate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        // Everything cleared stays inside the viewport.
        l = std::max<int32_t>(l, static_cast<int32_t>(viewport.x));
        t = std::max<int32_t>(t, static_cast<int32_t>(viewport.y));
        r = std::min<int32_t>(r, static_cast<int32_t>(viewport.x + viewport.width));
        b = std::min<int32_t>(b, static_cast<int32_t>(viewport.y + viewport.height));
        if (r <= l || b <= t) return;
        glScissor(l, static_cast<GLint>(params.backBufferHeight) - b, r - l, b - t);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (count == 0 || !rects) {
        clearRect(0, 0, static_cast<int32_t>(params.backBufferWidth), static_cast<int32_t>(params.backBufferHeight));
    } else {
        for (uint32_t i = 0; i < count; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    glDisable(GL_SCISSOR_TEST);
    return GFX_OK;
}

void GfxDeviceImpl::presentRect(int width, int height, int* x0, int* y0, int* x1, int* y1) const
{
    int bw = static_cast<int>(params.backBufferWidth), bh = static_cast<int>(params.backBufferHeight);
    *x0 = 0;
    *y0 = 0;
    *x1 = width;
    *y1 = height;
    if (params.windowed || width <= 0 || height <= 0) return;
    // Full screen keeps the mode's shape on a desktop of another shape: bars, as a display would.
    if (int64_t(width) * bh > int64_t(height) * bw) {
        int w = static_cast<int>(int64_t(height) * bw / bh);
        *x0 = (width - w) / 2;
        *x1 = *x0 + w;
    } else {
        int h = static_cast<int>(int64_t(width) * bh / bw);
        *y0 = (height - h) / 2;
        *y1 = *y0 + h;
    }
}

void GfxDeviceImpl::windowToBackBuffer(float* x, float* y)
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->handle(), &ww, &wh);
    if (ww <= 0 || wh <= 0) return;
    int x0, y0, x1, y1;
    presentRect(ww, wh, &x0, &y0, &x1, &y1);
    // Window y runs down, as back-buffer rows do; the bars above and left stay outside.
    *x = (*x - static_cast<float>(x0)) * static_cast<float>(params.backBufferWidth) / static_cast<float>(x1 - x0);
    *y = (*y - static_cast<float>(wh - y1)) * static_cast<float>(params.backBufferHeight) / static_cast<float>(y1 - y0);
}

GfxResult GfxDeviceImpl::present()
{
    if (bSimulatedLoss) return GFXERR_DEVICELOST;
    activate();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window->handle(), &dw, &dh);
    int bw = static_cast<int>(params.backBufferWidth), bh = static_cast<int>(params.backBufferHeight);
    int x0, y0, x1, y1;
    presentRect(dw, dh, &x0, &y0, &x1, &y1);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, bw, bh, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                      (x1 - x0 == bw && y1 - y0 == bh) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window->handle());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ++presents;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setViewport(const GfxViewport* v)
{
    if (!v || v->width == 0 || v->height == 0 || v->x + v->width > params.backBufferWidth ||
        v->y + v->height > params.backBufferHeight)
        return GFXERR_INVALIDCALL;
    viewport = *v;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getViewport(GfxViewport* v)
{
    if (!v) return GFXERR_INVALIDCALL;
    *v = viewport;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setRenderState(GfxRenderState state, uint32_t value)
{
    if (state >= 256) return GFXERR_INVALIDCALL;
    renderStates[state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getRenderState(GfxRenderState state, uint32_t* value)
{
    if (state >= 256 || !value) return GFXERR_INVALIDCALL;
    *value = renderStates[state];
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    if (stage != 0 || state >= 32) return GFXERR_INVALIDCALL;
    stageStates[state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value)
{
    if (stage != 0 || state >= 32 || !value) return GFXERR_INVALIDCALL;
    *value = stageStates[state];
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setTransform(GfxTransformType type, const Matrix* m)
{
    if (!m) return GFXERR_INVALIDCALL;
    switch (type) {
    case GFXTS_WORLD:
        world = *m;
        return GFX_OK;
    case GFXTS_VIEW:
        view = *m;
        return GFX_OK;
    case GFXTS_PROJECTION:
        projection = *m;
        return GFX_OK;
    }
    return GFXERR_INVALIDCALL;
}

GfxResult GfxDeviceImpl::getTransform(GfxTransformType type, Matrix* m)
{
    if (!m) return GFXERR_INVALIDCALL;
    switch (type) {
    case GFXTS_WORLD:
        *m = world;
        return GFX_OK;
    case GFXTS_VIEW:
        *m = view;
        return GFX_OK;
    case GFXTS_PROJECTION:
        *m = projection;
        return GFX_OK;
    }
    return GFXERR_INVALIDCALL;
}

GfxResult GfxDeviceImpl::setTexture(uint32_t stage, GfxTexture* texture)
{
    if (stage != 0) return GFXERR_INVALIDCALL;
    boundTexture = texture;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setVertexShader(uint32_t fvf)
{
    if (fvf != (GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1)) return GFXERR_INVALIDCALL;
    vertexFormat = fvf;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride)
{
    if (stream != 0 || (buffer && stride != 24)) return GFXERR_INVALIDCALL;
    streamSource = buffer;
    streamStride = stride;
    return GFX_OK;
}

void GfxDeviceImpl::applyTextureParameters(GfxTexture* t)
{
    GLint mag = stageStates[GFXTSS_MAGFILTER] == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    GLint min = stageStates[GFXTSS_MINFILTER] == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    auto wrap = [](uint32_t a) -> GLint {
        switch (a) {
        case GFXTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case GFXTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
        }
    };
    glBindTexture(GL_TEXTURE_2D, t ? t->glTexture : whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(stageStates[GFXTSS_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(stageStates[GFXTSS_ADDRESSV]));
}

GfxResult GfxDeviceImpl::drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!streamSource || vertexFormat == 0) return GFXERR_INVALIDCALL;
    GLenum mode;
    uint64_t vertices;
    switch (type) {
    case GFXPT_POINTLIST:
        mode = GL_POINTS;
        vertices = primitiveCount;
        break;
    case GFXPT_LINELIST:
        mode = GL_LINES;
        vertices = uint64_t(primitiveCount) * 2;
        break;
    case GFXPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertices = uint64_t(primitiveCount) + 1;
        break;
    case GFXPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertices = uint64_t(primitiveCount) * 3;
        break;
    case GFXPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertices = uint64_t(primitiveCount) + 2;
        break;
    case GFXPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertices = uint64_t(primitiveCount) + 2;
        break;
    default:
        return GFXERR_INVALIDCALL;
    }
    if (primitiveCount == 0) return GFX_OK;
    if ((uint64_t(startVertex) + vertices) * 24 > streamSource->length) return GFXERR_INVALIDCALL;
    activate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    applyViewport();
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
    if (renderStates[GFXRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(renderStates[GFXRS_SRCBLEND]), blendFactor(renderStates[GFXRS_DESTBLEND]));
    } else {
        glDisable(GL_BLEND);
    }
    // Culling in the classic screen space (y down) sees windings mirrored in GL's (y up).
    switch (renderStates[GFXRS_CULLMODE]) {
    case GFXCULL_CCW:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        break;
    case GFXCULL_CW:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, streamSource->glBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return GFX_OK;
}

GfxResult GfxDeviceImpl::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                            GfxVertexBuffer** buffer)
{
    if (!buffer || length == 0) return GFXERR_INVALIDCALL;
    activate();
    auto* b = new GfxVertexBuffer(this, length);
    buffers.insert(b);
    *buffer = b;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       GfxFormat format, GfxPool pool, GfxTexture** texture)
{
    if (!texture || width == 0 || height == 0) return GFXERR_INVALIDCALL;
    if (format != GFXFMT_A8R8G8B8 && format != GFXFMT_X8R8G8B8) return GFXERR_INVALIDCALL;
    GLint maxSize = 0;
    activate();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > uint32_t(maxSize) || height > uint32_t(maxSize)) return GFXERR_INVALIDCALL;
    auto* t = new GfxTexture(this, width, height, format);
    textures.insert(t);
    *texture = t;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface)
{
    if (!surface || width == 0 || height == 0 || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, GfxSurface::IMAGE, width, height, format);
    surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getBackBuffer(uint32_t index, GfxSurface** surface)
{
    if (!surface || index != 0) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, GfxSurface::BACK_BUFFER, params.backBufferWidth, params.backBufferHeight,
                             params.backBufferFormat);
    surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::validateDevice(uint32_t* passes)
{
    if (passes) *passes = 0;
    uint32_t cop = stageStates[GFXTSS_COLOROP], aop = stageStates[GFXTSS_ALPHAOP];
    if (cop < GFXTOP_DISABLE || cop > GFXTOP_ADD) return static_cast<int32_t>(0x88760819u);
    if (aop < GFXTOP_DISABLE || aop > GFXTOP_ADD) return static_cast<int32_t>(0x8876081Bu);
    if (passes) *passes = 1;
    return GFX_OK;
}

uint32_t GfxDeviceImpl::getAvailableTextureMem()
{
    return probe().textureMemory;
}

void GfxDeviceImpl::setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp)
{
    if (ramp) SDL_SetWindowGammaRamp(window->handle(), ramp->red, ramp->green, ramp->blue);
}

// ---------------------------------------------------------------------------------------------
// Resources.

GfxVertexBuffer::GfxVertexBuffer(GfxDeviceImpl* device, uint32_t length)
    : device(device), length(length), staging(length, 0)
{
    glGenBuffers(1, &glBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, glBuffer);
    glBufferData(GL_ARRAY_BUFFER, length, staging.data(), GL_DYNAMIC_DRAW);
}

GfxVertexBuffer::~GfxVertexBuffer()
{
    if (device) {
        device->activate();
        device->unbindBuffer(this);
        glDeleteBuffers(1, &glBuffer);
        device->forget(this);
    }
}

GfxResult GfxVertexBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data || bLocked || offset > length) return GFXERR_INVALIDCALL;
    bLocked = true;
    *data = staging.data() + offset;
    return GFX_OK;
}

GfxResult GfxVertexBuffer::unlock()
{
    if (!bLocked) return GFXERR_INVALIDCALL;
    bLocked = false;
    if (device) {
        device->activate();
        glBindBuffer(GL_ARRAY_BUFFER, glBuffer);
        glBufferData(GL_ARRAY_BUFFER, length, staging.data(), GL_DYNAMIC_DRAW);
    }
    return GFX_OK;
}

void GfxVertexBuffer::release()
{
    delete this;
}

GfxTexture::GfxTexture(GfxDeviceImpl* device, uint32_t width, uint32_t height, GfxFormat format)
    : device(device), width(width), height(height), format(format)
{
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

GfxTexture::~GfxTexture()
{
    if (device) {
        device->activate();
        device->unbindTexture(this);
        glDeleteTextures(1, &glTexture);
        device->forget(this);
    }
}

GfxResult GfxTexture::getLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const
{
    if (level != 0 || !desc) return GFXERR_INVALIDCALL;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    return GFX_OK;
}

GfxResult GfxTexture::getSurfaceLevel(uint32_t level, GfxSurface** surface)
{
    if (level != 0 || !surface || !device) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(device, GfxSurface::TEXTURE_LEVEL, width, height, format);
    s->texture = this;
    device->surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

void GfxTexture::release()
{
    delete this;
}

GfxSurface::GfxSurface(GfxDeviceImpl* device, Kind kind, uint32_t width, uint32_t height, GfxFormat format)
    : device(device), kind(kind), width(width), height(height), format(format)
{
    if (kind == IMAGE) pixels.assign(size_t(width) * height * 4, 0);
}

GfxSurface::~GfxSurface()
{
    if (device) device->forget(this);
}

GfxResult GfxSurface::getDesc(GfxSurfaceDesc* desc) const
{
    if (!desc) return GFXERR_INVALIDCALL;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    return GFX_OK;
}

GfxResult GfxSurface::lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    if (!locked || kind != IMAGE) return GFXERR_INVALIDCALL;
    locked->pitch = static_cast<int32_t>(width * 4);
    size_t offset = rect ? (size_t(rect->top) * width + size_t(rect->left)) * 4 : 0;
    locked->bits = pixels.data() + offset;
    return GFX_OK;
}

GfxResult GfxSurface::unlockRect()
{
    return kind == IMAGE ? GFX_OK : GFXERR_INVALIDCALL;
}

void GfxSurface::release()
{
    delete this;
}

// ---------------------------------------------------------------------------------------------
// The system object.

void GfxSystem::setAdapterScript(std::optional<GfxAdapterScript> script)
{
    adapterScriptSlot() = std::move(script);
}

GfxSystem* GfxSystem::create()
{
    if (!platform::initVideo()) return nullptr;
    auto* s = new GfxSystem();
    s->script = adapterScriptSlot();
    return s;
}

GfxSystem::~GfxSystem()
{
    platform::quitVideo();
}

uint32_t GfxSystem::getAdapterModeCount()
{
    if (script) return static_cast<uint32_t>(script->modes.size());
    int n = SDL_GetNumDisplayModes(0);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

GfxResult GfxSystem::enumAdapterModes(uint32_t index, GfxDisplayMode* mode)
{
    if (!mode) return GFXERR_INVALIDCALL;
    if (script) {
        if (index >= script->modes.size()) return GFXERR_INVALIDCALL;
        *mode = script->modes[index];
        return GFX_OK;
    }
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, static_cast<int>(index), &m) != 0) return GFXERR_INVALIDCALL;
    // SDL's offscreen driver (headless runs) lists a single mode without a size; the desktop's
    // mode is the one it really offers.
    if ((m.w <= 0 || m.h <= 0) && SDL_GetDesktopDisplayMode(0, &m) != 0) return GFXERR_INVALIDCALL;
    mode->width = static_cast<uint32_t>(m.w);
    mode->height = static_cast<uint32_t>(m.h);
    mode->refreshRate = static_cast<uint32_t>(m.refresh_rate);
    mode->format = formatFromSdl(m.format);
    return GFX_OK;
}

GfxResult GfxSystem::getAdapterDisplayMode(GfxDisplayMode* mode)
{
    if (!mode) return GFXERR_INVALIDCALL;
    if (script) {
        *mode = script->desktop;
        return GFX_OK;
    }
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return GFXERR_NOTAVAILABLE;
    mode->width = static_cast<uint32_t>(m.w);
    mode->height = static_cast<uint32_t>(m.h);
    mode->refreshRate = static_cast<uint32_t>(m.refresh_rate);
    mode->format = formatFromSdl(m.format);
    return GFX_OK;
}

GfxResult GfxSystem::getDeviceCaps(GfxCaps* caps)
{
    const ProbeInfo& info = probe();
    if (!caps || !info.bValid) return GFXERR_NOTAVAILABLE;
    *caps = info.caps;
    return GFX_OK;
}

GfxResult GfxSystem::getAdapterIdentifier(GfxAdapterIdentifier* identifier)
{
    const ProbeInfo& info = probe();
    if (!identifier || !info.bValid) return GFXERR_NOTAVAILABLE;
    *identifier = info.identifier;
    return GFX_OK;
}

bool GfxSystem::getWorkArea(GfxRect* area)
{
    if (!area) return false;
    if (script) {
        if (!script->workArea) return false;
        *area = *script->workArea;
        return true;
    }
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
    area->left = r.x;
    area->top = r.y;
    area->right = r.x + r.w;
    area->bottom = r.y + r.h;
    return true;
}

GfxResult GfxSystem::createDevice(platform::Window* window, bool hardwareVertexProcessing, GfxPresentParams* params,
                                  GfxDevice** device)
{
    if (!window || !params || !device) return GFXERR_INVALIDCALL;
    SDL_GLContext ctx = SDL_GL_CreateContext(window->handle());
    if (!ctx) return GFXERR_NOTAVAILABLE;
    auto* d = new GfxDeviceImpl(window, ctx);
    if (!d->init(params)) {
        delete d;
        return GFXERR_NOTAVAILABLE;
    }
    *device = d;
    return GFX_OK;
}

// ---------------------------------------------------------------------------------------------
// Image helpers.

GfxResult gfxCreateTexture(GfxDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GfxFormat format, GfxPool pool, GfxTexture** texture)
{
    if (!device) return GFXERR_INVALIDCALL;
    // Sizes beyond the device's limit are brought down to it, as the classic helper does.
    const ProbeInfo& info = probe();
    if (info.bValid) {
        width = std::min(width, info.caps.MaxTextureWidth);
        height = std::min(height, info.caps.MaxTextureHeight);
    }
    return device->createTexture(std::max(width, 1u), std::max(height, 1u), 1, usage, format, pool, texture);
}

GfxResult gfxLoadSurfaceFromSurface(GfxSurface* dest, const GfxRect* destRect, GfxSurface* source,
                                    const GfxRect* sourceRect)
{
    if (!dest || !source || dest->kind != GfxSurface::IMAGE || destRect || sourceRect) return GFXERR_INVALIDCALL;
    if (dest->width != source->width || dest->height != source->height) return GFXERR_INVALIDCALL;
    uint32_t w = dest->width, h = dest->height;
    if (source->kind == GfxSurface::IMAGE) {
        dest->pixels = source->pixels;
        return GFX_OK;
    }
    if (source->kind != GfxSurface::BACK_BUFFER || !source->device) return GFXERR_INVALIDCALL;
    GfxDeviceImpl* d = source->device;
    if (w != d->backBufferWidth() || h != d->backBufferHeight()) return GFXERR_INVALIDCALL;
    d->activate();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->backBufferFramebuffer());
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    bool opaque = !formatHasAlpha(source->format);
    // GL rows run from the bottom; surfaces run from the top.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = dest->pixels.data() + size_t(y) * w * 4;
        std::memcpy(out, rows.data() + size_t(h - 1 - y) * w * 4, size_t(w) * 4);
        if (opaque)
            for (uint32_t x = 0; x < w; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d->backBufferFramebuffer());
    return GFX_OK;
}

GfxResult gfxLoadSurfaceFromMemory(GfxSurface* dest, const GfxRect* destRect, const void* source, GfxFormat format,
                                   uint32_t pitch, const GfxRect* sourceRect)
{
    if (!dest || !source || !sourceRect || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    GfxRect d =
        destRect ? *destRect : GfxRect{0, 0, static_cast<int32_t>(dest->width), static_cast<int32_t>(dest->height)};
    const GfxRect& s = *sourceRect;
    int32_t w = s.right - s.left, h = s.bottom - s.top;
    // No filtering: only copies of equal size are offered.
    if (w <= 0 || h <= 0 || d.right - d.left != w || d.bottom - d.top != h || s.left < 0 || s.top < 0 || d.left < 0 ||
        d.top < 0 || uint32_t(d.right) > dest->width || uint32_t(d.bottom) > dest->height ||
        uint32_t(s.right) * 4 > pitch)
        return GFXERR_INVALIDCALL;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (dest->kind == GfxSurface::IMAGE) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dest->pixels.data() + (size_t(d.top + y) * dest->width + size_t(d.left)) * 4,
                        src + size_t(s.top + y) * pitch + size_t(s.left) * 4, size_t(w) * 4);
        return GFX_OK;
    }
    if (dest->kind != GfxSurface::TEXTURE_LEVEL || !dest->texture || !dest->device) return GFXERR_INVALIDCALL;
    dest->device->activate();
    glBindTexture(GL_TEXTURE_2D, dest->texture->glTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture row 0 is the image's top row, so v grows downwards in the image as texture coordinates expect.
    glTexSubImage2D(GL_TEXTURE_2D, 0, d.left, d.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                    src + size_t(s.top) * pitch + size_t(s.left) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return GFX_OK;
}
