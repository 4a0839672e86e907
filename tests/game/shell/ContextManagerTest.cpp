// The root screen manager: only the top screen ticks and draws; finished screens leave from the
// top down; screens learn when they become or stop being the top one; no screen left quits.
#include "game/shell/ContextManager.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/TransitionRings.h"
#include "platform/KeyCodes.h"
#include "support/GameFixture.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace
{

// A screen that writes what happens to it into a shared journal.
class Screen : public Context
{
public:
    // The journal is held by reference, so it must outlive the screen; the tests declare it before
    // the manager for that reason. The deletion flag may be left out, and if given must outlive
    // the screen too.
    Screen(std::vector<std::string>& journal, std::string name, bool* bDeleted = nullptr)
        : journal(journal), name(std::move(name)), bDeleted(bDeleted)
    {
    }
    ~Screen() override
    {
        // Once the screen is gone it cannot be asked anything, so the flag outside it is the only
        // trace of its deletion.
        if (bDeleted) *bDeleted = true;
    }
    // "first" against "again" tells a new screen from one that comes back after being covered or
    // closed.
    void onActivate(bool bFirstTime) override { journal.push_back(name + (bFirstTime ? " first" : " again")); }
    // "closed" against "covered" tells a screen that leaves from one that merely has another put
    // over it.
    void onDeactivate(bool bClosing) override { journal.push_back(name + (bClosing ? " closed" : " covered")); }
    // The base's version is not called, so whatever closes a Screen in these tests is decided
    // outside this method.
    void tickContents(double, double) override { journal.push_back(name + " tick"); }
    void renderContents() override { journal.push_back(name + " render"); }

    std::vector<std::string>& journal;
    std::string name;
    bool* bDeleted;
};

// Not a Context, only something a screen can have behind it. It shares the screen's journal, so
// the entries show which of the two came first.
class Backdrop : public ZeqBase
{
public:
    explicit Backdrop(std::vector<std::string>& journal) : journal(journal) {}
    void tick(double, double) override { journal.push_back("backdrop tick"); }
    void render() override { journal.push_back("backdrop render"); }
    std::vector<std::string>& journal;
};

using Journal = std::vector<std::string>;

TEST(ContextManagerTest, OnlyTheTopScreenTicksAndANewScreenCoversTheOldOne)
{
    // Locals are destroyed in reverse order, so the manager goes while the journal its screens
    // write to still exists.
    Journal journal;
    ContextManager manager;
    auto* menu = new Screen(journal, "menu");
    manager.addChildContext(menu);
    manager.tickEntry(0, 0);
    manager.renderEntry();
    EXPECT_EQ(journal, (Journal{"menu first", "menu tick", "menu render"}));

    journal.clear();
    auto* popup = new Screen(journal, "popup");
    // A bDone left over from an earlier showing would otherwise make the first tick close the
    // screen at once.
    popup->bDone = true; // opening clears it
    manager.addChildContext(popup);
    EXPECT_FALSE(popup->bDone);
    manager.tickEntry(0, 0);
    manager.renderEntry();
    // The covered screen is told before the new one, and from then on it neither ticks nor draws.
    EXPECT_EQ(journal, (Journal{"menu covered", "popup first", "popup tick", "popup render"}));

    journal.clear();
    popup->bDone = true;
    popup->bDeleteWhenDone = true;
    manager.tickEntry(0, 0);
    // All of this happens in one tick: the finished pop-up is removed without being ticked, the
    // menu is told it is back, and the menu ticks in that same call.
    EXPECT_EQ(journal, (Journal{"popup closed", "menu again", "menu tick"}));
    EXPECT_EQ(manager.countChildren(), 1);
    EXPECT_FALSE(manager.bQuit);
}

TEST(ContextManagerTest, FinishedScreensLeaveTopDownAndTheLastOneQuits)
{
    Journal journal;
    ContextManager manager;
    // These outlive every screen that writes to them, so they can be read after the screens are
    // deleted.
    bool bLoaderDeleted = false, bMenuDeleted = false, bKeptDeleted = false;
    auto* loader = new Screen(journal, "loader", &bLoaderDeleted);
    auto* kept = new Screen(journal, "kept", &bKeptDeleted);
    auto* menu = new Screen(journal, "menu", &bMenuDeleted);
    loader->bDeleteWhenDone = true;
    menu->bDeleteWhenDone = true;
    manager.addChildContext(loader);
    manager.addChildContext(kept);
    manager.addChildContext(menu);
    // Three screens were added before this tick, and only the top one is activated by it.
    manager.tickEntry(0, 0);

    // A finished screen below a live one stays.
    loader->bDone = true;
    // Removal starts at the top and stops at the first screen that is not done. The menu is live,
    // so the loader keeps its place and its bDone flag.
    manager.tickEntry(0, 0);
    EXPECT_EQ(manager.countChildren(), 3);

    journal.clear();
    menu->bDone = true;
    kept->bDone = true;
    manager.tickEntry(0, 0);
    // The loader's flag is still set from before, so a single tick clears all three. No screen is
    // activated on the way down, since each one uncovered is itself already done.
    EXPECT_EQ(journal, (Journal{"menu closed", "kept closed", "loader closed"}));
    EXPECT_TRUE(bMenuDeleted);
    EXPECT_TRUE(bLoaderDeleted);
    EXPECT_FALSE(bKeptDeleted) << "a screen not marked for deletion belongs to whoever opened it";
    // A screen that is closed but not deleted moves to the manager's list of closed screens, where
    // its opener can still reach it.
    EXPECT_EQ(kept->parent, &manager.closedScreens);
    EXPECT_TRUE(manager.bQuit);
    // Drawing must also work with no screen left.
    manager.renderEntry();
    // Taken back while the manager still lives, because the manager would otherwise free it at its
    // own end.
    delete kept;
}

TEST(ContextManagerTest, BackgroundTicksFirstAndDrawsOnlyWhenShown)
{
    Journal journal;
    ContextManager manager;
    Backdrop backdrop(journal);
    auto* screen = new Screen(journal, "screen");
    screen->background = &backdrop;
    manager.addChildContext(screen);
    manager.tickEntry(0, 0);
    manager.renderEntry();
    // The activation notice comes before the first tick of either, and the background goes before
    // the screen in both passes, so the screen draws over it.
    EXPECT_EQ(journal, (Journal{"screen first", "backdrop tick", "screen tick", "backdrop render", "screen render"}));

    journal.clear();
    screen->bShowBackground = false;
    manager.renderEntry();
    EXPECT_EQ(journal, (Journal{"screen render"}));
    // The backdrop is declared after the manager and so destroyed before it. Clearing the pointer
    // keeps the screen from pointing at an object that is gone.
    screen->background = nullptr;
}

TEST(ContextManagerTest, AScreenDeletedOutrightIsForgotten)
{
    Journal journal;
    ContextManager manager;
    auto* below = new Screen(journal, "below");
    auto* top = new Screen(journal, "top");
    manager.addChildContext(below);
    manager.addChildContext(top);
    manager.tickEntry(0, 0);
    // Deleted without bDone or a tick, so the manager has no turn of its own in which to close it.
    delete top;
    journal.clear();
    manager.renderEntry();
    manager.tickEntry(0, 0);
    // The render between the deletion and the tick leaves no entry: the screen below is drawn only
    // after a tick has made it the top one. It gets "first", not "again", because it was covered
    // before any tick could activate it.
    EXPECT_EQ(journal, (Journal{"below first", "below tick"}));
}

// Sets the keyboard state by hand, so an engine must be running. Both the present and the previous
// state are cleared, which makes each call with true look like a fresh press and each call with
// false like no key at all.
void pressEscape(bool bDown)
{
    ZeqInput* input = zeq->pZeqInput;
    std::fill(std::begin(input->keyState), std::end(input->keyState), 0);
    std::fill(std::begin(input->previousKeyState), std::end(input->previousKeyState), 0);
    // The high bit marks a key as down, as in DirectInput's key arrays.
    if (bDown) input->keyState[DIK_ESCAPE] = 0x80;
}

TEST(ContextManagerTest, EscapeClosesTheTopScreenUnlessItSaysOtherwise)
{
    // pressEscape reaches the input through the global engine pointer, so the engine has to exist
    // before the first row.
    testsupport::TestEngine engine("manager-escape");
    struct Row {
        bool bEscapeCloses, bConfirmEscape, bClosed;
    } rows[] = {
        {true, false, true},
        {false, false, false},
        // Asks first: the confirmation is the front end's pop-up; Escape alone does not close it.
        {true, true, false},
    };
    for (const Row& row : rows) {
        Journal journal;
        ContextManager manager;
        auto* screen = new Screen(journal, "screen");
        screen->bDeleteWhenDone = true; // a screen left open goes with the manager
        screen->bEscapeCloses = row.bEscapeCloses;
        screen->bConfirmEscape = row.bConfirmEscape;
        manager.addChildContext(screen);
        pressEscape(false);
        // A tick without the key makes the screen the top one before Escape goes down.
        manager.tickEntry(0, 0);
        pressEscape(true);
        manager.tickEntry(0, 0);
        // The screen is marked for deletion yet can still be read here: the tick that sets bDone
        // does not remove it, the following one does.
        EXPECT_EQ(screen->bDone, row.bClosed);
        pressEscape(false);
        manager.tickEntry(0, 0);
        // In the first row this tick removes the only screen and the manager quits. In the other
        // two the screen is still open, so it does not.
        EXPECT_EQ(manager.bQuit, row.bClosed);
    }
}

TEST(ContextManagerTest, ASkippableScreenClosesWhenAPointerGoesDown)
{
    testsupport::TestEngine engine("manager-skip");
    Journal journal;
    ContextManager manager;
    auto* splash = new Screen(journal, "splash");
    auto* below = new Screen(journal, "below");
    // The order of adding decides the stacking, not the order of creation: the splash, made first,
    // lies on top.
    manager.addChildContext(below);
    manager.addChildContext(splash);
    splash->bCloseOnInput = true;
    pressEscape(false);
    manager.tickEntry(0, 0);
    EXPECT_FALSE(splash->bDone);
    // A tap that goes down in the next frame, as the frame counts it.
    engine->pZeqInput->synthesizeClick();
    ++engine->frameCount;
    engine->pZeqInput->update();
    // Without a pointer really down the expectations below would show nothing about input.
    ASSERT_TRUE(engine->pZeqInput->isAnyPointerDown());
    manager.tickEntry(0, 0);
    EXPECT_TRUE(splash->bDone);
    // A pointer going down reaches the top screen only.
    EXPECT_FALSE(below->bDone);
}

} // namespace

