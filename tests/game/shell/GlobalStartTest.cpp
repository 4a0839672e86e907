// The game's first start-up step: the data archive beside the program is mounted, and the
// progress bar's and the pointer's textures are loaded from it and registered with their skins.
#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/language/Language.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/effects/Particle.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/startup/ContextBackground.h"
#include "game/frontend/startup/ContextBetaNotice.h"
#include "game/frontend/startup/ContextIntro.h"
#include "game/frontend/startup/ContextMainMenu.h"
#include "game/shell/MyGlobal.h"
#include "game/shell/ProgressBar.h"
#include "platform/AudioLibrary.h"
#include "support/GameFixture.h"
#include "support/JpegSamples.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <memory>
#include <typeinfo>

namespace fs = std::filesystem;

namespace
{

// The pointer's first frame drawn at the middle of the virtual screen, and the frame read back.
std::vector<uint32_t> drawPointer(Texture* pointer)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->beginFrame();
    // The view is 2 units wide at distance 1, and the camera below stands 400 away, so 800 units
    // span the screen's width where the sprite lies.
    Matrix proj = matrixPerspectiveLH(2.0f, 2.0f * g->screenAspect, 1.0f, 1048576.0f);
    Matrix view = matrixLookAtLH(Vec3(0.5f, -0.5f, -400.0f), Vec3(0.5f, -0.5f, 0.0f), Vec3(0, 1, 0));
    g->dxDevice->setTransform(GFXTS_PROJECTION, &proj);
    g->dxDevice->setTransform(GFXTS_VIEW, &view);
    Renderable sprite;
    sprite.setSkin(pointer->skins[0]);
    // Drawing also puts the texture on the device if it is not there, which the test of a lost
    // device relies on.
    sprite.render();
    std::unique_ptr<CapturedImage> frame(g->captureBackBuffer());
    // The pixels are copied out, since the captured image is freed on return.
    return frame->pixels;
}

} // namespace

TEST(GlobalStartTest, MountsTheDataArchiveAndRegistersTheLoadersSkins)
{
    testsupport::TestEngine engine("global-start");
    {
        MyGlobal game;
        game.initPreLoader();
        ResourceManager* resources = zeq->pResourceManager;
        // A file known to lie in the archive is found, so the archive was mounted by this step.
        EXPECT_TRUE(zeq->pFileManager->fileExistsWad(u"gfx/explosion5b.tga.ini.preload"));

        auto* bar = resources->find<Texture>(true, u"gui-game-progressBar");
        // Each skin is registered under the texture's name, a colon and its index. With two skins,
        // 0 and 1 are found and 2 is not.
        ASSERT_EQ(bar->skins.size(), 2u);
        EXPECT_EQ(bar->flags, Texture::HALVE_TO_FIT);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:0"), bar->skins[0]);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:1"), bar->skins[1]);
        EXPECT_EQ(resources->find(false, u"gui-game-progressBar:2"), nullptr);
        // The fill sits inside the frame.
        EXPECT_LT(bar->skins[1]->width, bar->skins[0]->width);
        EXPECT_LT(bar->skins[1]->height, bar->skins[0]->height);

        auto* pointer = resources->find<Texture>(true, u"mousePointer");
        ASSERT_EQ(pointer->skins.size(), 4u);
        EXPECT_EQ(resources->find(false, u"mousePointer:3"), pointer->skins[3]);
        // Each frame's arrow tip is moved onto the pointer's position.
        EXPECT_EQ(pointer->skins[0]->origin, V3(-8.5f, 8.5f, 0.0f));

        // While the engine verifies files, nothing is on the device until first drawn.
        EXPECT_EQ(bar->dxTexture, nullptr);
        bar->ensureLoaded();
        ASSERT_NE(bar->dxTexture, nullptr);
        EXPECT_EQ(bar->realWidth, 512);
    }
    // The game is destroyed at the end of the block above, while the engine it uses is still
    // running; only then is the engine shut down.
    engine.shutdown();
}

