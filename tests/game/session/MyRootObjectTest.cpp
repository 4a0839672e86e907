// The game's root object with its players and controller, in games whose server and clients run
// in one process over the emulated local network.
#include "game/session/MyRootObject.h"

#include "engine/core/stream/ObjectPacket.h"
#include "game/player/PlayerObject.h"
#include "game/session/ContextHud.h"
#include "game/session/GameSessionHarness.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "platform/KeyCodes.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testsupport;
using namespace sessiontest;

namespace sessiontest
{
ZEQ_REGISTER_CLASS(TestPauseMenu, Context);
ZEQ_REGISTER_CLASS(TestWaveQueues, TestWaveHolds);
ZEQ_REGISTER_CLASS(TestWaveSweeps, TestWaveEndsAtOnce);
ZEQ_REGISTER_CLASS(TestWaveSweepsExcluded, TestWaveSweeps);
} // namespace sessiontest

namespace
{

struct MyRootObjectTest : ::testing::Test {
    MyRootObjectTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    NetTestEngine engine;
};

// Saves a game of that kind for the current profile: the controller's part, then a record's.
void saveGame(int32_t kind, int32_t score, bool bExtraByte = false)
{
    ObjectPacket packet;
    GameController gc;
    gc.serializeSaveState(kind, packet);
    PlayerInfo record;
    record.score = score;
    // A record always has its ship, whose part follows the record's.
    PlayerObject ship;
    ship.local_setup(&record);
    record.ship.set(&ship);
    record.serializeSaveState(kind, packet);
    if (bExtraByte) {
        int32_t stray = 1;
        packet.doVarInt(stray);
    }
    ASSERT_TRUE(global->profiles.getCurrentProfile().saveSavegamePacket(kind, packet));
}

void forgetSavedGames()
{
    ProfileData& profile = global->profiles.getCurrentProfile();
    profile.bSavedWave = profile.bSavedPlanet = false;
}

// The front end's in-game screens for one test.
struct InGameScreens {
    InGameScreens()
    {
        MyRootObject::pauseMenuFactory = [] { return new TestPauseMenu; };
        MyRootObject::chatEntryFactory = [] { return new Context; };
    }
    ~InGameScreens()
    {
        MyRootObject::pauseMenuFactory = nullptr;
        MyRootObject::chatEntryFactory = nullptr;
    }
};

} // namespace

