// The adapter as the classic API describes it: capabilities and identity read once from a
// hidden probe context, display modes and work area from SDL (or from a test's adapter
// script), and the system object that creates devices.
#include "platform/GfxDeviceImpl.h"

#include "platform/GfxCaps.h"
#include "platform/LoadedLibraries.h"

#include <algorithm>
#include <cstdio>

namespace
{

// Holding the script inside a function means it is constructed on first use, so a call during
// static initialisation still finds a valid, empty optional.
std::optional<GfxAdapterScript>& adapterScriptSlot()
{
    static std::optional<GfxAdapterScript> script;
    return script;
}

// Unlisted layouts are judged by their bit count alone: SDL's RGBA8888 has 32 bits and is reported
// as X8R8G8B8, while an 8-bit palette mode ends as GFXFMT_UNKNOWN.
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

} // namespace

namespace platform::gfx_detail
{

namespace
{

// Looks up the bit for each name and ORs it into the field. Earlier bits stay, so a second call on
// the same field adds to the first; fillCaps relies on this for the hardware and anisotropy bits.
void setFlags(uint32_t& field, const char* fieldName, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        field |= gfxCapsBit(fieldName, n);
}

// 32-bit FNV-1a with the seed mixed into the starting value, so one string yields several
// different hashes. The multiplication wraps modulo 2^32 by design of the hash.
uint32_t fnv1a(const std::string& s, uint32_t seed)
{
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Builds the identity purely from the three GL strings, so the same strings give the same result
// on each run and a changed version string changes the device identifier. snprintf cuts text that
// is too long and still terminates it.
void fillIdentifier(GfxAdapterIdentifier& id, const std::string& v, const std::string& r, const std::string& ver)
{
    std::snprintf(id.driver, sizeof(id.driver), "OpenGL %s", ver.c_str());
    std::snprintf(id.description, sizeof(id.description), "%s (%s)", r.c_str(), v.c_str());
    // Driver version: GL major and minor, then the first two numbers after the version's own.
    int parts[4] = {0, 0, 0, 0};
    int n = 0;
    // Collects the first four runs of digits, wherever they stand; other characters just separate
    // them. "4.6.0 Driver 21.4" gives 4, 6, 0 and 21, and the last 4 is not reached. Numbers that
    // are not found stay 0.
    for (size_t i = 0; i < ver.size() && n < 4;) {
        if (std::isdigit(static_cast<unsigned char>(ver[i]))) {
            int value = 0;
            while (i < ver.size() && std::isdigit(static_cast<unsigned char>(ver[i])))
                value = value * 10 + (ver[i++] - '0');
            // Each number gets a 16-bit field below, so it is cut to 16 bits to keep it from
            // spilling into its neighbour.
            parts[n++] = value & 0xFFFF;
        } else {
            ++i;
        }
    }
    // Packs the four numbers with the first one highest, so versions compare as plain integers. 4,
    // 6, 0, 21 becomes 0x0004000600000015.
    id.driverVersion =
        (uint64_t(parts[0]) << 48) | (uint64_t(parts[1]) << 32) | (uint64_t(parts[2]) << 16) | uint64_t(parts[3]);
    std::string lower = v;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The order and the space in "ati " matter: "intel corporation" contains "ati" inside
    // "corporation", and without the space it would be taken for the second vendor before the
    // Intel test is reached. A vendor that matches nothing leaves vendorId as it was.
    if (lower.find("nvidia") != std::string::npos)
        id.vendorId = 0x10de;
    else if (lower.find("amd") != std::string::npos || lower.find("ati ") != std::string::npos)
        id.vendorId = 0x1002;
    else if (lower.find("intel") != std::string::npos)
        id.vendorId = 0x8086;
    // The separators keep different splits of the same text apart: "ab" with "c" does not join to
    // the same string as "a" with "bc".
    std::string all = v + "|" + r + "|" + ver;
    id.deviceIdentifier.data1 = fnv1a(all, 1);
    // One 32-bit hash fills data1, a second is split over data2 and data3, and the last two supply
    // the eight bytes of data4, lowest byte first. That makes 128 bits from four seeds.
    uint32_t h2 = fnv1a(all, 2), h3 = fnv1a(all, 3), h4 = fnv1a(all, 4);
    id.deviceIdentifier.data2 = static_cast<uint16_t>(h2);
    id.deviceIdentifier.data3 = static_cast<uint16_t>(h2 >> 16);
    for (int i = 0; i < 4; ++i) {
        id.deviceIdentifier.data4[i] = static_cast<uint8_t>(h3 >> (8 * i));
        id.deviceIdentifier.data4[4 + i] = static_cast<uint8_t>(h4 >> (8 * i));
    }
}

// The driver's limits the capabilities are drawn from.
struct GlLimits {
    // A query the driver rejects leaves its variable unwritten, so these starting values double as
    // the fallbacks that fillCaps sees.
    GLint maxTex = 0, max3d = 0, maxUnits = 0, maxAttribs = 0, maxVerts = 0, maxClip = 0, maxUniform = 0;
    GLfloat pointRange[2] = {1.0f, 1.0f};
    GLfloat maxAniso = 1.0f;
};

// Needs a current GL context. Anisotropy is asked for only when the extension is present;
// otherwise maxAniso stays 1, which fillCaps reads as no anisotropic filtering.
GlLimits queryLimits()
{
    GlLimits g;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g.maxTex);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &g.max3d);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &g.maxUnits);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &g.maxAttribs);
    glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &g.maxVerts);
    glGetIntegerv(GL_MAX_CLIP_DISTANCES, &g.maxClip);
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &g.maxUniform);
    glGetFloatv(GL_POINT_SIZE_RANGE, g.pointRange);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &g.maxAniso);
    return g;
}

