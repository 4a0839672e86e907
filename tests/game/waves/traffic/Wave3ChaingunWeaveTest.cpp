// The weave on the enemy bench, played as global wave 62 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike, the guns'
// drop and their first aims left to right, the four weaving paths, and the traffic groups flying
// by turns left to right and back, one group after the other.
#include "game/waves/traffic/Wave3ChaingunWeave.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>

namespace wave3_chaingun_weave_test
{

using namespace plainwavetest;

const char* const FORMATION_LINE = "Wave 62 (Wave3ChaingunWeave): 113 objects: 3 Chaingun, 1 EnemyQueueKeepN, "
                                   "20 EnemyQueueTimed, 5 NavEnemy, 4 PathRunner, 80 Quobling";

using Wave3ChaingunWeaveTest = PlainWaveTest;

TEST_F(Wave3ChaingunWeaveTest, PeersAndALateJoinerBuildTheSameWeaveUnderItsTitle)
{
    makeBench(62, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Weaving Through Traffic"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(countLines(engine.logLines(), "Wave 62 (Wave3ChaingunWeave)"), 2) << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(Wave3ChaingunWeaveTest, GunsDropIntoTheirRowAndTakeTheirFirstAimLeftToRight)
{
    startBench(62, FORMATION_LINE);
    const std::vector<Chaingun*> guns = all<Chaingun>(Peer::SERVER);
    ASSERT_EQ(guns.size(), 3u);
    // At 800 x 480: 0.666 x 400 apart, from 1.3 x 240 down to 0.35 x 240, facing down.
    const float xs[3] = {-float(0.666 * 400.0), 0.0f, float(0.666 * 400.0)};
    for (Peer peer : bench->peers())
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            Chaingun* gun = bench->twin(guns[k], peer);
            ASSERT_NE(gun, nullptr);
            EXPECT_EQ(gun->shotsPerBurst, 2);
            EXPECT_DOUBLE_EQ(gun->acquireTargetDelay, 3.0);
            EXPECT_NEAR(gun->interBurstDelay, 0.1, 1e-6);
            Navigator* navigator = gun->getNavigator();
            auto* descent = dynamic_cast<NavGoto*>(navigator->getActiveCommand());
            ASSERT_NE(descent, nullptr);
            EXPECT_EQ(descent->to, V3(xs[k], float(0.35 * 240.0), 0.0f));
            EXPECT_EQ(descent->curveEasing, 3);
            EXPECT_EQ(descent->speed, 100.0f);
            EXPECT_FALSE(descent->bTimeBased);
            // The starting point travels as 16-bit floats.
            EXPECT_NEAR(descent->from.x, xs[k], 0.25f);
            EXPECT_NEAR(descent->from.y, float(1.3 * 240.0), 0.25f);
        }
    // The first aim of each gun, counted from the build.
    double firstAim[3] = {-1.0, -1.0, -1.0};
    double elapsed = 0.0;
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            elapsed += EnemyBench::STEP;
            bool all = true;
            for (size_t k = 0; k < 3; ++k) {
                Chaingun* gun = lookup<Chaingun>(Peer::SERVER, guns[k]->objectUID);
                if (firstAim[k] < 0.0 && gun && gun->state != Chaingun::WAITING) firstAim[k] = elapsed;
                all = all && firstAim[k] >= 0.0;
            }
            return all;
        },
        5.0));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(firstAim[k], 1.0 + double(k), 0.2) << k;
    // The 228 units of the drop take 2.3 s: by now every gun stands in the row.
    bench->step(8);
    for (Peer peer : bench->peers())
        for (size_t k = 0; k < 3; ++k) {
            Chaingun* gun = lookup<Chaingun>(peer, guns[k]->objectUID);
            ASSERT_NE(gun, nullptr);
            EXPECT_NEAR(gun->position.x, xs[k], 1e-3f);
            EXPECT_NEAR(gun->position.y, 84.0f, 1e-3f);
        }
}

TEST_F(Wave3ChaingunWeaveTest, FourPathsWeaveAboveAndBelowTheGunsRow)
{
    startBench(62, FORMATION_LINE);
    // At 800 x 480: ends at 1.1 x 400 either side on the guns' row (84), bends at 0.666 x 400 and
    // the middle between 0.1 x 240 (24) and 0.6 x 240 (144), the outer paths 50 further.
    const float end = float(1.1 * 400.0);
    const float bend = float(0.666 * 400.0);
    struct Row {
        float outer, middle, endTurn;
    };
    const Row rows[4] = {
        {24.0f, 144.0f, -50.0f}, {-26.0f, 194.0f, -50.0f}, {144.0f, 24.0f, 50.0f}, {194.0f, -26.0f, 50.0f}};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> paths = all<PathRunner>(peer);
        ASSERT_EQ(paths.size(), 4u);
        for (size_t p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(paths[p]->parent, backLayer(peer));
            EXPECT_EQ(paths[p]->rate, 0.0f);
            EXPECT_EQ(paths[p]->mode, 0);
            ASSERT_EQ(paths[p]->path.segmentCount(), 4);
            V3 at[5], tangent[5];
            for (int32_t v = 0; v < 5; ++v)
                paths[p]->path.getVertex(v, &at[v], &tangent[v]);
            EXPECT_EQ(at[0], V3(-end, 84.0f, 0.0f));
            EXPECT_EQ(at[1], V3(-bend, rows[p].outer, 0.0f));
            EXPECT_EQ(at[2], V3(0.0f, rows[p].middle, 0.0f));
            EXPECT_EQ(at[3], V3(bend, rows[p].outer, 0.0f));
            EXPECT_EQ(at[4], V3(end, 84.0f, 0.0f));
            EXPECT_EQ(tangent[0], V3(50.0f, rows[p].endTurn, 0.0f));
            for (int32_t v = 1; v < 4; ++v)
                EXPECT_EQ(tangent[v], V3(100.0f, 0.0f, 0.0f));
            EXPECT_EQ(tangent[4], V3(50.0f, -rows[p].endTurn, 0.0f));
        }
    }
}

