// The matchmaking screen's states in the real game: a solo game from its start line to its end, what
// pauses without the window's focus, the end screen of a network game and two players on one
// machine (its local-network games are in ContextNetManagerLocalNetworkTest.cpp).
#include "game/online/ContextNetManager.h"

#include "engine/runtime/WMhooks.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ContextManager.h"
#include "support/TestSupport.h"
#include "tests/game/online/ContextNetManagerFixture.h"

#include <algorithm>
#include <string>

using namespace testsupport;

namespace
{

using netmanagertest::ContextNetManagerTest;

TEST_F(ContextNetManagerTest, SoloGameRunsInsideTheScreenAndEndsByGameOverOrByQuitting)
{
    ContextNetManager* screen = open(NetRole::GAME_LOCAL);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING && has("Player '"); }));
    // The server takes the player in once it hears the client's first datagram after its accept; the
    // client plays once it hears the server on that link.
    int at = expectInOrder({"ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, "
                            "bFriendsGame=0, bDoNotMatch=0",
                            "ContextNetManager::onStateChange(): State=6",
                            "> Waiting for our local client to connect...", "Player '", "State=7", "> Play!"});
    ASSERT_GE(at, 0);
    EXPECT_EQ(screen->server->tickPeriod, 0.001);
    EXPECT_EQ(screen->server->maxNodes, 1);
    frames(2);
    EXPECT_FALSE(screen->bShowPointer);
    EXPECT_EQ(screen->preHook, nullptr);
    // Escape never closes it: it pauses the game, whose menu resumes it.
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(isOpen(screen));
    auto* root = dynamic_cast<MyRootObject*>(screen->server->root);
    ASSERT_NE(root, nullptr);
    auto* clientRoot = dynamic_cast<MyRootObject*>(screen->client->root);
    ASSERT_NE(clientRoot, nullptr);
    ASSERT_TRUE(runUntil([&] { return clientRoot->contextOverlay != nullptr; }, 50));
    EXPECT_TRUE(isOpen(screen));
    auto* pause = dynamic_cast<ContextGameMenu*>(clientRoot->contextOverlay);
    ASSERT_NE(pause, nullptr);
    pause->time = 1.0;
    pause->bDone = true;
    ASSERT_TRUE(runUntil([&] { return root->contextOverlay == nullptr && clientRoot->contextOverlay == nullptr; }, 50));

    // Every player out of lives: the game runs to its end and the high-score screen opens.
    root->findPlayerInfoByConnection(screen->client->hostUID)->bOutOfLives = true;
    ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 8000));
    at = expectInOrder({"> Game over.", "State=8", "ContextNetManager::reset(): Resetting..."}, at);
    EXPECT_EQ(highScoreScreens, 1);
    EXPECT_EQ(global->newHighScoreIndex, -1);

    // Quitting ends the screen without the high-score screen.
    screen = open(NetRole::GAME_LOCAL);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }));
    screen->client->quitReason = NetRole::QUIT_USER;
    ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 50));
    expectInOrder({"State=7", "> User requested exit.", "State=8"}, at);
    EXPECT_EQ(highScoreScreens, 1);
}

// Only a game in play pauses in a window without the keyboard's focus: the menus before it, the
// screen that sets it up and the menus after it go on there (copies started together on one desktop
// must find each other), and a solo game in play waits for the focus.
TEST_F(ContextNetManagerTest, OnlyAGameInPlayPausesWithoutTheFocus)
{
    auto ticked = [&](int n) {
        const int before = Zeq::get()->frameCount;
        frames(n);
        return Zeq::get()->frameCount - before;
    };
    WMhooks::windowFocusLost();
    EXPECT_EQ(ticked(3), 3) << "the first screens";
    ContextNetManager* screen = open(NetRole::GAME_LOCAL);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }, 50)) << "the set-up";
    EXPECT_EQ(ticked(3), 0) << "the game in play";
    EXPECT_EQ(Zeq::get()->zeqMode, MODE_PAUSED);

    WMhooks::windowFocusGained();
    EXPECT_EQ(ticked(3), 2) << "the game with the focus back (one frame to leave the pause)";
    screen->client->quitReason = NetRole::QUIT_USER;
    ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 50));
    WMhooks::windowFocusLost();
    EXPECT_EQ(ticked(3), 3) << "the menus after the game";
    EXPECT_EQ(Zeq::get()->zeqMode, MODE_OK);
}