TEST_F(MyRootObjectTest, SoloGameAgreesOnPlayersAndPlaysThroughAPlanet)
{
    WaveClassForTest waves(TestWaveEndsAtOnce::staticClass());
    PlainPickups pickups;
    Game game(engine, NetRole::GAME_LOCAL);
    EXPECT_DOUBLE_EQ(game.server->tickPeriod, 0.001);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_TRUE(logHas(engine, "Player 'Ace' joined."));

    MyRootObject* serverRoot = Game::root(*game.server);
    MyRootObject* clientRoot = Game::root(client);
    ASSERT_NE(clientRoot, nullptr);
    for (MyRootObject* root : {serverRoot, clientRoot}) {
        EXPECT_EQ(root->countPlayers(), 1);
        PlayerInfo* record = root->findPlayerInfoByConnection(client.hostUID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->index, 0);
        EXPECT_EQ(record->name, UString(u"Ace"));
        ASSERT_NE(root->gameController, nullptr);
        EXPECT_NE(root->gameController->shipLayer, nullptr);
    }
    EXPECT_EQ(clientRoot->systemMessages, 1);
    EXPECT_EQ(serverRoot->systemMessages, 0);

    // The flow runs only once a player is there; each state change leaves both worlds alike.
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    // A fresh game, ten waves of the first planet, the planet cleared, the next planet's first wave.
    std::vector<int32_t> expected{1, 2, 3, 4, 5, 6, 7};
    for (int32_t w = 0; w < 9; ++w)
        expected.insert(expected.end(), {8, 9, 5, 6, 7});
    expected.insert(expected.end(), {8, 10, 9, 11, 12, 2, 3, 4, 5, 6});
    int32_t seen = serverGc->state;
    std::vector<UString> firstWaveLines;
    std::vector<UString> clearedLines;
    ASSERT_TRUE(game.runUntil(
        [&] {
            if (serverGc->state != seen) {
                seen = serverGc->state;
                // Let the change reach the client before comparing.
                game.frame();
                game.frame();
                expectSameWorld(*game.server, client);
                EXPECT_EQ(clientGc->state, serverGc->state);
                EXPECT_EQ(clientGc->wave, serverGc->wave);
                if (seen == GameController::STATE_WAVE_START) {
                    EXPECT_EQ(clientGc->currentWave->objectUID, serverGc->currentWave->objectUID);
                    EXPECT_EQ(clientGc->currentWave->repeatIndex, serverGc->wave);
                    EXPECT_FLOAT_EQ(clientGc->currentWave->starfieldSpeed, (serverGc->waveInPlanet + 1) * 25.0f);
                    if (serverGc->wave == 0) firstWaveLines.push_back(clientGc->hudMessage(1)->text);
                }
                if (seen == GameController::STATE_PLANET_CLEARED) clearedLines.push_back(clientGc->hudMessage(2)->text);
            }
            return serverGc->stateHistory.size() >= expected.size();
        },
        120.0));
    EXPECT_EQ(serverGc->stateHistory, expected);
    // The client joined after the first state had been entered.
    const std::vector<int32_t> fromJoin(expected.end() - static_cast<long>(clientGc->stateHistory.size()),
                                        expected.end());
    EXPECT_EQ(clientGc->stateHistory, fromJoin);
    expectSameWorld(*game.server, client);
    EXPECT_EQ(serverGc->wave, 10);
    EXPECT_TRUE(logHas(engine, "Wave is now 1"));
    EXPECT_TRUE(logHas(engine, "Wave is now 10"));
    EXPECT_EQ(firstWaveLines, std::vector<UString>{u"Wave 1"});
    EXPECT_EQ(clearedLines, std::vector<UString>{u"System Clear!"});
    // The second planet asks for weapon power 1: the bodiless ship gets one power-up, placed with
    // the shared generator on both roles, which stay in step.
    ASSERT_EQ(pickups.made.size(), 1u);
    EXPECT_EQ(pickups.made[0].first, GameController::PICKUP_POWERUP);
    for (GameController* gc : {serverGc, clientGc}) {
        ASSERT_NE(gc->pickupLayer->getFirstChild(), nullptr);
        EXPECT_EQ(gc->pickupLayer->getFirstChild(), gc->pickupLayer->getLastChild());
    }
    EXPECT_EQ(game.server->netRandom.index, client.netRandom.index);
    EXPECT_EQ(std::memcmp(game.server->netRandom.state, client.netRandom.state, sizeof client.netRandom.state), 0);
    // Message lines are the presenting peers' business.
    EXPECT_TRUE(serverGc->hudMessage(1)->text.empty());
}

TEST_F(MyRootObjectTest, SoloGameEndsOnceEveryPlayerIsOut)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // A wave that is not finished keeps the game in play.
    game.runUntil([] { return false; }, 2.0);
    EXPECT_EQ(serverGc->state, GameController::STATE_PLAYING);

    // Once every player is out the game is over and both roles are told why they end.
    Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID)->bOutOfLives = true;
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_GAME_OVER_MESSAGE; }, 30.0));
    game.frame();
    EXPECT_EQ(clientGc->hudMessage(2)->text, UString(u"Game Over!"));
    ASSERT_TRUE(game.runUntil([&] { return client.quitReason != 0; }, 30.0));
    EXPECT_EQ(client.quitReason, NetRole::QUIT_GAME_OVER);
    EXPECT_EQ(game.server->quitReason, NetRole::QUIT_GAME_OVER);
    const std::vector<int32_t> ending{7, 13, 14, 17, 18};
    EXPECT_EQ(std::vector<int32_t>(serverGc->stateHistory.end() - 5, serverGc->stateHistory.end()), ending);
    EXPECT_EQ(std::vector<int32_t>(clientGc->stateHistory.end() - 5, clientGc->stateHistory.end()), ending);
    expectSameWorld(*game.server, client);
}

