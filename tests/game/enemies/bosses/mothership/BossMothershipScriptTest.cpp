// The space-ship boss's fights on the two-peer bench: A's script from its entry to its second
// sweep as the server's state lines and both twins show it, its return into view on every loop,
// B's side change with its pickups and the camera, C's barrage with the same aim on every peer (a
// late joiner too), the wrecks, and the state line itself.
#include "engine/core/object/ClassRecord.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/BulletTaper.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "support/TestSupport.h"
#include "tests/game/enemies/bosses/mothership/MothershipBench.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace boss_mothership_script_test
{

using namespace mothershiptest;

// The states the twin entered while the bench stepped, without the transient 0.
struct StateWatch {
    std::vector<int32_t> states;
    void note(const BossMothership* boss)
    {
        if (boss && boss->state != 0 && (states.empty() || states.back() != boss->state)) states.push_back(boss->state);
    }
};

using BossMothershipScriptTest = MothershipTest;

TEST_F(BossMothershipScriptTest, FirstFightRunsItsScriptOnBothTwins)
{
    auto* boss = spawnBoss<BossMothershipA>();
    BossMothership* client = bench->twin(boss, Peer::CLIENT);
    StateWatch seen;
    size_t lissajous = 0;
    size_t eggsInSweep = 0;
    std::vector<std::pair<int32_t, double>> lines;
    // Until it has come back for its second sweep.
    const bool bDone = bench->stepUntil(
        [&] {
            seen.note(client);
            if (boss->state == 9)
                if (auto* active = boss->getNavigator()->getActiveCommand(); dynamic_cast<NavLissajous*>(active))
                    lissajous = std::max<size_t>(lissajous, 1);
            if (boss->state == 7)
                eggsInSweep = std::max(eggsInSweep, bench->game->objectsOf<Egg5>(Peer::SERVER).size());
            size_t sevens = 0;
            for (const auto& l : stateLines())
                if (l.state == 7) ++sevens;
            return sevens >= 2;
        },
        120.0);
    ASSERT_TRUE(bDone);
    for (const auto& l : stateLines()) {
        EXPECT_EQ(l.boss, "BossMothershipA");
        lines.push_back({l.state, l.seconds});
    }
    const std::vector<std::pair<int32_t, double>> start = {{1, 0.0},   {2, 4.0},  {3, 6.0},   {4, 11.0},  {5, 12.0},
                                                           {5, 12.25}, {5, 12.5}, {5, 12.75}, {6, 13.75}, {7, 18.75}};
    ASSERT_GE(lines.size(), start.size() + 1 + 8 + 2);
    for (size_t i = 0; i < start.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].first, start[i].first);
        EXPECT_NEAR(lines[i].second, start[i].second, 0.01);
    }
    // 8 when the sweep ends; 9 eight times a quarter second apart from a second later; 10 three
    // seconds after the last; 7 again after five.
    size_t i = start.size();
    EXPECT_EQ(lines[i].first, 8);
    const double eight = lines[i].second;
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(lines[i + 1 + k].first, 9);
        EXPECT_NEAR(lines[i + 1 + k].second, eight + 1.0 + 0.25 * k, 0.01);
    }
    EXPECT_EQ(lines[i + 9].first, 10);
    EXPECT_NEAR(lines[i + 9].second, eight + 1.0 + 1.75 + 3.0, 0.01);
    EXPECT_EQ(lines[i + 10].first, 7);
    EXPECT_NEAR(lines[i + 10].second, lines[i + 9].second + 5.0, 0.01);
    EXPECT_GT(eggsInSweep, 0u);
    EXPECT_GT(lissajous, 0u);
    // The client went through the same states.
    std::vector<int32_t> expected;
    for (const auto& l : lines)
        if (expected.empty() || expected.back() != l.first) expected.push_back(l.first);
    EXPECT_EQ(seen.states, expected);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(BossMothershipScriptTest, EveryLoopBringsTheBossBackWhereItCanBeHit)
{
    // Out of view a circle takes no hit: the super weapon strikes every circle in view, here a
    // little every step. The boss leaves the view for its sweep; it must come back through it
    // before the next sweep, so its health falls during every loop, not only the first.
    struct Case {
        const char* name;
        std::function<BossMothershipVariant*(MothershipTest&)> spawn;
        int32_t movingState;
        int32_t loops;
        // Game seconds to the sweep after the last loop: B sweeps at a fifth of the others' speed.
        double seconds;
    };
    const Case cases[] = {
        {"A", [](MothershipTest& t) { return t.spawnBoss<BossMothershipA>(); }, 7, 3, 120.0},
        {"B", [](MothershipTest& t) { return t.spawnBoss<BossMothershipB>(); }, 5, 2, 200.0},
        {"C", [](MothershipTest& t) { return t.spawnBoss<BossMothershipC>(); }, 5, 2, 100.0},
    };
    constexpr int32_t STRIKE = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossMothershipVariant* boss = c.spawn(*this);
        const int32_t full = boss->health.get();
        // The health as each sweep begins.
        std::vector<int32_t> atSweep;
        int32_t lastState = -1;
        GameController* gc = bench->gc(Peer::SERVER);
        ASSERT_TRUE(bench->stepUntil(
            [&] {
                if (boss->state == c.movingState && lastState != c.movingState) atSweep.push_back(boss->health.get());
                lastState = boss->state;
                bench->onServer([&] { gc->damageAllEnemies(nullptr, STRIKE, 0, V3()); });
                return atSweep.size() > static_cast<size_t>(c.loops);
            },
            c.seconds));
        EXPECT_LT(atSweep[0], full) << "in view as it first comes in";
        for (int32_t loop = 1; loop <= c.loops; ++loop) {
            SCOPED_TRACE(loop);
            EXPECT_LT(atSweep[loop], atSweep[loop - 1]) << "hit between sweeps " << loop << " and " << loop + 1;
        }
        EXPECT_EQ(bench->twin(boss, Peer::CLIENT)->health.get(), boss->health.get());
        bench->onServer([&] { boss->netDelete(); });
        bench->step(2);
    }
}