// A game the start switches play by themselves closes the program when its link is lost, as no
// player is there to leave the menus; a player's game only stops.
TEST_F(ContextNetManagerTest, AnAutoplayedGameThatLosesItsLinkClosesTheProgram)
{
    struct Row {
        const char* what;
        int32_t autoplay;
        int32_t quitReason;
        bool bCloses;
    };
    const Row rows[] = {
        {"a player's game", 0, NetRole::QUIT_CONNECTION_LOST, false},
        {"an autoplayed game that was left", 10, NetRole::QUIT_USER, false},
        // Last: the log keeps its line.
        {"an autoplayed game that lost its link", 10, NetRole::QUIT_CONNECTION_LOST, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        global->testSwitches.autoplay = row.autoplay;
        global->testSwitches.startGame = NetRole::GAME_LOCAL;
        game->contextManager->bQuit = false;
        ContextNetManager* screen = open(NetRole::GAME_LOCAL);
        ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }));
        screen->client->quitReason = row.quitReason;
        ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 50));
        EXPECT_EQ(game->contextManager->bQuit, row.bCloses);
        EXPECT_EQ(has("Autoplay: Connection to the host lost: no answer for 10 seconds. Closing."), row.bCloses);
    }
    global->testSwitches = TestSwitches();
    game->contextManager->bQuit = false;
}