namespace
{

using testsupport::pushKeyEvent;

// Runs the whole game, with its own manager and real key events, where the tests above drive a
// bare manager by hand. Every test starts with the main menu on top.
class ContextManagerFlow : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
    }
    // Null when the top screen is no pop-up, so it serves both to fetch the question and to show
    // that it has gone.
    ContextPopup* popup() const { return dynamic_cast<ContextPopup*>(top()); }
    // Moves the pointer onto a button by the keys and clicks it with Enter.
    void chooseWithKeys(SDL_Scancode direction)
    {
        // Each choice starts from the same point, so the direction alone picks the button: right
        // for No, left for Yes.
        pointAt(V3(400, 240, 0));
        frame();
        tap(direction);
        frames(2);
        tap(SDL_SCANCODE_RETURN);
        // The click arrives some frames after Enter is released, so the outcome can be read only
        // after these.
        frames(3);
    }
};

TEST_F(ContextManagerFlow, EscapeOnTheMenuAsksAndNoKeepsItWhileYesQuits)
{
    Context* menu = top();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->bConfirmEscape);
    tap(SDL_SCANCODE_ESCAPE);
    ContextPopup* question = popup();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->prev, menu);
    ASSERT_NE(question->okButton, nullptr);
    ASSERT_NE(question->cancelButton, nullptr);
    EXPECT_EQ(question->okButton->caption, u"Yes");
    EXPECT_EQ(question->cancelButton->caption, u"No");
    // -1 means that no answer has been given yet.
    EXPECT_EQ(game->contextManager->confirmResult, -1);

    chooseWithKeys(SDL_SCANCODE_RIGHT); // NO
    EXPECT_EQ(top(), menu);
    EXPECT_FALSE(menu->bDone);
    EXPECT_FALSE(game->contextManager->bQuit);

    // A No leaves the menu able to ask again.
    tap(SDL_SCANCODE_ESCAPE);
    ASSERT_NE(popup(), nullptr);
    pointAt(V3(400, 240, 0));
    frame();
    tap(SDL_SCANCODE_LEFT); // YES
    frames(2);
    // Enter is pressed and released by hand here, not through chooseWithKeys, so that the frames
    // after it can be watched one at a time.
    pushKeyEvent(SDL_SCANCODE_RETURN, true);
    frame();
    pushKeyEvent(SDL_SCANCODE_RETURN, false);
    // The click arrives two frames after the release; in that tick the menu is told to close,
    // and the next tick removes the pop-up, the menu and the finished start-up screen below.
    for (int i = 0; i < 6 && !game->contextManager->bQuit; ++i) {
        frame();
        // The menu is looked at only while the manager has not quit. Once it is done, one more
        // frame removes it and the loop ends without touching it again.
        if (menu->bDone) {
            frame();
            break;
        }
    }
    EXPECT_TRUE(game->contextManager->bQuit);
    EXPECT_EQ(game->contextManager->countChildren(), 0);
}

