// The graphics service's start-up, settings and shut-down. Presentation, frames and screenshots
// are in ZeqGraphicsPresentation.cpp; the logged reports in ZeqGraphicsReports.cpp.
#include "engine/media/graphics/ZeqGraphics.h"

#include "engine/core/system/ServiceView.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/DeviceCheck.h"
#include "engine/media/graphics/DisplayMode.h"
#include "platform/GfxCaps.h"

// Starts the graphics service, loads and stores its settings, and takes it down again. The
// constructor works in a fixed order: settings, Direct3D object and capabilities, the list of
// display sizes, the desktop's mode and work area, and then the device, whose presentation is
// chosen from all of these. The destructor and the fatal-error path both leave full screen by a
// reset to windowed mode before releasing the device, and the device goes before the Direct3D
// object that made it.
ZEQ_REGISTER_CLASS_NO_FACTORY(ZeqGraphics, ZeqGraphics);

namespace
{
// Reading and saving share this section name, so that saved values are found at the next start.
const UChar* const SECTION = u"ZeqGraphics";

// -1 stands for the desktop's size; sizes too small to show a picture are handled where the
// presentation is chosen, since what is too small depends on windowed or full screen.
const SettingRange GRAPHICS_SETTINGS[] = {
    intSetting(u"videoModeWidth", -1, -1, ZeqGraphics::MAX_VIDEO_MODE_SIDE),
    intSetting(u"videoModeHeight", -1, -1, ZeqGraphics::MAX_VIDEO_MODE_SIDE),
    realSetting(u"texelAlignment.x", 0.5, -1.0, 1.0),
    realSetting(u"texelAlignment.y", -0.5, -1.0, 1.0),
    realSetting(u"texelAlignment.z", 0.0, -1.0, 1.0),
    boolSetting(u"bFullScreen", true),
    boolSetting(u"bBilinearFilter", true),
    boolSetting(u"bUseHardwareTL", true),
    boolSetting(u"bUseVSync", false),
    boolSetting(u"bEnableFontCache", true),
    boolSetting(u"bSimulate256x256TextureHW", true),
    boolSetting(u"bAllowLetterbox", true),
};
} // namespace

// Without a settings document the member initialisers stay in force. A key read here needs a row
// of the same name in GRAPHICS_SETTINGS, which supplies its default and, for numbers, its limits.
void ZeqGraphics::readConfiguration()
{
    MemoryIniFile* config = zeq ? zeq->pConfig : nullptr;
    if (!config) return;
    SettingsReader r(*config, SECTION);
    const auto& t = GRAPHICS_SETTINGS;
    videoModeWidth = r.readInt(SettingsReader::row(t, u"videoModeWidth"));
    videoModeHeight = r.readInt(SettingsReader::row(t, u"videoModeHeight"));
    texelAlignment.x = static_cast<float>(r.readReal(SettingsReader::row(t, u"texelAlignment.x")));
    texelAlignment.y = static_cast<float>(r.readReal(SettingsReader::row(t, u"texelAlignment.y")));
    texelAlignment.z = static_cast<float>(r.readReal(SettingsReader::row(t, u"texelAlignment.z")));
    bFullScreen = r.readBool(SettingsReader::row(t, u"bFullScreen"));
    bBilinearFilter = r.readBool(SettingsReader::row(t, u"bBilinearFilter"));
    bUseHardwareTL = r.readBool(SettingsReader::row(t, u"bUseHardwareTL"));
    bUseVSync = r.readBool(SettingsReader::row(t, u"bUseVSync"));
    bEnableFontCache = r.readBool(SettingsReader::row(t, u"bEnableFontCache"));
    bSimulate256x256TextureHW = r.readBool(SettingsReader::row(t, u"bSimulate256x256TextureHW"));
    bAllowLetterbox = r.readBool(SettingsReader::row(t, u"bAllowLetterbox"));
}

// Stores a subset: bUseHardwareTL, bEnableFontCache and bSimulate256x256TextureHW are read at
// start but not written back. The size written is the one in use, because the constructor has
// already replaced -1 by the desktop's size.
void ZeqGraphics::saveConfiguration()
{
    MemoryIniFile* config = zeq ? zeq->pConfig : nullptr;
    if (!config) return;
    config->setInt(SECTION, u"videoModeWidth", videoModeWidth);
    config->setInt(SECTION, u"videoModeHeight", videoModeHeight);
    config->setBool(SECTION, u"bFullScreen", bFullScreen);
    config->setBool(SECTION, u"bBilinearFilter", bBilinearFilter);
    config->setBool(SECTION, u"bUseVSync", bUseVSync);
    config->setBool(SECTION, u"bAllowLetterbox", bAllowLetterbox);
    config->setDouble(SECTION, u"texelAlignment.x", texelAlignment.x);
    config->setDouble(SECTION, u"texelAlignment.y", texelAlignment.y);
    config->setDouble(SECTION, u"texelAlignment.z", texelAlignment.z);
}