// However a network game ends, its players stay on this screen with the wipe over the game open,
// and its lines say what ended the game and what comes next, not the steps that found the game. A
// guest whose host leaves once the game is over was told of the game's end, not of a host who
// left; the table opens where this machine's player made it.
TEST_F(ContextNetManagerTest, ANetworkGameEndsOnLinesThatSayWhatEndedItAndWhatComesNext)
{
    struct Row {
        const char* what;
        int32_t quitReason;
        bool bGameEnded;
        bool bWon;
        int32_t highScorePlace;
        const char* reason;
        const char* result;
        int highScoreScreens;
    };
    const char* const score = "Your final score: 12,345";
    const Row rows[] = {
        {"game over", NetRole::QUIT_GAME_OVER, true, false, -1, "Game over.", score, 0},
        {"game over with a high score", NetRole::QUIT_GAME_OVER, true, false, 3, "Game over.", score, 1},
        {"the host left once the game was over", NetRole::QUIT_HOST_ENDED, true, false, -1, "Game over.", score, 0},
        {"the host vanished once the campaign was won", NetRole::QUIT_CONNECTION_LOST, true, true, -1, "Game over.",
         "You saved the world! Your final score: 12,345", 0},
        {"the host left during play", NetRole::QUIT_HOST_ENDED, false, false, -1, "The host ended the game.", score, 0},
        {"the host vanished during play", NetRole::QUIT_CONNECTION_LOST, false, false, -1,
         "Connection to the host lost: no answer for 10 seconds.", score, 0},
        {"the player left", NetRole::QUIT_USER, false, false, -1, "User requested exit.", score, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        highScoreScreens = 0;
        // A solo game's roles stand in for a network game's: what the screen does at the end
        // follows its own game type.
        ContextNetManager* screen = open(NetRole::GAME_LOCAL);
        MyRootObject* clientRoot = playUntilTheClientHasThePlayer(screen);
        ASSERT_NE(clientRoot, nullptr);
        screen->gameType = NetRole::GAME_LAN;
        clientRoot->findPlayerInfoByConnection(screen->client->hostUID)->score.set(12345);
        clientRoot->gameController->bGameFinalized = row.bGameEnded;
        clientRoot->gameController->bGameWon = row.bWon;
        global->newHighScoreIndex = row.highScorePlace;
        // The ring wipe closed over the game's end.
        TransitionRings* rings = game->contextManager->transitionRings;
        rings->coverage = rings->targetCoverage = 1.0f;
        screen->client->quitReason = row.quitReason;
        frame();
        ASSERT_EQ(screen->state, ContextNetManager::STATE_STOPPED);
        frames(3);
        EXPECT_TRUE(isOpen(screen));
        std::vector<std::string> shown;
        for (const UString& line : screen->messageViewer->lines)
            shown.push_back(wideToUtf8(line));
        EXPECT_EQ(shown, (std::vector<std::string>{row.reason, row.result,
                                                   "Try again for another game, or Cancel for the menus."}));
        EXPECT_EQ(rings->coverage, 0.0f);
        EXPECT_EQ(rings->targetCoverage, 0.0f);
        EXPECT_FALSE(screen->tryAgainButton->bHidden);
        EXPECT_FALSE(screen->cancelButton->bHidden);
        EXPECT_EQ(highScoreScreens, row.highScoreScreens);
        // Try again sets a game up anew, its table entry not yet made (a solo one here: a search
        // would ask the network's port).
        screen->gameType = NetRole::GAME_LOCAL;
        screen->tryAgainButton->clicked = true;
        frame();
        EXPECT_EQ(global->newHighScoreIndex, -1);
        screen->bDone = true;
        frames(2);
    }
}

// The won campaign of a network game: the ending's scene closes the ring wipe and leaves, and the
// players stay on this screen with the game's end and its score. The scene's leaving opens the wipe
// itself, so the wipe ends open whether or not the stop opens it; the game over below is the ending
// whose wipe only the stop opens.
TEST_F(ContextNetManagerTest, ANetworkGameWonEndsOnTheEndScreenWithTheWorldSavedAndTheScore)
{
    ContextNetManager* screen = open(NetRole::GAME_LOCAL);
    MyRootObject* serverRoot = playUntilTheServerHasThePlayer(screen);
    ASSERT_NE(serverRoot, nullptr);
    // What the screen does at the end follows its own game type.
    screen->gameType = NetRole::GAME_LAN;
    NetRoleBase::setCurrent(screen->server);
    serverRoot->gameController->setWave(119);
    serverRoot->gameController->netGotoState(GameController::STATE_WAVE_END, 0.0);
    NetRoleBase::setCurrent(nullptr);
    TransitionRings* rings = game->contextManager->transitionRings;
    bool bWiped = false;
    ASSERT_TRUE(runUntil(
        [&] {
            bWiped = bWiped || rings->targetCoverage == 1.0f;
            return screen->state == ContextNetManager::STATE_STOPPED;
        },
        6000));
    EXPECT_TRUE(bWiped) << "the ending's scene closes the wipe";
    frames(3);
    EXPECT_TRUE(isOpen(screen));
    EXPECT_EQ(rings->coverage, 0.0f);
    EXPECT_EQ(rings->targetCoverage, 0.0f);
    ASSERT_GE(screen->messageViewer->lines.size(), 2u);
    EXPECT_EQ(wideToUtf8(screen->messageViewer->lines[0]), "Game over.");
    EXPECT_EQ(wideToUtf8(screen->messageViewer->lines[1]).rfind("You saved the world! Your final score: ", 0), 0u);
    expectInOrder({"Campaign won", "> Game over.", "State=8", "> You saved the world! Your final score: "});
    screen->gameType = NetRole::GAME_LOCAL;
    screen->bDone = true;
    frames(2);
}

// A network game over: the game closes the ring wipe over its end, and no screen after it opens it
// (the players stay on this one), so the stop must: the end screen shows, the wipe open.
TEST_F(ContextNetManagerTest, ANetworkGameOverLeavesItsPlayersOnTheEndScreenWithTheWipeOpen)
{
    ContextNetManager* screen = open(NetRole::GAME_LOCAL);
    MyRootObject* serverRoot = playUntilTheServerHasThePlayer(screen);
    ASSERT_NE(serverRoot, nullptr);
    screen->gameType = NetRole::GAME_LAN;
    serverRoot->findPlayerInfoByConnection(screen->client->hostUID)->bOutOfLives = true;
    TransitionRings* rings = game->contextManager->transitionRings;
    float closest = 0.0f;
    ASSERT_TRUE(runUntil(
        [&] {
            closest = std::max(closest, rings->coverage);
            return screen->state == ContextNetManager::STATE_STOPPED;
        },
        8000));
    EXPECT_EQ(closest, 1.0f) << "the game over closes the wipe over the game";
    frames(3);
    EXPECT_TRUE(isOpen(screen));
    EXPECT_EQ(rings->coverage, 0.0f);
    EXPECT_EQ(rings->targetCoverage, 0.0f);
    ASSERT_FALSE(screen->messageViewer->lines.empty());
    EXPECT_EQ(wideToUtf8(screen->messageViewer->lines[0]), "Game over.");
    EXPECT_EQ(highScoreScreens, 0);
    screen->gameType = NetRole::GAME_LOCAL;
    screen->bDone = true;
    frames(2);
}

// However the keys or the mouse left the pointer in the game's pause menu, the end of a network
// game opens with Cancel lit, and Return takes the player back to the menus: the quitting player's
// own end screen, a player's whose game the host ended while his menu stood on "Quit game", and a
// game over or a won campaign after the arrows walked a pause menu that was then left.
TEST_F(ContextNetManagerTest, TheEndOfANetworkGameOpensOnCancelWhereverThePauseMenuLeftThePointer)
{
    enum How { KEYS_QUIT, MOUSE_QUIT, ENDED_WHILE_PAUSED, ENDED_AFTER_RESUMING };
    struct Row {
        const char* what;
        int32_t inputMode;
        // The Down presses that take the menu from where it opens to "Quit game".
        int downs;
        How how;
        // How the game ends where the player does not quit.
        int32_t quitReason;
        bool bWon;
        const char* reason;
    };
    const Row rows[] = {
        {"with the mouse, Escape, Down, Return (Quit game)", INPUT_MODE_MOUSE, 1, KEYS_QUIT, 0, false,
         "User requested exit."},
        // A touch screen leaves the pointer at the top of the menu, above Resume.
        {"after touch, Escape, Down, Down, Return (Quit game)", INPUT_MODE_TOUCH, 2, KEYS_QUIT, 0, false,
         "User requested exit."},
        {"Quit game clicked with the mouse", INPUT_MODE_MOUSE, 0, MOUSE_QUIT, 0, false, "User requested exit."},
        {"the host ends the game while Down has lit Quit game", INPUT_MODE_MOUSE, 1, ENDED_WHILE_PAUSED,
         NetRole::QUIT_HOST_ENDED, false, "The host ended the game."},
        {"a game over after Escape, Down, Escape", INPUT_MODE_MOUSE, 1, ENDED_AFTER_RESUMING, NetRole::QUIT_GAME_OVER,
         false, "Game over."},
        {"the won campaign after Escape, Down, Escape", INPUT_MODE_MOUSE, 1, ENDED_AFTER_RESUMING,
         NetRole::QUIT_GAME_OVER, true, "Game over."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ContextMenu::setMenuNavigationMode(1);
        ContextNetManager* screen = open(NetRole::GAME_LOCAL);
        MyRootObject* clientRoot = playUntilTheClientHasThePlayer(screen);
        ASSERT_NE(clientRoot, nullptr);
        // What the screen does at the end follows its own game type.
        screen->gameType = NetRole::GAME_LAN;
        // Past the planet's introduction, an overlay of its own.
        ASSERT_TRUE(runUntil([&] { return clientRoot->contextOverlay != nullptr; }, 600));
        ASSERT_TRUE(runUntil([&] { return clientRoot->contextOverlay == nullptr; }, 3000));
        input()->setInputMode(row.inputMode);
        tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(runUntil([&] { return clientRoot->contextOverlay != nullptr; }, 50));
        auto* pause = dynamic_cast<ContextPauseMenu*>(clientRoot->contextOverlay);
        ASSERT_NE(pause, nullptr);
        // Past the menu's first moments, whose presses it drops.
        ASSERT_TRUE(runUntil([&] { return pause->time > 2.0 * pause->closeDelay; }, 100));
        for (int i = 0; i < row.downs; ++i)
            tap(SDL_SCANCODE_DOWN);
        frame();
        if (row.how == MOUSE_QUIT) {
            pointAt(pause->quitButton->getNavigationPoint(0));
            frame();
            input()->synthesizeClick();
        } else {
            ASSERT_TRUE(pause->quitButton->hovered) << "Down lights Quit game";
        }
        if (row.how == KEYS_QUIT) tap(SDL_SCANCODE_RETURN);
        if (row.how == ENDED_AFTER_RESUMING) {
            tap(SDL_SCANCODE_ESCAPE);
            ASSERT_TRUE(runUntil([&] { return clientRoot->contextOverlay == nullptr; }, 50));
            frames(5);
            clientRoot->gameController->bGameFinalized = true;
            clientRoot->gameController->bGameWon = row.bWon;
        }
        if (row.quitReason != 0) screen->client->quitReason = row.quitReason;
        ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_STOPPED; }, 50));
        EXPECT_EQ(wideToUtf8(screen->messageViewer->lines.front()), row.reason);
        frames(3);
        ASSERT_TRUE(isOpen(screen));
        EXPECT_TRUE(screen->cancelButton->hovered) << "Cancel is lit";
        EXPECT_FALSE(screen->tryAgainButton->hovered);
        tap(SDL_SCANCODE_RETURN);
        frames(3);
        EXPECT_FALSE(isOpen(screen)) << "Return leaves for the menus";
        if (isOpen(screen)) {
            screen->bDone = true;
            frames(2);
        }
    }
}

TEST_F(ContextNetManagerTest, TwoPlayersOnOneMachineShareOneServer)
{
    ContextNetManager* screen = open(NetRole::GAME_LOCAL2);
    ASSERT_TRUE(runUntil(
        [&] { return screen->state == ContextNetManager::STATE_PLAYING && screen->secondClient->getNumNodes() > 0; }));
    EXPECT_EQ(screen->server->maxNodes, 2);
    EXPECT_EQ(screen->server->getNumNodes(), 2);
    EXPECT_FALSE(screen->client->bSecondaryClient);
    EXPECT_TRUE(screen->secondClient->bSecondaryClient);
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<MyRootObject*>(screen->server->root)->countPlayers() == 2; }));
    // While the game shows, the buttons are not there to be pressed.
    screen->cancelButton->clicked = true;
    frames(3);
    EXPECT_TRUE(isOpen(screen));
    // A game on one machine ends with the screen.
    screen->client->quitReason = NetRole::QUIT_USER;
    ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 50));
    EXPECT_EQ(highScoreScreens, 0);
}

} // namespace
