// The engine's graphics service: the one device everything is drawn through. It reads and
// writes the graphics settings, lists the adapter's display sizes, chooses the presentation
// (full screen or windowed, back-buffer size, letterbox or pillarbox viewport), keeps the
// numbers layouts draw by (the 800 × 480 virtual screen, the viewport, aspects, screen scale),
// presents frames, restores the presentation after a reset and takes screenshots.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/input/ScreenMapping.h"
#include "engine/media/graphics/PixelRect.h"
#include "platform/GfxDevice.h"

#include <memory>

class CapturedImage;

class ZeqGraphics : public ScreenMapping
{
    ZEQ_DECLARE_ROOT_CLASS(ZeqGraphics);

public:
    // Returns only with a working device: every failure on the way is fatal.
    ZeqGraphics();
    virtual ~ZeqGraphics();
    ZeqGraphics(const ZeqGraphics&) = delete;
    ZeqGraphics& operator=(const ZeqGraphics&) = delete;
    // Told at every engine mode step; the device needs nothing then.
    virtual void onZEQmodeChange(int oldMode, int newMode) {}

    // Writes the settings in use into the engine's settings document (the caller saves it).
    void saveConfiguration();

    // Display sizes and presentation.
    void addDisplayMode(int width, int height);
    void calcClosestMatchParameters(bool fullScreen, int width, int height);
    GfxPresentParams buildPresentationParameters();
    void changePresentationParameters(int width, int height, bool fullScreen, bool allowLetterbox, bool bilinearFilter,
                                      bool useVSync);
    // Window pixels (y down) to the virtual screen (y up), clamped to the viewport, and back.
    V3 windowToScreen(const V3& position) const override;
    V3 screenToWindow(const V3& position) const override;
    int32_t virtualScreenWidth() const override { return screenWidth; }
    int32_t virtualScreenHeight() const override { return screenHeight; }

    // Frames, render state, reset and screenshots.
    void setGlobalRenderState();
    void clear(uint32_t color);
    void beginFrame();
    void flip();
    bool restorePresentation(bool reset);
    void updateWindowPlacement();
    // A new picture of the back buffer that the caller owns; unfilled (black) when a step failed.
    CapturedImage* captureBackBuffer();
    // ".tga" (with the alpha pass drawing root again), ".bmp" or ".jpg", by the name.
    void saveScreenshot(ZeqBase* root, const UString& fileName);

    // Reports.
    void dumpAdapterInfo();
    void dumpDeviceCaps();
    static UString D3DFORMAT2string(uint32_t format);
    static int32_t D3DFORMAT2bits(uint32_t format);
    // The screen-scale rule for a viewport.
    static V3 screenScaleFor(int viewportWidth, int viewportHeight, int screenWidth, int screenHeight);

    // Largest display side a setting may ask for; the smallest window that still shows a picture.
    static constexpr int32_t MAX_VIDEO_MODE_SIDE = 16384;
    static constexpr int32_t MIN_WINDOW_WIDTH = 320;
    static constexpr int32_t MIN_WINDOW_HEIGHT = 200;

    V3 screenScale{1.0f, 1.0f, 1.0f};
    V3 texelAlignment{0.5f, -0.5f, 0.0f};
    bool bFullScreen = true;
    bool bBilinearFilter = true;
    bool bUseVSync = false;
    bool bEnableFontCache = true;
    bool bUseHardwareTL = true;
    bool bSimulate256x256TextureHW = true;
    int32_t screenWidth = 800;
    int32_t screenHeight = 480;
    int32_t videoModeWidth = -1;
    int32_t videoModeHeight = -1;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t bitsPerPixel = 0;
    float screenAspect = 0.0f;
    float viewportAspect = 0.0f;
    bool bAlphaCapture = false;
    bool bHighDetail = false;
    ZeqBase modeList;
    PixelRect viewportRect;
    GfxDevice* dxDevice = nullptr;
    bool bAllowLetterbox = true;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    struct DesktopMode {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t format = GFXFMT_UNKNOWN;
    } desktopMode;
    GfxRect workArea;
    // Owned from the start, so that a start-up failure that returns to the caller frees it.
    std::unique_ptr<GfxSystem> dxD3D;
    GfxCaps caps;
    uint32_t backBufferFormat = GFXFMT_UNKNOWN;

    // The fatal reporter's part, installed while the service exists: the crash screenshot, then
    // leave full screen and release the device so that the message can be seen.
    void onFatalError(const UString& screenshotPath);

private:
    void readConfiguration();
    // The widest, then tallest, listed mode inside the size; 0 x 0 when none is.
    void findFittingMode(int width, int height, int& bestW, int& bestH) const;
    void installFatalHook();
    void removeFatalHook();
};