TEST_F(BossMothershipScriptTest, TheCirclePhaseAddsOneFigurePerRepetitionForAAndOneForB)
{
    struct Case {
        const char* name;
        std::function<BossMothershipVariant*(MothershipTest&)> spawn;
        int32_t circleState;
        size_t figures;
    };
    const Case cases[] = {
        {"A", [](MothershipTest& t) { return t.spawnBoss<BossMothershipA>(); }, 8, 8},
        {"B", [](MothershipTest& t) { return t.spawnBoss<BossMothershipB>(); }, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossMothershipVariant* boss = c.spawn(*this);
        // Straight to the circle phase: the state before it, entered on the server.
        bench->onServer([&] {
            boss->getNavigator()->clearCommands();
            boss->netGotoState(c.circleState, 0.0);
        });
        bench->game->clearSentCalls();
        bench->step(static_cast<int>((1.0 + 8 * 0.25 + 0.5) / EnemyBench::STEP));
        // A figure lives in the queue only until the next one: count the set-ups the server sent.
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCNavLissajousSetup").size(), c.figures);
        bench->onServer([&] { boss->netDelete(); });
        bench->step(2);
    }
}

TEST_F(BossMothershipScriptTest, SecondFightChangesSidesAtItsThirdStageWithPickupsEachStage)
{
    auto* boss = spawnBoss<BossMothershipB>();
    bench->step(2);
    auto pickups = [&](Peer peer) {
        const ZeqBase* layer = bench->gc(peer)->pickupLayer;
        return std::make_pair(childrenOf<CollectiblePowerup>(layer).size(), childrenOf<CollectibleGift>(layer).size());
    };
    const auto before = pickups(Peer::CLIENT);
    // Stage 1: pickups and a satellite, but no move.
    damage(boss, 45000);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossMothership* copy = bench->twin(boss, peer);
        EXPECT_EQ(copy->damageStage, 1);
        EXPECT_EQ(pickups(peer).first - before.first, 3u);
        EXPECT_EQ(pickups(peer).second - before.second, 3u);
        EXPECT_EQ(childrenOf<Satellite>(bench->gc(peer)->satelliteLayer).size(), 1u);
        EXPECT_EQ(copy->sideX, -1);
        EXPECT_NE(copy->state, 9);
    }
    // Stage 2: the retreat, then the other side, with the camera turned to face it.
    damage(boss, 45000);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(boss, peer)->state, 9);
        EXPECT_EQ(childrenOf<Satellite>(bench->gc(peer)->satelliteLayer).size(), 2u);
    }
    ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 1; }, 30.0));
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossMothership* copy = bench->twin(boss, peer);
        EXPECT_EQ(copy->sideX, 1);
        EXPECT_EQ(copy->sideY, 0);
        EXPECT_FLOAT_EQ(copy->headingOffset, -PI / 2.0f);
        EXPECT_NEAR(bench->gc(peer)->heading.to, 0.0f, 1e-5f);
    }
    std::vector<int32_t> states;
    for (const auto& l : stateLines())
        states.push_back(l.state);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(states.end() - 3, states.end()), (std::vector<int32_t>{9, 10, 1}));
}

