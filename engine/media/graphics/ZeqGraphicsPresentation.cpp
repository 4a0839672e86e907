// What the graphics service presents and how: the adapter's size list, the choice of format,
// back buffer and letterbox or pillarbox viewport, settings applied at run time, the mapping of
// window pixels to the virtual screen, the fixed render state, frames, the restore after a
// reset (window placement and object notification included) and screenshots.
#include "engine/media/graphics/ZeqGraphics.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/DisplayMode.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

// Turns a requested size and mode into the presentation in use, and keeps viewport, render state
// and window in step with it. calcClosestMatchParameters() chooses from the sorted size list and
// the desktop's data, buildPresentationParameters() packs the result for the device, and
// restorePresentation() resets the device, refreshes what depends on the choice and then tells the
// objects. The mode list, desktopMode, workArea and screenAspect must be filled before the first
// choice. Frames and both coordinate mappings read the viewport rectangle it leaves behind, and
// screenshots read the back buffer.
void ZeqGraphics::addDisplayMode(int width, int height)
{
    BasicLink* after = nullptr;
    for (BasicLink* link = modeList.firstChild; link; link = link->next) {
        auto* mode = static_cast<DisplayMode*>(link);
        if (mode->width == width && mode->height == height) return;
        // The list is ordered by width, then height, and this ends on the last smaller entry.
        // Adding 800x480 to 640x480, 800x600, 1024x768 puts it right after 640x480.
        // findFittingMode() depends on this order.
        if (mode->width < width || (mode->width == width && mode->height < height)) after = link;
    }
    // The list owns the node; the destructor frees it through deleteChildren().
    auto* mode = new DisplayMode(width, height);
    if (after)
        modeList.insertChildAfter(mode, after);
    else
        modeList.addChildFront(mode);
}

namespace
{

// Scales the size down, keeping its shape, until it fits the available one.
void shrinkInto(int& w, int& h, int availW, int availH)
{
    // Width first, then height if it is still too tall. 1600x960 into 800x240 becomes 800x480 and
    // then 400x240. The second step only shrinks, so the width still fits afterwards.
    if (w > availW) {
        float s = static_cast<float>(availW) / static_cast<float>(w);
        w = static_cast<int>(static_cast<float>(w) * s);
        h = static_cast<int>(static_cast<float>(h) * s);
    }
    if (h > availH) {
        float s = static_cast<float>(availH) / static_cast<float>(h);
        h = static_cast<int>(static_cast<float>(h) * s);
        w = static_cast<int>(static_cast<float>(w) * s);
    }
}

PixelRect wholeRect(int width, int height)
{
    PixelRect vp;
    vp.left = 0;
    vp.top = 0;
    vp.right = width;
    vp.bottom = height;
    return vp;
}

// Bars left and right: the full height at the screen's aspect, centred, of even width.
PixelRect pillarbox(int bbWidth, int bbHeight, float screenAspect)
{
    PixelRect vp = wholeRect(bbWidth, bbHeight);
    // Aspects are height over width, so dividing the height by one gives a width. A 1920x800 back
    // buffer at 0.6 gives 1333, made even as 1332, with x0 = 294: the picture spans 294 to 1626.
    int vw = static_cast<int>(static_cast<float>(bbHeight) / screenAspect) & ~1;
    int x0 = (bbWidth - vw) / 2;
    vp.left = x0;
    vp.right = x0 + vw;
    return vp;
}

// Bars above and below: the full width at the screen's aspect, centred, of even height.
PixelRect letterbox(int bbWidth, int bbHeight, float screenAspect)
{
    PixelRect vp = wholeRect(bbWidth, bbHeight);
    // A 1280x1024 back buffer at 0.6 gives a height of 768 and y0 = 128, so the picture spans 128
    // to 896.
    int vh = static_cast<int>(static_cast<float>(bbWidth) * screenAspect) & ~1;
    int y0 = (bbHeight - vh) / 2;
    vp.top = y0;
    vp.bottom = y0 + vh;
    return vp;
}

} // namespace