TEST_F(ContextManagerFlow, EscapeOnThePopUpClosesItWithoutAnAnswer)
{
    tap(SDL_SCANCODE_ESCAPE);
    ASSERT_NE(popup(), nullptr);
    tap(SDL_SCANCODE_ESCAPE);
    // Escape marks the pop-up as done; a further tick takes it off the stack.
    frame();
    EXPECT_EQ(popup(), nullptr);
    // Closing by Escape must not be taken for Yes or No.
    EXPECT_EQ(game->contextManager->confirmResult, -1);
    EXPECT_FALSE(top()->bDone);
}

TEST_F(ContextManagerFlow, ASkippableScreenClosesOnTheFrameAFireKeyGoesDownAndNotWhileItIsHeld)
{
    struct Row {
        SDL_Scancode key;
        // Space and left Shift count as fire keys; X stands for the keys that must not close a
        // screen.
        bool bCloses;
    } rows[] = {{SDL_SCANCODE_SPACE, true}, {SDL_SCANCODE_LSHIFT, true}, {SDL_SCANCODE_X, false}};
    for (const Row& row : rows) {
        auto* splash = new Context();
        splash->bCloseOnInput = true;
        splash->bDeleteWhenDone = true;
        game->contextManager->addChildContext(splash);
        frame();
        // Only the press is sent, so the key stays held until the release further down.
        pushKeyEvent(row.key, true);
        frame();
        EXPECT_EQ(splash->bDone, row.bCloses) << int(row.key);
        // For X the splash is still open and has to be closed by hand. The pointer is still good
        // in the other rows, since deletion waits for the next tick.
        splash->bDone = true; // deleted by the next tick
        frame();
        // The next skippable screen, while the key is still held, stays.
        auto* next = new Context();
        next->bCloseOnInput = true;
        next->bDeleteWhenDone = true;
        game->contextManager->addChildContext(next);
        frames(2);
        // Closing needs the moment of the press. If a held key were enough, one press would run
        // through a whole row of skippable screens.
        EXPECT_FALSE(next->bDone) << int(row.key);
        // Released before the next row, so that its key goes down with no other held.
        pushKeyEvent(row.key, false);
        next->bDone = true;
        frames(2);
    }
}