// Translates the GL limits into the classic capability structure. Some fields follow the driver,
// while others are constants that hold for any adapter.
void fillCaps(GfxCaps& c, const GlLimits& g, bool software)
{
    // The reset has to come first, because setFlags only adds bits and would otherwise keep old
    // ones.
    c = GfxCaps();
    c.DeviceType = GFXDEVTYPE_HAL;
    c.AdapterOrdinal = 0;
    setFlags(c.Caps2, "Caps2", {"CANRENDERWINDOWED", "FULLSCREENGAMMA"});
    setFlags(c.PresentationIntervals, "PresentationIntervals", {"IMMEDIATE", "ONE"});
    setFlags(c.CursorCaps, "CursorCaps", {"COLOR", "LOWRES"});
    setFlags(c.DevCaps, "DevCaps",
             {"CANRENDERAFTERFLIP", "DRAWPRIMTLVERTEX", "EXECUTESYSTEMMEMORY", "EXECUTEVIDEOMEMORY",
              "TEXTURESYSTEMMEMORY", "TEXTUREVIDEOMEMORY", "TLVERTEXSYSTEMMEMORY", "TLVERTEXVIDEOMEMORY"});
    // A software renderer still reports the HAL device type; the absence of these two bits is what
    // tells a caller that no hardware does the work.
    if (!software) setFlags(c.DevCaps, "DevCaps", {"HWRASTERIZATION", "HWTRANSFORMANDLIGHT"});
    setFlags(c.PrimitiveMiscCaps, "PrimitiveMiscCaps",
             {"BLENDOP", "CLIPTLVERTS", "COLORWRITEENABLE", "CULLCCW", "CULLCW", "CULLNONE", "MASKZ"});
    setFlags(c.RasterCaps, "RasterCaps", {"COLORPERSPECTIVE", "MIPMAPLODBIAS", "ZTEST"});
    if (g.maxAniso > 1.0f) setFlags(c.RasterCaps, "RasterCaps", {"ANISOTROPY"});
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
    if (g.maxAniso > 1.0f) setFlags(c.TextureFilterCaps, "TextureFilterCaps", {"MAGFANISOTROPIC", "MINFANISOTROPIC"});
    std::initializer_list<const char*> address = {"BORDER", "CLAMP", "INDEPENDENTUV", "MIRROR", "WRAP"};
    setFlags(c.TextureAddressCaps, "TextureAddressCaps", address);
    setFlags(c.VolumeTextureAddressCaps, "VolumeTextureAddressCaps", address);
    setFlags(c.LineCaps, "LineCaps", {"ALPHACMP", "BLEND", "TEXTURE"});
    c.MaxTextureWidth = c.MaxTextureHeight = static_cast<uint32_t>(g.maxTex);
    c.MaxVolumeExtent = static_cast<uint32_t>(g.max3d);
    c.MaxTextureRepeat = 32768;
    c.MaxTextureAspectRatio = static_cast<uint32_t>(g.maxTex);
    c.MaxAnisotropy = static_cast<uint32_t>(g.maxAniso);
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = c.GuardBandTop = -32768.0f;
    c.GuardBandRight = c.GuardBandBottom = 32768.0f;
    c.StencilCaps = 0;
    c.FVFCaps = 8;
    setFlags(c.TextureOpCaps, "TextureOpCaps",
             {"ADD", "DISABLE", "MODULATE", "MODULATE2X", "MODULATE4X", "SELECTARG1", "SELECTARG2"});
    c.MaxTextureBlendStages = 1;
    c.MaxSimultaneousTextures = 1;
    c.MaxUserClipPlanes = static_cast<uint32_t>(g.maxClip);
    c.MaxPointSize = g.pointRange[1];
    c.MaxPrimitiveCount = 0xFFFFF;
    // A driver that reports no vertex limit gets 0xFFFF, the largest value a 16-bit index can
    // hold, instead of a limit of zero.
    c.MaxVertexIndex = static_cast<uint32_t>(g.maxVerts > 0 ? g.maxVerts : 0xFFFF);
    // The attribute count is capped at 16: a driver with 32 attributes still reports 16 streams,
    // one with 8 reports 8.
    c.MaxStreams = static_cast<uint32_t>(std::min(g.maxAttribs, 16));
    c.MaxStreamStride = 2048;
    c.VertexShaderVersion = 0xFFFE0000;
    // GL counts single components, while a shader constant is a vector of four: 4096 components
    // make 1024 constants.
    c.MaxVertexShaderConst = static_cast<uint32_t>(g.maxUniform / 4);
    c.PixelShaderVersion = 0xFFFF0000;
    c.MaxPixelShaderValue = 1.0f;
}