void ZeqGraphics::findFittingMode(int width, int height, int& bestW, int& bestH) const
{
    bestW = 0;
    bestH = 0;
    // There is no early exit: in the sorted list the last entry that fits is the widest, and the
    // tallest of that width. For 1024x600 and the modes 800x480, 800x600, 1024x768 the result is
    // 800x600.
    for (BasicLink* link = modeList.firstChild; link; link = link->next) {
        auto* mode = static_cast<DisplayMode*>(link);
        if (mode->width <= width && mode->height <= height) {
            bestW = mode->width;
            bestH = mode->height;
        }
    }
}

// Works in stages: pixel format, display mode, fallbacks, back-buffer size, viewport. The results
// are written to the members at the end, and they can differ from the request, so callers have to
// read bFullScreen and the size back afterwards. Without a Direct3D object there are no modes to
// search, and the choice falls to a window.
void ZeqGraphics::calcClosestMatchParameters(bool fullScreen, int width, int height)
{
    ZEQ_LOG(u"Requested mode %dx%d, %s %s (%dbpp).", width, height, fullScreen ? u"fullscreen" : u"windowed",
            u"D3DFMT_X8R8G8B8", 32);

    // Tried in this order, so a 32-bit format is preferred to a 16-bit one.
    static const uint32_t candidates[] = {GFXFMT_X8R8G8B8, GFXFMT_X8R8G8B8, GFXFMT_A8R8G8B8, GFXFMT_R5G6B5,
                                          GFXFMT_X1R5G5B5};
    uint32_t format = GFXFMT_UNKNOWN;
    bool bFound = false;
    uint32_t modeCount = dxD3D ? dxD3D->getAdapterModeCount() : 0;
    for (uint32_t candidate : candidates) {
        UString name = D3DFORMAT2string(candidate);
        ZEQ_LOG(u"Checking for video format %s.", name.c_str());
        for (uint32_t i = 0; i < modeCount && !bFound; ++i) {
            GfxDisplayMode mode;
            if (!gfxFailed(dxD3D->enumAdapterModes(i, &mode)) && mode.format == candidate) bFound = true;
        }
        if (bFound) {
            ZEQ_LOG(u"Found.");
            format = candidate;
            break;
        }
    }
    if (!bFound) {
        ZEQ_LOG(u"No suitable format found, trying windowed.");
        // A window takes the desktop's format below, so it needs none of the candidates.
        fullScreen = false;
    }

    int bbWidth, bbHeight;
    int bestW = 0, bestH = 0;
    if (fullScreen) {
        findFittingMode(width, height, bestW, bestH);
        // A size that no mode serves came from a hand-edited or damaged setting: rather than fail at
        // every start, take the default (the desktop's size), and when even that fits no listed
        // mode, a window.
        if (bestW == 0 || bestH == 0) {
            ZEQ_LOG(u"No display mode fits %dx%d; using the desktop size %dx%d.", width, height, desktopMode.width,
                    desktopMode.height);
            width = desktopMode.width;
            height = desktopMode.height;
            findFittingMode(width, height, bestW, bestH);
        }
        if (bestW == 0 || bestH == 0) {
            ZEQ_LOG(u"No display mode fits the desktop size either, running windowed.");
            fullScreen = false;
        }
    }
    // Tested after the full-screen fallbacks, because those can also end in a window.
    if (!fullScreen && (width < MIN_WINDOW_WIDTH || height < MIN_WINDOW_HEIGHT)) {
        ZEQ_LOG(u"A %dx%d window is too small (at least %dx%d); using the desktop size %dx%d.", width, height,
                MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT, desktopMode.width, desktopMode.height);
        width = desktopMode.width;
        height = desktopMode.height;
    }
    if (fullScreen) {
        width = bestW;
        height = bestH;
        bbWidth = bestW;
        bbHeight = bestH;
    } else {
        // Under Direct3D 8 a windowed back buffer has to use the desktop's format, so the
        // candidate found above is dropped.
        format = desktopMode.format;
        UString name = D3DFORMAT2string(format);
        ZEQ_LOG(u"Running windowed, forcing desktop video mode %s.", name.c_str());
        int w = width;
        // In a window the requested height is not used: the height follows from the width and the
        // virtual screen's aspect, so a width of 1024 gives 614.
        int h = static_cast<int>(screenAspect * static_cast<float>(w));
        int availW = (workArea.right - workArea.left) - 20;
        int availH = (workArea.bottom - workArea.top) - 40;
        ZEQ_LOG(u"Limiting resolution to %dx%d, available space (%d,%d)-(%d,%d).", availW, availH, workArea.left,
                workArea.top, workArea.right, workArea.bottom);
        // Only the back buffer shrinks to the work area. The width and height stored as the video
        // mode keep the requested size.
        shrinkInto(w, h, availW, availH);
        bbWidth = w & ~1;
        bbHeight = h & ~1;
    }

    UString formatName = D3DFORMAT2string(format);
    ZEQ_LOG(u"Best mode found %dx%d (window %dx%d), %s %s (%dbpp).", width, height, bbWidth, bbHeight,
            fullScreen ? u"fullscreen" : u"windowed", formatName.c_str(), D3DFORMAT2bits(format));

    float windowAspect = static_cast<float>(bbHeight) / static_cast<float>(bbWidth);
    float windowRatio = static_cast<float>(1.0 / static_cast<double>(windowAspect));
    float screenRatio = static_cast<float>(1.0 / static_cast<double>(screenAspect));
    ZEQ_LOG(u"Window aspect ratio = %.6lf, fov aspect ratio = %.6lf", static_cast<double>(windowRatio),
            static_cast<double>(screenRatio));
    // Both ratios are width over height here. 1920x1080 gives 1.778 against 1.667, a difference of
    // 0.111, so the picture is stretched slightly over the whole back buffer; 1024x768 gives
    // 1.333, differs by 0.333 and gets bars if they are allowed.
    bool bCloseEnough = static_cast<double>(std::fabs(windowRatio - screenRatio)) < 0.2;
    ZEQ_LOG(u"bCloseEnough=%d", bCloseEnough ? 1 : 0);

    PixelRect vp = wholeRect(bbWidth, bbHeight);
    if (!bCloseEnough && bAllowLetterbox) {
        // With height over width, a larger screenAspect means that the back buffer is wider than
        // the virtual screen, so the spare room lies at the sides.
        if (screenAspect > windowAspect) {
            ZEQ_LOG(u"Pillarboxing.");
            vp = pillarbox(bbWidth, bbHeight, screenAspect);
        } else {
            ZEQ_LOG(u"Letterboxing.");
            vp = letterbox(bbWidth, bbHeight, screenAspect);
        }
    }
    ZEQ_LOG(u"Viewport %dx%d (%d,%d)-(%d,%d)", vp.width(), vp.height(), vp.left, vp.top, vp.right, vp.bottom);

    backBufferFormat = format;
    bFullScreen = fullScreen;
    videoModeWidth = width;
    videoModeHeight = height;
    backBufferWidth = bbWidth;
    backBufferHeight = bbHeight;
    viewportRect = vp;
    viewportWidth = vp.right - vp.left;
    viewportHeight = vp.bottom - vp.top;
    viewportAspect = static_cast<float>(viewportHeight) / static_cast<float>(viewportWidth);
}