TEST_F(ContextManagerFlow, TheFrameRateShowsInTheTopRightCornerUnlessTheScreenHidesIt)
{
    // The pointer is drawn as well, so it is put away from the corner that is measured.
    pointAt(V3(10, 10, 0));
    frame();
    // The starfield behind the menu would light the corner too.
    top()->background = nullptr;
    // Draws the manager's screens into a frame of its own, cleared to black, and counts the pixels
    // in the corner that are not black.
    auto litInCorner = [&] {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
        size_t lit = 0;
        // Covers the top tenth and the right fifth: in an image of 800 by 600, rows 0 to 59 and
        // columns 640 to 799. The mask drops alpha, which is set even in black pixels.
        for (int y = 0; y < image->height / 10; ++y)
            for (int x = image->width * 8 / 10; x < image->width; ++x)
                lit += (image->pixels[size_t(y) * image->width + size_t(x)] & 0x00FFFFFFu) != 0;
        return lit;
    };
    // The corner has to be empty to begin with, or the later counts would prove nothing about the
    // frame rate.
    EXPECT_EQ(litInCorner(), 0u);
    game->configuration.bShowFps = true;
    EXPECT_GT(litInCorner(), 20u);
    top()->bHideFrameRate = true;
    // The screen's own flag wins although the configuration still asks for the frame rate.
    EXPECT_EQ(litInCorner(), 0u);
}

