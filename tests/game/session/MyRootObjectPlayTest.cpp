// The root object of a game in play, its server and client in one process over the emulated local
// network: a solo game through a planet and on to its end, objects that join the formation from
// the queue, and the clean-sweep bonus.
#include "game/session/MyRootObject.h"

#include "engine/core/object/ClassRecord.h"
#include "game/session/ContextHud.h"
#include "game/session/GameSessionHarness.h"
#include "support/TestSupport.h"
#include "tests/game/session/MyRootObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace testsupport;
using namespace sessiontest;

namespace sessiontest
{
ZEQ_REGISTER_CLASS(TestWaveQueues, TestWaveHolds);
ZEQ_REGISTER_CLASS(TestWaveSweeps, TestWaveEndsAtOnce);
ZEQ_REGISTER_CLASS(TestWaveSweepsExcluded, TestWaveSweeps);
} // namespace sessiontest

using MyRootObjectPlayTest = MyRootObjectTest;

TEST_F(MyRootObjectPlayTest, SoloGameAgreesOnPlayersAndPlaysThroughAPlanet)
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

TEST_F(MyRootObjectPlayTest, SoloGameEndsOnceEveryPlayerIsOut)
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

TEST_F(MyRootObjectPlayTest, QueuedObjectsJoinTheEnemiesTangibleOnEveryPeer)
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

TEST_F(MyRootObjectPlayTest, ACleanSweepEarnsEveryPlayerTheBonusUnlessTheWaveIsKeptOutOfIt)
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
