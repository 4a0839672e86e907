// The hall of fame, its options page, the credits, the help screen and the online set-up's speed,
// network and country pages on the real engine and game: each reached through the button or hook
// that opens it and left with Escape, the table's texts and its pulsing newest row read back from a
// drawn frame, the reset only after YES, the pushpin's projection, the credits' ways to close, the
// help screen's targets, the speed test's verdict on injected frame rates, the players a connection
// allows, and the country page's map clicks and FINISH; the credits' column centred inside the
// screen and the network wizard's log kept clear of its buttons.
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/HttpFormPost.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuCountryList.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuLinkButton.h"
#include "game/frontend/gui/MenuSpinner.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/info/ContextCountrySelect.h"
#include "game/frontend/info/ContextCredits.h"
#include "game/frontend/info/ContextFrameRateTest.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/info/ContextNetConfig.h"
#include "game/frontend/info/WorldMapItem.h"
#include "game/frontend/options/ContextOptions.h"
#include "game/frontend/startup/ContextStoryScroller.h"
#include "game/online/ContextNetManager.h"
#include "game/online/ContextNetworkWizard1.h"
#include "game/shell/ProgressBar.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace info_screens_test
{

class InfoScreensTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
    }
    template <class T> T* topAs() const { return dynamic_cast<T*>(top()); }
    template <class T> T* open(T* screen)
    {
        game->contextManager->addChildContext(screen);
        frames(2);
        return screen;
    }
    // Presses the point of a screen (world coordinates) through the pointer.
    void pressAt(ContextMenu* screen, const V3& world)
    {
        pointAt(screen->worldToPointer(world));
        frame();
        click();
    }
    void press(ContextMenu* screen, MenuItem* item) { pressAt(screen, item->position); }
    // Presses a spinner's left (0) or right (1) arrow.
    void pressArrow(MenuSpinner* spinner, int arrow)
    {
        const float dx = spinner->frameWidth() / 2.0f - MenuSpinner::ARROW_INSET;
        pressAt(dynamic_cast<ContextMenu*>(spinner->parent),
                spinner->local2world(V3(arrow == 0 ? -dx : dx, 0.0f, 0.0f)));
    }
    // Escape, and the frames the screen manager takes to show the screen below.
    void escape()
    {
        tap(SDL_SCANCODE_ESCAPE);
        frames(2);
    }
    // The whole screen drawn as the frame draws it, without the starfield behind the screen.
    std::unique_ptr<CapturedImage> draw(Context* screen) { return drawnWithoutBackdrop(screen); }
    static float screenW() { return float(zeq->pZeqGraphics->screenWidth); }
    static float screenH() { return float(zeq->pZeqGraphics->screenHeight); }
    // The pixel at a world point of the screen (origin at the centre, y up), as 0xRRGGBB.
    static uint32_t at(const CapturedImage& image, float x, float y)
    {
        const int px = std::clamp(int((x + screenW() / 2.0f) * float(image.width) / screenW()), 0, image.width - 1);
        const int py = std::clamp(int((screenH() / 2.0f - y) * float(image.height) / screenH()), 0, image.height - 1);
        return image.pixels[size_t(py) * size_t(image.width) + size_t(px)] & 0x00FFFFFFu;
    }
    static int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFFu); }
    // Text pixels of one kind in a box of the screen (world coordinates).
    template <class Test>
    static int countIn(const CapturedImage& image, float left, float right, float bottom, float top, Test test)
    {
        int n = 0;
        for (float y = bottom; y <= top; y += 1.0f)
            for (float x = left; x <= right; x += 1.0f)
                n += test(at(image, x, y)) ? 1 : 0;
        return n;
    }
    static bool white(uint32_t p) { return channel(p, 16) > 220 && channel(p, 8) > 220 && channel(p, 0) > 220; }
    // The hall of fame's yellow green: full green, less red, little blue.
    static bool pulse(uint32_t p)
    {
        return channel(p, 8) > 200 && channel(p, 16) < 205 && channel(p, 16) > 60 && channel(p, 0) < 150;
    }
    bool logged(const std::string& text) const
    {
        const std::vector<std::string> lines = engine->logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(InfoScreensTest, EachOpenerShowsItsScreenAndEscapeReturns)
{
    auto* menu = topAs<ContextMainMenu>();
    ASSERT_NE(menu, nullptr);
    struct Row {
        const char* name;
        std::function<void()> openIt;
        bool (*isScreen)(Context*);
    } rows[] = {
        {"hall of fame button", [&] { press(menu, menu->highScoresButton); },
         [](Context* c) { return dynamic_cast<ContextHighScores*>(c) != nullptr; }},
        {"credits button", [&] { press(menu, menu->creditsButton); },
         [](Context* c) { return dynamic_cast<ContextCredits*>(c) != nullptr; }},
        {"game over in a solo game", [] { ContextNetManager::openHighScoreScreen(); },
         [](Context* c) { return dynamic_cast<ContextHighScores*>(c) != nullptr; }},
        {"wizard's help", [] { ContextNetworkWizard1::openHelp(); },
         [](Context* c) { return dynamic_cast<ContextHelp*>(c) != nullptr; }},
        {"wizard's next page", [] { ContextNetworkWizard1::openFrameRateTest(); },
         [](Context* c) { return dynamic_cast<ContextFrameRateTest*>(c) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(top(), menu);
        EXPECT_FALSE(menu->highScoresButton->disabled);
        EXPECT_FALSE(menu->creditsButton->disabled);
        row.openIt();
        frames(2);
        EXPECT_TRUE(row.isScreen(top()));
        escape();
        EXPECT_EQ(top(), menu);
    }

    // The options hub's HELP, beside the network wizard, and the table's "More options...".
    auto* hub = open(new ContextOptions());
    ASSERT_NE(hub->helpButton, nullptr);
    EXPECT_FLOAT_EQ(hub->helpButton->position.x, ContextOptions::HELP_X);
    EXPECT_FLOAT_EQ(hub->helpButton->position.y, -2.0f * float(hub->itemSpacing));
    press(hub, hub->helpButton);
    EXPECT_NE(topAs<ContextHelp>(), nullptr);
    escape();
    EXPECT_EQ(top(), hub);
    escape();
    auto* table = open(new ContextHighScores());
    press(table, table->optionsButton);
    EXPECT_NE(topAs<ContextHighScoreOptions>(), nullptr);
    escape();
    EXPECT_EQ(top(), table);
}

TEST_F(InfoScreensTest, TheHallOfFameShowsTheTableAndPulsesOnlyTheNewestRow)
{
    game->configuration.resetHighScores();
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ContextHighScores::nameText(i), u"...");
        EXPECT_EQ(ContextHighScores::levelText(i), formatString(u"%d", 10 - i));
        EXPECT_EQ(ContextHighScores::scoreText(i), formatString(u"%d,000", 100 - 10 * i));
    }
    HighScoreEntry& won = game->configuration.highScores[2];
    won.wave = ContextHighScores::LEVEL_WON;
    std::snprintf(won.name, sizeof won.name, "Zo\xC3\xAB");
    EXPECT_EQ(ContextHighScores::levelText(2), u"WIN");
    EXPECT_EQ(ContextHighScores::nameText(2), u"Zo\u00EB");
    // A name written into the file by anything but the game is shown as plain text.
    std::snprintf(won.name, sizeof won.name, "Z\x1B[5m\xC2\x9B\x1E{ff0000}\xE2\x80\xAEo");
    EXPECT_EQ(ContextHighScores::nameText(2), u"Z[5m{ff0000}o");
    // A damaged record whose name fills its field without an end.
    std::fill(std::begin(won.name), std::end(won.name), 'x');
    EXPECT_EQ(ContextHighScores::nameText(2).size(), sizeof won.name);

    game->newHighScoreIndex = 3;
    auto* table = open(new ContextHighScores());
    frames(3);
    const std::unique_ptr<CapturedImage> image = draw(table);
    // The score column ends at x = 250; each row's text hangs below its y.
    const float textHeight = float(game->fontMedium->fontHeight);
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const float y = ContextHighScores::FIRST_ROW_Y - ContextHighScores::ROW_SPACING * float(i);
        const float top = y - 2.0f, bottom = y - textHeight + 2.0f;
        const int whites = countIn(*image, 150.0f, 255.0f, bottom, top, white);
        const int pulses = countIn(*image, 150.0f, 255.0f, bottom, top, pulse);
        if (i == 3) {
            EXPECT_GT(pulses, 20);
            EXPECT_EQ(whites, 0);
        } else {
            EXPECT_GT(whites, 20);
            EXPECT_EQ(pulses, 0);
        }
    }
    // The pulse stays yellow green through its cycle.
    for (double t : {0.0, 0.05, 0.1, 0.2, 0.3}) {
        const UColor c = ContextHighScores::pulseColor(t);
        EXPECT_EQ(c & 0xFF00FF00u, 0xFF00FF00u) << t;
        EXPECT_GE(channel(c, 16), 128) << t;
        EXPECT_LE(channel(c, 16), 192) << t;
        EXPECT_LE(channel(c, 0), 128) << t;
    }
}

