// The formation log and the building blocks, on the two-peer bed: a test wave builds a small
// formation with every kind of block (a group with members, a path runner with a rider, an enemy
// holding others outside the tree), played as wave 0 through the start-wave switch. Every peer,
// and a peer that joins during the wave, logs the same counts, and the objects keep their ids.
#include "game/waves/FormationLog.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/net/NetConnection.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/GameController.h"
#include "game/waves/WaveBuild.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace formation_log_test
{

using namespace testsupport;
using namespace wavebuild;

// An enemy that holds others out of the tree, as a queue holds its waiting enemies.
class TestEnemyHolder : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    ~TestEnemyHolder() override
    {
        if (holdList && NetRoleBase::current()) holdList->netDelete();
    }
    void local_construct() override
    {
        Enemy::local_construct();
        holdList = new ZeqBase;
        registerWaveObject(holdList);
    }
    void netSerializeState(Packet& packet) override
    {
        Enemy::netSerializeState(packet);
        packet.doPointer(holdList);
    }
    void forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const override
    {
        if (!holdList) return;
        for (ZeqBase* c = holdList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            visit(c);
    }
    // Runs on the peer that calls it: inside a formation body that is every peer.
    void hold(Enemy* enemy) { holdList->addChild(enemy); }
    ZeqBase* holdList = nullptr;
};

// A group of three, a rider on a path runner behind them, a holder of two, and a plain
// decoration that is not part of the count.
class TestWaveFormation : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MEMBERS = 3;

    void local_createWave() override
    {
        // Three members in a row under one invisible leader.
        NavEnemy* leader = spawnGroupLeader();
        placeInLayer(leader, enemyLayer());
        for (int32_t i = 0; i < MEMBERS; ++i) {
            auto* member = spawnEnemy<Enemy>();
            leader->addMember(member);
            member->getNavigator()->gotoPoint(V3(scaled(0.25 * (i - 1), halfVisibleWidth()), 0.0f, 0.0f), 0.0f,
                                              nullptr);
            queueNavCommand<NavWait>(member->getNavigator(), [](NavWait* wait) { wait->setup(100.0); });
        }
        // A runner behind the formation and one enemy riding it.
        auto* runner = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.1f, 0.0f); });
        placeInLayer(runner, enemyBackLayer());
        runner->addVertex(V3(-100.0f, 50.0f, 0.0f), V3(100.0f, 0.0f, 0.0f));
        runner->addVertex(V3(100.0f, 50.0f, 0.0f), V3(100.0f, 0.0f, 0.0f));
        auto* rider = spawnEnemy<Enemy>();
        placeInLayer(rider, enemyLayer());
        queueNavCommand<NavOnPath>(
            rider->getNavigator(), [runner](NavOnPath* onPath) { onPath->setup(runner, 0.0f); },
            [](NavOnPath* onPath) { onPath->setDuration(50.0); });
        queueKill(rider->getNavigator());
        // Two enemies waiting in a holder.
        auto* holder = spawnEnemy<TestEnemyHolder>();
        placeInLayer(holder, enemyLayer());
        for (int32_t i = 0; i < 2; ++i)
            holder->hold(spawnEnemy<Enemy>());
        // Not an enemy: no part of the count.
        auto* decoration = spawnWaveObject<Renderable>([](Renderable*) {});
        placeInLayer(decoration, enemyLayer());
    }
};

KZ5_DECLARE_WAVE_CALL(RPCTestWaveFormationCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(TestEnemyHolder, Enemy, 0x7e57e001);
ZEQ_REGISTER_CLASS_ID(TestWaveFormation, Wave, 0x7e57e002);
ZEQ_REGISTER_CLASS_ID(RPCTestWaveFormationCreateWave, RPC, 0x7e57e003);

namespace
{

const char* const FORMATION_LINE =
    "Wave 0 (TestWaveFormation): 9 objects: 6 Enemy, 1 NavEnemy, 1 PathRunner, 1 TestEnemyHolder";

int countLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

struct FormationLogTest : ::testing::Test {
    FormationLogTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game.testSwitches.startWaveClassId = TestWaveFormation::staticClass()->classId;
    }
    NetTestEngine engine;
    TestGlobal game;
};

} // namespace

TEST(FormationLogLineTest, CountsReadInByteOrderAfterTheTotal)
{
    struct Case {
        std::vector<FormationLog::ClassCount> counts;
        const char* line;
    };
    const Case cases[] = {
        {{}, "Wave 7 (WaveX): 0 objects:"},
        {{{"Quobling", 24}}, "Wave 7 (WaveX): 24 objects: 24 Quobling"},
        {{{"EnemyQueueKeepN", 1}, {"GridFormation", 3}, {"Quoblin", 5}},
         "Wave 7 (WaveX): 9 objects: 1 EnemyQueueKeepN, 3 GridFormation, 5 Quoblin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormationLog::line(7, "WaveX", c.counts), c.line);
}

TEST_F(FormationLogTest, EveryPeerLogsTheFormationItBuiltUnderReadableNames)
{
    PeerGame peers(engine);
    GameController* server = peers.controller(Peer::SERVER);
    ASSERT_NE(server->currentWave, nullptr);
    EXPECT_EQ(server->currentWave->getClass(), TestWaveFormation::staticClass());
    EXPECT_EQ(countLines(engine.logLines(), FORMATION_LINE), 2) << "once on the server, once on the client";
    // The two peers built the same objects under the same ids, and nothing of it travelled.
    peers.expectSameObjects();
    for (const SentCall& call : peers.sentCalls(Peer::SERVER))
        EXPECT_NE(call.className, "_7e57e003") << "a wave's own call is never sent";
    // Counted from the layers as they stand: the rows the log line shows.
    const std::vector<FormationLog::ClassCount> rows = FormationLog::count(
        {server->layer(GameController::ENEMY_LAYER), server->layer(GameController::ENEMY_BACK_LAYER)});
    const std::vector<FormationLog::ClassCount> expected = {
        {"Enemy", 6}, {"NavEnemy", 1}, {"PathRunner", 1}, {"TestEnemyHolder", 1}};
    EXPECT_EQ(rows, expected);
}

TEST_F(FormationLogTest, APeerJoiningDuringTheWaveLogsTheFormationItReceived)
{
    PeerGame peers(engine);
    ASSERT_EQ(countLines(engine.logLines(), FORMATION_LINE), 2);
    // A second client joins the running wave.
    peers.server->maxNodes = 2;
    auto late = std::make_unique<PeerClient>();
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(openConnection(*late));
    late->start(peers.server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    const bool joined = peers.runUntil([&] {
        late->tick(engine.now(), PeerGame::FRAME);
        NetRoleBase::setCurrent(nullptr);
        return late->firstNode() && !late->bAwaitingInitialState;
    });
    ASSERT_TRUE(joined);
    EXPECT_EQ(countLines(engine.logLines(), FORMATION_LINE), 3);
    // The joiner holds the formation under the server's ids.
    for (const ObjectEntry& e : peers.objects(Peer::SERVER, Enemy::staticClass())) {
        ZeqBase* copy = late->lookupObject(e.id);
        ASSERT_NE(copy, nullptr) << e.id;
        EXPECT_EQ(N(copy->getClass()->name), e.className);
    }
    NetRoleBase::setCurrent(nullptr);
    late.reset();
}

} // namespace formation_log_test
