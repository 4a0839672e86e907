// The start-up screens on the real engine and game: the intro's timeline, the story scroller's
// fades, the menus' starfield, the beta notice's button, the main menu's greeting (its hint
// legible), buttons and saving, and the two profile screens, driven by the keys, characters and
// pointer presses the window would deliver.
#include "engine/core/object/ChildIterator.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/GameLogo.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/frontend/startup/ContextBackground.h"
#include "game/frontend/startup/ContextBetaNotice.h"
#include "game/frontend/startup/ContextIntro.h"
#include "game/frontend/startup/ContextMainMenu.h"
#include "game/frontend/startup/ContextPlayerName.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "game/frontend/startup/ContextStoryScroller.h"
#include "game/frontend/startup/HelloBanner.h"
#include "game/online/ContextNetManager.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

namespace fs = std::filesystem;

template <typename T> std::vector<T*> childrenOf(ZeqBase& parent)
{
    std::vector<T*> out;
    for (ChildIterator it(&parent); !it.bDone; it.next())
        if (auto* child = dynamic_cast<T*>(it.get<ZeqBase>())) out.push_back(child);
    return out;
}

class StartupScreensTest : public testsupport::GameFixture
{
protected:
    // A character typed on the keyboard, seen by the next frame.
    void type(char16_t c)
    {
        WMhooks::keyChar(c);
        frame();
    }
    void type(const UString& text)
    {
        for (char16_t c : text)
            type(c);
    }
    // A press at a point of the top screen's world.
    void clickAt(const V3& world)
    {
        auto* menu = dynamic_cast<ContextMenu*>(top());
        ASSERT_NE(menu, nullptr);
        pointAt(menu->worldToPointer(world));
        frame();
        click();
    }
    ContextMainMenu* mainMenu() const { return dynamic_cast<ContextMainMenu*>(top()); }
    // Pixels brighter than mid-grey between two corners (top left, bottom right) of the screen's
    // world, as the screen manager draws the top screen.
    int brightPixels(const V3& from, const V3& to)
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        const std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
        const float sx = float(image->width) / float(g->screenWidth),
                    sy = float(image->height) / float(g->screenHeight);
        const float halfW = float(g->screenWidth) / 2.0f, halfH = float(g->screenHeight) / 2.0f;
        int n = 0;
        for (int y = int((halfH - from.y) * sy); y < int((halfH - to.y) * sy); ++y)
            for (int x = int((halfW + from.x) * sx); x < int((halfW + to.x) * sx); ++x) {
                const uint32_t p = image->at(x, y);
                n += ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) > 3 * 128 ? 1 : 0;
            }
        return n;
    }
};

TEST_F(StartupScreensTest, OneLongIntroTickFiresEveryEventItPassesInTheirOrder)
{
    auto* intro = new ContextIntro();
    std::unique_ptr<ContextIntro> owner(intro);
    intro->tickContents(1.9, 1.9);
    EXPECT_EQ(intro->countChildren(), 0);
    intro->tickContents(6.1, 4.2);
    auto labels = childrenOf<TextLabel>(*intro);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, menuText(STR_VMPRESENTS));
    EXPECT_EQ(labels[0]->flags, 0x15);
    EXPECT_EQ(labels[1]->text, menuText(STR_COPYRIGHT));
    EXPECT_FLOAT_EQ(labels[1]->position.y, 10.0f - float(zeq->pZeqGraphics->screenHeight / 2));
    ASSERT_EQ(childrenOf<GameLogo>(*intro).size(), 1u);
    // In that order: the line, the logo, the copyright.
    EXPECT_EQ(static_cast<ZeqBase*>(intro->firstChild), labels[0]);
    EXPECT_NE(dynamic_cast<GameLogo*>(static_cast<ZeqBase*>(labels[0]->next)), nullptr);

    intro->tickContents(14.99, 8.89);
    EXPECT_TRUE(childrenOf<ContextStoryScroller>(*intro).empty());
    intro->tickContents(15.0, 0.01);
    auto story = childrenOf<ContextStoryScroller>(*intro);
    ASSERT_EQ(story.size(), 1u);
    // The title (three labels) and 21 lines of one or two labels each.
    EXPECT_GE(story[0]->lines->countChildren(), 3 + 21);

    TransitionRings* rings = game->contextManager->transitionRings;
    rings->targetCoverage = 0.0f;
    intro->tickContents(74.99, 59.99);
    EXPECT_EQ(rings->targetCoverage, 0.0f);
    intro->tickContents(75.0, 0.01);
    EXPECT_EQ(rings->targetCoverage, 1.0f);
    intro->tickContents(77.0, 2.0);
    EXPECT_FALSE(intro->bDone);
    intro->tickContents(77.01, 0.01);
    EXPECT_TRUE(intro->bDone);
}