TEST_F(InfoScreensTest, TheScoresAreResetOnlyAfterYesAndThenNoRowPulses)
{
    game->configuration.insertHighScore(555555, 12, 1, true, u"Ann");
    game->newHighScoreIndex = 0;
    auto* table = open(new ContextHighScores());
    press(table, table->optionsButton);
    auto* options = topAs<ContextHighScoreOptions>();
    ASSERT_NE(options, nullptr);

    // NO (Escape) first: nothing changes.
    press(options, options->resetButton);
    ASSERT_NE(topAs<ContextPopup>(), nullptr);
    escape();
    ASSERT_EQ(top(), options);
    EXPECT_EQ(game->configuration.highScores[0].score, 555555);
    EXPECT_EQ(game->newHighScoreIndex, 0);

    press(options, options->resetButton);
    auto* popup = topAs<ContextPopup>();
    ASSERT_NE(popup, nullptr);
    press(popup, popup->okButton);
    frames(2);
    EXPECT_EQ(top(), options);
    EXPECT_EQ(game->configuration.highScores[0].score, 100000);
    EXPECT_EQ(game->newHighScoreIndex, -1);
    escape();
    ASSERT_EQ(top(), table);
    const std::unique_ptr<CapturedImage> image = draw(table);
    EXPECT_EQ(countIn(*image, -260.0f, 260.0f, -135.0f, 165.0f, pulse), 0);
    EXPECT_EQ(ContextHighScores::scoreText(0), u"100,000");
}