TEST_F(Wave3ChaingunWeaveTest, EachGroupsFourPathQueuesRideTheirPathsByTurnsForwardsAndBack)
{
    startBench(62, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> paths = all<PathRunner>(peer);
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(paths.size(), 4u);
        ASSERT_EQ(queues.size(), 20u);
        const double delays[4] = {0.0, 0.15, 1.5, 1.65};
        // The first group is out and counting; the others wait whole.
        for (size_t q = 4; q < queues.size(); ++q) {
            EXPECT_NEAR(queues[q]->releaseTimer, delays[q % 4], 1e-9) << q;
            EXPECT_EQ(queues[q]->separationDelayMin, 0.3) << q;
            EXPECT_EQ(queues[q]->separationDelayMax, 0.3) << q;
            EXPECT_EQ(queues[q]->batchCount, 1) << q;
            EXPECT_FALSE(queues[q]->bForceSpawnIfEmpty) << q;
            EXPECT_EQ(queues[q]->countHeld(), 4) << q;
        }
        const std::vector<NavPathSegment*> rides = all<NavPathSegment>(peer);
        ASSERT_EQ(rides.size(), 80u);
        EXPECT_EQ(all<NavKill>(peer).size(), 80u);
        for (size_t r = 0; r < rides.size(); ++r) {
            SCOPED_TRACE(r);
            // Four creatures a path, four paths a group.
            const size_t group = r / 16;
            const size_t path = (r / 4) % 4;
            const bool bBack = group % 2 == 1;
            EXPECT_EQ(rides[r]->getRunner(), paths[path]);
            EXPECT_EQ(rides[r]->segmentFrom, bBack ? 1.0f : 0.0f);
            EXPECT_EQ(rides[r]->segmentTo, bBack ? 0.0f : 1.0f);
            EXPECT_FALSE(rides[r]->bHalfTurn);
            EXPECT_EQ(rides[r]->segment.rate, 0.25f);
            EXPECT_EQ(rides[r]->segment.type, 1);
        }
    }
}

TEST_F(Wave3ChaingunWeaveTest, TheSecondGroupComesWhenTheFirstHasLeftAndFliesBack)
{
    startBench(62, FORMATION_LINE);
    const std::vector<NavEnemy*> groups = [&] {
        std::vector<NavEnemy*> found;
        for (NavEnemy* e : all<NavEnemy>(Peer::SERVER))
            if (e->getClass() == NavEnemy::staticClass()) found.push_back(e);
        return found;
    }();
    ASSERT_EQ(groups.size(), 5u);
    const int32_t first = groups[0]->objectUID;
    const int32_t second = groups[1]->objectUID;
    const auto released = [&](int32_t id) {
        auto* g = lookup<NavEnemy>(Peer::SERVER, id);
        return g && dynamic_cast<EnemyQueueKeepN*>(static_cast<ZeqBase*>(g->parent)) != nullptr;
    };
    ASSERT_TRUE(released(first));
    EXPECT_FALSE(released(second));
    // The first creature of the first group: out at once, across from left to right in 4 s.
    const int32_t creature = all<NavPathSegment>(Peer::SERVER).front()->getOwner()->objectUID;
    ASSERT_TRUE(bench->stepUntil([&] { return !lookup<Enemy>(Peer::SERVER, creature)->bIntangible; }, 2.0));
    float lastX = lookup<Enemy>(Peer::SERVER, creature)->position.x;
    EXPECT_LT(lastX, -400.0f);
    for (int i = 0; i < 24; ++i) {
        bench->step();
        for (Peer peer : bench->peers()) {
            auto* e = lookup<Enemy>(peer, creature);
            ASSERT_NE(e, nullptr) << "still riding after " << i;
        }
        const float x = lookup<Enemy>(Peer::SERVER, creature)->position.x;
        EXPECT_GE(x, lastX);
        lastX = x;
    }
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            if (auto* e = lookup<Enemy>(Peer::SERVER, creature)) lastX = e->position.x;
            return lookup<Enemy>(Peer::CLIENT, creature) == nullptr;
        },
        2.0));
    EXPECT_GT(lastX, 400.0f);
    // The group's last creature leaves 1.65 + 0.9 + 4 s after the group came out.
    ASSERT_TRUE(bench->stepUntil([&] { return released(second); }, 6.0));
    EXPECT_EQ(lookup<NavEnemy>(Peer::SERVER, first), nullptr);
    // The second group flies back: its first creature enters on the right.
    const int32_t back = all<NavPathSegment>(Peer::SERVER).front()->getOwner()->objectUID;
    ASSERT_TRUE(bench->stepUntil([&] { return !lookup<Enemy>(Peer::SERVER, back)->bIntangible; }, 2.0));
    const float entered = lookup<Enemy>(Peer::SERVER, back)->position.x;
    EXPECT_GT(entered, 350.0f);
    bench->step(8);
    for (Peer peer : bench->peers())
        EXPECT_LT(lookup<Enemy>(peer, back)->position.x, entered - 50.0f);
}

TEST(Wave3ChaingunWeaveCampaignTest, PlaysWaveSixtyTwoUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(62), Wave3ChaingunWeave::staticClass());
    EXPECT_EQ(Wave3ChaingunWeave::staticClass()->classId, 0x920aea8bu);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x2bcc28d5u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave3ChaingunWeaveCreateWave"));
}

} // namespace wave3_chaingun_weave_test
