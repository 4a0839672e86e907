// The matchmaking screen's states in the real game: a solo game from its start line to its end, the
// end screen of a network game, two players on one machine, and local-network games that host on
// the game's port when nobody answers or search on while another copy holds it.
#include "game/online/ContextNetManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/frontend/gui/TransitionRings.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ContextManager.h"
#include "game/shell/ProgressBar.h"
#include "support/TestSupport.h"
#include "tests/game/online/ContextNetManagerFixture.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace testsupport;

namespace
{

using netmanagertest::ContextNetManagerTest;

TEST_F(ContextNetManagerTest, SoloGameRunsInsideTheScreenAndEndsByGameOverOrByQuitting)
{
    ContextNetManager* screen = open(NetRole::GAME_LOCAL);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING && has("Player '"); }));
    // The client plays once it holds its accept; the server takes the player in once it hears the
    // client's first datagram after that.
    int at = expectInOrder({"ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, "
                            "bFriendsGame=0, bDoNotMatch=0",
                            "ContextNetManager::onStateChange(): State=6",
                            "> Waiting for our local client to connect...", "State=7", "> Play!", "Player '"});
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
    at = expectInOrder({"> Game over.", "> Stop.", "ContextNetManager::reset(): Resetting..."}, at);
    EXPECT_EQ(highScoreScreens, 1);
    EXPECT_EQ(global->newHighScoreIndex, -1);

    // Quitting ends the screen without the high-score screen.
    screen = open(NetRole::GAME_LOCAL);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }));
    screen->client->quitReason = NetRole::QUIT_USER;
    ASSERT_TRUE(runUntil([&] { return !isOpen(screen); }, 50));
    expectInOrder({"State=7", "> User requested exit.", "> Stop."}, at);
    EXPECT_EQ(highScoreScreens, 1);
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
        EXPECT_EQ(shown, (std::vector<std::string>{row.reason, "Stop.", row.result,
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
    ASSERT_GE(screen->messageViewer->lines.size(), 3u);
    EXPECT_EQ(wideToUtf8(screen->messageViewer->lines[0]), "Game over.");
    EXPECT_EQ(wideToUtf8(screen->messageViewer->lines[2]).rfind("You saved the world! Your final score: ", 0), 0u);
    expectInOrder({"Campaign won", "> Game over.", "> Stop.", "> You saved the world! Your final score: "});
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

namespace
{

TEST_F(ContextNetManagerTest, LocalNetworkGameWithNobodyThereHostsOnTheGamePort)
{
    global->configuration.maxPlayers = 2;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    EXPECT_TRUE(screen->matchAddress.isBroadcast());
    EXPECT_EQ(screen->matchAddress.hostPort(), ContextNetManager::LAN_PORT);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    expectInOrder({"> Waiting for our local client to connect...", "> No replies. Creating server...",
                   "> Waiting for remote client..."});
    ASSERT_NE(screen->server, nullptr);
    EXPECT_EQ(screen->server->connection->address.hostPort(), ContextNetManager::LAN_PORT);
    EXPECT_EQ(screen->server->connection, screen->endpoint);
    EXPECT_EQ(screen->server->maxNodes, 4);
    EXPECT_EQ(screen->client, nullptr);
    EXPECT_TRUE(screen->bHostLocally);
    // The host waits without limit and may search again as a client.
    frames(2);
    EXPECT_EQ(screen->countdown, 0.0);
    EXPECT_TRUE(screen->countdownBar->bHidden);
    EXPECT_FALSE(screen->tryAgainButton->bHidden);
    screen->tryAgainButton->clicked = true;
    frame();
    EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    EXPECT_EQ(screen->server, nullptr);
    EXPECT_FALSE(screen->bHostLocally);
}

// The host's own player joins through the emulated local network, not through the game's port:
// whatever arrives there, even a flood that drowns every datagram of the other players, never comes
// between the host and its own player, who plays on while the others' links time out.
TEST_F(ContextNetManagerTest, LocalNetworkHostsOwnPlayerPlaysOnWhateverArrivesAtTheGamePort)
{
    global->configuration.maxPlayers = 2;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    // Another machine's player, on a socket of the system's, joins first.
    NetHost remote(NetRole::GAME_LAN, false, u"KZ5", NETWORK_VERSION, u"Remote");
    remote.connection = NetConnection::open(NetAddress(0u, 0));
    ASSERT_NE(remote.connection, nullptr);
    remote.ownsConnection = true;
    remote.maxNodes = 1;
    const NetAddress gamePort(NetAddress::LOCALHOST, ContextNetManager::LAN_PORT);
    int frameCount = 0;
    auto remoteFrame = [&] {
        remote.service();
        if (Node* node = remote.firstNode()) {
            remote.sendPacket(Packet(PACKET_NETWORK, 0), node);
        } else if (frameCount % 60 == 0) {
            remote.sendConnectRequest(gamePort);
        }
        ++frameCount;
        frame();
    };
    for (int i = 0; i < 1200 && !(screen->state == ContextNetManager::STATE_PLAYING && screen->client &&
                                  screen->client->getNumNodes() > 0 && screen->server->getNumNodes() == 2);
         ++i)
        remoteFrame();
    ASSERT_EQ(screen->state, ContextNetManager::STATE_PLAYING);
    ASSERT_NE(screen->client, nullptr);
    ASSERT_EQ(screen->server->getNumNodes(), 2);
    EXPECT_NE(screen->server->localConnection, nullptr);
    EXPECT_TRUE(screen->client->connection->bEmulated);
    Node* own = screen->server->findNode(screen->client->hostUID);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(screen->server->linkConnection(own), screen->server->localConnection);

    // Nothing that reaches the game's port gets through any more.
    screen->server->connection->simulatedLoss = 1.0;
    const double drowned = NetHost::engineTime(), timeout = screen->server->timeout;
    while (NetHost::engineTime() - drowned < timeout + 2.0 && screen->state == ContextNetManager::STATE_PLAYING)
        remoteFrame();
    ASSERT_EQ(screen->state, ContextNetManager::STATE_PLAYING) << "the game goes on";
    ASSERT_NE(screen->client, nullptr);
    EXPECT_EQ(screen->client->quitReason, 0) << "the host's own player plays on";
    EXPECT_NE(screen->server->findNode(screen->client->hostUID), nullptr);
    EXPECT_EQ(screen->server->getNumNodes(), 1) << "the other player's link timed out";
    EXPECT_GT(screen->server->connection->getStats()->packetsLost + screen->server->connection->statsTotal.packetsLost,
              100);
    screen->bDone = true;
    frames(2);
}

// A copy of the build before the accept grew (it would take a link's key for its id) asks to join:
// the host refuses it with a line that names both versions, and a copy of this build joins.
TEST_F(ContextNetManagerTest, LocalNetworkHostRefusesACopyOfAnotherNetworkVersionNamingBoth)
{
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    const NetAddress gamePort(NetAddress::LOCALHOST, ContextNetManager::LAN_PORT);
    struct Row {
        const char* what;
        double version;
        std::string refusal;
    };
    const Row rows[] = {
        {"the build before", 0.01, "You need at least version 0.02 of the game (you have 0.01)."},
        {"this build", NETWORK_VERSION, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetHost remote(NetRole::GAME_LAN, false, u"KZ5", row.version, u"Remote");
        remote.connection = NetConnection::open(NetAddress(0u, 0));
        ASSERT_NE(remote.connection, nullptr);
        remote.ownsConnection = true;
        remote.maxNodes = 1;
        for (int i = 0; i < 600 && !remote.firstNode() && remote.refusalsTaken == 0; ++i) {
            remote.service();
            if (i % 60 == 0) remote.sendConnectRequest(gamePort);
            frame();
        }
        EXPECT_EQ(N(remote.lastRefusal), row.refusal);
        EXPECT_EQ(remote.firstNode() != nullptr, row.refusal.empty());
    }
    screen->bDone = true;
    frames(2);
}

} // namespace

namespace
{

TEST_F(ContextNetManagerTest, TheSettingsPoorNetworkIsOnEveryEndpointOfALocalNetworkGame)
{
    global->configuration.simulatedLossPercent = 25;
    global->configuration.simulatedDuplicationPercent = 30;
    global->configuration.simulatedLagMs = 200;
    global->configuration.simulatedLagSpreadMs = 800;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    auto expectPoor = [](const NetConnection* c) {
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->simulatedLoss, 0.25);
        EXPECT_DOUBLE_EQ(c->simulatedDuplication, 0.30);
        EXPECT_DOUBLE_EQ(c->simulatedLag, 0.2);
        EXPECT_DOUBLE_EQ(c->simulatedLagSpread, 0.8);
    };
    expectPoor(screen->endpoint);
    EXPECT_TRUE(has("Simulating a poor network on port "));
    EXPECT_TRUE(has(": 25% lost, 30% duplicated, lag 200 to 1000 ms."));
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    expectPoor(screen->server->connection);
}

TEST_F(ContextNetManagerTest, LocalNetworkSearchThatFindsThePortTakenSearchesOnBeforeItGivesUp)
{
    // Something that is no game holds the port: every try to host finds it taken.
    std::unique_ptr<NetConnection> holder(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
    if (!holder) GTEST_SKIP() << "the game's port is in use on this machine";
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    // A client whose link ended before play (a game that refused it at once) asks no more.
    screen->client->quitReason = NetRole::QUIT_DISCONNECTED;
    MyClient* searching = nullptr;
    for (int32_t tries = 1; tries < ContextNetManager::MAX_HOST_ATTEMPTS; ++tries) {
        SCOPED_TRACE(tries);
        ASSERT_TRUE(runUntil([&] { return screen->hostAttempts == tries; }, 1500));
        // A client goes on asking (a fresh one for the client that asked no more), for a while
        // drawn anew each time.
        EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
        ASSERT_NE(screen->client, nullptr);
        EXPECT_EQ(screen->client->quitReason, 0);
        EXPECT_EQ(screen->client->connection, screen->endpoint);
        if (tries == 1) searching = screen->client;
        EXPECT_EQ(screen->client, searching);
        EXPECT_EQ(screen->server, nullptr);
        EXPECT_FALSE(screen->bHostLocally);
        EXPECT_GE(screen->countdownTotal, ContextNetManager::RETRY_SEARCH_SECONDS);
        EXPECT_LT(screen->countdownTotal,
                  ContextNetManager::RETRY_SEARCH_SECONDS + ContextNetManager::RETRY_SEARCH_SPREAD);
        EXPECT_DOUBLE_EQ(screen->countdown, screen->countdownTotal);
        // It asks in the next frame: the port's holder has most likely just started hosting.
        while (holder->receiveRaw()) {
        }
        frame();
        EXPECT_TRUE(waitUntil([&] { return holder->receiveRaw() != nullptr; }, std::chrono::milliseconds(500)));
    }
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_STOPPED; }, 1500));
    const std::string taken = "> Another game took port 23016 first; looking for it...";
    expectInOrder({"> Waiting for our local client to connect...", "> No replies. Creating server...", taken,
                   "> No replies. Creating server...", taken, "> No replies. Creating server...",
                   "> Could not open network port 23016: Address already in use", "> Stop."});
    // The log keeps the error's name.
    EXPECT_TRUE(has("Port 23016 is in use (WSAEADDRINUSE): searching again for "));
    EXPECT_FALSE(screen->tryAgainButton->bHidden);

    // Freed while the search goes on: the next try hosts there.
    screen->tryAgainButton->clicked = true;
    frame();
    EXPECT_EQ(screen->hostAttempts, 0);
    ASSERT_TRUE(runUntil([&] { return screen->hostAttempts == 1; }, 1500));
    holder.reset();
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 1000));
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITINGFORREMOTE);
    ASSERT_NE(screen->server, nullptr);
    EXPECT_EQ(screen->server->connection->address.hostPort(), ContextNetManager::LAN_PORT);
    EXPECT_EQ(screen->client, nullptr);
    EXPECT_TRUE(screen->bHostLocally);
}

} // namespace

