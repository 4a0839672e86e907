// The gun and the conveyor tracks on the enemy bench, played as global wave 21 at 800 x 480, zoom
// 1: the carrier's descent and the chaingun riding it; three looping tracks running by turns right
// to left and left to right, each fed eight creatures that dive to a slot a quarter of the half
// width apart (track 0 from x = 400 to -300) and then hold their place an eighth of the track
// apart; the carrier alone never holds the wave.
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_chaingun_introduction_test
{

using namespace trainwavetest;

const char* const FORMATION = "Wave 21 (WaveChaingunIntroduction): ";
// A quarter turn, used for the gun's heading and the tracks' angle offsets. Four of them make the
// full turn by which the heading check folds its sum: a gun facing down at 3 pi / 2 plus HALF_PI
// gives 2 pi, which folds to 0. std::remainder rounds to the nearest multiple, so a sum a hair
// below 2 pi also lands next to 0 and not next to 2 pi.
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

using WaveChaingunIntroductionTest = TrainWaveTest;

// Steps nothing after the start, so it checks the commands as queued and not a position reached on
// the way. The size and null checks are ASSERTs because the element behind them is used straight
// away.
TEST_F(WaveChaingunIntroductionTest, TheGunRidesTheCarrierDownIntoTheUpperHalf)
{
    startBench(21, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavFollower*> carriers = all<NavFollower>(peer);
        ASSERT_EQ(carriers.size(), 1u);
        NavFollower* carrier = carriers[0];
        EXPECT_EQ(carrier->parent, enemyLayer(peer));
        EXPECT_EQ(carrier->getNavigator()->orientationMode, 0);
        // From two half heights up (480) to half of one (120) in 5 s, leaving at 1.15 x 240 / 3.
        const std::vector<NavCommand*> queue = queueOf(carrier->getNavigator());
        // The descent is the whole queue: no later command leads the carrier away from its end
        // point.
        ASSERT_EQ(queue.size(), 1u);
        auto* descent = dynamic_cast<NavBezier*>(queue[0]);
        ASSERT_NE(descent, nullptr);
        EXPECT_EQ(descent->speed, 0.2f);
        EXPECT_TRUE(descent->bTimeBased);
        V3 from, fromTangent, to, toTangent;
        descent->curve.getVertex(0, &from, &fromTangent);
        descent->curve.getVertex(1, &to, &toTangent);
        EXPECT_EQ(from, V3(0.0f, 480.0f, 0.0f));
        // About -92, so the carrier sets off downwards. The value is worked out in double and
        // narrowed once at the end; float arithmetic throughout could round differently and miss
        // the exact comparison.
        EXPECT_EQ(fromTangent, V3(0.0f, float(240.0 * 1.15 / -3.0), 0.0f));
        EXPECT_EQ(to, V3(0.0f, 120.0f, 0.0f));
        EXPECT_EQ(toTangent, V3(0.0f, -1.0f, 0.0f));

        const std::vector<Chaingun*> guns = all<Chaingun>(peer);
        ASSERT_EQ(guns.size(), 1u);
        Chaingun* gun = guns[0];
        EXPECT_EQ(gun->parent, enemyLayer(peer));
        EXPECT_EQ(gun->acquireTargetDelay, 4.0);
        EXPECT_EQ(gun->interBurstDelay, 0.25);
        EXPECT_EQ(gun->shotsPerBurst, 8);
        // Facing down (the heading wraps into [0, 2 pi)).
        EXPECT_NEAR(std::remainder(gun->heading.value + HALF_PI, 4.0f * HALF_PI), 0.0f, 1e-5f);
        // The seat is read as the navigator's previous command, not from the queue. Its position
        // is zero and its parent is the carrier, which puts the gun on the carrier's origin.
        NavCommand* seat = gun->getNavigator()->getPreviousCommand();
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat->position, V3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(seat->pParent.get(), carrier);
    }
}

// Objects are matched by index alone: track i goes with runner i, stream i and seats 8 * i to 8 *
// i + 7, so seat 13 is creature 5 of track 1. If the wave set up its tracks in another order,
// creatures would be held against the wrong row of the table.
TEST_F(WaveChaingunIntroductionTest, ThreeTracksEachFedEightCreaturesThatDiveToTheirSlotsAndRideOn)
{
    startBench(21, FORMATION);
    struct Track {
        float y;
        // Running direction: -1 from right to left, 1 from left to right. It mirrors the path's x,
        // its tangents and the angle offset.
        float s;
        // The x at which all eight creatures of the track start their dive.
        float entryX;
        int32_t frame;
        // Where creatures 0 to 7 dive to.
        float landing[8];
    };
    // Rows lie 48 apart in height, with entries 200 apart across and frames 4 apart. Landings
    // follow s * (-400 + 100 * j): creature 2 lands at 200 on track 0 and at -200 on track 1.
    const Track tracks[3] = {
        {60.0f, -1.0f, -200.0f, 7, {400, 300, 200, 100, 0, -100, -200, -300}},
        {12.0f, 1.0f, 0.0f, 11, {-400, -300, -200, -100, 0, 100, 200, 300}},
        {-36.0f, -1.0f, 200.0f, 15, {400, 300, 200, 100, 0, -100, -200, -300}},
    };
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> runners = all<PathRunner>(peer);
        const std::vector<EnemyQueueTimed*> streams = all<EnemyQueueTimed>(peer);
        const std::vector<NavOnPath*> seats = all<NavOnPath>(peer);
        ASSERT_EQ(runners.size(), 3u);
        ASSERT_EQ(streams.size(), 3u);
        ASSERT_EQ(seats.size(), 24u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "track " << i);
            const Track& t = tracks[i];
            PathRunner* runner = runners[i];
            EXPECT_EQ(runner->mode, 0);
            EXPECT_EQ(runner->rate, 0.03125f);
            // The sign is opposite to the running direction: +pi / 2 on tracks 0 and 2, -pi / 2 on
            // track 1.
            EXPECT_EQ(runner->angleOffset, -t.s * HALF_PI);
            EXPECT_TRUE(runner->bLoop);
            // Looping belongs to the runner, not to the path, which stays open: its ends lie 880
            // apart, each 40 beyond a side edge.
            EXPECT_FALSE(runner->path.bLooping);
            EXPECT_EQ(runner->parent, backLayer(peer));
            // A shallow dip. Track 0 runs from (440, 110) through (0, 10) to (-440, 110), so the
            // row's y of 60 is halfway between the ends and the middle.
            EXPECT_EQ(verticesOf(runner), (std::vector<V3>{{-t.s * 440.0f, t.y + 50.0f, 0.0f},
                                                           {0.0f, t.y - 50.0f, 0.0f},
                                                           {t.s * 440.0f, t.y + 50.0f, 0.0f}}));
            for (const V3& tangent : tangentsOf(runner))
                EXPECT_EQ(tangent, V3(200.0f * t.s, 0.0f, 0.0f));
            EXPECT_EQ(streams[i]->parent, enemyLayer(peer));
            EXPECT_EQ(streams[i]->separationDelayMin, 0.1);
            EXPECT_EQ(streams[i]->separationDelayMax, 0.1);
            for (size_t j = 0; j < 8; ++j) {
                SCOPED_TRACE(j);
                NavOnPath* seat = seats[8 * i + j];
                EXPECT_EQ(seat->getRunner(), runner);
                // Offsets run from 0 to 0.875, which leaves an eighth between the last creature
                // and the first one on the next lap too. Eighths are exact in float, so plain
                // equality holds.
                EXPECT_EQ(seat->offset, float(j) / 8.0f);
                EXPECT_EQ(seat->influenceInterpolation, 2);
                EXPECT_EQ(seat->influenceRate, 1.0f);
                GameObject* creature = seat->getOwner();
                ASSERT_NE(creature, nullptr);
                // A checkerboard of kinds: creatures 1, 3, 5 and 7 are Quoblins on tracks 0 and 2,
                // creatures 0, 2, 4 and 6 on track 1. The class check must be fatal, since the
                // static_cast after it relies on it.
                if ((i + j) % 2 == 1) {
                    ASSERT_EQ(creature->getClass(), Quoblin::staticClass());
                    auto* grown = static_cast<Quoblin*>(creature);
                    EXPECT_EQ(grown->bodyStyle, 0);
                    EXPECT_EQ(grown->bodyFrame, t.frame);
                    EXPECT_EQ(grown->lookMode, 2);
                } else {
                    EXPECT_EQ(creature->getClass(), Quobling::staticClass());
                }
                Navigator* navigator = seat->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 1);
                // Order matters here: the dive comes first and the seat on the track second, so
                // the creature reaches its slot before it starts to ride.
                const std::vector<NavCommand*> queue = queueOf(navigator);
                ASSERT_EQ(queue.size(), 2u);
                EXPECT_EQ(queue[1], seat);
                auto* dive = dynamic_cast<NavBezier*>(queue[0]);
                ASSERT_NE(dive, nullptr);
                EXPECT_EQ(dive->speed, 1.0f / 3.0f);
                EXPECT_TRUE(dive->bTimeBased);
                EXPECT_EQ(dive->duration, 2.0);
                V3 from, fromTangent, to, toTangent;
                dive->curve.getVertex(0, &from, &fromTangent);
                dive->curve.getVertex(1, &to, &toTangent);
                // 276 is 36 above the top edge (240), so the creatures start out of view.
                EXPECT_EQ(from, V3(t.entryX, 276.0f, 0.0f));
                EXPECT_EQ(to, V3(t.landing[j], t.y, 0.0f));
                EXPECT_EQ(fromTangent, V3(0.0f, -100.0f, 0.0f));
                EXPECT_EQ(toTangent, V3(0.0f, -100.0f, 0.0f));
            }
        }
    }
}

