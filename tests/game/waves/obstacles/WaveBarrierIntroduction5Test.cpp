// The barriers' first wave on the enemy bench, played as global wave 2 through the start-wave
// switch on an 800 x 480 screen: its title, the formation every peer and a late joiner build alike,
// the two belts and what rides them, the grid's rows, a barrier wrapping round its belt, and the
// wave ending with its creatures while the barriers still ride.
#include "game/waves/obstacles/WaveBarrierIntroduction5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/obstacles/ObstacleWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_barrier_introduction5_test
{

using namespace obstaclewavetest;

const char* const FORMATION_LINE = "Wave 2 (WaveBarrierIntroduction5): 41 objects: 16 Barrier5Type0, "
                                   "6 EnemyQueueTimed, 1 GridFormation, 2 PathRunner, 16 Quoblin";

// At 800 x 480.
constexpr float HW = 400.0f;
constexpr float HH = 240.0f;

using WaveBarrierIntroduction5Test = ObstacleWaveTest;

TEST_F(WaveBarrierIntroduction5Test, PeersAndALateJoinerBuildTheSameBeltsAndGridUnderItsTitle)
{
    makeBench(2, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Pedal to the Metal"));
    EXPECT_EQ(gc(Peer::CLIENT)->hudMessage(1)->text, UString(u"Wave 3"));
    ASSERT_TRUE(bench->stepUntil([&] { return logged(FORMATION_LINE) == 2; }, 20.0)) << formationLines();
    EXPECT_EQ(logged("Wave 2 (WaveBarrierIntroduction5)"), 2) << formationLines();
    EXPECT_EQ(gc(Peer::SERVER)->currentWave->zoom, 1.0f);
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveBarrierIntroduction5Test, TwoBeltsOfEightBarriersRunOppositeWaysAboveTheMiddle)
{
    startBench(2, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> belts = all<PathRunner>(peer);
        ASSERT_EQ(belts.size(), 2u);
        for (size_t b = 0; b < 2; ++b) {
            SCOPED_TRACE(b);
            // The first belt right to left at the middle, the second left to right 36 lower.
            const float s = b == 0 ? -1.0f : 1.0f;
            const float y = b == 0 ? 0.0f : -36.0f;
            PathRunner* belt = belts[b];
            EXPECT_EQ(belt->rate, 1.0f / 32.0f);
            EXPECT_TRUE(belt->bLoop);
            EXPECT_FLOAT_EQ(belt->angleOffset, -s * std::numbers::pi_v<float> / 2.0f);
            EXPECT_EQ(belt->getParent(), backLayer(peer));
            ASSERT_EQ(belt->path.segmentCount(), 1);
            V3 p[2], t[2];
            for (int32_t v = 0; v < 2; ++v)
                belt->path.getVertex(v, &p[v], &t[v]);
            EXPECT_EQ(p[0], V3(-440.0f * s, y + 50.0f, 0.0f));
            EXPECT_EQ(p[1], V3(440.0f * s, y + 50.0f, 0.0f));
            EXPECT_EQ(t[0], V3(200.0f * s, -100.0f, 0.0f));
            EXPECT_EQ(t[1], V3(200.0f * s, 100.0f, 0.0f));
        }

        const std::vector<Barrier5Type0*> barriers = exactly<Barrier5Type0>(peer);
        ASSERT_EQ(barriers.size(), 16u);
        auto drops = commandsByOwner<NavBezier>(peer);
        auto rides = commandsByOwner<NavOnPath>(peer);
        for (size_t i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            const size_t b = i / 8;
            const int32_t j = int32_t(i % 8);
            const float s = b == 0 ? -1.0f : 1.0f;
            Barrier5Type0* barrier = barriers[i];
            EXPECT_TRUE(barrier->bOptional);
            EXPECT_EQ(barrier->mount.rotationOffset, 0.0f);
            // Down from above the left half (first belt) or the right half onto the belt's line.
            ASSERT_EQ(drops[barrier].size(), 1u);
            NavBezier* drop = drops[barrier][0];
            V3 p[2], t[2];
            for (int32_t v = 0; v < 2; ++v)
                drop->curve.getVertex(v, &p[v], &t[v]);
            EXPECT_EQ(p[0], V3(b == 0 ? -200.0f : 200.0f, 276.0f, 0.0f));
            EXPECT_EQ(p[1], V3(s * HW * (float(j) / 4.0f - 1.0f), b == 0 ? 0.0f : -36.0f, 0.0f));
            EXPECT_EQ(t[0], V3(0.0f, -100.0f, 0.0f));
            EXPECT_EQ(t[1], V3(0.0f, -100.0f, 0.0f));
            EXPECT_EQ(drop->speed, 1.0f / 3.0f);
            EXPECT_TRUE(drop->bTimeBased);
            EXPECT_EQ(drop->duration, 2.0);
            // Then an eighth of the belt behind the one before, eased on.
            ASSERT_EQ(rides[barrier].size(), 1u);
            NavOnPath* ride = rides[barrier][0];
            EXPECT_EQ(ride->getRunner(), belts[b]);
            EXPECT_EQ(ride->offset, float(j) / 8.0f);
            EXPECT_EQ(ride->influenceInterpolation, 2);
            EXPECT_EQ(ride->influenceRate, 1.0f);
        }
    }
}

TEST_F(WaveBarrierIntroduction5Test, FourRowsOfFourCreaturesDiveInFromAlternateSidesAndHoldTheSwayingGrid)
{
    startBench(2, FORMATION_LINE);
    const float rowEntry[4] = {-360.0f, 360.0f, -200.0f, 200.0f};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 1u);
        GridFormation* grid = grids[0];
        EXPECT_EQ(grid->settings.knotsX, 4);
        EXPECT_EQ(grid->settings.knotsY, 4);
        EXPECT_EQ(grid->settings.gridWidth, 250.0f);
        EXPECT_EQ(grid->settings.gridHeight, 150.0f);
        EXPECT_EQ(grid->position, V3(0.0f, 120.0f, 0.0f));
        // The row queues start together 2.4 s after the build, the belts' at once; 0.1 s apart.
        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 6u);

        const std::vector<Quoblin*> creatures = exactly<Quoblin>(peer);
        ASSERT_EQ(creatures.size(), 16u);
        auto flyIns = commandsByOwner<NavBezier>(peer);
        auto holds = commandsByOwner<NavGlueToGrid>(peer);
        for (size_t i = 0; i < 16; ++i) {
            const int32_t r = int32_t(i / 4);
            const int32_t c = int32_t(i % 4);
            SCOPED_TRACE(testing::Message() << "row " << r << " creature " << c);
            const int32_t k = r % 2 == 0 ? 3 - c : c;
            Quoblin* q = creatures[i];
            EXPECT_EQ(q->bodyStyle, Quoblin::BODY_PLAIN);
            EXPECT_EQ(q->bodyFrame, 32 + 2 * r);
            EXPECT_EQ(q->lookMode, Quoblin::LOOK_AT_PLAYER);
            EXPECT_FALSE(q->bOptional);
            ASSERT_EQ(flyIns[q].size(), 1u);
            NavBezier* flyIn = flyIns[q][0];
            V3 p[2], t[2];
            for (int32_t v = 0; v < 2; ++v)
                flyIn->curve.getVertex(v, &p[v], &t[v]);
            EXPECT_EQ(p[0], V3(rowEntry[r], 276.0f, 0.0f));
            EXPECT_EQ(t[0], V3(0.0f, -100.0f, 0.0f));
            EXPECT_EQ(t[1], V3(r % 2 == 0 ? 100.0f : -100.0f, 0.0f, 0.0f));
            // The knot in the grid's own frame, moved to the post; the sway is sideways only.
            const V3 knot = grid->getKnotPosition(k, r, nullptr, true);
            EXPECT_FLOAT_EQ(p[1].y, knot.y + 120.0f);
            EXPECT_NEAR(p[1].x, knot.x, 50.0f);
            EXPECT_EQ(flyIn->duration, 1.5);
            EXPECT_EQ(flyIn->speed, 0.5f);
            ASSERT_EQ(holds[q].size(), 1u);
            NavGlueToGrid* hold = holds[q][0];
            EXPECT_EQ(hold->grid.as<GridFormation>(), grid);
            EXPECT_EQ(hold->column, k);
            EXPECT_EQ(hold->row, r);
            EXPECT_FALSE(hold->bUseLocalCoordinates);
            EXPECT_EQ(hold->influenceInterpolation, 2);
            EXPECT_EQ(hold->influenceRate, 2.0f);
        }
    }
    // By 6 s every creature sits on its knot of the swaying grid (bobbing by up to 4 about it).
    bench->step(48);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        auto holds = commandsByOwner<NavGlueToGrid>(peer);
        GridFormation* grid = all<GridFormation>(peer)[0];
        for (Quoblin* q : exactly<Quoblin>(peer)) {
            NavGlueToGrid* hold = holds[q].at(0);
            const V3 knot = grid->getKnotPosition(hold->column, hold->row, nullptr, false);
            EXPECT_NEAR(q->position.x, knot.x, 5.0f) << q->objectUID;
            EXPECT_NEAR(q->position.y, knot.y, 5.0f) << q->objectUID;
            EXPECT_FALSE(q->bIntangible) << q->objectUID;
        }
    }
}

