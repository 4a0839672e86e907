// The graphics layer the engine draws through: a small device interface in the shape of the
// classic fixed-function API (a system object that enumerates the adapter, a device with
// render states, texture stage 0, transforms, vertex buffers, textures and surfaces, and a few
// image helpers), implemented on SDL2 and OpenGL. Nothing above platform/ sees GL.
#pragma once

#include "platform/GfxMath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform
{
class Window;
}

// Result codes keep the classic values so that logs and tests can name them.
using GfxResult = int32_t;
constexpr GfxResult GFX_OK = 0;
constexpr GfxResult GFXERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
constexpr GfxResult GFXERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
constexpr GfxResult GFXERR_NOTAVAILABLE = static_cast<int32_t>(0x8876086Au);
constexpr GfxResult GFXERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);
constexpr GfxResult GFXERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);
constexpr GfxResult GFXERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
inline bool gfxFailed(GfxResult r)
{
    return r < 0;
}
// The classic name of a result code ("D3DERR_DEVICENOTRESET"), or null for an unknown code.
const char* gfxResultName(GfxResult r);

// Pixel formats, by their classic codes.
enum GfxFormat : uint32_t {
    GFXFMT_UNKNOWN = 0,
    GFXFMT_R8G8B8 = 20,
    GFXFMT_A8R8G8B8 = 21,
    GFXFMT_X8R8G8B8 = 22,
    GFXFMT_R5G6B5 = 23,
    GFXFMT_X1R5G5B5 = 24,
    GFXFMT_A1R5G5B5 = 25,
    GFXFMT_A4R4G4B4 = 26,
    GFXFMT_R3G3B2 = 27,
    GFXFMT_A8 = 28,
    GFXFMT_A8R3G3B2 = 29,
    GFXFMT_X4R4G4B4 = 30,
    GFXFMT_A2B10G10R10 = 31,
    GFXFMT_G16R16 = 34,
    GFXFMT_A8P8 = 40,
    GFXFMT_P8 = 41,
    GFXFMT_L8 = 50,
    GFXFMT_A8L8 = 51,
    GFXFMT_A4L4 = 52,
    GFXFMT_V8U8 = 60,
    GFXFMT_L6V5U5 = 61,
    GFXFMT_X8L8V8U8 = 62,
    GFXFMT_Q8W8V8U8 = 63,
    GFXFMT_V16U16 = 64,
    GFXFMT_W11V11U10 = 65,
    GFXFMT_A2W10V10U10 = 67,
    GFXFMT_D16_LOCKABLE = 70,
    GFXFMT_D32 = 71,
    GFXFMT_D15S1 = 73,
    GFXFMT_D24S8 = 75,
    GFXFMT_D24X8 = 77,
    GFXFMT_D24X4S4 = 79,
    GFXFMT_D16 = 80,
    GFXFMT_VERTEXDATA = 100,
    GFXFMT_INDEX16 = 101,
    GFXFMT_INDEX32 = 102,
    GFXFMT_UYVY = 0x59565955,
    GFXFMT_YUY2 = 0x32595559,
    GFXFMT_DXT1 = 0x31545844,
    GFXFMT_DXT2 = 0x32545844,
    GFXFMT_DXT3 = 0x33545844,
    GFXFMT_DXT4 = 0x34545844,
    GFXFMT_DXT5 = 0x35545844,
};

enum GfxRenderState : uint32_t {
    GFXRS_ZENABLE = 7,
    GFXRS_SRCBLEND = 19,
    GFXRS_DESTBLEND = 20,
    GFXRS_CULLMODE = 22,
    GFXRS_ALPHAREF = 24,
    GFXRS_ALPHAFUNC = 25,
    GFXRS_DITHERENABLE = 26,
    GFXRS_ALPHABLENDENABLE = 27,
    GFXRS_ALPHATESTENABLE = 15,
    GFXRS_LIGHTING = 137,
    GFXRS_TEXTUREFACTOR = 60,
};