TEST_F(StartupScreensTest, StoryLinesFadeInOverTheirFirst128UnitsAndLeave64PastTheTop)
{
    for (int detail : {0, 1}) {
        game->configuration.detail = detail;
        ContextStoryScroller story;
        story.addLine(u"one", UString());
        EXPECT_EQ(story.lines->countChildren(), detail + 1) << "detail " << detail;
    }

    ContextStoryScroller story;
    const float bottom = story.bottomEdge(), top = story.topEdge();
    EXPECT_FLOAT_EQ(top, float(zeq->pZeqGraphics->screenHeight / 2));
    EXPECT_FLOAT_EQ(bottom, -top);
    game->configuration.detail = 0;
    story.addLine(u"first", UString());
    auto* first = static_cast<TextLabel*>(static_cast<ZeqBase*>(story.lines->firstChild));
    EXPECT_FLOAT_EQ(first->position.y, bottom + 32.0f);
    EXPECT_TRUE(first->bHidden);
    double time = 0.0;
    for (int i = 0; i < 63; ++i)
        story.tickContents(time += 0.1, 0.1);
    EXPECT_LT(uint32_t(first->color) >> 24, 255u);
    story.tickContents(time += 0.1, 0.1);
    EXPECT_FALSE(first->bHidden);
    EXPECT_EQ(uint32_t(first->color) >> 24, 255u);

    // An empty line keeps a full line's place.
    const float before = story.nextLineY;
    story.addLine(UString(), UString());
    EXPECT_FLOAT_EQ(story.nextLineY, float(double(before) - 1.15 * game->fontMedium->fontHeight));

    // Past the top by 64.5 units a line goes; by 63.5 it stays.
    auto labels = childrenOf<TextLabel>(*story.lines);
    ASSERT_EQ(labels.size(), 2u);
    labels[0]->setPosition(V3(0.0f, top + 64.5f, 0.0f));
    labels[1]->setPosition(V3(0.0f, top + 63.5f, 0.0f));
    story.tickContents(time, 0.0);
    story.tickContents(time, 0.0);
    labels = childrenOf<TextLabel>(*story.lines);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_FLOAT_EQ(labels[0]->position.y, top + 63.5f);

    // The credits fill a scroller of their own.
    ContextStoryScroller credits;
    credits.addCreditsText();
    EXPECT_GT(credits.lines->countChildren(), 3 + 10);
}

TEST_F(StartupScreensTest, TheMenuStarfieldsCameraRises16UnitsASecond)
{
    auto* background = dynamic_cast<ContextBackground*>(game->background);
    ASSERT_NE(background, nullptr);
    const float y = background->getBlenderCamera()->baseEye.y;
    background->tickContents(0.5, 0.5);
    background->tickContents(1.0, 0.5);
    EXPECT_FLOAT_EQ(background->getBlenderCamera()->baseEye.y, y + 16.0f);
}

TEST_F(StartupScreensTest, TheGreetingNamesThePlayerAndAPressInItsBoxOpensThePlayers)
{
    toMainMenu();
    ContextMainMenu* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    auto banners = childrenOf<HelloBanner>(*menu);
    ASSERT_EQ(banners.size(), 1u);
    frame();
    EXPECT_EQ(banners[0]->greetingLabel->text, u"Hello, Tester!");
    // Drawn: the greeting's line lights up with the banner, beyond the stars behind it.
    const V3 from(-100.0f, 55.0f, 0.0f), to(100.0f, 15.0f, 0.0f);
    const int shown = brightPixels(from, to);
    banners[0]->bHidden = true;
    const int hidden = brightPixels(from, to);
    banners[0]->bHidden = false;
    EXPECT_GT(shown - hidden, 100) << shown << " with the banner, " << hidden << " without";

    const struct {
        float x, y;
        bool bInside;
    } points[] = {{-100.0f, 35.0f, true}, {99.9f, 0.0f, true},  {0.0f, -0.9f, true},    {100.0f, 20.0f, false},
                  {0.0f, 35.5f, false},   {0.0f, -1.0f, false}, {-100.1f, 20.0f, false}};
    for (const auto& p : points)
        EXPECT_EQ(HelloBanner::isInBox(V3(p.x, p.y, 0.0f)), p.bInside) << p.x << ", " << p.y;

    clickAt(V3(100.0f, 20.0f, 0.0f));
    EXPECT_EQ(top(), menu);
    clickAt(V3(0.0f, 20.0f, 0.0f));
    EXPECT_NE(dynamic_cast<ContextPlayers*>(top()), nullptr);

    EXPECT_EQ(banners[0]->hintLabel->text, u"Click here to change players.");
    input()->setInputMode(INPUT_MODE_TOUCH);
    EXPECT_EQ(banners[0]->hintLabel->text, u"Tap here to change players.");
}

