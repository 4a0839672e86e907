// The language screen as the loader opens it when the player is to choose: the loader waits below
// it, Escape does nothing, the flag under the mouse lights up, a press on it (or Enter after the
// cursor keys brought the pointer there) chooses its language and loading goes on. Also the grid
// for other numbers of languages, what the flags draw, the fatal errors of unknown codes, and the
// same screen opened from the options, which is left like any page.
#include "game/frontend/gui/ContextLanguageSelect.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/language/Language.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/LanguageFlag.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/options/ContextOptions.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>

namespace
{

using platform::WindowEvent;

// The program started with "defaultLanguage" -1 in multilanguage mode: loading stops at the
// language choice.
class ContextLanguageSelectTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<testsupport::TestEngine>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), "", &clock);
        zeq->singleLanguage = -1;
        zeq->defaultLanguage = -1;
        zeq->languageMask.clear();
        // A mouse user: the pointer stays where the screen puts it.
        zeq->pZeqInput->setInputMode(INPUT_MODE_MOUSE);
        menuNavigationMode = 1;
        menuNavigationModeFrame = -1;
        game = new MyGlobal();
        global = game;
        game->initPreLoader();
        for (int i = 0; i < 50 && dynamic_cast<Loader*>(top()); ++i)
            frame();
    }

    Loader* loader() const
    {
        for (ZeqBase* s = static_cast<ZeqBase*>(game->contextManager->firstChild); s;
             s = static_cast<ZeqBase*>(s->next))
            if (auto* found = dynamic_cast<Loader*>(s)) return found;
        return nullptr;
    }
    ContextLanguageSelect* screen() const { return dynamic_cast<ContextLanguageSelect*>(top()); }
    std::vector<LanguageFlag*> flags() const
    {
        std::vector<LanguageFlag*> out;
        for (ZeqBase* c = static_cast<ZeqBase*>(screen()->firstChild); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* flag = dynamic_cast<LanguageFlag*>(c)) out.push_back(flag);
        return out;
    }
    static int alpha(const Renderable* r) { return int(uint32_t(r->color) >> 24); }

    // The whole screen drawn as the frame draws it, one pixel a logical unit.
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    static float screenW() { return float(zeq->pZeqGraphics->screenWidth); }
    static float screenH() { return float(zeq->pZeqGraphics->screenHeight); }
    // The pixel at a world point of the screen (origin at the centre, y up), as 0xRRGGBB.
    static uint32_t at(const CapturedImage& image, float x, float y)
    {
        const int px = int((x + screenW() / 2.0f) * float(image.width) / screenW());
        const int py = int((screenH() / 2.0f - y) * float(image.height) / screenH());
        return image.pixels[size_t(py) * size_t(image.width) + size_t(px)] & 0x00FFFFFFu;
    }
    static int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFFu); }
};