TEST_F(InfoScreensTest, ThePushpinLandsWhereTheDirectionPointsOnTheMap)
{
    const float scale = 0.8f;
    auto* map = new WorldMapItem(V3(10.0f, 20.0f, 0.0f), 0, scale);
    std::unique_ptr<WorldMapItem> owner(map);
    ASSERT_NE(map->pushpin, nullptr);
    const float w = map->mapWidth() * scale, h = map->mapHeight() * scale;
    ASSERT_GT(w, 0.0f);
    struct Row {
        V3 direction;
        float u, v;
    } rows[] = {
        {{0.0f, 0.0f, -1.0f}, 0.5f, 0.5f},
        {{0.0f, 0.0f, 1.0f}, 1.0f, 0.5f},
        {{1.0f, 0.0f, 0.0f}, 0.75f, 0.5f},
        {{-1.0f, 0.0f, 0.0f}, 0.25f, 0.5f},
        {{0.0f, 1.0f, 0.0f}, 0.75f, 1.0f},
        {{0.0f, -1.0f, 0.0f}, 0.75f, 0.0f},
        // Not quite a unit vector: still on the top edge.
        {{0.0f, 1.0000001f, 0.0f}, 0.75f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.direction.x << " " << row.direction.y << " " << row.direction.z);
        map->placePushpin(row.direction);
        EXPECT_NEAR(map->pushpin->position.x, 10.0f - w / 2.0f + row.u * w, 0.01f);
        EXPECT_NEAR(map->pushpin->position.y, 20.0f - h / 2.0f + row.v * h, 0.01f);
    }
}