TEST_F(BossMothershipScriptTest, LastFightsBarrageLoopsWithTheSameAimOnBothTwins)
{
    auto* boss = spawnBoss<BossMothershipC>();
    bench->step(2);
    // Straight into the last stage: retreat, the next edge, the cannon, then the barrage.
    damage(boss, 800000);
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(boss, peer)->damageStage, 4);
    ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 12; }, 40.0));
    bench->step();
    BossMothership* client = bench->twin(boss, Peer::CLIENT);
    for (int32_t i = 0; i < BossMothership::AIM_OFFSETS; ++i) {
        EXPECT_EQ(client->aimOffsets[i], boss->aimOffsets[i]) << i;
        EXPECT_LE(std::fabs(boss->aimOffsets[i]), 0.4f * PI);
    }
    // Back at the top edge where it began.
    EXPECT_EQ(boss->sideX, 0);
    EXPECT_EQ(boss->sideY, 1);
    ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 13; }, 3.0));
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->game->objectsOf<BulletTaperPink>(peer).size(), 8u);
    ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 12; }, 2.0));
    std::vector<StateLine> lines = stateLines();
    ASSERT_GE(lines.size(), 4u);
    const size_t n = lines.size();
    EXPECT_EQ(lines[n - 4].state, 3);
    EXPECT_EQ(lines[n - 3].state, 12);
    EXPECT_EQ(lines[n - 2].state, 13);
    EXPECT_EQ(lines[n - 1].state, 12);
    EXPECT_NEAR(lines[n - 2].seconds - lines[n - 3].seconds, 2.0, 0.01);
    EXPECT_NEAR(lines[n - 1].seconds - lines[n - 2].seconds, 1.0, 0.01);
    EXPECT_NEAR(lines[n - 3].seconds - lines[n - 4].seconds, 5.0, 0.01);
    bench->game->expectSameRandom();
}

struct MothershipJoinerTest : MothershipTest {
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    MothershipJoinerTest() : MothershipTest(network()) {}
};

TEST_F(MothershipJoinerTest, AClientJoiningInTheBarrageAimsAsTheServer)
{
    auto* boss = spawnBoss<BossMothershipC>();
    bench->step(2);
    damage(boss, 800000);
    ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 12; }, 40.0));
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step(2);
    for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
        SCOPED_TRACE(static_cast<int>(peer));
        BossMothership* copy = bench->twin(boss, peer);
        ASSERT_NE(copy, nullptr);
        for (int32_t i = 0; i < BossMothership::AIM_OFFSETS; ++i)
            EXPECT_EQ(copy->aimOffsets[i], boss->aimOffsets[i]) << i;
        EXPECT_EQ(copy->sideX, boss->sideX);
        EXPECT_EQ(copy->sideY, boss->sideY);
        EXPECT_EQ(copy->headingOffset, boss->headingOffset);
        EXPECT_EQ(copy->damageStage, 4);
        EXPECT_NE(copy->backPart(), nullptr);
    }
    bench->game->expectSameObjects(Peer::JOINER);
}