enum GfxBlend : uint32_t {
    GFXBLEND_ZERO = 1,
    GFXBLEND_ONE = 2,
    GFXBLEND_SRCCOLOR = 3,
    GFXBLEND_INVSRCCOLOR = 4,
    GFXBLEND_SRCALPHA = 5,
    GFXBLEND_INVSRCALPHA = 6,
    GFXBLEND_DESTALPHA = 7,
    GFXBLEND_INVDESTALPHA = 8,
    GFXBLEND_DESTCOLOR = 9,
    GFXBLEND_INVDESTCOLOR = 10,
};

enum GfxCmpFunc : uint32_t {
    GFXCMP_NEVER = 1,
    GFXCMP_LESS = 2,
    GFXCMP_EQUAL = 3,
    GFXCMP_LESSEQUAL = 4,
    GFXCMP_GREATER = 5,
    GFXCMP_NOTEQUAL = 6,
    GFXCMP_GREATEREQUAL = 7,
    GFXCMP_ALWAYS = 8,
};

enum GfxCull : uint32_t { GFXCULL_NONE = 1, GFXCULL_CW = 2, GFXCULL_CCW = 3 };

enum GfxTextureStageState : uint32_t {
    GFXTSS_COLOROP = 1,
    GFXTSS_COLORARG1 = 2,
    GFXTSS_COLORARG2 = 3,
    GFXTSS_ALPHAOP = 4,
    GFXTSS_ALPHAARG1 = 5,
    GFXTSS_ALPHAARG2 = 6,
    GFXTSS_ADDRESSU = 13,
    GFXTSS_ADDRESSV = 14,
    GFXTSS_MAGFILTER = 16,
    GFXTSS_MINFILTER = 17,
    GFXTSS_MIPFILTER = 18,
};

enum GfxTextureOp : uint32_t {
    GFXTOP_DISABLE = 1,
    GFXTOP_SELECTARG1 = 2,
    GFXTOP_SELECTARG2 = 3,
    GFXTOP_MODULATE = 4,
    GFXTOP_MODULATE2X = 5,
    GFXTOP_MODULATE4X = 6,
    GFXTOP_ADD = 7,
};

// Stage arguments.
enum GfxTextureArg : uint32_t { GFXTA_DIFFUSE = 0, GFXTA_CURRENT = 1, GFXTA_TEXTURE = 2, GFXTA_TFACTOR = 3 };

enum GfxTextureAddress : uint32_t { GFXTADDRESS_WRAP = 1, GFXTADDRESS_MIRROR = 2, GFXTADDRESS_CLAMP = 3 };
enum GfxTextureFilter : uint32_t { GFXTEXF_NONE = 0, GFXTEXF_POINT = 1, GFXTEXF_LINEAR = 2 };

enum GfxTransformType : uint32_t { GFXTS_VIEW = 2, GFXTS_PROJECTION = 3, GFXTS_WORLD = 256 };

enum GfxPrimitiveType : uint32_t {
    GFXPT_POINTLIST = 1,
    GFXPT_LINELIST = 2,
    GFXPT_LINESTRIP = 3,
    GFXPT_TRIANGLELIST = 4,
    GFXPT_TRIANGLESTRIP = 5,
    GFXPT_TRIANGLEFAN = 6,
};

enum GfxPool : uint32_t { GFXPOOL_DEFAULT = 0, GFXPOOL_MANAGED = 1, GFXPOOL_SYSTEMMEM = 2 };
constexpr uint32_t GFXUSAGE_WRITEONLY = 0x8;
constexpr uint32_t GFXLOCK_READONLY = 0x10;
constexpr uint32_t GFXLOCK_DISCARD = 0x2000;
constexpr uint32_t GFXCLEAR_TARGET = 0x1;
constexpr uint32_t GFXSWAPEFFECT_DISCARD = 1;
constexpr uint32_t GFXPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t GFXPRESENT_INTERVAL_ONE = 0x1;
constexpr uint32_t GFXPRESENT_INTERVAL_TWO = 0x2;
constexpr uint32_t GFXPRESENT_INTERVAL_THREE = 0x4;
constexpr uint32_t GFXPRESENT_INTERVAL_FOUR = 0x8;
constexpr uint32_t GFXPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// The only vertex layout: position, diffuse colour, one texture coordinate pair (24 bytes).
constexpr uint32_t GFXFVF_XYZ = 0x002;
constexpr uint32_t GFXFVF_DIFFUSE = 0x040;
constexpr uint32_t GFXFVF_TEX1 = 0x100;