// Not a plain getter: it runs the choice again and so updates the mode, back-buffer and viewport
// members before filling the structure.
GfxPresentParams ZeqGraphics::buildPresentationParameters()
{
    calcClosestMatchParameters(bFullScreen, videoModeWidth, videoModeHeight);
    GfxPresentParams pp;
    pp.backBufferWidth = static_cast<uint32_t>(backBufferWidth);
    pp.backBufferHeight = static_cast<uint32_t>(backBufferHeight);
    pp.backBufferFormat = static_cast<GfxFormat>(backBufferFormat);
    pp.backBufferCount = 1;
    pp.multiSampleType = 0;
    pp.swapEffect = GFXSWAPEFFECT_DISCARD;
    pp.deviceWindow = nullptr;
    pp.windowed = !bFullScreen;
    // There is no depth buffer, so what is drawn later covers what was drawn earlier.
    pp.enableAutoDepthStencil = false;
    pp.fullScreenRefreshRateInHz = 0;
    // The vertical sync setting takes effect in full screen; Direct3D 8 requires the default
    // interval, 0, for a window.
    pp.fullScreenPresentationInterval =
        bFullScreen ? (bUseVSync ? GFXPRESENT_INTERVAL_ONE : GFXPRESENT_INTERVAL_IMMEDIATE) : 0;
    bitsPerPixel = D3DFORMAT2bits(backBufferFormat);
    return pp;
}