TEST_F(StartupScreensTest, TheGreetingsHintStandsOutFromTheStarfield)
{
    toMainMenu();
    ContextMainMenu* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    auto banners = childrenOf<HelloBanner>(*menu);
    ASSERT_EQ(banners.size(), 1u);
    frames(30);
    // The same frame twice (the starfield does not move between them), once without the hint;
    // only the hint's line counts.
    const auto with = drawnFrame();
    banners[0]->hintLabel->bHidden = true;
    const auto without = drawnFrame();
    banners[0]->hintLabel->bHidden = false;
    const double ppu = double(with->height) / zeq->pZeqGraphics->screenHeight;
    const int middle = with->height / 2 - int(HelloBanner::HINT_Y * ppu);
    const testsupport::TextMeasure hint =
        testsupport::measureText(*with, *without, 0, middle - int(12 * ppu), with->width, middle + int(12 * ppu));
    ASSERT_GT(hint.pixels, 0u);
    EXPECT_GE(hint.ratio, 4.5);
}

TEST_F(StartupScreensTest, TheMenuSavesWheneverItComesBackAndEveryButtonCanBePressed)
{
    toMainMenu();
    ContextMainMenu* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    for (MenuButton* button : {menu->startButton, menu->highScoresButton, menu->optionsButton, menu->creditsButton})
        EXPECT_FALSE(button->disabled) << wideToUtf8(button->caption);

    const fs::path profiles = fs::path(engine->dataFolder) / "KZ5.pro";
    fs::remove(profiles);
    game->contextManager->addChildContext(new ContextPlayers());
    frame();
    ASSERT_NE(dynamic_cast<ContextPlayers*>(top()), nullptr);
    EXPECT_FALSE(fs::exists(profiles));
    tap(SDL_SCANCODE_ESCAPE);
    frame();
    ASSERT_EQ(top(), menu);
    EXPECT_TRUE(fs::exists(profiles));

    // QUIT closes the menu, and with nothing below it the program.
    auto quits = childrenOf<MenuBackButton>(*menu);
    ASSERT_EQ(quits.size(), 1u);
    clickAt(quits[0]->position);
    frame();
    EXPECT_TRUE(game->contextManager->bQuit);
}

TEST_F(StartupScreensTest, TheStartButtonOpensTheStartGameHub)
{
    toMainMenu();
    ContextMainMenu* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    clickAt(menu->startButton->position);
    auto* hub = dynamic_cast<ContextStartGame*>(top());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(static_cast<ZeqBase*>(hub->prev), menu);
}

// The notice's only button answers Enter wherever the pointer rests, as a player who has not
// touched the mouse expects.
TEST_F(StartupScreensTest, EnterPressesTheBetaNoticesButtonWhereverThePointerRests)
{
    struct Row {
        const char* name;
        V3 pointer; // where the pointer rests, in pointer coordinates
    } rows[] = {
        {"in the top left corner", V3(20.0f, 460.0f, 0.0f)},
        {"on the notice's lines", V3(400.0f, 240.0f, 0.0f)},
    };
    bool bFirst = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!bFirst) {
            TearDown();
            SetUp();
        }
        bFirst = false;
        // The splash and the intro gone in one frame: the notice on top.
        top()->bDone = true;
        static_cast<Context*>(static_cast<ZeqBase*>(top()->prev))->bDone = true;
        frames(2);
        auto* notice = dynamic_cast<ContextBetaNotice*>(top());
        ASSERT_NE(notice, nullptr);
        pointAt(row.pointer);
        frames(2);
        ASSERT_FALSE(notice->okButton->containsPoint(notice->pointerPosition));
        tap(SDL_SCANCODE_RETURN);
        frames(4);
        EXPECT_TRUE(childrenOf<ContextBetaNotice>(*game->contextManager).empty()) << "the notice is still open";
        EXPECT_NE(dynamic_cast<ContextPlayerName*>(top()), nullptr) << "the name entry follows";
    }
}