TEST_F(WaveBarrierIntroduction5Test, ABarrierAtTheBeltsEndReappearsAtItsStart)
{
    startBench(2, FORMATION_LINE);
    // The seventh barrier of each belt rides three quarters of a lap ahead of the progress: near
    // the far end after 6 s, past it (at the start, beyond the other edge) after 10 s.
    const std::vector<Barrier5Type0*> barriers = exactly<Barrier5Type0>(Peer::SERVER);
    ASSERT_EQ(barriers.size(), 16u);
    const int32_t ids[2] = {barriers[6]->objectUID, barriers[14]->objectUID};
    const auto expectOnBelt = [&](float side) {
        for (Peer peer : bench->peers()) {
            const std::vector<PathRunner*> belts = all<PathRunner>(peer);
            for (size_t b = 0; b < 2; ++b) {
                SCOPED_TRACE(testing::Message() << "peer " << static_cast<int>(peer) << " belt " << b);
                auto* barrier = lookup<Barrier5Type0>(peer, ids[b]);
                ASSERT_NE(barrier, nullptr);
                const V3 at = belts[b]->getPosition(0.75f, nullptr);
                // A step's ride at most (a lap of about 900 units in 32 s).
                EXPECT_NEAR(barrier->position.x, at.x, 4.0f);
                EXPECT_NEAR(barrier->position.y, at.y, 4.0f);
                // The first belt ends on the left, the second on the right.
                const float s = b == 0 ? -1.0f : 1.0f;
                EXPECT_GT(barrier->position.x * s * side, 300.0f);
            }
        }
    };
    bench->step(48);
    expectOnBelt(1.0f);
    bench->step(32);
    expectOnBelt(-1.0f);
}