// Stores the new settings at once but leaves the device as it is. A change that needs a reset
// raises bPresentationChangePending; a change of the filter alone is applied immediately through
// the render state. A negative width or height keeps the current one.
void ZeqGraphics::changePresentationParameters(int width, int height, bool fullScreen, bool allowLetterbox,
                                               bool bilinearFilter, bool useVSync)
{
    if (width < 0) width = videoModeWidth;
    if (height < 0) height = videoModeHeight;
    // Compared before the members are overwritten below. The filter is left out because it needs
    // no reset, and when one does happen restorePresentation() applies it too.
    bool bChange = bAllowLetterbox != allowLetterbox || bUseVSync != useVSync || bFullScreen != fullScreen ||
                   videoModeWidth != width || videoModeHeight != height;
    videoModeWidth = width;
    videoModeHeight = height;
    bFullScreen = fullScreen;
    bAllowLetterbox = allowLetterbox;
    bBilinearFilter = bilinearFilter;
    bUseVSync = useVSync;
    if (bChange) {
        ZEQ_LOG(u"Restarting to apply configuration.");
        if (zeq) zeq->bPresentationChangePending = true;
    } else {
        setGlobalRenderState();
    }
}

// With a viewport from (0,128) to (1280,896), back-buffer pixel (640,320) gives tx = 0.5 and ty =
// (320 - 896) / (128 - 896) = 0.75, which is (400,360) on the 800x480 screen. Measuring from the
// bottom edge turns y upward. A point on the bars lands on the nearest edge, and z passes through.
V3 ZeqGraphics::windowToScreen(const V3& position) const
{
    float x = position.x, y = position.y;
    // Full screen scales the back buffer onto the desktop; the viewport is in back-buffer pixels.
    if (dxDevice) dxDevice->windowToBackBuffer(&x, &y);
    float tx = (x - static_cast<float>(viewportRect.left)) / static_cast<float>(viewportRect.right - viewportRect.left);
    float ty =
        (y - static_cast<float>(viewportRect.bottom)) / static_cast<float>(viewportRect.top - viewportRect.bottom);
    tx = std::clamp(tx, 0.0f, 1.0f);
    ty = std::clamp(ty, 0.0f, 1.0f);
    return V3(static_cast<float>(screenWidth) * tx, static_cast<float>(screenHeight) * ty, position.z);
}

// Below 0.85 pixels per unit the scale brings content to half a pixel per unit: a 640-wide
// viewport has r = 0.8 and x = 0.625, and 0.8 × 0.625 = 0.5. From there up to 1.5 it brings
// content to one pixel per unit, so 1000 gives 0.8. From 1.5 on nothing is corrected and content
// grows with the viewport. The viewport's sides must not be zero.
V3 ZeqGraphics::screenScaleFor(int viewportWidth, int viewportHeight, int screenWidth, int screenHeight)
{
    float r = static_cast<float>(viewportWidth) / static_cast<float>(screenWidth);
    if (r < 0.85f)
        return V3(0.5f * static_cast<float>(screenWidth) / static_cast<float>(viewportWidth),
                  0.5f * static_cast<float>(screenHeight) / static_cast<float>(viewportHeight), 0.5f);
    if (r < 1.5f)
        return V3(static_cast<float>(screenWidth) / static_cast<float>(viewportWidth),
                  static_cast<float>(screenHeight) / static_cast<float>(viewportHeight), 1.0f);
    return V3(1.0f, 1.0f, 1.0f);
}

