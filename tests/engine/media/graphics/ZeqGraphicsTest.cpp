// The graphics service on a scripted adapter: settings, the mode list, the choice of back
// buffer and viewport, screen scale, run-time changes, reset and window placement.
#include "support/GraphicsFixture.h"

#include "engine/media/graphics/DisplayMode.h"

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{
// Follows the intrusive list from firstChild through next and keeps its order, so comparing the
// result with a literal vector checks sorting, duplicates and length at once. The static_cast is
// unchecked: it relies on each link in modeList being a DisplayMode.
std::vector<UString> modeLabels(ZeqGraphics* g)
{
    std::vector<UString> out;
    for (BasicLink* l = g->modeList.firstChild; l; l = l->next)
        out.push_back(static_cast<DisplayMode*>(l)->toString());
    return out;
}

// Tests merely construct one of these and hand it to nobody; the count can rise only if the engine
// finds live ZeqBase objects by itself. It must therefore exist before the reset whose
// notification it is meant to count.
struct CountingObject : ZeqBase {
    int presentationChanges = 0;
    void onPresentationChange() override { ++presentationChanges; }
};
} // namespace

TEST(DisplayMode, AspectLabels)
{
    // The label goes by nearness, not by exact division: 1366x768 is 1.7786 and 1360x768 is
    // 1.7708, yet both read 16:9 (1.7778). A ratio too far from a known one gets no suffix, as
    // 1024x600 (1.707) and 2560x1080 (2.370) show.
    struct Row {
        int w, h;
        const char16_t* label;
    } rows[] = {
        {800, 600, u"800x600 (4:3)"},     {1280, 1024, u"1280x1024 (5:4)"}, {1280, 768, u"1280x768 (5:3)"},
        {800, 480, u"800x480 (5:3)"},     {1366, 768, u"1366x768 (16:9)"},  {1360, 768, u"1360x768 (16:9)"},
        {1024, 600, u"1024x600"},         {2560, 1080, u"2560x1080"},       {2048, 1024, u"2048x1024 (2:1)"},
        {1024, 1024, u"1024x1024 (1:1)"}, {1440, 900, u"1440x900 (16:10)"}, {720, 480, u"720x480 (3:2)"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DisplayMode(r.w, r.h).toString(), r.label) << r.w << "x" << r.h;
}

using ZeqGraphicsTest = GraphicsFixture;

// Starting on an empty section writes the defaults back into the config. The stored size remains
// -1, meaning the desktop's, while the running object already holds the resolved 1920x1080.
TEST_F(ZeqGraphicsTest, EmptySettingsGainEveryKeyAndDesktopSize)
{
    ZeqGraphics* g = start(adapter({{800, 600}, {1920, 1080}}));
    MemoryIniFile* c = engine->pConfig;
    struct Key {
        const char16_t* key;
        const char16_t* value;
    } keys[] = {{u"videoModeWidth", u"-1"},
                {u"videoModeHeight", u"-1"},
                {u"texelAlignment.x", u"0.50000000"},
                {u"texelAlignment.y", u"-0.50000000"},
                {u"texelAlignment.z", u"0.00000000"},
                {u"bFullScreen", u"Yes"},
                {u"bBilinearFilter", u"Yes"},
                {u"bUseHardwareTL", u"Yes"},
                {u"bUseVSync", u"No"},
                {u"bEnableFontCache", u"Yes"},
                {u"bSimulate256x256TextureHW", u"Yes"},
                {u"bAllowLetterbox", u"Yes"}};
    for (const Key& k : keys)
        EXPECT_EQ(c->getString(u"ZeqGraphics", k.key), k.value) << N(k.key);
    EXPECT_EQ(g->videoModeWidth, 1920);
    EXPECT_EQ(g->videoModeHeight, 1080);
    // The logical screen is 800x480 whatever the video mode is. Its aspect is height over width,
    // 480 / 800 = 0.6, the inverse of the usual notation; the viewport sizes in the tests below
    // follow from it.
    EXPECT_EQ(g->screenWidth, 800);
    EXPECT_EQ(g->screenHeight, 480);
    EXPECT_FLOAT_EQ(g->screenAspect, 0.6f);
    EXPECT_TRUE(g->bFullScreen);
    std::string text = log();
    // Each fragment is searched for separately in the whole log, so this checks their presence but
    // not their order.
    for (const char* line :
         {"ZeqGraphics::ZeqGraphics(): Supported adapter modes:", "Sorted adapter modes:",
          "Best mode found 1920x1080 (window 1920x1080), fullscreen D3DFMT_X8R8G8B8 (32bpp).",
          "Viewport 1920x1080 (0,0)-(1920,1080)", "Adapter information:", "\tMaxTextureWidth: ",
          "ZeqGraphics::setGlobalRenderState(): Device validation: PASSED (S_OK, 1 passes required).",
          "ZeqGraphics::ZeqGraphics(): Started."})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The two sizes are resolved independently. A missing height becomes the desktop's 1080 even
// beside an explicit width of 1024, and no attempt is made to match the listed 1024x768 mode.
TEST_F(ZeqGraphicsTest, WidthWithoutHeightTakesDesktopHeight)
{
    configure({{u"videoModeWidth", u"1024"}, {u"bFullScreen", u"No"}});
    ZeqGraphics* g = start(adapter({{1024, 768}}));
    EXPECT_EQ(g->videoModeWidth, 1024);
    EXPECT_EQ(g->videoModeHeight, 1080);
}

TEST_F(ZeqGraphicsTest, SoftwareVertexProcessingWhenHardwareTLDisabled)
{
    configure({{u"bUseHardwareTL", u"No"}});
    start(adapter({{1920, 1080}}));
    EXPECT_NE(log().find("Hardware T&L is not available (or disabled)."), std::string::npos);
}

// Entries are merged by size alone: the repeated 1024x768 and the second 800x600, which differs in
// refresh rate and format, each leave one label. The log is written per adapter mode, so the 75 Hz
// R5G6B5 variant must still appear there.
TEST_F(ZeqGraphicsTest, ModeListIsSortedWithoutDuplicatesAndLogsEveryAdapterMode)
{
    GfxAdapterScript s = adapter({{1024, 768}, {800, 600}, {1024, 768}, {1024, 600}});
    s.modes.push_back({800, 600, 75, GFXFMT_R5G6B5});
    ZeqGraphics* g = start(s);
    EXPECT_EQ(modeLabels(g), (std::vector<UString>{u"800x600 (4:3)", u"1024x600", u"1024x768 (4:3)"}));
    std::string text = log();
    EXPECT_NE(text.find(" 800x600 D3DFMT_R5G6B5 @ 75 Hz."), std::string::npos);
    EXPECT_NE(text.find(" 1024x768 D3DFMT_X8R8G8B8 @ 60 Hz."), std::string::npos);
}

// With bRelease off, 320x240 and 480x360 join the list although the adapter offers neither. The
// graphics object is stopped and started again after the flag changes, because the list compared
// here is the one built at start.
TEST_F(ZeqGraphicsTest, DebugModeAddsSmallSizesReleaseModeDoesNot)
{
    engine->bRelease = false;
    ZeqGraphics* g = start(adapter({{1024, 768}}));
    EXPECT_EQ(modeLabels(g), (std::vector<UString>{u"320x240 (4:3)", u"480x360 (4:3)", u"1024x768 (4:3)"}));
    stop();
    engine->bRelease = true;
    g = start(adapter({{1024, 768}}));
    EXPECT_EQ(modeLabels(g), (std::vector<UString>{u"1024x768 (4:3)"}));
}

// Each row starts the service afresh with its own adapter, wish and letterbox flag. The picture is
// 5:3, so 1024x768 gets 1024 * 0.6 = 614 lines with (768 - 614) / 2 = 77 above them, giving a
// bottom of 691. Modes of 16:9 and 16:10 are near enough to be filled without bars, and so is any
// shape once letterboxing is off.
TEST_F(ZeqGraphicsTest, PresentationChoice)
{
    struct Row {
        const char* name;
        GfxAdapterScript script;
        bool fullScreen;
        // The size asked for. The back buffer and mode expected below can differ from it: asked
        // for 1000x1000, the service takes 960x540 from the list and reports that as the video
        // mode too.
        int w, h;
        bool letterbox;
        // In a window the back buffer and the video mode part ways: 800x600 is kept as the mode
        // while the buffer is 800 * 0.6 = 480 high. A width of 1920 would need 1152 lines, more
        // than the desktop has, so the buffer becomes 1000 high and 1000 / 0.6 = 1666 wide.
        int bbW, bbH, modeW, modeH;
        PixelRect viewport; // left, top, bottom, right
    } rows[] = {
        {"letterbox 4:3", adapter({{1024, 768}}), true, 1024, 768, true, 1024, 768, 1024, 768, {0, 77, 691, 1024}},
        {"letterbox 5:4", adapter({{1280, 1024}}), true, 1280, 1024, true, 1280, 1024, 1280, 1024, {0, 128, 896, 1280}},
        {"pillarbox", adapter({{2560, 1080}}), true, 2560, 1080, true, 2560, 1080, 2560, 1080, {381, 0, 1080, 2179}},
        {"16:9 stretched", adapter({{1920, 1080}}), true, 1920, 1080, true, 1920, 1080, 1920, 1080, {0, 0, 1080, 1920}},
        {"16:10 stretched", adapter({{1440, 900}}), true, 1440, 900, true, 1440, 900, 1440, 900, {0, 0, 900, 1440}},
        {"no letterbox", adapter({{1024, 768}}), true, 1024, 768, false, 1024, 768, 1024, 768, {0, 0, 768, 1024}},
        {"widest fitting",
         adapter({{800, 600}, {960, 540}}),
         true,
         1000,
         1000,
         true,
         960,
         540,
         960,
         540,
         {0, 0, 540, 960}},
        {"windowed 800", adapter({{1920, 1080}}), false, 800, 600, true, 800, 480, 800, 600, {0, 0, 480, 800}},
        {"windowed too wide",
         adapter({{1920, 1080}}),
         false,
         1920,
         1080,
         true,
         1666,
         1000,
         1920,
         1080,
         {0, 0, 1000, 1666}},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The config outlives each service and starting fills in missing keys, so the section is
        // emptied to keep one row's settings out of the next.
        engine->pConfig->getSection(u"ZeqGraphics").clear();
        configure(
            {{u"bFullScreen", r.fullScreen ? u"Yes" : u"No"}, {u"bAllowLetterbox", r.letterbox ? u"Yes" : u"No"}});
        engine->pConfig->setInt(u"ZeqGraphics", u"videoModeWidth", r.w);
        engine->pConfig->setInt(u"ZeqGraphics", u"videoModeHeight", r.h);
        ZeqGraphics* g = start(r.script);
        EXPECT_EQ(g->backBufferWidth, r.bbW);
        EXPECT_EQ(g->backBufferHeight, r.bbH);
        EXPECT_EQ(g->videoModeWidth, r.modeW);
        EXPECT_EQ(g->videoModeHeight, r.modeH);
        EXPECT_EQ(g->viewportRect.left, r.viewport.left);
        EXPECT_EQ(g->viewportRect.top, r.viewport.top);
        EXPECT_EQ(g->viewportRect.right, r.viewport.right);
        EXPECT_EQ(g->viewportRect.bottom, r.viewport.bottom);
        // Width and height are stored next to the rectangle and have to agree with its edges. Code
        // that moves the viewport must update both.
        EXPECT_EQ(g->viewportWidth, r.viewport.width());
        EXPECT_EQ(g->viewportHeight, r.viewport.height());
        EXPECT_EQ(g->bFullScreen, r.fullScreen);
        EXPECT_EQ(g->bitsPerPixel, 32);
        stop();
    }
}

// A size that cannot be used is replaced by the desktop's, not by the nearest usable one. In full
// screen that size must in turn fit a listed mode, otherwise the service continues in a window.
TEST_F(ZeqGraphicsTest, SizesThatCannotBeShownFallBackToTheDefaultAndAreSavedSo)
{
    // Desktop 1920 x 1080 with a work area of 1920 x 1040 (see adapter()).
    struct Row {
        // Kept as text because it goes into the config unchanged. A height of -1 is resolved
        // before the size is judged, which is why the row with width 3 logs 3x1080.
        const char16_t* width;
        const char16_t* height;
        bool bFullScreen;
        std::vector<std::pair<int, int>> modes;
        int modeW, modeH, bbW, bbH;
        bool bFullScreenAfter;
        // Null skips the log check for that row; it does not assert that nothing was logged.
        const char* logged;
    } rows[] = {
        // Full screen below every mode: the desktop size, which a mode serves.
        {u"640",
         u"480",
         true,
         {{800, 600}, {1920, 1080}},
         1920,
         1080,
         1920,
         1080,
         true,
         "No display mode fits 640x480"},
        {u"0", u"0", true, {{800, 600}, {1920, 1080}}, 1920, 1080, 1920, 1080, true, "No display mode fits 0x0"},
        // Not even the desktop size fits a listed mode: a window of the desktop's width.
        {u"640", u"480", true, {{2560, 1440}}, 1920, 1080, 1666, 1000, false, "running windowed"},
        // Windows too small to show a picture.
        {u"1", u"1", false, {{800, 600}}, 1920, 1080, 1666, 1000, false, "A 1x1 window is too small"},
        {u"3", u"-1", false, {{800, 600}}, 1920, 1080, 1666, 1000, false, "A 3x1080 window is too small"},
        {u"800", u"100", false, {{800, 600}}, 1920, 1080, 1666, 1000, false, "A 800x100 window is too small"},
        // The smallest window that is shown as asked.
        {u"320", u"200", false, {{800, 600}}, 320, 200, 320, 192, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(wideToUtf8(r.width)) + "x" + wideToUtf8(r.height));
        configure({{u"videoModeWidth", r.width},
                   {u"videoModeHeight", r.height},
                   {u"bFullScreen", r.bFullScreen ? u"Yes" : u"No"}});
        GfxAdapterScript script;
        // All modes share one refresh rate and one format, the desktop's, so size alone decides
        // which of them can be used.
        for (auto [w, h] : r.modes)
            script.modes.push_back({static_cast<uint32_t>(w), static_cast<uint32_t>(h), 60, GFXFMT_X8R8G8B8});
        script.desktop = {1920, 1080, 60, GFXFMT_X8R8G8B8};
        script.workArea = GfxRect{0, 0, 1920, 1040};
        ZeqGraphics* g = start(script);
        EXPECT_EQ(g->videoModeWidth, r.modeW);
        EXPECT_EQ(g->videoModeHeight, r.modeH);
        EXPECT_EQ(g->backBufferWidth, r.bbW);
        EXPECT_EQ(g->backBufferHeight, r.bbH);
        EXPECT_EQ(g->bFullScreen, r.bFullScreenAfter);
        if (r.logged) {
            EXPECT_NE(log().find(r.logged), std::string::npos) << log();
        }
        // Saving stores the size that was settled on, not the one asked for: after a wish of
        // 640x480 the config holds 1920x1080, and the next start no longer meets the unusable
        // value. For windows it is the mode that is saved, 320x200, not the 320x192 buffer.
        g->saveConfiguration();
        EXPECT_EQ(engine->pConfig->getInt(u"ZeqGraphics", u"videoModeWidth"), r.modeW);
        EXPECT_EQ(engine->pConfig->getInt(u"ZeqGraphics", u"videoModeHeight"), r.modeH);
        stop();
    }
}

// Each bad value is replaced on its own, so the valid 0.25 for z survives beside two rejected
// neighbours. The cases cover a number below the range (-7), numbers above it (99999 and 12) and
// one that is not a number at all.
TEST_F(ZeqGraphicsTest, SettingsOutsideTheirRangeTakeTheirDefault)
{
    configure({{u"videoModeWidth", u"-7"},
               {u"videoModeHeight", u"99999"},
               {u"texelAlignment.x", u"nan"},
               {u"texelAlignment.y", u"12"},
               {u"texelAlignment.z", u"0.25"}});
    ZeqGraphics* g = start(adapter({{800, 600}, {1920, 1080}}));
    EXPECT_EQ(g->videoModeWidth, 1920);
    EXPECT_EQ(g->videoModeHeight, 1080);
    EXPECT_FLOAT_EQ(g->texelAlignment.x, 0.5f);
    EXPECT_FLOAT_EQ(g->texelAlignment.y, -0.5f);
    EXPECT_FLOAT_EQ(g->texelAlignment.z, 0.25f);
    std::string text = log();
    EXPECT_NE(text.find("Setting [ZeqGraphics] videoModeWidth=-7 is not a number from -1 to 16384; using -1."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Setting [ZeqGraphics] texelAlignment.x=nan"), std::string::npos);
    // The correction reaches the config during start, without a call to saveConfiguration, and in
    // the same eight-decimal form as a default.
    EXPECT_EQ(engine->pConfig->getString(u"ZeqGraphics", u"texelAlignment.y"), u"-0.50000000");
}

TEST_F(ZeqGraphicsTest, NoCandidateFormatFallsBackToWindowed)
{
    GfxAdapterScript s = adapter({{1024, 768}});
    // The size would fit, but this pixel format is not one the search accepts, which leaves full
    // screen without any candidate. The service then has to start in a window instead of failing.
    s.modes[0].format = GFXFMT_R8G8B8;
    ZeqGraphics* g = start(s);
    EXPECT_FALSE(g->bFullScreen);
    EXPECT_NE(log().find("No suitable format found, trying windowed."), std::string::npos);
    // The fallback changes bFullScreen itself, so saving makes the windowed state the setting for
    // the next start.
    g->saveConfiguration();
    EXPECT_EQ(engine->pConfig->getString(u"ZeqGraphics", u"bFullScreen"), u"No");
}

// At 1024x614 each axis is logical size over actual size, 800 / 1024 = 0.78125, and z stays 1. At
// 640x384 that quotient would be 1.25; the rule gives half of it, 0.625, and halves z as well. At
// 1920x1080 nothing is scaled, although the quotient would be about 0.417.
TEST(ZeqGraphicsScale, ScreenScaleRule)
{
    struct Row {
        int w, h;
        float x, y, z;
    } rows[] = {{800, 480, 1, 1, 1},
                {1024, 614, 0.78125f, 480.0f / 614.0f, 1},
                {640, 384, 0.625f, 0.625f, 0.5f},
                {1920, 1080, 1, 1, 1}};
    for (const Row& r : rows) {
        V3 s = ZeqGraphics::screenScaleFor(r.w, r.h, 800, 480);
        EXPECT_FLOAT_EQ(s.x, r.x) << r.w;
        EXPECT_FLOAT_EQ(s.y, r.y) << r.w;
        EXPECT_FLOAT_EQ(s.z, r.z) << r.w;
    }
}

// The unrecognised "Perhaps" must survive a save, while values held by the running object are
// written out: the texel offset altered after start, and the height of 1080 that the config never
// specified.
TEST_F(ZeqGraphicsTest, SaveConfigurationWritesSettingsInUseOnly)
{
    configure({{u"bEnableFontCache", u"Perhaps"}, {u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    g->texelAlignment.x = 0.25f;
    g->saveConfiguration();
    EXPECT_EQ(engine->pConfig->getString(u"ZeqGraphics", u"bEnableFontCache"), u"Perhaps");
    EXPECT_EQ(engine->pConfig->getString(u"ZeqGraphics", u"texelAlignment.x"), u"0.25000000");
    EXPECT_EQ(engine->pConfig->getString(u"ZeqGraphics", u"videoModeHeight"), u"1080");
}

// Passing -1 for both sizes changes the filter without marking a presentation change as pending.
// Asking for 1024x768 afterwards does mark one and logs the restart, though the call itself
// performs no reset.
TEST_F(ZeqGraphicsTest, FilterChangeAloneNeedsNoReset)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    g->changePresentationParameters(-1, -1, false, true, false, false);
    EXPECT_FALSE(engine->bPresentationChangePending);
    uint32_t filter = 0;
    // Read back from the device rather than from the settings, which shows that the new filter
    // took effect within the call.
    g->dxDevice->getTextureStageState(0, GFXTSS_MAGFILTER, &filter);
    EXPECT_EQ(filter, uint32_t(GFXTEXF_POINT));
    g->changePresentationParameters(1024, 768, false, true, false, false);
    EXPECT_TRUE(engine->bPresentationChangePending);
    EXPECT_NE(log().find("ZeqGraphics::changePresentationParameters(): Restarting to apply configuration."),
              std::string::npos);
}

TEST_F(ZeqGraphicsTest, ResetAppliesNewSettingsPlacesWindowAndNotifiesObjects)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    // The last two numbers and the rectangle are the desktop and its work area. The work area is
    // 40 lines shorter, so the position check below can tell centring in it from centring on the
    // whole desktop.
    ZeqGraphics* g = start(adapter({{1024, 768}, {1920, 1080}}, 1920, 1080, {0, 0, 1920, 1040}));
    CountingObject object;
    // A restore without reset notifies nobody.
    EXPECT_TRUE(g->restorePresentation(false));
    EXPECT_EQ(object.presentationChanges, 0);
    EXPECT_EQ(log().find("Notifying"), std::string::npos);
    int x, y, w, h;
    window->getPosition(&x, &y);
    window->getClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    // Centred by client size within the work area: x = (1920 - 800) / 2 = 560 and y = (1040 - 480)
    // / 2 = 280. With the full desktop height y would be 300.
    EXPECT_EQ(x, (1920 - 800) / 2);
    EXPECT_EQ(y, (1040 - 480) / 2);

    // Windowed to full screen, as the frame does after a pending change.
    g->changePresentationParameters(1024, 768, true, true, true, false);
    // Puts the device into the "not reset" state, the one in which Direct3D accepts a Reset. The
    // new parameters given just before take effect in restorePresentation(true), not here.
    g->dxDevice->simulateDeviceLoss(0);
    EXPECT_EQ(g->dxDevice->testCooperativeLevel(), GFXERR_DEVICENOTRESET);
    EXPECT_TRUE(g->restorePresentation(true));
    EXPECT_EQ(g->dxDevice->testCooperativeLevel(), GFX_OK);
    EXPECT_EQ(object.presentationChanges, 1);
    EXPECT_TRUE(g->bFullScreen);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(g->backBufferWidth, 1024);
    EXPECT_EQ(g->viewportRect.top, 77);
    // The scale is recomputed from the new 1024-wide buffer; it is also the value that the failed
    // reset further down has to leave untouched.
    EXPECT_FLOAT_EQ(g->screenScale.x, 800.0f / 1024.0f);
    EXPECT_NE(log().find("dxDevice->Reset() returned S_OK."), std::string::npos);

    // A failed reset keeps the old screen scale and reports false.
    g->changePresentationParameters(800, 600, false, true, true, false);
    // Exactly one reset is made to fail. The requested window settings must outlast that failure,
    // because the second restorePresentation(true) is not preceded by another
    // changePresentationParameters.
    g->dxDevice->simulateResetFailures(1);
    EXPECT_FALSE(g->restorePresentation(true));
    // An 800-wide buffer would give a scale of 1, so an update made before the reset had succeeded
    // would show here.
    EXPECT_FLOAT_EQ(g->screenScale.x, 800.0f / 1024.0f);
    // And the next try goes through, back to a window.
    EXPECT_TRUE(g->restorePresentation(true));
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(g->backBufferHeight, 480);
}

// Window y grows downwards and screen y upwards, so y becomes 480 - y and z passes through. Points
// outside are clamped to the viewport first: (-50, 900) turns into (0, 480) and ends up at (0, 0).
TEST_F(ZeqGraphicsTest, WindowToScreenMapsViewportWithYUp)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    V3 p = g->windowToScreen(V3(0, 0, 7));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 480);
    EXPECT_FLOAT_EQ(p.z, 7);
    p = g->windowToScreen(V3(400, 480, 0));
    EXPECT_FLOAT_EQ(p.x, 400);
    EXPECT_FLOAT_EQ(p.y, 0);
    p = g->windowToScreen(V3(-50, 900, 0));
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
}

// The crash picture has to be taken while the device still exists, so the step saves it before
// letting go of the device and the Direct3D object. Leaving full screen must reach both the flag
// and the window.
TEST_F(ZeqGraphicsTest, FatalErrorStepSavesCrashShotLeavesFullScreenAndReleasesDevice)
{
    ZeqGraphics* g = start(adapter({{1024, 768}}));
    // Asserted first because the later checks for a window would prove nothing if the start had
    // already fallen back to one.
    ASSERT_TRUE(window->isFullScreen());
    std::string path = dir + "/crash.KZ5.jpg";
    g->onFatalError(utf8ToWide(path));
    auto bytes = readFile(path);
    // Guards the two index accesses below, which look for the FF D8 that opens a JPEG stream.
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_FALSE(g->bFullScreen);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(g->dxDevice, nullptr);
    EXPECT_EQ(g->dxD3D, nullptr);
    // With nothing left, a screenshot writes nothing and shutting down touches no device.
    g->saveScreenshot(nullptr, utf8ToWide(dir + "/after.bmp"));
    EXPECT_TRUE(readFile(dir + "/after.bmp").empty());
}