// Kills all targets but one, checks that the wave holds, then kills the last. The carrier is never
// killed, so the change to wave 22 shows that it does not count.
TEST_F(WaveChaingunIntroductionTest, TheWaveEndsWithTheGunAndTheCreaturesWhileTheCarrierStays)
{
    startBench(21, FORMATION);
    // Replaced only after the bench has started, so wave 21 is already chosen and just the
    // following wave becomes the plain base Wave.
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave::staticClass();
    };
    // All eight creatures of each track are out after 0.8 s.
    bench->step(int(1.0 / EnemyBench::STEP));
    NavFollower* carrier = all<NavFollower>(Peer::SERVER).at(0);
    std::vector<Enemy*> targets;
    // Besides the carrier, NavEnemy objects are left out, which leaves the gun and 3 x 8
    // creatures. The list is gathered before the first kill, so its last entry is still alive when
    // its turn comes.
    for (Enemy* e : all<Enemy>(Peer::SERVER))
        if (e->bRequired && e != carrier && !dynamic_cast<NavEnemy*>(e)) targets.push_back(e);
    ASSERT_EQ(targets.size(), 25u) << "the gun and 24 creatures";
    // Stops one short of the end: 24 of the 25 die here.
    for (size_t k = 0; k + 1 < targets.size(); ++k)
        bench->onServer([&] { targets[k]->onKilled(nullptr); });
    // Gives the controller a few steps in which it could wrongly move on.
    bench->step(4);
    EXPECT_EQ(gc(Peer::SERVER)->wave, 21) << "one creature is left";
    bench->onServer([&] { targets.back()->onKilled(nullptr); });
    EXPECT_TRUE(bench->stepUntil([&] { return gc(Peer::SERVER)->wave == 22; }, 10.0));
}

} // namespace wave_chaingun_introduction_test