enum GfxDeviceType : uint32_t { GFXDEVTYPE_HAL = 1, GFXDEVTYPE_REF = 2, GFXDEVTYPE_SW = 3 };

struct GfxDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    GfxFormat format = GFXFMT_UNKNOWN;
};

struct GfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct GfxPresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GFXFMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t swapEffect = 0;
    platform::Window* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    uint32_t fullScreenRefreshRateInHz = 0;
    uint32_t fullScreenPresentationInterval = 0;
};

struct GfxLockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct GfxSurfaceDesc {
    GfxFormat format = GFXFMT_UNKNOWN;
    uint32_t width = 0, height = 0;
};

struct GfxGammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct GfxGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};

struct GfxAdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0, deviceId = 0, subSysId = 0, revision = 0;
    GfxGuid deviceIdentifier;
    uint32_t whqlLevel = 0;
};

// The capability record, field for field in the classic order; its flag bits are the
// GFXCAPS_ tables of GfxCaps.h.
struct GfxCaps {
    uint32_t DeviceType = 0;
    uint32_t AdapterOrdinal = 0;
    uint32_t Caps = 0, Caps2 = 0, Caps3 = 0;
    uint32_t PresentationIntervals = 0;
    uint32_t CursorCaps = 0;
    uint32_t DevCaps = 0;
    uint32_t PrimitiveMiscCaps = 0;
    uint32_t RasterCaps = 0;
    uint32_t ZCmpCaps = 0;
    uint32_t SrcBlendCaps = 0;
    uint32_t DestBlendCaps = 0;
    uint32_t AlphaCmpCaps = 0;
    uint32_t ShadeCaps = 0;
    uint32_t TextureCaps = 0;
    uint32_t TextureFilterCaps = 0;
    uint32_t CubeTextureFilterCaps = 0;
    uint32_t VolumeTextureFilterCaps = 0;
    uint32_t TextureAddressCaps = 0;
    uint32_t VolumeTextureAddressCaps = 0;
    uint32_t LineCaps = 0;
    uint32_t MaxTextureWidth = 0, MaxTextureHeight = 0;
    uint32_t MaxVolumeExtent = 0;
    uint32_t MaxTextureRepeat = 0;
    uint32_t MaxTextureAspectRatio = 0;
    uint32_t MaxAnisotropy = 0;
    float MaxVertexW = 0;
    float GuardBandLeft = 0, GuardBandTop = 0, GuardBandRight = 0, GuardBandBottom = 0;
    float ExtentsAdjust = 0;
    uint32_t StencilCaps = 0;
    uint32_t FVFCaps = 0;
    uint32_t TextureOpCaps = 0;
    uint32_t MaxTextureBlendStages = 0;
    uint32_t MaxSimultaneousTextures = 0;
    uint32_t VertexProcessingCaps = 0;
    uint32_t MaxActiveLights = 0;
    uint32_t MaxUserClipPlanes = 0;
    uint32_t MaxVertexBlendMatrices = 0;
    uint32_t MaxVertexBlendMatrixIndex = 0;
    float MaxPointSize = 0;
    uint32_t MaxPrimitiveCount = 0;
    uint32_t MaxVertexIndex = 0;
    uint32_t MaxStreams = 0;
    uint32_t MaxStreamStride = 0;
    uint32_t VertexShaderVersion = 0;
    uint32_t MaxVertexShaderConst = 0;
    uint32_t PixelShaderVersion = 0;
    float MaxPixelShaderValue = 0;
};

class GfxDevice;
class GfxDeviceImpl;