TEST(GlobalStartTest, PointerLooksTheSameAfterTheDeviceWasLostAndReset)
{
    testsupport::TestEngine engine("global-reset");
    {
        MyGlobal game;
        game.initPreLoader();
        auto* pointer = zeq->pResourceManager->find<Texture>(true, u"mousePointer");
        // The count covers all textures together, so the test compares differences from this
        // starting value.
        const int64_t before = Texture::residentBytes;
        const std::vector<uint32_t> first = drawPointer(pointer);
        const int64_t loaded = Texture::residentBytes;
        // The first draw loads just the pointer's texture: 256 by 256 pixels of 4 bytes, or 262144
        // bytes.
        EXPECT_EQ(loaded, before + 256 * 256 * 4);
        size_t drawn = 0;
        for (uint32_t p : first)
            drawn += (p & 0x00FFFFFF) != 0;
        // Guards the comparison further down, which two black frames would pass as well.
        EXPECT_GT(drawn, 200u);

        zeq->pZeqGraphics->dxDevice->simulateDeviceLoss(0);
        // The loss is noticed in the next frame, which freezes the engine and releases the
        // textures, so the count falls back to its starting value.
        Zeq::get()->frame(nullptr);
        ASSERT_EQ(zeq->zeqMode, MODE_FROZEN);
        EXPECT_EQ(pointer->dxTexture, nullptr);
        EXPECT_EQ(Texture::residentBytes, before);
        // Recovery may take a few frames. The limit makes a device that never comes back fail the
        // test instead of hanging it.
        for (int i = 0; i < 5 && zeq->zeqMode != MODE_OK; ++i)
            Zeq::get()->frame(nullptr);
        ASSERT_EQ(zeq->zeqMode, MODE_OK);

        // The texture is loaded anew by this draw, and the whole frame has to match pixel for
        // pixel.
        EXPECT_EQ(drawPointer(pointer), first);
        // Back to the earlier count, so the texture was neither counted twice nor left out after
        // the reset.
        EXPECT_EQ(Texture::residentBytes, loaded);
    }
    engine.shutdown();
}

namespace
{

// Starts the whole game for each test, so the start-up steps have already run when the test body
// begins.
class GlobalConfiguration : public testsupport::GameFixture
{
};

TEST_F(GlobalConfiguration, PushesFramePacingAudioAndDetailIntoTheEngine)
{
    // The period is one second divided by the frame rate: 25 gives 0.04. Volumes run to 24 and are
    // scaled to BASS's 10000, rounded down: 12 gives 5000, 1 gives 416 and 23 gives 9583.
    // Qualities 0, 1 and 2 choose 11025, 22050 and 44100 Hz.
    struct Row {
        int maximumFps, soundQuality, soundVolume, musicVolume;
        bool bMute;
        int detail;
        double period;
        int frequency;
        uint32_t sample, music;
    } rows[] = {
        {25, 0, 12, 24, false, 0, 0.04, 11025, 5000, 10000},
        {100, 1, 24, 6, false, 1, 0.01, 22050, 10000, 2500},
        {50, 2, 1, 23, false, 1, 0.02, 44100, 416, 9583},
        {125, 2, 24, 24, true, 0, 0.008, 44100, 0, 0},
    };
    for (const Row& row : rows) {
        GameConfiguration& c = game->configuration;
        c.maximumFps = row.maximumFps;
        c.soundQuality = row.soundQuality;
        c.soundVolume = row.soundVolume;
        c.musicVolume = row.musicVolume;
        c.bMuteAudio = row.bMute;
        c.detail = row.detail;
        // Kept as the display already is, so that applying the row asks for no change of screen
        // mode.
        c.bFullScreen = zeq->pZeqGraphics->bFullScreen;
        game->applyConfiguration(-1, -1);
        EXPECT_DOUBLE_EQ(zeq->timer.period, row.period);
        // The timer's two times agree after the change, so no interval measured under the old
        // period is left between them.
        EXPECT_EQ(zeq->timer.lastTime, zeq->timer.previousTime);
        EXPECT_EQ(zeq->pZeqAudio->frequency, row.frequency);
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), row.sample) << row.soundVolume;
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), row.music);
        // BASS keeps one volume for streams and another for module music; the music setting has to
        // reach both.
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), row.music);
        EXPECT_EQ(zeq->pZeqGraphics->bHighDetail, row.detail >= 1);
    }
}