TEST_F(ContextLanguageSelectTest, TheLoaderWaitsBelowItUntilAFlagIsPressedAndThenSetsThatLanguage)
{
    ASSERT_NE(screen(), nullptr) << "no language screen on top";
    Loader* paused = loader();
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->step, Loader::STEP_LANGUAGE_CHOICE);
    EXPECT_GE(testsupport::findLine(engine->logLines(), "Loader::loadStuff(): Multilanguage mode (-1)."), 0);
    EXPECT_FALSE(screen()->bEscapeCloses);
    EXPECT_TRUE(screen()->bHideFrameRate);
    EXPECT_EQ(screen()->clearColour, 0xff001030u);

    // One language: one flag in the middle; the pointer starts near the lower right corner.
    const std::vector<LanguageFlag*> shown = flags();
    ASSERT_EQ(shown.size(), 1u);
    LanguageFlag* flag = shown[0];
    EXPECT_EQ(flag->languageIndex, 0);
    EXPECT_EQ(flag->position, V3(0, 0, 0));
    EXPECT_EQ(flag->flagOverlay->position, V3(0, 0, 0));
    const V3 middle = flag->getNavigationPoint(0);
    EXPECT_NEAR(middle.x, screenW() / 2.0f, 0.01f);
    EXPECT_NEAR(middle.y, screenH() / 2.0f, 0.01f);
    EXPECT_EQ(flag->getNavigationPoint(1), NO_NAVIGATION_POINT);
    EXPECT_NEAR(input()->pointerPosition.x, 0.9f * screenW(), 0.5f);
    EXPECT_NEAR(input()->pointerPosition.y, 0.1f * screenH(), 0.5f);

    const V3 beside(middle.x + 200.0f, middle.y, 0.0f), onFlag(middle.x + 6.0f, middle.y - 4.0f, 0.0f);
    // Time passes, Escape is pressed, the mouse clicks beside the flag: nothing goes on.
    frames(5);
    tap(SDL_SCANCODE_ESCAPE);
    mouse(WindowEvent::MOUSE_MOVE, beside);
    frame();
    mouse(WindowEvent::MOUSE_DOWN, beside);
    frame();
    mouse(WindowEvent::MOUSE_UP, beside);
    frames(2);
    ASSERT_EQ(top(), static_cast<Context*>(flag->parent));
    EXPECT_EQ(paused->step, Loader::STEP_LANGUAGE_CHOICE);
    EXPECT_FALSE(flag->hovered);
    EXPECT_EQ(alpha(flag->flagOverlay), 128);
    EXPECT_EQ(zeq->defaultLanguage, -1);

    // Onto the flag: it lights up; a press chooses it.
    mouse(WindowEvent::MOUSE_MOVE, onFlag);
    frame();
    EXPECT_TRUE(flag->hovered);
    EXPECT_EQ(alpha(flag->flagOverlay), 255);
    EXPECT_EQ(paused->step, Loader::STEP_LANGUAGE_CHOICE);
    mouse(WindowEvent::MOUSE_DOWN, onFlag);
    frame();
    EXPECT_EQ(zeq->defaultLanguage, 0);
    mouse(WindowEvent::MOUSE_UP, onFlag);
    for (int i = 0; i < 10 && paused->step < Loader::STEP_COUNT; ++i)
        frame();
    EXPECT_EQ(paused->step, Loader::STEP_COUNT);
    EXPECT_EQ(zeq->pLanguage->currentLanguage, 0);
    EXPECT_EQ(dynamic_cast<ContextLanguageSelect*>(top()), nullptr);
}

TEST_F(ContextLanguageSelectTest, TheCursorKeysBringThePointerToTheFlagAndEnterChoosesIt)
{
    ASSERT_NE(screen(), nullptr);
    Loader* paused = loader();
    tap(SDL_SCANCODE_LEFT);
    // The system cursor follows to the nearest window pixel.
    EXPECT_NEAR(input()->pointerPosition.x, screenW() / 2.0f, 1.0f);
    EXPECT_NEAR(input()->pointerPosition.y, screenH() / 2.0f, 1.0f);
    tap(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 10 && paused->step < Loader::STEP_COUNT; ++i)
        frame();
    EXPECT_EQ(zeq->defaultLanguage, 0);
    EXPECT_EQ(paused->step, Loader::STEP_COUNT);
}