TEST_F(MyRootObjectTest, PlayersTakeTheLowestFreeIdAndOnlyTheirOwnRecordsCalls)
{
    Game game(engine, NetRole::GAME_LAN);
    EXPECT_DOUBLE_EQ(game.server->tickPeriod, 0.05);
    MyClient& a = game.addClient(u"A");
    MyClient& b = game.addClient(u"B");
    MyClient& c = game.addClient(u"C");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(a) && game.connected(b) && game.connected(c); }));
    MyRootObject* root = Game::root(*game.server);
    EXPECT_EQ(root->findPlayerInfoByConnection(a.hostUID)->index, 0);
    EXPECT_EQ(root->findPlayerInfoByConnection(b.hostUID)->index, 1);
    EXPECT_EQ(root->findPlayerInfoByConnection(c.hostUID)->index, 2);
    EXPECT_EQ(root->countPlayers(), 3);

    // Calls on a record are the business of its own player alone.
    PlayerInfo* recordOfA = root->findPlayerInfoByConnection(a.hostUID);
    Node* nodeOfA = nullptr;
    Node* nodeOfB = nullptr;
    for (Node* n = game.server->firstNode(); n; n = static_cast<Node*>(static_cast<ZeqBase*>(n->next))) {
        if (n->nodeUID == a.hostUID) nodeOfA = n;
        if (n->nodeUID == b.hostUID) nodeOfB = n;
    }
    ASSERT_TRUE(nodeOfA && nodeOfB);
    RPC onRecord(true, false, true, recordOfA);
    RPC onRoot(true, false, true, root);
    EXPECT_TRUE(root->server_acceptsCall(onRecord, nodeOfA));
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nodeOfB));
    EXPECT_TRUE(root->server_acceptsCall(onRoot, nodeOfB));
    EXPECT_FALSE(root->server_acceptsCall(onRecord, nullptr));

    const uint32_t leaving = b.hostUID;
    game.removeClient(b);
    ASSERT_TRUE(game.runUntil([&] { return !root->findPlayerInfoByConnection(leaving); }));
    EXPECT_TRUE(logHas(engine, "Player 'B' left."));
    MyClient& d = game.addClient(u"D");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(d); }));
    EXPECT_EQ(root->findPlayerInfoByConnection(d.hostUID)->index, 1);
    game.frame();
    game.frame();
    for (auto& client : game.clients) {
        expectSameWorld(*game.server, *client);
        EXPECT_EQ(Game::root(*client)->countPlayers(), 3);
    }
}

TEST_F(MyRootObjectTest, ASavedSoloGameWaitsForItsPlayerAndResumesAtThePlanetTitle)
{
    TestGlobal testGlobal;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    saveGame(SAVEGAME_PLANET, 500);
    saveGame(SAVEGAME_WAVE, 12345);
    Game game(engine, NetRole::GAME_LOCAL);
    forgetSavedGames();
    EXPECT_TRUE(logHas(engine, "Found savegame type 0. "));
    EXPECT_FALSE(logHas(engine, "Found savegame type 1. "));

    // The restored record waits: nobody plays it, so nothing ticks yet.
    MyRootObject* serverRoot = Game::root(*game.server);
    GameController* serverGc = Game::controller(*game.server);
    PlayerInfo* waiting = serverRoot->findPlayerInfoByConnection(PlayerInfo::NO_CONNECTION);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->name, UString(u"DummyPlayer"));
    EXPECT_EQ(waiting->score.get(), 12345);
    EXPECT_EQ(serverRoot->countPlayers(), 0);
    EXPECT_TRUE(serverGc->bResumedGame);
    const std::vector<int32_t> waitingStates{1, 0};
    EXPECT_EQ(serverGc->stateHistory, waitingStates);

    // The solo player takes the record over and play resumes with the planet's title.
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    EXPECT_EQ(serverRoot->findPlayerInfoByConnection(client.hostUID), waiting);
    EXPECT_EQ(waiting->name, UString(u"Ace"));
    EXPECT_EQ(waiting->index, 0);
    EXPECT_EQ(serverRoot->countPlayers(), 1);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    const std::vector<int32_t> resumed{1, 0, 4, 5, 6, 7};
    EXPECT_EQ(serverGc->stateHistory, resumed);
    EXPECT_TRUE(clientGc->bResumedGame);
    PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
    ASSERT_NE(clientRecord, nullptr);
    EXPECT_EQ(clientRecord->name, UString(u"Ace"));
    EXPECT_EQ(clientRecord->score.get(), 12345);
    game.frame();
    game.frame();
    expectSameWorld(*game.server, client);
}