TEST_F(GlobalConfiguration, StartsUpInOrderAndLogsWhenItIsDone)
{
    EXPECT_NE(game->fontTiny, nullptr);
    EXPECT_NE(game->fontSmall, nullptr);
    EXPECT_NE(game->fontSmallOutline, nullptr);
    ASSERT_NE(game->fontMedium, nullptr);
    EXPECT_NE(game->fontLarge, nullptr);
    EXPECT_GT(game->fontMedium->fontHeight, 0);
    // The font the game holds and the one registered by name are the same object.
    EXPECT_EQ(zeq->pResourceManager->find(false, u"fontMedium"), game->fontMedium);
    EXPECT_EQ(zeq->pLanguage->currentLanguage, 0);
    ASSERT_NE(game->background, nullptr);
    ASSERT_NE(game->foreground, nullptr);
    // Shown last made first: the logo splash, the intro, the beta notice, then the main menu
    // above the finished start-up screen.
    Context* splash = top();
    ASSERT_NE(splash, nullptr);
    // An exact type is asked for, since a dynamic_cast would also accept the intro or any other
    // screen derived from Context.
    EXPECT_EQ(typeid(*splash), typeid(Context));
    EXPECT_DOUBLE_EQ(splash->lifetime, 3.5);
    // From here prev leads down the stack one screen at a time. Each result is asserted before the
    // next step reads through it.
    auto* intro = dynamic_cast<ContextIntro*>(static_cast<ZeqBase*>(splash->prev));
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->background, game->background);
    auto* notice = dynamic_cast<ContextBetaNotice*>(static_cast<ZeqBase*>(intro->prev));
    ASSERT_NE(notice, nullptr);
    auto* menu = dynamic_cast<MyMainMenu*>(static_cast<ZeqBase*>(notice->prev));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<ContextBackground*>(game->background), nullptr);
    EXPECT_EQ(menu->background, game->background);
    EXPECT_EQ(menu->postHook, game->foreground);
    auto* startup = dynamic_cast<Loader*>(static_cast<ZeqBase*>(menu->prev));
    ASSERT_NE(startup, nullptr);
    // The start-up screen is done but still there, because a finished screen stays as long as a
    // live one lies above it.
    EXPECT_TRUE(startup->bDone);
    ASSERT_NE(startup->progressBar, nullptr);
    EXPECT_FLOAT_EQ(startup->progressBar->progress, 1.0f);
    const std::vector<std::string> lines = engine->logLines();
    const int done = testsupport::findLine(lines, "Global::initPostLoader(): Global initialization complete at t=");
    EXPECT_GE(done, 0);
    EXPECT_GT(done, testsupport::findLine(lines, "createZEQ(): Entering game loop.") - 1);
    EXPECT_FLOAT_EQ(game->fastAsin(-0.5f), game->fastAsin(0.5f));
    EXPECT_FLOAT_EQ(game->fastAsin(1.0f), game->asinTable.entries[255]);
}

TEST_F(GlobalConfiguration, AChangeOfProfileClearsTheHighScoreHighlight)
{
    game->newHighScoreIndex = 3;
    game->profiles.addProfile(u"Ada");
    game->profiles.onCurrentProfileChanged();
    // The highlight must not carry over to another profile; -1 means that no entry is highlighted.
    EXPECT_EQ(game->newHighScoreIndex, -1);
}

TEST_F(GlobalConfiguration, SavingUserDataWritesProfilesConfigurationAndEngineSettings)
{
    const fs::path folder(engine->dataFolder);
    // Any files from earlier are removed first, so those found afterwards were written by this
    // call.
    fs::remove(folder / "KZ5.pro");
    fs::remove(folder / "KZ5.hst");
    fs::remove(folder / "KZ5.cfg");
    game->saveUserData();
    EXPECT_TRUE(fs::exists(folder / "KZ5.pro"));
    EXPECT_TRUE(fs::exists(folder / "KZ5.hst"));
    EXPECT_TRUE(fs::exists(folder / "KZ5.cfg"));
    // Equal times are allowed, since two writes close together can get the same time stamp.
    EXPECT_LE(fs::last_write_time(folder / "KZ5.pro"), fs::last_write_time(folder / "KZ5.hst"));
    EXPECT_GE(testsupport::findLine(engine->logLines(), "Global::saveUserData(): Saving."), 0);
}

TEST(GlobalShutDown, WritesTheProfilesBeforeTheConfiguration)
{
    testsupport::TestEngine engine("global-save-order");
    {
        MyGlobal game;
        // The global pointer is set while the game lives, including its destructor, which does the
        // saving this test looks at.
        global = &game;
    }
    global = nullptr;
    const fs::path folder = fs::path(engine.dataFolder);
    // Asserted first because reading the time of a missing file throws.
    ASSERT_TRUE(fs::exists(folder / "KZ5.pro"));
    ASSERT_TRUE(fs::exists(folder / "KZ5.hst"));
    EXPECT_LE(fs::last_write_time(folder / "KZ5.pro"), fs::last_write_time(folder / "KZ5.hst"));
    engine.shutdown();
}