TEST_F(ContextLanguageSelectTest, TheFlagGridIsDrawnCentredWithTheHighlightStrongerUnderThePointer)
{
    ASSERT_NE(screen(), nullptr);
    // Twelve more languages, each with its own flag.
    for (int i = 1; i < ContextLanguageSelect::FLAG_COUNT; ++i)
        screen()->addFlag(i, ContextLanguageSelect::flagIsoCodes[i]);
    screen()->layoutFlags();
    const std::vector<LanguageFlag*> shown = flags();
    ASSERT_EQ(shown.size(), 13u);
    // Four columns and four rows, taken row by row from the top left.
    for (size_t i = 0; i < shown.size(); ++i) {
        const V3 expected(-150.0f + 100.0f * float(i % 4), 150.0f - 100.0f * float(i / 4), 0.0f);
        EXPECT_EQ(shown[i]->position, expected) << "flag " << i;
        EXPECT_EQ(shown[i]->flagOverlay->position, expected) << "flag " << i;
    }
    // The pointer on the second flag of the third row, moved there once the screen is open (a
    // pointer that merely lies somewhere when a screen opens selects nothing).
    frame();
    pointAt(shown[9]->getNavigationPoint(0));
    frame();
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(alpha(shown[i]->flagOverlay), i == 9 ? 255 : 128) << "flag " << i;

    const std::unique_ptr<CapturedImage> image = draw();
    ASSERT_GE(image->width, 800);
    image->saveImageTGA(utf8ToWide(engine->dataFolder) + u"/language-flags.tga");
    // The dark blue clear colour between the flags and around the grid.
    for (const V3& gap : {V3(-100, 100, 0), V3(0, 0, 0), V3(100, -100, 0), V3(-300, 0, 0), V3(300, 200, 0)})
        EXPECT_EQ(at(*image, gap.x, gap.y), 0x001030u) << gap.x << "," << gap.y;
    // The first flag (three bands: blue over white over red) in the top left cell.
    const uint32_t topBand = at(*image, -150.0f, 157.0f), middle = at(*image, -150.0f, 150.0f),
                   bottomBand = at(*image, -150.0f, 143.0f);
    EXPECT_GT(channel(topBand, 0), channel(topBand, 16) + 40) << std::hex << topBand;
    EXPECT_GT(channel(middle, 0), 200) << std::hex << middle;
    EXPECT_GT(channel(middle, 8), 200) << std::hex << middle;
    EXPECT_GT(channel(middle, 16), 200) << std::hex << middle;
    EXPECT_GT(channel(bottomBand, 16), channel(bottomBand, 0) + 80) << std::hex << bottomBand;
    // Every cell holds a flag: its middle is not the clear colour, and neighbours differ.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NE(at(*image, shown[i]->position.x, shown[i]->position.y + 10.0f), 0x001030u) << "flag " << i;
    // The yellow frame of the highlight, on the left edge of a flag: brighter on the one under the
    // pointer than on the same edge of a flag beside it.
    const uint32_t lit = at(*image, shown[9]->position.x - 14.5f, shown[9]->position.y - 5.0f);
    const uint32_t dim = at(*image, shown[8]->position.x - 14.5f, shown[8]->position.y - 5.0f);
    EXPECT_GT(channel(lit, 16) + channel(lit, 8), channel(dim, 16) + channel(dim, 8) + 40)
        << std::hex << lit << " " << dim;
}