// Returns bytes, whereas both driver extensions answer in kilobytes. The context must be current,
// since the extension checks and queries go to it.
uint32_t availableTextureMemory()
{
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &kb);
        return static_cast<uint32_t>(kb) * 1024u;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        // This query writes four integers, so the array must have four entries even though just
        // the first, the total free memory, is used.
        GLint kb[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kb);
        return static_cast<uint32_t>(kb[0]) * 1024u;
    } else {
        // A renderer in system memory: half the machine's memory, within the 32-bit count.
        uint64_t bytes = uint64_t(SDL_GetSystemRAM()) * 1024u * 1024u / 2u;
        // The cap is applied in 64 bits before narrowing. With 2048 MB of RAM the result is 1 GiB;
        // with 16384 MB half would be 8 GiB, which does not fit, so 0xFFF00000 is returned.
        return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFF00000u));
    }
}

// Runs with the probe context current.
void fillFromGl(ProbeInfo& info)
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString may return null, and building a std::string from null is undefined, so a missing
    // string becomes an empty one.
    std::string v = vendor ? vendor : "", r = renderer ? renderer : "", ver = version ? version : "";
    fillIdentifier(info.identifier, v, r, ver);
    GlLimits limits = queryLimits();
    bool software = r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
                    r.find("swrast") != std::string::npos || r.find("Software") != std::string::npos;
    fillCaps(info.caps, limits, software);
    info.textureMemory = availableTextureMemory();
    // Set last, once all parts are filled; callers test this flag before they use anything else in
    // the structure.
    info.bValid = true;
}

} // namespace