// A vertex buffer of the 24-byte layout. Contents live in GL buffer memory that survives a reset.
class GfxVertexBuffer
{
public:
    GfxResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    GfxResult unlock();
    void release();
    uint32_t size() const { return length; }

private:
    friend class GfxDeviceImpl;
    GfxVertexBuffer(GfxDeviceImpl* device, uint32_t length);
    ~GfxVertexBuffer();
    GfxDeviceImpl* device;
    uint32_t length;
    uint32_t glBuffer = 0;
    // The contents: batched draws read them here; the GL copy is made and brought up to date,
    // in place, only for a draw that reads it.
    std::vector<uint8_t> staging;
    uint32_t dirtyFrom = 0, dirtyTo = 0;
    bool bLocked = false;
    uint32_t lockedFrom = 0, lockedTo = 0;
};

class GfxTexture;

// A surface: the back buffer, an image surface in system memory (A8R8G8B8) or level 0 of a texture.
class GfxSurface
{
public:
    GfxResult getDesc(GfxSurfaceDesc* desc) const;
    // Image surfaces only: their memory, rows from the top.
    GfxResult lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags);
    GfxResult unlockRect();
    void release();

private:
    friend class GfxDeviceImpl;
    friend class GfxTexture;
    friend GfxResult gfxLoadSurfaceFromSurface(GfxSurface*, const GfxRect*, GfxSurface*, const GfxRect*);
    friend GfxResult gfxLoadSurfaceFromMemory(GfxSurface*, const GfxRect*, const void*, GfxFormat, uint32_t,
                                              const GfxRect*);
    enum Kind { BACK_BUFFER, IMAGE, TEXTURE_LEVEL };
    GfxSurface(GfxDeviceImpl* device, Kind kind, uint32_t width, uint32_t height, GfxFormat format);
    ~GfxSurface();
    GfxDeviceImpl* device;
    Kind kind;
    uint32_t width, height;
    GfxFormat format;
    std::vector<uint8_t> pixels;
    GfxTexture* texture = nullptr;
};

namespace platform::gfx_detail
{
struct TexturePage;
}

// A 2D texture of one level, A8R8G8B8 texels. Its texels live in one layer of a texture array
// that it shares with textures of the same size, so draws with different textures can be one.
class GfxTexture
{
public:
    GfxResult getLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const;
    GfxResult getSurfaceLevel(uint32_t level, GfxSurface** surface);
    void release();

private:
    friend class GfxDeviceImpl;
    friend GfxResult gfxLoadSurfaceFromMemory(GfxSurface*, const GfxRect*, const void*, GfxFormat, uint32_t,
                                              const GfxRect*);
    GfxTexture(GfxDeviceImpl* device, uint32_t width, uint32_t height, GfxFormat format);
    ~GfxTexture();
    GfxDeviceImpl* device;
    uint32_t width, height;
    GfxFormat format;
    platform::gfx_detail::TexturePage* page = nullptr;
    uint32_t layer = 0;
};