TEST_F(MyRootObjectTest, ASavedGameWithBytesLeftOverIsFatal)
{
    TestGlobal testGlobal;
    saveGame(SAVEGAME_WAVE, 1, true);
    EXPECT_FATAL(Game(engine, NetRole::GAME_LOCAL), "savePacket->remaining()==0");
    forgetSavedGames();
    NetRoleBase::setCurrent(nullptr);
}

TEST_F(MyRootObjectTest, EscapeOpensOnePauseMenuForEveryoneAndTheGameStandsStill)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    InGameScreens screens;
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* serverGc = Game::controller(*game.server);
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    // As under an input script: the peer that draws the overlay logs it.
    testsupport::TestGlobal switches;
    switches.testSwitches.bLogScreens = true;

    // The player's escape key reaches the server as the record's newly pressed key.
    MyRootObject* serverRoot = Game::root(*game.server);
    MyRootObject* clientRoot = Game::root(client);
    PlayerInfo* record = serverRoot->findPlayerInfoByConnection(client.hostUID);
    record->pressedKey = MyRootObject::KEY_ESCAPE;
    record->lastInputFrame = INT32_MAX;
    game.frame();
    game.frame();
    ASSERT_NE(serverRoot->contextOverlay, nullptr);
    ASSERT_NE(clientRoot->contextOverlay, nullptr);
    const int32_t menuId = serverRoot->contextOverlay->objectUID;
    EXPECT_EQ(clientRoot->contextOverlay->objectUID, menuId);
    EXPECT_EQ(static_cast<TestPauseMenu*>(clientRoot->contextOverlay)->activations, 1);
    EXPECT_TRUE(clientGc->bMenuOverlayOpen);
    expectSameWorld(*game.server, client);

    // Nothing of the game moves while it is open, and the key opens no second menu.
    const double frozenAt = serverGc->timeInState;
    game.runUntil([] { return false; }, 1.0);
    EXPECT_DOUBLE_EQ(serverGc->timeInState, frozenAt);
    EXPECT_EQ(serverRoot->contextOverlay->objectUID, menuId);

    // A stale id closes nothing; the menu's own id closes it on every peer.
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId + 1000); });
    game.frame();
    EXPECT_NE(serverRoot->contextOverlay, nullptr);
    asRole(*game.server, [&] { serverRoot->closeOverlay(menuId); });
    game.frame();
    game.frame();
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_EQ(clientRoot->contextOverlay, nullptr);
    EXPECT_FALSE(clientGc->bMenuOverlayOpen);
    // The key that closed the menu does not open it again, and the game goes on.
    game.runUntil([] { return false; }, 0.5);
    EXPECT_EQ(record->pressedKey, 0);
    EXPECT_EQ(serverRoot->contextOverlay, nullptr);
    EXPECT_GT(serverGc->timeInState, frozenAt);
    expectSameWorld(*game.server, client);
    int opened = 0, closed = 0;
    for (const std::string& line : engine.logLines()) {
        opened += line.rfind("MyRootObject::local_setOverlay(): Overlay: ", 0) == 0 &&
                  line.find("TestPauseMenu") != std::string::npos;
        closed += line == "MyRootObject::local_removeOverlay(): Overlay closed";
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(MyRootObjectTest, TheChatKeyOpensAChatEntryOnlyInNetworkGames)
{
    TestGlobal testGlobal;
    testGlobal.configuration.chatKey = DIK_F5 + 1;
    InGameScreens screens;
    for (int32_t type : {NetRole::GAME_LAN, NetRole::GAME_LOCAL}) {
        HeldKeys keys(engine);
        Game game(engine, type);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        MyRootObject* clientRoot = Game::root(client);
        keys.next({testGlobal.configuration.chatKey});
        game.frame();
        EXPECT_EQ(clientRoot->chatEntry, nullptr) << "opens when the key is let go";
        keys.next({});
        game.frame();
        EXPECT_EQ(clientRoot->chatEntry != nullptr, type == NetRole::GAME_LAN) << type;
        EXPECT_EQ(clientRoot->gameController->bChatEntryOpen, type == NetRole::GAME_LAN) << type;
        EXPECT_EQ(Game::root(*game.server)->chatEntry, nullptr);
        if (clientRoot->chatEntry) {
            clientRoot->chatEntry->bDone = true;
            keys.next({});
            game.frame();
            EXPECT_EQ(clientRoot->chatEntry, nullptr);
            EXPECT_FALSE(clientRoot->gameController->bChatEntryOpen);
        }
    }
}

TEST_F(MyRootObjectTest, QueuedObjectsJoinTheEnemiesTangibleOnEveryPeer)
{
    WaveClassForTest waves(TestWaveQueues::staticClass());
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    GameController* clientGc = Game::controller(client);
    ASSERT_TRUE(game.runUntil([&] { return clientGc->state == GameController::STATE_PLAYING; }, 30.0));
    game.frame();
    for (NetRole* role : std::initializer_list<NetRole*>{game.server.get(), &client}) {
        auto* wave = static_cast<TestWaveQueues*>(Game::controller(*role)->currentWave);
        ASSERT_NE(wave->queued, nullptr);
        // Intangible while it waited in the queue, part of the formation since.
        EXPECT_TRUE(wave->bQueuedIntangible);
        EXPECT_EQ(wave->queued->getParent(), Game::controller(*role)->enemyLayer);
        EXPECT_FALSE(wave->queued->bIntangible);
        EXPECT_EQ(Game::controller(*role)->pendingObjects->getFirstChild(), nullptr);
    }
    expectSameWorld(*game.server, client);
}

TEST_F(MyRootObjectTest, ACleanSweepEarnsEveryPlayerTheBonusUnlessTheWaveIsKeptOutOfIt)
{
    struct Case {
        ClassRecord* wave;
        bool bBonus;
    };
    for (const Case& c : {Case{TestWaveSweeps::staticClass(), true}, Case{TestWaveEndsAtOnce::staticClass(), false},
                          Case{TestWaveSweepsExcluded::staticClass(), false}}) {
        WaveClassForTest waves(c.wave);
        Game game(engine, NetRole::GAME_LOCAL);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        GameController* clientGc = Game::controller(client);
        auto contains = [](const std::vector<int32_t>& states, int32_t s) {
            return std::find(states.begin(), states.end(), s) != states.end();
        };
        ASSERT_TRUE(
            game.runUntil([&] { return contains(clientGc->stateHistory, GameController::STATE_WAVE_END); }, 30.0));
        game.frame();
        auto* hud = dynamic_cast<ContextHud*>(clientGc->hudContext);
        ASSERT_NE(hud, nullptr);
        // The bonus shows on the player's own screen.
        EXPECT_EQ(hud->bonusList.getFirstChild() != nullptr, c.bBonus) << N(c.wave->name);
    }
}

TEST_F(MyRootObjectTest, APlayerJoiningDuringPlayReceivesTheWaveBeingPlayed)
{
    WaveClassForTest waves(TestWaveHolds::staticClass());
    Game game(engine, NetRole::GAME_LAN);
    MyClient& first = game.addClient(u"A");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(first); }));
    GameController* serverGc = Game::controller(*game.server);
    ASSERT_TRUE(game.runUntil([&] { return serverGc->state == GameController::STATE_PLAYING; }, 30.0));
    serverGc->currentWave->zoom = 2.0f;

    MyClient& late = game.addClient(u"B");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(late); }));
    game.runUntil([] { return false; }, 0.5);
    GameController* lateGc = Game::controller(late);
    ASSERT_NE(lateGc->currentWave, nullptr);
    EXPECT_EQ(lateGc->currentWave->objectUID, serverGc->currentWave->objectUID);
    EXPECT_EQ(lateGc->currentWave->getClass(), TestWaveHolds::staticClass());
    EXPECT_FLOAT_EQ(lateGc->currentWave->zoom, 2.0f);
    EXPECT_EQ(lateGc->state, GameController::STATE_PLAYING);
    EXPECT_EQ(lateGc->stateGoto, serverGc->stateGoto);
    EXPECT_EQ(lateGc->stateLeft, 0.0) << "the server's call makes the next change";
    EXPECT_GT(lateGc->timeInState, 0.5);
    EXPECT_EQ(lateGc->planet, serverGc->planet);
    EXPECT_EQ(lateGc->waveInPlanet, serverGc->waveInPlanet);
    EXPECT_EQ(lateGc->enemyLayer, lateGc->layer(8));
    for (int32_t n = 1; n <= GameController::LAYER_COUNT; ++n)
        EXPECT_EQ(lateGc->layer(n)->objectUID, serverGc->layer(n)->objectUID) << n;
    EXPECT_EQ(lateGc->overlayContext->objectUID, serverGc->overlayContext->objectUID);
    EXPECT_EQ(lateGc->worldContext->objectUID, serverGc->worldContext->objectUID);
    for (auto& client : game.clients)
        expectSameWorld(*game.server, *client);
}

