// The quartet on the enemy bench, played as global wave 41 through the start-wave switch on an
// 800 x 480 screen at zoom 1: the formation every peer and a late joiner build alike, the closed
// loop and the two looping tracks, the entries and seats, and the runners turning once in 32 s
// with their riders on their seats, wrapping round the ends of the tracks.
#include "game/waves/traffic/Wave4Astronauts.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/astronaut/Astronaut5.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave4_astronauts_test
{

using namespace plainwavetest;

const char* const FORMATION_LINE =
    "Wave 41 (Wave4Astronauts): 25 objects: 4 Astronaut5, 2 EnemyQueueTimed, 3 PathRunner, 16 Quobling";
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

using Wave4AstronautsTest = PlainWaveTest;

std::vector<V3> verticesOf(const PathRunner* runner)
{
    std::vector<V3> points;
    for (int32_t v = 0; v <= runner->path.segmentCount(); ++v) {
        V3 at;
        runner->path.getVertex(v, &at, nullptr);
        points.push_back(at);
    }
    return points;
}

TEST_F(Wave4AstronautsTest, PeersAndALateJoinerBuildTheSameQuartet)
{
    makeBench(41, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Quoblinaut Quartet"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(Wave4AstronautsTest, AClosedLoopAboveAndTwoLoopingTracksRunningOppositeWays)
{
    startBench(41, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> runners = all<PathRunner>(peer);
        ASSERT_EQ(runners.size(), 3u);
        struct Row {
            int32_t mode;
            float angleOffset;
            std::vector<V3> points;
        };
        // At 800 x 480: the loop round (+-200, 192) and (+-200, 96), closed by its first point;
        // the tracks from 1.1 x 400 beyond one edge to the other, 50 below their line at the ends
        // and 50 above it in the middle, at -0.25 x 240 and -0.15 x 240.
        const Row rows[3] = {
            {2, 0.0f, {V3(200, 192, 0), V3(200, 96, 0), V3(-200, 96, 0), V3(-200, 192, 0), V3(200, 192, 0)}},
            {0, HALF_PI, {V3(440, -110, 0), V3(0, -10, 0), V3(-440, -110, 0)}},
            {0, -HALF_PI, {V3(-440, -86, 0), V3(0, 14, 0), V3(440, -86, 0)}},
        };
        for (size_t p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(runners[p]->mode, rows[p].mode);
            EXPECT_EQ(runners[p]->rate, 0.03125f);
            EXPECT_EQ(runners[p]->angleOffset, rows[p].angleOffset);
            EXPECT_TRUE(runners[p]->bLoop);
            EXPECT_EQ(runners[p]->parent, backLayer(peer));
            const std::vector<V3> points = verticesOf(runners[p]);
            ASSERT_EQ(points.size(), rows[p].points.size());
            for (size_t v = 0; v < points.size(); ++v) {
                EXPECT_NEAR(points[v].x, rows[p].points[v].x, 1e-3f) << v;
                EXPECT_NEAR(points[v].y, rows[p].points[v].y, 1e-3f) << v;
            }
        }
        // The loop closes: the tracks stay open, wrapping only through their loop flag.
        EXPECT_TRUE(runners[0]->path.bLooping);
        EXPECT_FALSE(runners[1]->path.bLooping);
        EXPECT_FALSE(runners[2]->path.bLooping);
    }
}

TEST_F(Wave4AstronautsTest, AstronautsAndCreaturesEnterAndTakeTheirSeats)
{
    startBench(41, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> runners = all<PathRunner>(peer);
        const std::vector<Astronaut5*> astronauts = all<Astronaut5>(peer);
        ASSERT_EQ(astronauts.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            Navigator* navigator = astronauts[i]->getNavigator();
            EXPECT_EQ(navigator->orientationMode, 1);
            EXPECT_EQ(astronauts[i]->parent, enemyLayer(peer));
            auto* entry = dynamic_cast<NavBezier*>(static_cast<ZeqBase*>(navigator->firstChild));
            ASSERT_NE(entry, nullptr);
            V3 start;
            entry->curve.getVertex(0, &start, nullptr);
            EXPECT_EQ(start, V3(-200.0f + 100.0f * float(i), 312.0f, 0.0f));
            EXPECT_DOUBLE_EQ(entry->duration, 0.1);
            auto* seat = dynamic_cast<NavOnPath*>(static_cast<ZeqBase*>(navigator->lastChild));
            ASSERT_NE(seat, nullptr);
            EXPECT_EQ(seat->getRunner(), runners[0]);
            EXPECT_EQ(seat->offset, 0.25f * float(i));
            EXPECT_EQ(seat->influenceInterpolation, 6);
            EXPECT_EQ(seat->influenceRate, 0.25f);
        }
        const std::vector<EnemyQueueTimed*> streams = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(streams.size(), 2u);
        for (size_t q = 0; q < 2; ++q) {
            SCOPED_TRACE(q);
            EXPECT_EQ(streams[q]->separationDelayMin, 0.1);
            EXPECT_EQ(streams[q]->separationDelayMax, 0.1);
            EXPECT_EQ(streams[q]->parent, enemyLayer(peer));
        }
        // Every creature's seat: an eighth of its track after the one before.
        const std::vector<NavOnPath*> seats = all<NavOnPath>(peer);
        ASSERT_EQ(seats.size(), 20u);
        for (size_t c = 0; c < 16; ++c) {
            SCOPED_TRACE(c);
            NavOnPath* seat = seats[4 + c];
            const size_t stream = c / 8;
            const size_t j = c % 8;
            EXPECT_EQ(seat->getRunner(), runners[1 + stream]);
            EXPECT_EQ(seat->offset, float(j) / 8.0f);
            EXPECT_EQ(seat->influenceInterpolation, 2);
            EXPECT_EQ(seat->influenceRate, 1.0f);
            Navigator* navigator = seat->getNavigator();
            EXPECT_EQ(navigator->orientationMode, 1);
            auto* swoop = dynamic_cast<NavBezier*>(static_cast<ZeqBase*>(navigator->firstChild));
            ASSERT_NE(swoop, nullptr);
            EXPECT_DOUBLE_EQ(swoop->duration, 2.0);
            V3 from, to;
            swoop->curve.getVertex(0, &from, nullptr);
            swoop->curve.getVertex(1, &to, nullptr);
            // Stream L from the upper left to x = 400 ... -300 on its line; stream R mirrored.
            const float d = stream == 0 ? -1.0f : 1.0f;
            EXPECT_EQ(from, V3(200.0f * d, 276.0f, 0.0f));
            EXPECT_EQ(to, V3(-d * (1.0f - 0.25f * float(j)) * 400.0f, stream == 0 ? -60.0f : -36.0f, 0.0f));
        }
    }
}

TEST_F(Wave4AstronautsTest, RunnersTurnOnceIn32SecondsWithTheirRidersOnTheirSeats)
{
    startBench(41, FORMATION_LINE);
    const std::vector<PathRunner*> runners = all<PathRunner>(Peer::SERVER);
    ASSERT_EQ(runners.size(), 3u);
    const float before = runners[0]->progress;
    // Past one whole turn: every runner wrapped round its end and goes on.
    bench->step(int(33.0 / EnemyBench::STEP));
    for (PathRunner* runner : runners) {
        EXPECT_NEAR(runner->progress, std::fmod(before + 33.0f / 32.0f, 1.0f), 0.01f);
        EXPECT_NEAR(bench->twin(runner)->progress, runner->progress, 1e-4f);
    }
    // Each rider's navigator holds it on its seat (an astronaut sways about that point as it
    // breathes), on every peer.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        for (NavOnPath* seat : all<NavOnPath>(peer)) {
            GameObject* rider = seat->getOwner();
            ASSERT_NE(rider, nullptr);
            ASSERT_EQ(seat->getNavigator()->getActiveCommand(), seat);
            // Where the seat is now, or a step ago: a rider may have read its runner before the
            // runner's own step.
            PathRunner* runner = seat->getRunner();
            const V3 at = runner->getPosition(seat->offset, nullptr);
            const V3 before = runner->getPosition(seat->offset - runner->rate * float(EnemyBench::STEP), nullptr);
            const V3 held = seat->getNavigator()->position;
            const float off =
                std::fmin(std::hypot(held.x - at.x, held.y - at.y), std::hypot(held.x - before.x, held.y - before.y));
            EXPECT_LT(off, 1.0f) << seat->offset;
        }
    }
}

TEST(Wave4AstronautsCampaignTest, PlaysWaveFortyOneUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(41), Wave4Astronauts::staticClass());
    EXPECT_EQ(Wave4Astronauts::staticClass()->classId, 0xa806a45bu);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x0ed3eb25u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave4AstronautsCreateWave"));
}

} // namespace wave4_astronauts_test