// Has to run again after each reset, since Direct3D then returns to its default states, and
// whenever bAlphaCapture changes. It sets the shared baseline; drawing code that departs from it
// changes individual states afterwards.
void ZeqGraphics::setGlobalRenderState()
{
    GfxDevice* d = dxDevice;
    if (!d) return;
    d->setRenderState(GFXRS_LIGHTING, 0);
    d->setRenderState(GFXRS_DITHERENABLE, 0);
    d->setRenderState(GFXRS_ALPHABLENDENABLE, 1);
    d->setRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
    d->setRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    // Together with GREATER this drops pixels whose alpha is 0 and keeps the rest, from alpha 1
    // up.
    d->setRenderState(GFXRS_ALPHAREF, 0);
    d->setRenderState(GFXRS_ALPHATESTENABLE, 1);
    d->setRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
    d->setRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    if (bAlphaCapture) {
        // For the mask the colour comes from the white factor alone, while alpha still includes
        // the texture's. Blended over black, every object then shows its coverage as a shade of
        // grey.
        d->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG2);
        d->setRenderState(GFXRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    } else {
        d->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    }
    d->setTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    // The tint is the texture factor, which VertexBuffer::draw() sets from vertex 0; the colours
    // stored in the vertices are not an input of this stage.
    d->setTextureStageState(0, GFXTSS_COLORARG2, GFXTA_TFACTOR);
    d->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    d->setTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    d->setTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
    d->setTextureStageState(0, GFXTSS_ADDRESSU, GFXTADDRESS_WRAP);
    d->setTextureStageState(0, GFXTSS_ADDRESSV, GFXTADDRESS_WRAP);
    uint32_t filter = bBilinearFilter ? GFXTEXF_LINEAR : GFXTEXF_POINT;
    d->setTextureStageState(0, GFXTSS_MAGFILTER, filter);
    d->setTextureStageState(0, GFXTSS_MINFILTER, filter);
    d->setTextureStageState(0, GFXTSS_MIPFILTER, filter);
    uint32_t passes = 0;
    // Checks the stage setup made just above. The result goes to the log and nothing more, so
    // drawing continues even if validation fails.
    GfxResult result = d->validateDevice(&passes);
    UString text = hresultToString(result);
    ZEQ_LOG(u"Device validation: %s (%s, %d passes required).", gfxFailed(result) ? u"FAILED" : u"PASSED", text.c_str(),
            static_cast<int>(passes));
    // In Direct3D 8 this call also accepts a vertex format code. It has to describe the same
    // layout as the Vertex structure, or positions and texture coordinates would be read from
    // wrong offsets.
    d->setVertexShader(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1);
}

void ZeqGraphics::clear(uint32_t color)
{
    if (dxDevice) dxDevice->clear(0, nullptr, GFXCLEAR_TARGET, color, 1.0f, 0);
}

// A clear is confined to the current viewport, so the viewport is first opened to the whole back
// buffer; otherwise the bars would keep leftovers, as the discard swap effect does not preserve
// old contents. It is then narrowed to the picture's rectangle for drawing. The scene itself is
// not begun here.
void ZeqGraphics::beginFrame()
{
    if (!dxDevice) return;
    GfxViewport whole;
    whole.width = static_cast<uint32_t>(backBufferWidth);
    whole.height = static_cast<uint32_t>(backBufferHeight);
    dxDevice->setViewport(&whole);
    // Red bars in a debug configuration show where the viewport ends.
    clear(zeq && !zeq->bRelease ? 0xFFFF0000u : 0xFF000000u);
    GfxViewport vp;
    vp.x = static_cast<uint32_t>(viewportRect.left);
    vp.y = static_cast<uint32_t>(viewportRect.top);
    vp.width = static_cast<uint32_t>(viewportRect.right - viewportRect.left);
    vp.height = static_cast<uint32_t>(viewportRect.bottom - viewportRect.top);
    dxDevice->setViewport(&vp);
}

// A failed present is logged and not passed on; nothing here tries to restore the device.
void ZeqGraphics::flip()
{
    if (!dxDevice) return;
    GfxResult result = dxDevice->present();
    if (result != GFX_OK) {
        UString text = hresultToString(result);
        ZEQ_LOG(u"Present failed with code %s.", text.c_str());
    }
}

