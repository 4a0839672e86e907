// The four-lane merge on the enemy bench, played as global wave 26 on a 1024 x 768 screen at zoom 1
// (half height 384): the formation every peer and a late joiner build alike without a shared draw,
// the whole-unit lane heights, each column's kinds, looks and crossings with the lanes' directions
// flipping by phase, and the holder letting out one phase at a time, a column a second.
#include "game/waves/lanes/Wave4LaneCrossing.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/lanes/LaneWaveBench.h"

namespace wave4_lane_crossing_test
{

using namespace lanewavetest;

// The counts can be checked by hand: 48 columns of four members give 192 = 80 + 100 + 12, and the
// 48 columns and 5 queues bring that to 245. The tests wait for this text in the log, so a changed
// count or probe name shows up as a timed-out wait.
const char* const FORMATION = "Wave 26 (Wave4LaneCrossingProbe): 245 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, "
                              "48 NavEnemy, 80 Quoblin, 100 Quobling, 12 UfoPilotBomber";

class Wave4LaneCrossingProbe : public Wave4LaneCrossing
{
    ZEQ_DECLARE_CLASS();

public:
    // Runs the real build unchanged inside recordBuild, which is what the draw count is later read
    // from.
    void local_createWave() override
    {
        recordBuild([this] { Wave4LaneCrossing::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave4LaneCrossingProbe, Wave4LaneCrossing);

using Wave4LaneCrossingTest = LaneWaveTest;

TEST_F(Wave4LaneCrossingTest, EveryPeerAndALateJoinerBuildTheFourPhasesWithoutADraw)
{
    makeBench(26, 1024, 768, NetRole::GAME_LAN);
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave4LaneCrossingProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Four-lane Merge"));
    // Two matching lines are needed because the server and the client each log their own build.
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    // No eggs are in this formation, so buildDraws subtracts nothing here.
    EXPECT_EQ(buildDraws(), 0);
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

// Needs no bench, since laneHeight is static and depends only on the lane index and the half
// height.
TEST(Wave4LaneCrossingLanesTest, LanesLieAtWholeUnitsFromATenthBelowTheCentreToTwoThirdsUp)
{
    struct Row {
        float halfHeight;
        float lanes[4];
    };
    // The lanes fit -0.1, 0.15, 0.4 and 0.65 of the half height, with the fraction cut off towards
    // zero. Only 384 shows the cut: -38.4 gives -38 (rounding down would give -39) and 57.6 gives
    // 57 (rounding to nearest would give 58). The other two rows come out whole.
    const Row rows[] = {{384.0f, {-38.0f, 57.0f, 153.0f, 249.0f}},
                        {240.0f, {-24.0f, 36.0f, 96.0f, 156.0f}},
                        {300.0f, {-30.0f, 45.0f, 120.0f, 195.0f}}};
    for (const Row& row : rows)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Wave4LaneCrossing::laneHeight(k, row.halfHeight), row.lanes[k]) << row.halfHeight << " " << k;
}

TEST_F(Wave4LaneCrossingTest, EachColumnCrossesOnFourLanesWithItsKindsAndTheDirectionsFlipByPhase)
{
    startProbeOn(Wave4LaneCrossingProbe::staticClass(), 26, FORMATION, 1024, 768);
    const float lanes[4] = {-38.0f, 57.0f, 153.0f, 249.0f};
    // +1 left to right, by phase and lane.
    const float directions[4][4] = {{-1, 1, -1, 1}, {1, -1, 1, -1}, {-1, 1, -1, 1}, {1, -1, 1, -1}};
    // Half the width is 512, so crossings begin and end at 563.2, beyond the screen's edge. The
    // product is taken in double and then narrowed because the points are compared exactly below.
    const float end = float(1.1 * 512.0);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<EnemyQueueKeepN*> holders = all<EnemyQueueKeepN>(peer);
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders[0]->numberN, 1);
        EXPECT_EQ(holders[0]->parent, enemyLayer(peer));
        const std::vector<EnemyQueueTimed*> phases = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(phases.size(), 4u);
        for (EnemyQueueTimed* phase : phases) {
            // One column per batch and equal minimum and maximum delays leave a fixed beat of one
            // column a second.
            EXPECT_EQ(phase->batchCount, 1);
            EXPECT_FALSE(phase->bForceSpawnIfEmpty);
            EXPECT_EQ(phase->separationDelayMin, 1.0);
            EXPECT_EQ(phase->separationDelayMax, 1.0);
        }
        // Only objects whose class is NavEnemy itself count as columns; subclasses would upset
        // both the count and the indexing by n.
        const std::vector<NavEnemy*> columns = exactly<NavEnemy>(peer);
        ASSERT_EQ(columns.size(), 48u);
        int32_t young = 0, grown = 0, bombers = 0;
        for (int32_t n = 0; n < 48; ++n) {
            // Relies on columns coming phase by phase: n = 29 is column 5 of phase 2.
            const int32_t p = n / 12, j = n % 12;
            std::vector<Enemy*> members;
            columns[size_t(n)]->forEachMember([&](Enemy* m) { members.push_back(m); });
            ASSERT_EQ(members.size(), 4u) << n;
            for (int32_t k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "phase " << p << " column " << j << " lane " << k);
                Enemy* member = members[size_t(k)];
                // The order of the cases matters, as the first match wins. Column 6 has young on
                // lanes 0, 1 and 2 (6 divides by 1, 2 and 3) and a bomber on lane 3 (6 % 4 is 2).
                // Lane 0 is young in every column.
                if (j % (k + 1) == 0) {
                    EXPECT_EQ(member->getClass(), Quobling::staticClass());
                    ++young;
                } else if (k == 3 && j % 4 == 2) {
                    EXPECT_EQ(member->getClass(), UfoPilotBomber::staticClass());
                    ++bombers;
                } else {
                    auto* creature = dynamic_cast<Quoblin*>(member);
                    ASSERT_NE(creature, nullptr);
                    EXPECT_EQ(creature->bodyStyle, Quoblin::BODY_PLAIN);
                    // Runs from 30 (phase 0, lane 1) down to 2 (phase 3, lane 3).
                    EXPECT_EQ(creature->bodyFrame, 8 * (4 - p) - 2 * k);
                    EXPECT_EQ(creature->lookMode, Quoblin::LOOK_AT_PLAYER);
                    ++grown;
                }
                Navigator* navigator = member->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 0);
                NavBezier* crossing = current<NavBezier>(navigator);
                ASSERT_NE(crossing, nullptr);
                // Time based, so 0.125 of the curve per second makes a crossing last 8 s.
                EXPECT_EQ(crossing->speed, 0.125f);
                EXPECT_TRUE(crossing->bTimeBased);
                EXPECT_EQ(crossing->curveEasing, 11);
                // The sign is -1 where phase plus lane is even: phase 0, lane 0 runs from x =
                // 563.2 to -563.2.
                const float s = directions[p][k];
                std::vector<V3> tangents;
                EXPECT_EQ(pointsOf(crossing->curve, &tangents),
                          (std::vector<V3>{V3(-s * end, lanes[k], 0.0f), V3(s * end, lanes[k], 0.0f)}));
                EXPECT_EQ(tangents, (std::vector<V3>(2, V3(400.0f * s, 100.0f * s, 0.0f))));
                const std::vector<NavCommand*> rest = queued<NavCommand>(navigator);
                ASSERT_FALSE(rest.empty());
                EXPECT_NE(dynamic_cast<NavKill*>(rest.back()), nullptr) << "removed on the far side";
            }
        }
        // Per phase the young number 12 + 6 + 4 + 3 = 25 over the four lanes, and the bombers 3
        // (columns 2, 6 and 10); the grown are the remaining 20 of 48.
        EXPECT_EQ(young, 100);
        EXPECT_EQ(grown, 80);
        EXPECT_EQ(bombers, 12);
    }
}