namespace
{

// A search that found a game, which refused it, tells the player so as it hosts a game of its own:
// that the game is full when it had no room for him, that it would not take him otherwise. The
// refusing game holds the port, and answers every request it hears with `reason`.
void expectRefusedSearchSays(ContextNetManagerTest& test, const char16_t* reason, const char* lastWords)
{
    std::unique_ptr<NetConnection> refusingGame(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
    if (!refusingGame) GTEST_SKIP() << "the game's port is in use on this machine";
    ContextNetManager* screen = test.open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    int refusals = 0;
    ASSERT_TRUE(test.runUntil(
        [&] {
            while (Packet* request = refusingGame->receiveRaw()) {
                Packet refusal(PACKET_NETWORK);
                uint32_t marker = NetHost::MARKER, type = NetHost::REFUSAL;
                UString text = reason;
                refusal.doInt32(marker);
                refusal.doInt32(type);
                refusal.doUString(text);
                refusingGame->sendRaw(refusal, NetAddress(request->address));
                ++refusals;
            }
            return screen->hostAttempts == 1;
        },
        1500));
    EXPECT_GE(refusals, 3);
    test.expectInOrder({"> Waiting for our local client to connect...", "CLIENT failure: " + N(reason), lastWords});
    EXPECT_FALSE(test.has("> No replies. Creating server..."));
}

TEST_F(ContextNetManagerTest, LocalNetworkSearchRefusedByAFullGameSaysSoAsItHostsANewOne)
{
    expectRefusedSearchSays(*this, u"Server is full.", "> the game on the network is full; hosting a new one");
}

TEST_F(ContextNetManagerTest, LocalNetworkSearchRefusedForTheAddresssCapSaysTheGameIsFull)
{
    expectRefusedSearchSays(*this, NetHost::ADDRESS_TAKEN_TEXT, "> the game on the network is full; hosting a new one");
}

TEST_F(ContextNetManagerTest, LocalNetworkSearchRefusedForItsVersionSaysTheGameWouldNotTakeIt)
{
    expectRefusedSearchSays(*this, u"Server must be at least version 9.00 of the game (it's 0.01).",
                            "> the game on the network would not take us; hosting a new one");
}

} // namespace