TEST(GlobalSplashScreens, ShowsTheBrandingSplashImagesUpToTheFirstMissingOneInTheirOrder)
{
    // Declared before the engine, which is handed a pointer to it, so that it outlives the engine.
    testsupport::ManualTimeSource clock;
    testsupport::TestEngine engine("global-splash", "", &clock);
    // Beside the program: splash images 1, 2 and 4; 4 is never read, since 3 is missing.
    const fs::path beside = testsupport::makeTempDir("global-splash-program");
    fs::create_directories(beside / "branding");
    // One small picture serves for all the files; the test tells them apart by the names they are
    // registered under.
    const std::vector<uint8_t> jpeg(std::begin(jpegsamples::COLOUR_16X16), std::end(jpegsamples::COLOUR_16X16));
    for (int n : {1, 2, 4})
        testsupport::writeBytes((beside / "branding" / ("splash" + std::to_string(n) + ".jpg")).string(), jpeg);
    {
        MyGlobal game;
        global = &game;
        // Runs with the usual root folder, where the data archive is. The root is moved to the
        // prepared folder only afterwards.
        game.initPreLoader();
        const UString keptRoot = zeq->pFileManager->rootFolder;
        // The music lies beside the program too.
        fs::create_directory_symlink(fs::path(wideToUtf8(keptRoot)) / "sfx", beside / "sfx");
        zeq->pFileManager->rootFolder = utf8ToWide(beside.string()) + u"/";
        auto topScreen = [&] { return static_cast<ZeqBase*>(game.contextManager->lastChild); };
        // Runs frames until the start-up screen is no longer on top, with a limit so that a stuck
        // start-up fails the test.
        for (int i = 0; i < 20 && dynamic_cast<Loader*>(topScreen()); ++i)
            Zeq::get()->frame(game.contextManager);
        EXPECT_NE(zeq->pResourceManager->find(false, u"splashLogo1"), nullptr);
        EXPECT_NE(zeq->pResourceManager->find(false, u"splashLogo2"), nullptr);
        EXPECT_EQ(zeq->pResourceManager->find(false, u"splashLogo4"), nullptr);
        // Reading from the disk instead of the archive is only for the splash images and must be
        // switched off again.
        EXPECT_FALSE(zeq->pFileManager->bForceDisk);

        auto* first = dynamic_cast<Context*>(topScreen());
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->bCloseOnInput);
        EXPECT_FALSE(first->bShowPointer);
        EXPECT_DOUBLE_EQ(first->lifetime, 3.0);
        EXPECT_EQ(first->clearColour, 0xff000000u);
        auto* sprite = dynamic_cast<FadingSprite*>(static_cast<ZeqBase*>(first->firstChild));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->pSkin, zeq->pResourceManager->find<Texture>(true, u"splashLogo1")->skins[0]);
        // The picture lives a second less than its screen. It fades in over the first quarter of a
        // second and out over the last half, and the screen's last second shows plain black.
        EXPECT_DOUBLE_EQ(sprite->lifetime, 2.0);
        EXPECT_DOUBLE_EQ(sprite->fadeIn, 0.25);
        EXPECT_DOUBLE_EQ(sprite->fadeOut, 0.5);
        ZeqBase* second = static_cast<ZeqBase*>(first->prev);
        ASSERT_NE(dynamic_cast<Context*>(second), nullptr);
        // The maker's logo splash comes after them, then the intro.
        auto* logoSplash = dynamic_cast<Context*>(static_cast<ZeqBase*>(second->prev));
        ASSERT_NE(logoSplash, nullptr);
        EXPECT_DOUBLE_EQ(logoSplash->lifetime, 3.5);
        EXPECT_NE(dynamic_cast<ContextIntro*>(static_cast<ZeqBase*>(logoSplash->prev)), nullptr);

        // Each lives three seconds of scripted time, then the next shows, then the logo splash.
        const int64_t shownAt = clock.nanoseconds;
        // Only pointers are compared here, so it does not matter that the splash screens go away
        // meanwhile.
        for (int i = 0; i < 1000 && topScreen() != logoSplash; ++i)
            Zeq::get()->frame(game.contextManager);
        EXPECT_EQ(topScreen(), logoSplash);
        // Two screens of 3 seconds make 6. The margin is there because a screen can only change on
        // a frame.
        EXPECT_NEAR(double(clock.nanoseconds - shownAt) / 1e9, 6.0, 0.1);
        // Put back before the game is destroyed at the end of the block.
        zeq->pFileManager->rootFolder = keptRoot;
    }
    global = nullptr;
    engine.shutdown();
}

} // namespace