TEST_F(Wave4LaneCrossingTest, APhaseLetsAColumnOutEverySecondAndTheNextWaitsUntilItIsGone)
{
    startProbeOn(Wave4LaneCrossingProbe::staticClass(), 26, FORMATION, 1024, 768);
    EnemyQueueKeepN* holder = all<EnemyQueueKeepN>(Peer::SERVER)[0];
    const std::vector<EnemyQueueTimed*> phases = all<EnemyQueueTimed>(Peer::SERVER);
    // Ids are kept instead of pointers because phases disappear during the test, and a lookup then
    // gives null.
    std::vector<int32_t> ids;
    for (EnemyQueueTimed* phase : phases)
        ids.push_back(phase->objectUID);
    // The phases out of the holder on the server, by index.
    const auto out = [&] {
        // A phase counts as out once its parent is the holder; one that is gone or still held is
        // skipped.
        std::vector<int32_t> released;
        for (int32_t i = 0; i < 4; ++i) {
            auto* phase = lookup<EnemyQueueTimed>(Peer::SERVER, ids[size_t(i)]);
            if (phase && phase->parent == holder) released.push_back(i);
        }
        return released;
    };
    // Dereferences the lookup unchecked, so call it only for a phase that still exists.
    const auto held = [&](int32_t i) { return lookup<EnemyQueueTimed>(Peer::SERVER, ids[size_t(i)])->countHeld(); };
    // The first phase and its first column at once, then a column a second.
    bench->step(2);
    ASSERT_EQ(out(), std::vector<int32_t>{0});
    EXPECT_EQ(held(0), 11);
    // Eight steps make one second, enough for one more column to leave.
    bench->step(8);
    EXPECT_EQ(held(0), 10);
    for (int32_t p = 1; p < 4; ++p) {
        SCOPED_TRACE(p);
        // A phase's last column leaves 11 s after its first and takes 8 s to cross.
        double seconds = 0.0;
        ASSERT_TRUE(bench->stepUntil(
            [&] {
                // Time is summed inside the condition, which also checks the one-phase limit each
                // time it is evaluated.
                seconds += EnemyBench::STEP;
                EXPECT_LE(out().size(), 1u) << "one phase at a time";
                return lookup<EnemyQueueTimed>(Peer::SERVER, ids[size_t(p - 1)]) == nullptr;
            },
            30.0));
        // A phase lasts about 11 + 8 = 19 s. The first has already run ten steps (1.25 s) when
        // counting starts, leaving about 17.75 s, and later ones only two steps, so 17 is a lower
        // bound for all three rounds.
        EXPECT_GT(seconds, 17.0);
        bench->step(2);
        EXPECT_EQ(out(), std::vector<int32_t>{p});
        EXPECT_EQ(held(p), 11);
        bench->game->expectSameObjects(Peer::CLIENT);
    }
}

} // namespace wave4_lane_crossing_test