// Creates a small window and context, reads everything, and tears both down again. Later calls
// return the stored result, and the reference stays valid for the life of the program.
const ProbeInfo& probe()
{
    static ProbeInfo info;
    static bool bProbed = false;
    if (bProbed) return info;
    // Set before the attempt, so a failure is remembered too: if the window or context cannot be
    // made, later calls return the invalid result without trying again.
    bProbed = true;
    platform::Window* w = platform::Window::create("probe", 0, 0, 16, 16, false);
    if (!w) return info;
    SDL_HideWindow(w->handle());
    // Creating a context makes it current, so the caller's context and window are noted first and
    // put back at the end. Without that, a device already in use would lose its context to the
    // probe.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext ctx = SDL_GL_CreateContext(w->handle());
    if (ctx) {
        platform::keepLoadedLibraries(); // the GL driver is in now
        fillFromGl(info);
        // The context is detached before it is deleted, and the window goes last because the
        // context was created on it.
        SDL_GL_MakeCurrent(w->handle(), nullptr);
        SDL_GL_DeleteContext(ctx);
    }
    if (previous) SDL_GL_MakeCurrent(previousWindow, previous);
    delete w;
    return info;
}

} // namespace platform::gfx_detail

using platform::gfx_detail::probe;
using platform::gfx_detail::ProbeInfo;

// ---------------------------------------------------------------------------------------------
// The system object.

void GfxSystem::setAdapterScript(std::optional<GfxAdapterScript> script)
{
    // Affects systems created afterwards; an existing one keeps the copy it took in create.
    // Passing an empty optional returns new systems to SDL's answers.
    adapterScriptSlot() = std::move(script);
}

// Returns null if video cannot be started. Otherwise the object holds one initVideo, which its
// destructor pairs with quitVideo, so the caller must delete it.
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

// SDL reports failure as a negative count, which becomes 0 here, so a loop over the modes simply
// does not run.
uint32_t GfxSystem::getAdapterModeCount()
{
    if (script) return static_cast<uint32_t>(script->modes.size());
    int n = SDL_GetNumDisplayModes(0);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// Valid indices run from 0 to the mode count minus one. An index past the end gives
// GFXERR_INVALIDCALL, so callers may also enumerate until the call fails. On failure the mode is
// left untouched.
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

// Reports the desktop's mode, not that of a window or device. A script answers without asking SDL.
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

// The capabilities come from the real driver even when an adapter script is set. The first call
// may be slow, as it runs the probe.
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

// Returns false when the work area is unknown, including for a script that gives none; it does not
// fall back to the real display in that case.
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
    // SDL gives position and size, the classic rectangle gives edges, with right and bottom just
    // outside the area: y 25 with height 1055 makes bottom 1080.
    area->right = r.x + r.w;
    area->bottom = r.y + r.h;
    return true;
}

// Creates a GL context on the window and hands it to a new device. The output pointer is written
// only on success, so after an error the caller has nothing to delete.
GfxResult GfxSystem::createDevice(platform::Window* window, bool hardwareVertexProcessing, GfxPresentParams* params,
                                  GfxDevice** device)
{
    if (!window || !params || !device) return GFXERR_INVALIDCALL;
    SDL_GLContext ctx = SDL_GL_CreateContext(window->handle());
    if (!ctx) return GFXERR_NOTAVAILABLE;
    platform::keepLoadedLibraries(); // the GL driver is in now
    auto* d = new GfxDeviceImpl(window, ctx);
    // init needs the context, which SDL made current when creating it. If init fails, the
    // half-built device is destroyed here.
    if (!d->init(params)) {
        delete d;
        return GFXERR_NOTAVAILABLE;
    }
    *device = d;
    return GFX_OK;
}