TEST_F(MyRootObjectTest, CheatKeysGiveEveryPlayerALifeOrAMissileAndAreCounted)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    HeldKeys keys(engine);
    Game game(engine, NetRole::GAME_LOCAL);
    MyClient& client = game.addClient(u"Ace");
    ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
    PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
    PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
    const int32_t lives = serverRecord->lives.get();
    const int32_t missiles = serverRecord->missiles.get();
    for (int32_t key : {DIK_F5, DIK_F6, DIK_F6}) {
        keys.next({key});
        game.frame();
        keys.next({});
        game.frame();
    }
    game.frame();
    game.frame();
    for (PlayerInfo* record : {serverRecord, clientRecord}) {
        EXPECT_EQ(record->lives.get(), lives + 1);
        EXPECT_EQ(record->missiles.get(), missiles + 2);
    }
    EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 3);
}

TEST_F(MyRootObjectTest, ThePickupCheatDropsAPowerUpAndInDebugModeAlsoRaisesEveryWeaponAndDropsAGift)
{
    TestGlobal testGlobal;
    testGlobal.configuration.bCheatKeys = true;
    WaveClassForTest waves(TestWaveHolds::staticClass());
    for (bool bRelease : {true, false}) {
        SCOPED_TRACE(bRelease ? "release" : "debug");
        engine.engine->bRelease = bRelease;
        PlainPickups pickups;
        HeldKeys keys(engine);
        Game game(engine, NetRole::GAME_LOCAL);
        MyClient& client = game.addClient(u"Ace");
        ASSERT_TRUE(game.runUntil([&] { return game.connected(client); }));
        PlayerInfo* serverRecord = Game::root(*game.server)->findPlayerInfoByConnection(client.hostUID);
        PlayerInfo* clientRecord = Game::root(client)->findPlayerInfoByConnection(client.hostUID);
        ASSERT_TRUE(game.runUntil([&] { return dynamic_cast<PlayerObject*>(clientRecord->ship.get()) != nullptr; }));
        auto* serverShip = dynamic_cast<PlayerObject*>(serverRecord->ship.get());
        ASSERT_NE(serverShip, nullptr);
        const int32_t type = serverShip->getWeaponType();
        const int32_t level = serverShip->getWeaponLevel();
        pickups.made.clear();

        keys.next({DIK_F7});
        game.frame();
        keys.next({});
        for (int n = 0; n < 3; ++n)
            game.frame();

        ASSERT_EQ(pickups.made.size(), bRelease ? 1u : 2u);
        EXPECT_EQ(pickups.made[0].first, GameController::PICKUP_POWERUP);
        if (!bRelease) {
            EXPECT_GE(pickups.made[1].first, 0);
            EXPECT_LE(pickups.made[1].first, 12);
        }
        for (PlayerInfo* record : {serverRecord, clientRecord}) {
            auto* ship = dynamic_cast<PlayerObject*>(record->ship.get());
            ASSERT_NE(ship, nullptr);
            EXPECT_EQ(ship->getWeaponType(), type);
            EXPECT_EQ(ship->getWeaponLevel(), bRelease ? level : level + 1);
        }
        EXPECT_EQ(Game::controller(*game.server)->cheatCount.get(), 1);
    }
    engine.engine->bRelease = true;
}