TEST_F(ContextManagerFlow, ANewTopScreenOpensTheRingsAndTheCoveredOneComesBackAgain)
{
    Journal journal;
    auto* first = new Screen(journal, "first");
    game->contextManager->addChildContext(first);
    game->contextManager->transitionRings->coverage = 1.0f;
    // Both values are set to fully covered, so any opening seen after the frame comes from the new
    // top screen.
    game->contextManager->transitionRings->targetCoverage = 1.0f;
    frame();
    EXPECT_EQ(game->contextManager->transitionRings->targetCoverage, 0.0f);
    // The rings move towards their target over time; one frame is enough to see that they have
    // started.
    EXPECT_LT(game->contextManager->transitionRings->coverage, 1.0f);
    auto* second = new Screen(journal, "second");
    second->bDeleteWhenDone = true;
    game->contextManager->addChildContext(second);
    frame();
    second->bDone = true;
    frame();
    std::vector<std::string> activations;
    // How many ticks and draws there are depends on the frames run, so only the activation entries
    // are compared.
    for (const std::string& line : journal)
        if (line.find("tick") == std::string::npos && line.find("render") == std::string::npos)
            activations.push_back(line);
    EXPECT_EQ(activations, (Journal{"first first", "first covered", "second first", "second closed", "first again"}));
    first->bDone = true;
    first->bDeleteWhenDone = true;
    // The journal is local to this test while the manager belongs to the fixture. The screen must
    // be removed now, or it would write to a journal that no longer exists.
    frame();
}

} // namespace

TEST(ContextManagerTest, AClosedScreenKeptByItsOpenerCanReturnAndIsFreedWithTheManager)
{
    Journal journal;
    bool bKeptDeleted = false;
    Screen* kept = nullptr;
    {
        // The inner block ends the manager's life before the last expectation, which is about what
        // its destruction frees.
        ContextManager manager;
        auto* base = new Screen(journal, "base");
        kept = new Screen(journal, "kept", &bKeptDeleted);
        manager.addChildContext(base);
        manager.addChildContext(kept);
        manager.tickEntry(0, 0);
        kept->bDone = true;
        manager.tickEntry(0, 0);
        EXPECT_EQ(manager.getLastChild(), base);

        // Opened again: it leaves the closed ones and is the top screen once more.
        manager.addChildContext(kept);
        // Its parent is the manager again, not the list of closed screens; a screen is in one of
        // the two at a time.
        EXPECT_EQ(kept->parent, &manager);
        EXPECT_EQ(manager.closedScreens.countChildren(), 0);
        journal.clear();
        manager.tickEntry(0, 0);
        // The notices come from the tick, not from adding, since the journal was cleared in
        // between. A screen that was shown before gets "again" even after having been closed.
        EXPECT_EQ(journal, (Journal{"base covered", "kept again", "kept tick"}));

        kept->bDone = true;
        manager.tickEntry(0, 0);
        EXPECT_FALSE(bKeptDeleted);
    }
    EXPECT_TRUE(bKeptDeleted) << "a closed screen nobody took back goes with the manager";
}

TEST(ContextManagerTest, EscapeClosesTheOpenConsoleAndLeavesTheScreenOpen)
{
    testsupport::TestEngine engine("manager-console-escape");
    Journal journal;
    ContextManager manager;
    auto* screen = new Screen(journal, "screen");
    screen->bEscapeCloses = true;
    manager.addChildContext(screen);
    Console* console = engine->pConsole;
    console->bOpen = true;
    pressEscape(false);
    manager.tickEntry(0, 0);
    console->tickContents(0, 0);

    // One frame with Escape going down (and its character typed), in the frame's order.
    pressEscape(true);
    engine->pZeqInput->lastChar = 27;
    manager.tickEntry(0, 0);
    // The manager ticks before the console, so it sees Escape while the console is still open and
    // must leave it alone. In the other order the console would already be closed, and the same
    // press could close the screen too.
    console->tickContents(0, 0);
    EXPECT_FALSE(screen->bDone);
    EXPECT_FALSE(console->bOpen);
    // The typed Escape character must not end up as text in the console's line.
    EXPECT_TRUE(console->inputLine.empty());

    // With the console closed, Escape is the screen's again.
    pressEscape(false);
    engine->pZeqInput->lastChar = 0;
    // A tick with the key up separates the two presses.
    manager.tickEntry(0, 0);
    pressEscape(true);
    manager.tickEntry(0, 0);
    EXPECT_TRUE(screen->bDone);
}