// The device: one per window. Its back buffer is an offscreen colour buffer of exactly the
// presented size; present scales it onto the window.
class GfxDevice
{
public:
    virtual ~GfxDevice() = default;
    virtual void release() = 0;
    virtual GfxResult testCooperativeLevel() = 0;
    virtual GfxResult reset(GfxPresentParams* params) = 0;
    virtual GfxResult beginScene() = 0;
    virtual GfxResult endScene() = 0;
    virtual GfxResult clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                            uint32_t stencil) = 0;
    virtual GfxResult present() = 0;
    virtual GfxResult setViewport(const GfxViewport* viewport) = 0;
    virtual GfxResult getViewport(GfxViewport* viewport) = 0;
    virtual GfxResult setRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual GfxResult getRenderState(GfxRenderState state, uint32_t* value) = 0;
    virtual GfxResult setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) = 0;
    virtual GfxResult getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value) = 0;
    virtual GfxResult setTransform(GfxTransformType type, const Matrix* matrix) = 0;
    virtual GfxResult getTransform(GfxTransformType type, Matrix* matrix) = 0;
    virtual GfxResult setTexture(uint32_t stage, GfxTexture* texture) = 0;
    virtual GfxResult setVertexShader(uint32_t fvf) = 0;
    virtual GfxResult setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) = 0;
    virtual GfxResult drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual GfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                         GfxVertexBuffer** buffer) = 0;
    virtual GfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                                    GfxPool pool, GfxTexture** texture) = 0;
    virtual GfxResult createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface) = 0;
    virtual GfxResult getBackBuffer(uint32_t index, GfxSurface** surface) = 0;
    virtual GfxResult validateDevice(uint32_t* passes) = 0;
    virtual uint32_t getAvailableTextureMem() = 0;
    virtual void setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp) = 0;
    // A point of the window's client area in back-buffer pixels (full screen scales the back
    // buffer onto the desktop at present; windowed, the client area is the back buffer).
    virtual void windowToBackBuffer(float* x, float* y) = 0;

    // Tests: the device reports itself lost (GFXERR_DEVICELOST for `lostTests` tests, then
    // GFXERR_DEVICENOTRESET) until the next successful reset.
    virtual void simulateDeviceLoss(int lostTests = 0) = 0;
    // Tests: the next resets fail with GFXERR_INVALIDCALL, `count` times.
    virtual void simulateResetFailures(int count) = 0;
    // How many presents have been made (tests).
    virtual uint32_t presentCount() const = 0;
    // Draws that share render state are gathered and drawn as one (the default), whatever their
    // textures as long as those lie in at most eight texture arrays; off, each draw goes to GL at
    // once. The pictures are the same either way.
    virtual void setBatching(bool on) = 0;
    // Draw calls made to GL so far (tests and measurements).
    virtual uint32_t drawCallCount() const = 0;
    // On, draws and clears reach no pixel (the rasterizer drops them) while everything before
    // that runs as usual: a headless run that fast-forwards game time shows only some of its
    // frames. Presents still copy the back buffer as it was last drawn.
    virtual void setDrawingDiscarded(bool on) = 0;
    // Draws what is gathered and waits until GL has finished drawing it (measurements).
    virtual void finish() = 0;
};

// What a test may put in place of the real adapter: its modes, desktop and work area.
struct GfxAdapterScript {
    std::vector<GfxDisplayMode> modes;
    GfxDisplayMode desktop;
    std::optional<GfxRect> workArea; // none: the work-area query fails
};

// The system object: enumerates the default adapter and creates devices.
class GfxSystem
{
public:
    // Null when video or GL cannot be started.
    static GfxSystem* create();
    // Tests: scripted adapter facts for systems created from now on; none restores the real adapter.
    static void setAdapterScript(std::optional<GfxAdapterScript> script);

    ~GfxSystem();
    void release() { delete this; }
    uint32_t getAdapterModeCount();
    GfxResult enumAdapterModes(uint32_t index, GfxDisplayMode* mode);
    GfxResult getAdapterDisplayMode(GfxDisplayMode* mode);
    GfxResult getDeviceCaps(GfxCaps* caps);
    GfxResult getAdapterIdentifier(GfxAdapterIdentifier* identifier);
    // The desktop area not covered by panels; false when it cannot be had.
    bool getWorkArea(GfxRect* area);
    GfxResult createDevice(platform::Window* window, bool hardwareVertexProcessing, GfxPresentParams* params,
                           GfxDevice** device);

private:
    GfxSystem() = default;
    std::optional<GfxAdapterScript> script;
};

// Image helpers. Only A8R8G8B8 source memory and whole-surface or rectangle copies are offered.
GfxResult gfxCreateTexture(GfxDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GfxFormat format, GfxPool pool, GfxTexture** texture);
// Copies the source (the back buffer or an image surface) into an image surface, converting to A8R8G8B8.
GfxResult gfxLoadSurfaceFromSurface(GfxSurface* dest, const GfxRect* destRect, GfxSurface* source,
                                    const GfxRect* sourceRect);
// Loads A8R8G8B8 memory (rows from the top, `pitch` bytes apart) into a texture level or image surface.
GfxResult gfxLoadSurfaceFromMemory(GfxSurface* dest, const GfxRect* destRect, const void* source, GfxFormat format,
                                   uint32_t pitch, const GfxRect* sourceRect);