TEST_F(WaveBarrierIntroduction5Test, TheWaveEndsWithItsCreaturesWhileTheBarriersStillRide)
{
    startBench(2, FORMATION_LINE);
    bench->step(48);
    std::vector<int32_t> creatures;
    for (Quoblin* q : exactly<Quoblin>(Peer::SERVER))
        creatures.push_back(q->objectUID);
    ASSERT_EQ(creatures.size(), 16u);
    for (int32_t id : creatures)
        bench->onServer([&] { lookup<Enemy>(Peer::SERVER, id)->onKilled(nullptr); });
    bench->step();
    EXPECT_EQ(exactly<Barrier5Type0>(Peer::SERVER).size(), 16u) << "nobody shot a barrier";
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->wave == 3; }, 20.0));
    EXPECT_EQ(logged("Wave is now 3"), 2);
}

TEST(WaveBarrierIntroduction5CampaignTest, PlaysWaveTwoUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(2), WaveBarrierIntroduction5::staticClass());
    EXPECT_EQ(WaveBarrierIntroduction5::staticClass()->parent, Wave::staticClass());
    EXPECT_EQ(WaveBarrierIntroduction5::staticClass()->classId, 0xb14ca1d1u);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x8f95a35bu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveBarrierIntroduction5CreateWave"));
}

} // namespace wave_barrier_introduction5_test