// With reset false it refreshes the dependent state of a device that has just been created. With
// reset true it first chooses the presentation anew and resets the device. False is returned if
// that fails or there is no device: the mode and viewport members are then already updated, but
// scale, render state and window are not, and no object is told.
bool ZeqGraphics::restorePresentation(bool reset)
{
    if (reset) {
        GfxPresentParams pp = buildPresentationParameters();
        GfxResult result = dxDevice ? dxDevice->reset(&pp) : GFXERR_INVALIDCALL;
        UString text = hresultToString(result);
        ZEQ_LOG(u"dxDevice->Reset() returned %s.", text.c_str());
        if (gfxFailed(result)) return false;
    }
    // Depends on the viewport that the step above may have changed, so it cannot move ahead of it.
    screenScale = screenScaleFor(viewportWidth, viewportHeight, screenWidth, screenHeight);
    setGlobalRenderState();
    updateWindowPlacement();
    // Objects are told last, so that they already see the new scale, render state and window.
    if (reset && zeq) {
        ZEQ_LOG(u"Notifying %d objects.", zeq->masterList.countChildren());
        for (BasicLink* link = zeq->masterList.firstChild; link;) {
            // The next link is taken before the call, because an object may remove its own node
            // from the list while it responds.
            BasicLink* next = link->next;
            ZeqBase* object = static_cast<AllObjectsNode*>(link)->object;
            if (!object->bDead) object->onPresentationChange();
            link = next;
        }
    }
    return true;
}

void ZeqGraphics::updateWindowPlacement()
{
    platform::Window* window = zeq ? zeq->hWindowHandle : nullptr;
    if (!window) return;
    if (bFullScreen) {
        window->setFullScreen(true);
        window->show();
        return;
    }
    window->setFullScreen(false);
    // Centres the window in the work area. With an area of 1920x1040 and a back buffer of 1280x768
    // the offsets are 320 and 136, and adding the area's own origin accounts for one that does not
    // start at (0,0). The client area gets exactly the back buffer's size, so pixels are shown
    // unscaled.
    int left = ((workArea.right - workArea.left) - backBufferWidth) / 2;
    int top = ((workArea.bottom - workArea.top) - backBufferHeight) / 2;
    window->setClientRect(workArea.left + left, workArea.top + top, backBufferWidth, backBufferHeight);
    window->show();
    window->setTopmost(false);
}

CapturedImage* ZeqGraphics::captureBackBuffer()
{
    auto* image = new CapturedImage(backBufferWidth, backBufferHeight);
    if (!dxDevice) return image;
    GfxSurface* back = nullptr;
    GfxSurface* surface = nullptr;
    if (gfxFailed(dxDevice->getBackBuffer(0, &back))) return image;
    // The back buffer is copied to an image surface that can be locked for reading. The copy also
    // converts to 32-bit ARGB, so the loop below handles a single pixel layout whatever the
    // display format is.
    GfxResult result = dxDevice->createImageSurface(static_cast<uint32_t>(backBufferWidth),
                                                    static_cast<uint32_t>(backBufferHeight), GFXFMT_A8R8G8B8, &surface);
    if (!gfxFailed(result)) result = gfxLoadSurfaceFromSurface(surface, nullptr, back, nullptr);
    // Getting the back buffer adds a reference, and one left open would make a later device reset
    // fail.
    back->release();
    if (gfxFailed(result)) {
        if (surface) surface->release();
        return image;
    }
    GfxLockedRect locked;
    if (!gfxFailed(surface->lockRect(&locked, nullptr, GFXLOCK_READONLY))) {
        // Copied row by row because the surface's pitch may be larger than the width times four
        // bytes.
        for (int y = 0; y < backBufferHeight; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch),
                        backBufferWidth, &image->pixels[size_t(y) * backBufferWidth]);
        surface->unlockRect();
    }
    surface->release();
    return image;
}