TEST_F(StartupScreensTest, AMenuWithoutAPlayerAsksForANameThatCannotBeEscaped)
{
    for (Context* screen = top(); screen && !dynamic_cast<ContextMainMenu*>(screen);
         screen = static_cast<Context*>(static_cast<ZeqBase*>(screen->prev)))
        screen->bDone = true;
    frames(2);
    auto* entry = dynamic_cast<ContextPlayerName*>(top());
    ASSERT_NE(entry, nullptr);
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(top(), entry);

    // Sixteen characters at most; a blank name cannot be confirmed.
    type(u"  ");
    EXPECT_TRUE(entry->okButton->disabled);
    type(13);
    EXPECT_EQ(top(), entry);
    type(u"Ann  abcdefghijklm");
    EXPECT_EQ(entry->enteredName, u"  Ann  abcdefghi");
    type(8);
    EXPECT_EQ(entry->enteredName, u"  Ann  abcdefgh");
    for (int i = 0; i < 8; ++i)
        type(8);
    EXPECT_EQ(entry->enteredName, u"  Ann  ");
    EXPECT_FALSE(entry->okButton->disabled);
    game->configuration.bTutorial = false;
    type(13);
    frame();
    EXPECT_EQ(game->profiles.getProfileName(game->profiles.current), u"Ann");
    EXPECT_TRUE(game->configuration.bTutorial);
    EXPECT_NE(mainMenu(), nullptr);
}