TEST(LanguageGrid, FlagsAreLaidOutRowByRowAboutTheCentre)
{
    struct Case {
        int count;
        std::vector<V3> positions;
    } cases[] = {
        {1, {V3(0, 0, 0)}},
        {2, {V3(0, 50, 0), V3(0, -50, 0)}},
        {5, {V3(-50, 100, 0), V3(50, 100, 0), V3(-50, 0, 0), V3(50, 0, 0), V3(-50, -100, 0)}},
        {8,
         {V3(-100, 100, 0), V3(0, 100, 0), V3(100, 100, 0), V3(-100, 0, 0), V3(0, 0, 0), V3(100, 0, 0),
          V3(-100, -100, 0), V3(0, -100, 0)}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(ContextLanguageSelect::gridPosition(i, c.count), c.positions[size_t(i)])
                << c.count << " flags, flag " << i;
    // Thirteen: columns at -150 .. 150, rows at 150 .. -150.
    EXPECT_EQ(ContextLanguageSelect::gridPosition(0, 13), V3(-150, 150, 0));
    EXPECT_EQ(ContextLanguageSelect::gridPosition(7, 13), V3(150, 50, 0));
    EXPECT_EQ(ContextLanguageSelect::gridPosition(12, 13), V3(-150, -150, 0));
}

TEST_F(ContextLanguageSelectTest, UnknownCodesAndFlagsOutsideTheSetAreFatalAndTheMaskHidesLanguages)
{
    ASSERT_NE(screen(), nullptr);
    EXPECT_FATAL(screen()->addFlag(1, u"EN"), "Could not find flag for ISO code 'EN'");
    EXPECT_FATAL(screen()->addFlag(1, u"xx"), "Could not find flag for ISO code 'xx'");
    EXPECT_FATAL(LanguageFlag(0, -1), "skinIndex>=0");
    EXPECT_FATAL(LanguageFlag(0, 13), "2*skinIndex+1<tex->skins.size()");
    EXPECT_EQ(flags().size(), 1u);

    // A mask that offers no language: no flags; one that offers language 0 (and more than the
    // program has): its flag.
    struct Mask {
        const char16_t* mask;
        size_t flags;
    } masks[] = {{u"0", 0}, {u"10", 1}, {u"1", 1}, {u"", 1}};
    for (const Mask& m : masks) {
        zeq->languageMask = m.mask;
        ContextLanguageSelect probe;
        size_t count = 0;
        for (ZeqBase* c = static_cast<ZeqBase*>(probe.firstChild); c; c = static_cast<ZeqBase*>(c->next))
            count += dynamic_cast<LanguageFlag*>(c) != nullptr;
        EXPECT_EQ(count, m.flags) << "mask '" << wideToUtf8(m.mask) << "'";
    }
    zeq->languageMask.clear();
}

// The program's first start with "defaultLanguage" -1 in its settings, played with the keyboard
// alone: no input has been used yet, so the pointer rests where the screen parks it.
class LanguageScreenFirstStart : public ContextLanguageSelectTest
{
protected:
    void SetUp() override { start(); }
    void start()
    {
        engine = std::make_unique<testsupport::TestEngine>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name(), "[Zeq]\r\ndefaultLanguage=-1\r\n", &clock);
        menuNavigationMode = 1;
        menuNavigationModeFrame = -1;
        game = new MyGlobal();
        global = game;
        game->initPreLoader();
        for (int i = 0; i < 50 && dynamic_cast<Loader*>(top()); ++i)
            frame();
    }
    void restart()
    {
        TearDown();
        start();
    }
    LanguageFlag* litFlag() const
    {
        LanguageFlag* lit = nullptr;
        for (LanguageFlag* flag : flags())
            if (alpha(flag->flagOverlay) == 255) {
                EXPECT_EQ(lit, nullptr) << "two flags lit";
                lit = flag;
            }
        return lit;
    }
    // The highlight's yellow frame on the flag's left edge, as drawn: red plus green.
    int frameBrightness(const LanguageFlag& flag)
    {
        const std::unique_ptr<CapturedImage> image = draw();
        const uint32_t edge = at(*image, flag.position.x - 14.5f, flag.position.y - 5.0f);
        return channel(edge, 16) + channel(edge, 8);
    }
};

TEST_F(LanguageScreenFirstStart, AnyArrowLightsTheFlagAndEnterChoosesIt)
{
    struct Row {
        const char* name;
        std::vector<SDL_Scancode> keys;
    } rows[] = {
        {"right, enter", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}},
        {"left, enter", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}},
        {"up, enter", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}},
        {"down, enter", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}},
        // The first Enter finds no flag under the pointer: it only brings the pointer to one.
        {"enter, enter", {SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN}},
    };
    bool bFirst = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!bFirst) restart();
        bFirst = false;
        ASSERT_NE(screen(), nullptr);
        Loader* paused = loader();
        ASSERT_EQ(flags().size(), 1u);
        LanguageFlag* flag = flags()[0];
        frames(3);
        const int unlit = frameBrightness(*flag);
        EXPECT_EQ(litFlag(), nullptr);

        tap(row.keys[0]);
        frames(2);
        EXPECT_EQ(litFlag(), flag);
        EXPECT_GT(frameBrightness(*flag), unlit + 40) << "the flag's highlight is drawn at full strength";
        EXPECT_EQ(zeq->defaultLanguage, -1);
        EXPECT_EQ(paused->step, Loader::STEP_LANGUAGE_CHOICE);

        tap(row.keys[1]);
        for (int i = 0; i < 10 && paused->step < Loader::STEP_COUNT; ++i)
            frame();
        EXPECT_EQ(zeq->defaultLanguage, 0);
        EXPECT_EQ(paused->step, Loader::STEP_COUNT);
        EXPECT_EQ(dynamic_cast<ContextLanguageSelect*>(top()), nullptr);
    }
}

TEST_F(LanguageScreenFirstStart, ArrowsMoveBetweenTheFlagsAndEnterChoosesTheLitOne)
{
    ASSERT_NE(screen(), nullptr);
    for (int i = 1; i < ContextLanguageSelect::FLAG_COUNT; ++i)
        screen()->addFlag(i, ContextLanguageSelect::flagIsoCodes[i]);
    screen()->layoutFlags();
    const std::vector<LanguageFlag*> shown = flags();
    ASSERT_EQ(shown.size(), 13u);
    // Four columns from x -150 to 150, four rows from y 150 to -150, filled row by row.
    struct Step {
        SDL_Scancode key;
        size_t lit;
    } steps[] = {
        {SDL_SCANCODE_UP, 1}, // nothing above the parked pointer: the nearest flag
        {SDL_SCANCODE_RIGHT, 2}, {SDL_SCANCODE_DOWN, 6}, {SDL_SCANCODE_DOWN, 10},
        {SDL_SCANCODE_LEFT, 9},  {SDL_SCANCODE_LEFT, 8}, {SDL_SCANCODE_LEFT, 8}, // the row's end
        {SDL_SCANCODE_UP, 4},
    };
    for (const Step& step : steps) {
        tap(step.key);
        frames(2);
        LanguageFlag* lit = litFlag();
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit, shown[step.lit]) << "flag at " << lit->position.x << "," << lit->position.y;
    }
    // Enter chooses flag 4's language; it stands for no table, so it is not kept for the loader.
    tap(SDL_SCANCODE_RETURN);
    int chosen = -1;
    for (int i = 0; i < 5 && chosen < 0; ++i) {
        chosen = zeq->defaultLanguage;
        if (chosen < 0) frame();
    }
    EXPECT_EQ(chosen, shown[4]->languageIndex);
    zeq->defaultLanguage = 0;
}