TEST_F(BossMothershipScriptTest, DriftingWrecksLeaveTheirEdgeAndTheLastOneBlowsUp)
{
    struct Case {
        const char* name;
        std::function<BossMothershipVariant*(MothershipTest&)> spawn;
        bool bFinal;
    };
    const Case cases[] = {
        {"A", [](MothershipTest& t) { return t.spawnBoss<BossMothershipA>(); }, false},
        {"C", [](MothershipTest& t) { return t.spawnBoss<BossMothershipC>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossMothershipVariant* boss = c.spawn(*this);
        ASSERT_TRUE(bench->stepUntil([&] { return boss->state == 2; }, 10.0));
        const V3 at = boss->position;
        damage(boss, boss->health.get());
        bench->step(2);
        std::vector<BossMothershipWreck*> wrecks = bench->game->objectsOf<BossMothershipWreck>(Peer::SERVER);
        ASSERT_EQ(wrecks.size(), 1u);
        BossMothershipWreck* wreck = wrecks[0];
        const int32_t id = wreck->objectUID;
        EXPECT_EQ(wreck->bFinalWreck, c.bFinal);
        EXPECT_NEAR(wreck->position.x, at.x, 1.0f);
        if (c.bFinal) {
            EXPECT_NEAR(wreck->position.y, at.y, 1.0f);
        }
        // Shots on it do nothing: no health, no hit calls.
        bench->game->clearSentCalls();
        damage(wreck, 1000);
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCBossMothershipOnHit").empty());
        EXPECT_EQ(wreck->health.get(), 0);
        if (!c.bFinal) {
            // At 50 units a second towards its edge (up), and gone beyond it.
            const float y0 = wreck->position.y;
            bench->step(8);
            EXPECT_NEAR(wreck->position.y - y0, 50.0f, 10.0f);
            EXPECT_NEAR(wreck->position.x, at.x, 1.0f);
            ASSERT_TRUE(bench->stepUntil([&] { return !bench->game->role(Peer::SERVER).lookupObject(id); }, 40.0));
        } else {
            bench->step(static_cast<int>(12.0 / EnemyBench::STEP));
            ASSERT_NE(bench->game->role(Peer::SERVER).lookupObject(id), nullptr) << "not before 13 s";
            EXPECT_NEAR(wreck->position.x, at.x, 1.0f);
            ASSERT_TRUE(bench->stepUntil([&] { return !bench->game->role(Peer::SERVER).lookupObject(id); }, 2.0));
            const std::vector<StateLine> lines = stateLines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().boss, "BossMothershipWreck");
            EXPECT_EQ(lines.back().state, 2);
            EXPECT_NEAR(lines.back().seconds, 13.0, 0.2);
        }
        bench->step(2);
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(bench->game->role(peer).lookupObject(id), nullptr);
            EXPECT_EQ(bench->game->objectsOf<MothershipBackPart>(peer).size(), 0u);
        }
    }
}

TEST_F(BossMothershipScriptTest, ASideTableOfFiveStagesRefusesAClassOfMore)
{
    auto* boss = spawnBoss<BossMothershipC>();
    bench->onServer([&] {
        boss->classprop_numDamageStages = 6;
        EXPECT_FATAL(boss->updateFaceSigns(), "numStages>=classprop_numDamageStages");
        boss->classprop_numDamageStages = BossMothershipC::STAGES;
    });
}

TEST(BossStateLineTest, NamesTheClassTheStateAndTheSeconds)
{
    BossMothershipA boss;
    EXPECT_EQ(boss::stateLine(boss, 7, 18.75), "Boss BossMothershipA: state 7 at 18.75 s");
    EXPECT_EQ(boss::stateLine(boss, 1, 0.0), "Boss BossMothershipA: state 1 at 0.00 s");
}

TEST(BossMothershipWreckTest, TheWreckExplodesFasterOverItsFirstTenSeconds)
{
    struct Case {
        bool bFinal;
        double t;
        float u;
        double delay;
    };
    const Case cases[] = {
        {false, 0.0, 0.0f, 0.1}, {false, 5.0, 1.0f, 0.5}, {true, 0.0, 1.0f, 2.0},
        {true, 5.0, 1.0f, 1.05}, {true, 10.0, 1.0f, 0.1}, {true, 12.0, 0.5f, 0.1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BossMothershipWreck::explosionDelay(c.bFinal, c.t, c.u), c.delay, 1e-9)
            << c.bFinal << " " << c.t << " " << c.u;
}

} // namespace boss_mothership_script_test