TEST_F(InfoScreensTest, TheCreditsCloseAfterTheirTimeOrAtAPressOrEitherFireKey)
{
    struct Row {
        const char* name;
        std::function<void(ContextCredits*)> act;
    } rows[] = {
        {"time",
         [&](ContextCredits* c) {
             c->time = ContextCredits::LIFETIME - 0.5;
             frame();
             EXPECT_EQ(top(), c) << "not yet";
             frames(int(0.5 / 0.01) + 10);
         }},
        {"click", [&](ContextCredits*) { click(); }},
        {"player 2's fire key", [&](ContextCredits*) { tap(SDL_SCANCODE_LSHIFT); }},
        {"player 1's fire key", [&](ContextCredits*) { tap(SDL_SCANCODE_SPACE); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContextMainMenu* menu = topAs<ContextMainMenu>();
        ASSERT_NE(menu, nullptr);
        auto* credits = open(new ContextCredits());
        EXPECT_DOUBLE_EQ(credits->lifetime, 291.0);
        pointAt(V3(400.0f, 240.0f, 0.0f));
        row.act(credits);
        frames(2);
        EXPECT_EQ(top(), menu);
    }
}

TEST_F(InfoScreensTest, TheCreditsShowTheVersionInTheBottomRightCorner)
{
    auto* credits = open(new ContextCredits());
    frames(5);
    const std::unique_ptr<CapturedImage> image = draw(credits);
    const float right = screenW() / 2.0f, bottom = -screenH() / 2.0f;
    EXPECT_GT(countIn(*image, right - 120.0f, right - 4.0f, bottom + 2.0f, bottom + 14.0f, white), 20);
    EXPECT_EQ(countIn(*image, -right, -right + 100.0f, bottom + 2.0f, bottom + 14.0f, white), 0);
}

TEST_F(InfoScreensTest, TheCreditsRollAsOneCentredColumnInsideTheScreen)
{
    auto* credits = open(new ContextCredits());
    ContextStoryScroller* scroller = credits->scroller;
    // The lines' ink over the whole roll, sampled every two seconds as the lines rise, above the
    // version line in the corner: its leftmost and rightmost columns.
    const float w = screenW(), h = screenH();
    int first = 1 << 30, last = -1, width = 0;
    for (int step = 0; step < 30; ++step) {
        scroller->tickContents(2.0 * step, 2.0);
        const std::unique_ptr<CapturedImage> image = draw(credits);
        width = image->width;
        const int bottom = int(float(image->height) * (1.0f - 20.0f / h));
        for (int y = 0; y < bottom; ++y)
            for (int x = 0; x < image->width; ++x) {
                const uint32_t p = image->pixels[size_t(y) * size_t(image->width) + size_t(x)];
                if (std::max({channel(p, 16), channel(p, 8), channel(p, 0)}) < 96) continue;
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    ASSERT_LT(first, last);
    const float margin = ContextStoryScroller::SIDE_MARGIN * float(width) / w;
    EXPECT_GE(float(first), margin - 2.0f) << "the left edge";
    EXPECT_LE(float(last), float(width - 1) - margin + 2.0f) << "the right edge";
    // As far from the left edge as from the right: centred within a twentieth of the screen.
    EXPECT_LT(std::abs(first - (width - 1 - last)), width / 20) << first << " and " << last;
}

TEST_F(InfoScreensTest, TheNetworkWizardsLogStaysBetweenItsTitleAndItsButtons)
{
    auto* wizard = open(new ContextNetworkWizard1());
    // NEXT started the test, which fails the way it does without a network and adds its advice.
    wizard->messageViewer->addMessage(menuText(STR_STARTINGDOTS));
    wizard->request = HttpFormPost::create(u"https://127.0.0.1:9", ContextNetworkWizard1::TEST_PATH);
    wizard->request->errorText = u"Could not connect (error 00000006)";
    wizard->request->state.store(HttpFormPost::FAILED);
    frames(2);
    ASSERT_EQ(wizard->messageViewer->lines.size(), 9u) << "as many lines as the log keeps";
    const std::unique_ptr<CapturedImage> image = draw(wizard);
    // The log is white; the buttons' captions are blue and the title is far above. The log's
    // lowest white keeps at least half a line clear of the top of the buttons' row.
    const float buttonsTop = wizard->helpButton->position.y + wizard->helpButton->frameHeight() / 2.0f;
    const float clear = buttonsTop + std::fabs(wizard->messageViewer->lineSpacing) / 2.0f;
    EXPECT_EQ(countIn(*image, -screenW() / 2.0f, screenW() / 2.0f, -screenH() / 2.0f, clear, white), 0);
    EXPECT_GT(countIn(*image, -screenW() / 2.0f, screenW() / 2.0f, clear, 0.0f, white), 0) << "the log's lower half";
    // The check box above NEXT (shown in full screen) ends inside the screen.
    const MenuButton* box = wizard->runOnDesktopBox;
    EXPECT_LE(box->position.x + box->frameWidth() / 2.0f, screenW() / 2.0f);
}

TEST_F(InfoScreensTest, TheHelpScreensLinksLeaveTheirAddressAndEndTheProgram)
{
    // A desktop with a browser.
    game->canOpenExitAddress = [](const UString&) { return true; };
    auto* help = open(new ContextHelp());
    // No documentation lies beside the test programs.
    EXPECT_TRUE(help->documentationButton->disabled);
    EXPECT_EQ(help->documentationButton->disabledHint, u"The documentation (readme.htm) is not installed.");
    const UString document = ContextHelp::documentPath();
    EXPECT_EQ(document.front(), u'/');
    EXPECT_EQ(document.substr(document.size() - 11), u"/readme.htm");
    press(help, help->documentationButton);
    EXPECT_FALSE(game->contextManager->bQuit);
    EXPECT_TRUE(game->exitUrl.empty());

    zeq->pConfig->setString(u"Online", u"netTestServer", u"https://help.example");
    auto* again = open(new ContextHelp());
    EXPECT_EQ(again->onlineHelpButton->target, u"https://help.example/kz4/onlinehelp.php");
    press(again, again->onlineHelpButton);
    EXPECT_TRUE(game->contextManager->bQuit);
    EXPECT_EQ(game->exitUrl, u"https://help.example/kz4/onlinehelp.php");
    game->contextManager->bQuit = false;
}

// The hint says what a press does: with a browser the game closes and the page opens after; without
// one the game stays and shows where the page is, and the hint must not promise the close.
TEST_F(InfoScreensTest, TheHelpScreensHintSaysWhetherThePressClosesTheGame)
{
    zeq->pConfig->setString(u"Online", u"netTestServer", u"https://help.example");
    struct Row {
        const char* name;
        bool bCanOpen;
        const char16_t* hint;
    } rows[] = {{"a browser is there", true, u"Visit the on-line help pages on our website (the game will close)"},
                {"no opener or browser", false, ContextHelp::ONLINE_HELP_STAYS_HINT}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game->canOpenExitAddress = [&](const UString&) { return row.bCanOpen; };
        auto* help = open(new ContextHelp());
        EXPECT_EQ(help->onlineHelpButton->hint, UString(row.hint));
        // No documentation lies beside the test programs: its button says that instead.
        EXPECT_TRUE(help->documentationButton->disabled);
        EXPECT_EQ(help->documentationButton->disabledHint, UString(ContextHelp::NO_DOCUMENT_HINT));
        press(help, help->onlineHelpButton);
        EXPECT_EQ(game->contextManager->bQuit, row.bCanOpen) << "the press does what the hint said";
        game->contextManager->bQuit = false;
        game->exitUrl.clear();
        // The message that the game stayed, then the help screen.
        if (!row.bCanOpen) escape();
        escape();
    }
}

TEST_F(InfoScreensTest, TheSpeedTestPassesAtTwentyFramesASecondAndNotBelow)
{
    // Ten seconds of frames at each rate and no pixel read: one frame in a hundred is drawn.
    Zeq::get()->drawOneFrameIn = 100;
    struct Row {
        double fps;
        std::vector<std::string> lines;
        bool bNext;
    } rows[] = {
        {20.0, {"> Average frames per second: 20.0", "> Success."}, true},
        {19.99,
         {"> Average frames per second: 20.0", "> Your computer isn't fast enough to support network games.",
          "> You need at least 20 frames per second.", "> Failed."},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        // Every sample the page takes is an injected one: the rate of the frame before its tick.
        auto* page = new ContextFrameRateTest();
        game->contextManager->addChildContext(page);
        EXPECT_TRUE(page->nextButton->disabled);
        EXPECT_EQ(page->state, ContextFrameRateTest::MEASURING);
        while (page->state == ContextFrameRateTest::MEASURING && page->timeInState < 10.0) {
            zeq->fps = row.fps;
            frame();
        }
        EXPECT_EQ(page->state, ContextFrameRateTest::FINISHED);
        EXPECT_GT(page->sampleCount, 10);
        EXPECT_TRUE(page->progressBar->bHidden);
        EXPECT_EQ(page->nextButton->disabled, !row.bNext);
        const std::vector<std::string> log = engine->logLines();
        int from = -1;
        for (const std::string& line : row.lines) {
            const std::string wanted = "MessageViewer::addMessage(): " + line;
            auto it = std::find(log.begin() + (from + 1), log.end(), wanted);
            ASSERT_NE(it, log.end()) << wanted;
            from = int(it - log.begin());
        }
        if (row.bNext) {
            press(page, page->nextButton);
            EXPECT_NE(topAs<ContextNetConfig>(), nullptr);
            EXPECT_TRUE(page->bDone);
        }
        top()->bDone = true;
        frames(2);
    }
    // The fast run's mean is exact; the slow one prints 19.99 rounded to one place.
    EXPECT_TRUE(logged("> Average frames per second: 20.0"));
}

TEST_F(InfoScreensTest, TheConnectionTypeSetsAndCapsThePlayers)
{
    GameConfiguration& c = game->configuration;
    c.maxPlayers = 2;
    c.connectionType = 2;
    auto* page = open(new ContextNetConfig());
    EXPECT_EQ(c.maxPlayers, 4);
    EXPECT_EQ(page->maxPlayersSpinner->maximum, 4);
    // The choice's left arrow, twice: ISDN, then dial-up.
    struct Row {
        int type, players;
    } rows[] = {{1, 3}, {0, 2}};
    for (const Row& row : rows) {
        pressArrow(page->connectionChoice, 0);
        EXPECT_EQ(c.connectionType, row.type);
        EXPECT_EQ(c.maxPlayers, row.players);
        EXPECT_EQ(page->maxPlayersSpinner->maximum, row.players);
    }
    // The spinner's right arrow cannot go above dial-up's two.
    pressArrow(page->maxPlayersSpinner, 1);
    EXPECT_EQ(c.maxPlayers, 2);
    press(page, page->nextButton);
    EXPECT_NE(topAs<ContextCountrySelect>(), nullptr);
}

TEST_F(InfoScreensTest, AMapClickMovesThePinNotTheCountryAndFinishNeedsALocation)
{
    GameConfiguration& c = game->configuration;
    c.location = V3(0.0f, 0.0f, -1.0f);
    c.countryIndex = 5;
    c.bCountrySelected = false;
    auto* page = open(new ContextCountrySelect());
    frame();
    EXPECT_TRUE(page->finishButton->disabled);
    const V3 centre = page->worldMap->pushpin->position;
    EXPECT_NEAR(centre.x, 0.0f, 0.01f);
    EXPECT_NEAR(centre.y, 0.0f, 0.01f);

    // A click a quarter of the map to the right and up: the pin follows, the country stays.
    const float w = page->worldMap->mapWidth() * ContextCountrySelect::MAP_SCALE;
    const float h = page->worldMap->mapHeight() * ContextCountrySelect::MAP_SCALE;
    const V3 spot(w / 4.0f, h / 8.0f, 0.0f);
    pointAt(page->worldToPointer(spot));
    frame();
    EXPECT_FALSE(page->bShowPointer) << "the crosshair stands in for the pointer over the map";
    EXPECT_FALSE(page->crosshair->bHidden);
    click();
    EXPECT_EQ(c.countryIndex, 5);
    EXPECT_NEAR(page->worldMap->pushpin->position.x, spot.x, 1.0f);
    EXPECT_NEAR(page->worldMap->pushpin->position.y, spot.y, 1.0f);
    // A quarter of the width is 90 degrees of longitude: the direction points along +x, raised.
    EXPECT_NEAR(c.location.x, std::cos(float(M_PI) / 8.0f), 0.01f);
    EXPECT_NEAR(c.location.z, 0.0f, 0.01f);
    frame();
    EXPECT_FALSE(page->finishButton->disabled);

    // The pin shows in the drawn frame where it was put: its red head near its place.
    const std::unique_ptr<CapturedImage> image = draw(page);
    const int red = countIn(*image, spot.x - 16.0f, spot.x + 16.0f, spot.y - 16.0f, spot.y + 16.0f, [](uint32_t p) {
        return channel(p, 16) > 150 && channel(p, 8) < 90 && channel(p, 0) < 90;
    });
    EXPECT_GT(red, 10);

    // Off the map the pointer is back; a country from the list moves the pin to its place.
    pointAt(page->worldToPointer(V3(0.0f, screenH() / 2.0f - 20.0f, 0.0f)));
    frame();
    EXPECT_TRUE(page->bShowPointer);
    EXPECT_TRUE(page->crosshair->bHidden);
    const V3 before = page->worldMap->pushpin->position;
    pressArrow(page->countryList, 1);
    EXPECT_EQ(c.countryIndex, 6);
    const V3 after = page->worldMap->pushpin->position;
    EXPECT_TRUE(after.x != before.x || after.y != before.y);

    // FINISH lies on the map's lower edge: its press leaves the location alone.
    const V3 chosen = c.location;
    press(page, page->finishButton);
    EXPECT_TRUE(c.bCountrySelected);
    EXPECT_EQ(c.location, chosen);
    // The page closed itself (and is gone: it is not read again).
    frames(2);
    EXPECT_EQ(topAs<ContextCountrySelect>(), nullptr);
}

} // namespace info_screens_test