// The language screen as the options open it, with the language in use: a page like the others,
// left with Escape or BACK without a change; the flag in use only closes it, and only another
// language restarts the program to load it.
class LanguagePage : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        zeq->singleLanguage = -1;
        toMainMenu();
        hub = new ContextOptions();
        game->contextManager->addChildContext(hub);
        frames(2);
        ASSERT_NE(hub->languageButton, nullptr);
        pressWorld(hub, hub->languageButton->position);
    }
    void TearDown() override
    {
        bRestartRequested = false;
        GameFixture::TearDown();
    }
    void pressWorld(ContextMenu* screen, const V3& world)
    {
        pointAt(screen->worldToPointer(world));
        frame();
        click();
    }
    ContextLanguageSelect* page() const { return dynamic_cast<ContextLanguageSelect*>(top()); }
    ContextOptions* hub = nullptr;
};

TEST_F(LanguagePage, EscapeBackAndTheLanguageInUseLeaveItUnchangedAndAnotherLanguageRestarts)
{
    struct Row {
        const char* name;
        std::function<void(ContextLanguageSelect&)> act;
        int chosen;     // the language setting a restart would load
        bool bRestarts; // the program is asked to start again
    } rows[] = {
        {"escape", [this](ContextLanguageSelect&) { tap(SDL_SCANCODE_ESCAPE); }, 0, false},
        {"back pressed", [this](ContextLanguageSelect& p) { pressWorld(&p, p.backButton->position); }, 0, false},
        // The pointer rests where the hub's language button was, below the flag and right of BACK.
        {"back by the keyboard",
         [this](ContextLanguageSelect&) {
             tap(SDL_SCANCODE_DOWN);
             tap(SDL_SCANCODE_RETURN);
         },
         0, false},
        {"the flag in use pressed", [this](ContextLanguageSelect& p) { pressWorld(&p, V3()); }, 0, false},
        {"the flag in use by the keyboard",
         [this](ContextLanguageSelect&) {
             tap(SDL_SCANCODE_UP);
             tap(SDL_SCANCODE_RETURN);
         },
         0, false},
        {"another language",
         [this](ContextLanguageSelect& p) {
             p.addFlag(1, ContextLanguageSelect::flagIsoCodes[1]);
             p.layoutFlags();
             pressWorld(&p, ContextLanguageSelect::gridPosition(1, 2));
         },
         1, true},
    };
    bool bFirst = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!bFirst) {
            TearDown();
            SetUp();
        }
        bFirst = false;
        ContextLanguageSelect* shown = page();
        ASSERT_NE(shown, nullptr) << "the language button opens the language screen";
        EXPECT_FALSE(bRestartRequested) << "opening it restarts nothing";
        const int setting = zeq->defaultLanguage;
        EXPECT_EQ(shown->languageInUse, 0);
        EXPECT_TRUE(shown->bEscapeCloses);
        EXPECT_EQ(shown->background, game->background) << "the menus' starfield, as on every page";
        EXPECT_EQ(shown->clearColour, 0u) << "nothing clears the starfield away";
        row.act(*shown);
        frames(3);
        EXPECT_EQ(bRestartRequested, row.bRestarts);
        if (row.bRestarts) {
            EXPECT_EQ(zeq->defaultLanguage, row.chosen);
            EXPECT_GE(
                testsupport::findLine(engine->logLines(),
                                      "ContextLanguageSelect::choose(): Language 1 chosen; restarting to load it."),
                0);
            zeq->defaultLanguage = setting;
            continue;
        }
        EXPECT_EQ(top(), hub) << "back on the options";
        EXPECT_EQ(zeq->defaultLanguage, setting) << "the setting is left as it was";
        EXPECT_EQ(zeq->pLanguage->currentLanguage, row.chosen);
    }
}

} // namespace