ZeqGraphics::ZeqGraphics()
{
    ZEQ_LOG(u"Starting...");
    ServiceView<ScreenMapping>::attach(this, this);
    screenWidth = 800;
    screenHeight = 480;
    readConfiguration();
    // Height over width, 480 / 800 = 0.6. The presentation choice below divides by it, so it has
    // to be set first.
    screenAspect = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);

    dxD3D.reset(GfxSystem::create());
    if (!dxD3D) ZEQ_ERROR(u"Could not create DirectX object. Make sure you have DirectX 8.1 (or later) installed.");
    if (gfxFailed(dxD3D->getDeviceCaps(&caps)))
        ZEQ_ERROR(u"Cannot find Direct3D hardware acceleration on your primary display device.");

    dumpAdapterInfo();
    dumpDeviceCaps();

    ZEQ_LOG(u"Supported adapter modes:");
    // An adapter reports one size several times, with different formats and refresh rates;
    // addDisplayMode() drops the repeats and keeps the list sorted.
    uint32_t modeCount = dxD3D->getAdapterModeCount();
    for (uint32_t i = 0; i < modeCount; ++i) {
        GfxDisplayMode mode;
        dxD3D->enumAdapterModes(i, &mode);
        UString format = D3DFORMAT2string(mode.format);
        ZEQ_LOG(u" %dx%d %s @ %d Hz.", static_cast<int>(mode.width), static_cast<int>(mode.height), format.c_str(),
                static_cast<int>(mode.refreshRate));
        addDisplayMode(static_cast<int>(mode.width), static_cast<int>(mode.height));
    }
    if (zeq && !zeq->bRelease) {
        addDisplayMode(320, 240);
        addDisplayMode(480, 360);
    }
    ZEQ_LOG(u"Sorted adapter modes:");
    for (BasicLink* link = modeList.firstChild; link; link = link->next) {
        UString label = static_cast<DisplayMode*>(link)->toString();
        ZEQ_LOG(u" %s", label.c_str());
    }

    // Hardware vertex processing needs both the setting and the adapter's capability bit;
    // otherwise the device is created with software processing.
    bool bAllowTL = bUseHardwareTL && (caps.DevCaps & gfxCapsBit("DevCaps", "HWTRANSFORMANDLIGHT")) != 0;
    if (bAllowTL)
        ZEQ_LOG(u"Using hardware T&L.");
    else
        ZEQ_LOG(u"Hardware T&L is not available (or disabled).");

    GfxDisplayMode desktop;
    GfxResult result = dxD3D->getAdapterDisplayMode(&desktop);
    if (gfxFailed(result))
        ZEQ_DEVICE_FAILED(result, "dxD3D->GetAdapterDisplayMode( D3DADAPTER_DEFAULT, &desktopMode )");
    UString desktopFormat = D3DFORMAT2string(desktop.format);
    ZEQ_LOG(u"Desktop resolution is %dx%d %s @ %d Hz.", static_cast<int>(desktop.width),
            static_cast<int>(desktop.height), desktopFormat.c_str(), static_cast<int>(desktop.refreshRate));
    // The desktop's size and format are the fallbacks of calcClosestMatchParameters(), so they are
    // recorded before the presentation is built.
    desktopMode.width = static_cast<int32_t>(desktop.width);
    desktopMode.height = static_cast<int32_t>(desktop.height);
    desktopMode.format = desktop.format;
    if (videoModeWidth < 0) videoModeWidth = desktopMode.width;
    if (videoModeHeight < 0) videoModeHeight = desktopMode.height;
    // When the work area cannot be read, the whole desktop stands in for it, so the windowed size
    // limits still have a rectangle to work with.
    if (!dxD3D->getWorkArea(&workArea)) workArea = GfxRect{0, 0, desktopMode.width, desktopMode.height};

    // This may turn bFullScreen off and change the video mode size when the request cannot be
    // served; the code below therefore tests the outcome, not the setting.
    GfxPresentParams d3dpp = buildPresentationParameters();
    result = dxD3D->createDevice(zeq ? zeq->hWindowHandle : nullptr, bAllowTL, &d3dpp, &dxDevice);
    if (gfxFailed(result))
        ZEQ_DEVICE_FAILED(result, "dxD3D->CreateDevice( D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, zeq->hWindowHandle, "
                                  "bAllowTL?D3DCREATE_HARDWARE_VERTEXPROCESSING:D3DCREATE_SOFTWARE_VERTEXPROCESSING, "
                                  "&d3dpp, &dxDevice )");
    ZEQ_LOG(u"Available texture memory: %lu", static_cast<unsigned long>(dxDevice->getAvailableTextureMem()));
    if (bFullScreen) {
        GfxGammaRamp ramp;
        // A straight-line ramp: entry 128 becomes 32768 and entry 255 becomes 65280, which still
        // fits 16 bits.
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 256);
        dxDevice->setGammaRamp(0, &ramp);
    }
    // The device is fresh, so no reset is asked for: this sets the screen scale, render state and
    // window, and notifies no objects.
    restorePresentation(false);
    // Installed last, so the hook never runs on a half-built service.
    installFatalHook();
    ZEQ_LOG(u"Started.");
}

ZeqGraphics::~ZeqGraphics()
{
    // The mapping and the hook both point at this object, so they go first; an error during the
    // steps below then cannot call back into it.
    ServiceView<ScreenMapping>::detach(this);
    removeFatalHook();
    if (bFullScreen && dxDevice) {
        bFullScreen = false;
        // Resetting to windowed mode gives the desktop its own display mode back. It also calls
        // onPresentationChange() on the live objects, which therefore still have to be able to
        // answer it.
        restorePresentation(true);
    }
    if (dxDevice) {
        dxDevice->release();
        dxDevice = nullptr;
    }
    dxD3D.reset();
    modeList.deleteChildren();
}

// The screenshot comes first because it needs the device. Setting dxDevice to null afterwards
// turns later drawing calls into no-ops and keeps the destructor from releasing the device twice.
void ZeqGraphics::onFatalError(const UString& screenshotPath)
{
    saveScreenshot(nullptr, screenshotPath);
    if (bFullScreen && dxDevice) {
        bFullScreen = false;
        restorePresentation(true);
    }
    if (dxDevice) {
        dxDevice->release();
        dxDevice = nullptr;
    }
    dxD3D.reset();
}