// Has to run while the finished frame is still in the back buffer and outside a scene, since the
// .tga branch begins one of its own. That branch captures the colours first, then draws root again
// as a coverage mask and merges the two. Afterwards the back buffer holds the mask, not the frame.
// A name with none of the three extensions writes no file.
void ZeqGraphics::saveScreenshot(ZeqBase* root, const UString& fileName)
{
    if (!dxD3D || !dxDevice) return;
    CapturedImage* image = captureBackBuffer();
    if (fileName.find(u".tga") != UString::npos) {
        bAlphaCapture = true;
        setGlobalRenderState();
        clear(0xFF000000u);
        dxDevice->beginScene();
        if (root) root->render();
        dxDevice->endScene();
        bAlphaCapture = false;
        // Called with the flag already cleared, so that normal drawing gets its modulating colour
        // stage back.
        setGlobalRenderState();
        CapturedImage* mask = captureBackBuffer();
        size_t count = std::min(mask->pixels.size(), image->pixels.size());
        for (size_t i = 0; i < count; ++i) {
            // The mask is grey, so its red channel alone gives the coverage.
            uint32_t a = (mask->pixels[i] >> 16) & 0xFF;
            uint32_t p = image->pixels[i];
            if (a > 0 && a < 255) {
                float coverage = static_cast<float>(a) / 255.0f;
                // A partly covered pixel was blended over the background, and dividing by the
                // coverage recovers its own colour if that background was black. With a = 128 a
                // channel of 64 becomes 127. Over a brighter background the result can pass 255,
                // hence the clamp. At coverage 0 and 255 the colour is kept as it is.
                float unpremultiply = static_cast<float>(1.0 / static_cast<double>(coverage));
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    float v = static_cast<float>((p >> shift) & 0xFF) * unpremultiply;
                    out |= static_cast<uint32_t>(std::min(255.0f, v)) << shift;
                }
                p = out;
            }
            image->pixels[i] = (p & 0x00FFFFFFu) | (a << 24);
        }
        delete mask;
        image->saveImageTGA(fileName);
    } else if (fileName.find(u".bmp") != UString::npos) {
        image->saveImageBMP(fileName);
    } else if (fileName.find(u".jpg") != UString::npos) {
        image->saveImageJPG(60, fileName);
    }
    delete image;
}

void ZeqGraphics::installFatalHook()
{
    // The hook captures this object's address, so it must be removed before the object goes away;
    // the destructor does that early on.
    ErrorManager::setDeviceHook([this](const UString& path) { onFatalError(path); });
}

void ZeqGraphics::removeFatalHook()
{
    ErrorManager::setDeviceHook(nullptr);
}

// The reverse of windowToScreen(): (400,360) with the viewport from (0,128) to (1280,896) gives
// back-buffer pixel (640,320). Positions off the virtual screen are clamped first, so they do not
// survive a round trip.
V3 ZeqGraphics::screenToWindow(const V3& position) const
{
    const PixelRect& viewport = viewportRect;
    float tx = std::clamp(position.x / static_cast<float>(screenWidth), 0.0f, 1.0f);
    float ty = std::clamp(position.y / static_cast<float>(screenHeight), 0.0f, 1.0f);
    float x = static_cast<float>(viewport.left) + static_cast<float>(viewport.right - viewport.left) * tx;
    float y = static_cast<float>(viewport.bottom) + static_cast<float>(viewport.top - viewport.bottom) * ty;
    if (dxDevice) {
        // The device's window-to-back-buffer step is a scale and an offset per axis; probing two
        // points gives both, and so the way back.
        float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
        dxDevice->windowToBackBuffer(&x0, &y0);
        dxDevice->windowToBackBuffer(&x1, &y1);
        // The image of 0 is the offset, and the distance to the image of 1 is the scale. For a
        // 1280-wide back buffer shown 1920 wide the scale is 2/3, so x = 640 becomes 960. If both
        // probes give the same value, the back-buffer coordinate is kept instead of dividing by
        // zero.
        if (x1 != x0) x = (x - x0) / (x1 - x0);
        if (y1 != y0) y = (y - y0) / (y1 - y0);
    }
    return V3(x, y, position.z);
}