TEST_F(StartupScreensTest, TheNameEntryTakesTheOnScreenKeyboardInTouchModeAndKeepsTheName)
{
    toMainMenu();
    pointAt(V3(400.0f, 240.0f, 0.0f));
    auto* entry = new ContextPlayerName(true);
    game->contextManager->addChildContext(entry);
    frame();
    type(u"ab");
    EXPECT_TRUE(childrenOf<MenuKeyButton>(*entry).empty());
    input()->setInputMode(INPUT_MODE_TOUCH);
    frame();
    auto keys = childrenOf<MenuKeyButton>(*entry);
    ASSERT_EQ(keys.size(), 28u);
    EXPECT_EQ(entry->enteredName, u"ab");
    EXPECT_FLOAT_EQ(keys[0]->position.y, 50.0f);
    EXPECT_FLOAT_EQ(keys[25]->position.y, -100.0f);
    EXPECT_EQ(keys[27]->character, 8);

    // A press on an on-screen key types its character; the backspace key takes it back.
    auto tapKey = [&](MenuKeyButton* key) {
        input()->setPointerPosition(entry->worldToPointer(key->position));
        frame();
        click();
    };
    tapKey(keys[2]);
    EXPECT_EQ(entry->enteredName, u"abc");
    tapKey(keys[27]);
    EXPECT_EQ(entry->enteredName, u"ab");

    // Escape leaves an entry opened by ADD without a profile.
    input()->setInputMode(INPUT_MODE_MOUSE);
    const int before = game->profiles.countProfiles();
    tap(SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_NE(mainMenu(), nullptr);
    EXPECT_EQ(game->profiles.countProfiles(), before);
}

// A slow frame brings several characters at once: the entry takes all of them in their order, each
// Backspace takes one back (a character beyond U+FFFF whole), and an Enter among them ends the entry
// with what came before it.
TEST_F(StartupScreensTest, TheNameEntryTakesEveryCharacterTypedInOneFrame)
{
    toMainMenu();
    const struct Row {
        const char16_t* before;
        const char16_t* typed;
        const char16_t* name; // the entry's name after the frame, or the profile made
        bool bDone;
    } rows[] = {
        {u"", u"otto", u"otto", false},
        {u"", u"Otto Kessler", u"Otto Kessler", false},
        {u"Otto Kessler", u"\b\b\b\b\b\b\b\b\b", u"Ott", false},
        {u"", u"ab\bc", u"ac", false},
        {u"", u"\rann", u"ann", false}, // Enter on a blank name is no end
        {u"", u"mia\rbo", u"mia", true},
        // A character beyond U+FFFF is two units: Backspace takes both, the maximum cuts neither.
        {u"", u"Ace\U0001F600\b", u"Ace", false},
        {u"abcdefghijklmno", u"\U0001F600", u"abcdefghijklmno", false},
        {u"abcdefghijklmn", u"\U0001F600", u"abcdefghijklmn\U0001F600", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(wideToUtf8(row.typed));
        auto* entry = new ContextPlayerName(true);
        game->contextManager->addChildContext(entry);
        frame();
        ASSERT_EQ(top(), entry);
        entry->enteredName = row.before;
        for (const char16_t* c = row.typed; *c; ++c)
            WMhooks::keyChar(*c);
        frame();
        if (!row.bDone) {
            EXPECT_EQ(entry->enteredName, row.name);
            entry->bDone = true;
            frame();
            continue;
        }
        frame();
        EXPECT_EQ(game->profiles.getProfileName(game->profiles.current), row.name);
    }
    EXPECT_NE(mainMenu(), nullptr);
}

// DELETE asks about the player it deletes: the question names the player picked last, drawn in
// the question's lines, and Yes deletes that player alone.
TEST_F(StartupScreensTest, TheDeleteQuestionNamesThePlayerItDeletes)
{
    toMainMenu();
    game->profiles.addProfile(u"Ann Lee");
    game->profiles.addProfile(u"Bob");
    ASSERT_EQ(game->profiles.getProfileName(0), u"Tester");
    auto* players = new ContextPlayers();
    game->contextManager->addChildContext(players);
    frame();
    const struct {
        int row;
        const char16_t* name;
        std::vector<UString> left;
    } rows[] = {{1, u"Ann Lee", {u"Tester", u"Bob"}}, {0, u"Tester", {u"Bob"}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(N(row.name));
        clickAt(V3(0.0f, ContextPlayers::rowTextY(row.row), 0.0f));
        ASSERT_EQ(game->profiles.getProfileName(game->profiles.current), row.name);
        clickAt(players->deleteButton->position);
        auto* question = dynamic_cast<ContextPopup*>(top());
        ASSERT_NE(question, nullptr);
        const UString quoted = UString(u"'") + row.name + u"'";
        EXPECT_NE(question->text.find(quoted), UString::npos) << N(question->text);
        int drawn = 0;
        for (TextLabel* line : childrenOf<TextLabel>(*question))
            drawn += line->text.find(quoted) != UString::npos ? 1 : 0;
        EXPECT_EQ(drawn, 1) << "the name shown in the question";
        for (UString other : {u"Tester", u"Ann Lee", u"Bob"})
            if (other != row.name) {
                EXPECT_EQ(question->text.find(other), UString::npos) << N(other);
            }
        clickAt(question->okButton->position);
        frames(2);
        ASSERT_EQ(top(), players);
        std::vector<UString> left;
        for (int i = 0; i < game->profiles.countProfiles(); ++i)
            left.push_back(game->profiles.getProfileName(i));
        EXPECT_EQ(left, row.left);
    }
}

TEST_F(StartupScreensTest, ThePlayersScreenPicksRowsByPressAndLimitsAddAndDelete)
{
    toMainMenu();
    auto* players = new ContextPlayers();
    game->contextManager->addChildContext(players);
    frame();
    EXPECT_TRUE(players->deleteButton->disabled);
    EXPECT_FALSE(players->addButton->disabled);

    const struct {
        float x, y;
        int row;
    } points[] = {{0.0f, 150.0f, 0},  {0.0f, 120.0f, 1}, {-150.0f, 121.0f, 0}, {150.0f, 135.0f, -1},
                  {0.0f, 150.5f, -1}, {0.0f, 91.0f, 1},  {0.0f, 90.0f, 2}};
    for (const auto& p : points)
        EXPECT_EQ(ContextPlayers::rowAt(V3(p.x, p.y, 0.0f)), p.row) << p.x << ", " << p.y;

    game->profiles.addProfile(u"Bea");
    game->profiles.current = 0;
    clickAt(V3(0.0f, 120.0f, 0.0f));
    EXPECT_EQ(game->profiles.current, 1);
    clickAt(V3(0.0f, 150.0f, 0.0f));
    EXPECT_EQ(game->profiles.current, 0);
    // Below the last profile nothing changes.
    clickAt(V3(0.0f, 80.0f, 0.0f));
    EXPECT_EQ(game->profiles.current, 0);
    EXPECT_FALSE(players->deleteButton->disabled);

    // DELETE (its question answered) removes the current player and applies the one after it.
    players->deleteButton->clicked = true;
    frame();
    EXPECT_EQ(game->profiles.countProfiles(), 1);
    EXPECT_EQ(game->profiles.getProfileName(game->profiles.current), u"Bea");
    EXPECT_GE(testsupport::findLine(engine->logLines(),
                                    "ProfileManager::onCurrentProfileChanged(): Changing profile to 'Bea'..."),
              0);
    frame();
    EXPECT_TRUE(players->deleteButton->disabled);

    for (const char16_t* name : {u"C", u"D", u"E", u"F", u"G", u"H", u"I"})
        game->profiles.addProfile(name);
    frame();
    EXPECT_EQ(game->profiles.countProfiles(), 8);
    EXPECT_TRUE(players->addButton->disabled);

    // ADD opens the name entry.
    game->profiles.deleteProfile(7);
    frame();
    ASSERT_FALSE(players->addButton->disabled);
    clickAt(players->addButton->position);
    EXPECT_NE(dynamic_cast<ContextPlayerName*>(top()), nullptr);
}

} // namespace
