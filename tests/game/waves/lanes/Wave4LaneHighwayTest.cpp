// The highway on the enemy bench, played as global wave 65 on a 1024 x 768 screen at zoom 1 (half
// sizes 512 x 384): the formation every peer and a late joiner build alike without a shared draw,
// the follower's closed loop, each lane's units, looks and drive in the follower's frame, and all
// four lanes letting out their traffic together, each at its own pace.
#include "game/waves/lanes/Wave4LaneHighway.h"

#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/lanes/LaneWaveBench.h"

#include <cmath>

namespace wave4_lane_highway_test
{

using namespace lanewavetest;

// Builds the real wave through a probe subclass and holds the resulting objects against a table of
// four lanes written out by hand. The formation line serves both as the signal that a build is
// finished and as the census of what it made. The second test reads the freshly built commands
// without stepping further, while the third steps the bench and measures movement. Both match
// queues and drives to the table by index, so they need the build to create the lanes top down and
// the units of a lane in turn.
const char* const FORMATION = "Wave 65 (Wave4LaneHighwayProbe): 137 objects: 3 EggShellBonus, 4 EnemyQueueTimed, "
                              "1 NavFollower, 24 Quoblin, 6 QuoblinHeavy, 96 Quobling, 3 UfoPilotZapper";

class Wave4LaneHighwayProbe : public Wave4LaneHighway
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        // The wave's own build runs unchanged inside recordBuild, which is what lets buildDraws
        // report on it afterwards.
        recordBuild([this] { Wave4LaneHighway::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave4LaneHighwayProbe, Wave4LaneHighway);

// The lanes, top down.
struct Lane {
    int32_t units;
    // Seconds between two units of the lane. Units times interval comes to 48 in each lane (3 x
    // 16, 6 x 8, 24 x 2, 96 x 0.5).
    double interval;
    // Units a second in the follower's frame. With the interval it gives the gap between
    // neighbours: 25 x 16 = 400 in the top lane, 200 x 0.5 = 100 in the bottom one.
    float speed;
    float height;
    const ClassRecord* kind;
};
const Lane LANES[4] = {{3, 16.0, 25.0f, 284.0f, EggShellBonus::staticClass()},
                       {6, 8.0, 50.0f, 234.0f, QuoblinHeavy::staticClass()},
                       {24, 2.0, 100.0f, 174.0f, Quoblin::staticClass()},
                       {96, 0.5, 200.0f, 104.0f, Quobling::staticClass()}};
// Half the length of a drive: 563.2, which is 51.2 beyond the side edges at 512. The product is
// taken in double and narrowed once, as the positions below are compared exactly.
const float END = float(1.1 * 512.0);

using Wave4LaneHighwayTest = LaneWaveTest;

TEST_F(Wave4LaneHighwayTest, EveryPeerAndALateJoinerBuildTheHighwayWithoutADraw)
{
    makeBench(65, 1024, 768, NetRole::GAME_LAN);
    // Set before the wave starts, so that the probe is built whatever wave number is asked for.
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave4LaneHighwayProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Four-lane Highway"));
    // Two lines are awaited, one from each peer's build, before anything is compared.
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(buildDraws(), 0);
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave4LaneHighwayTest, EveryUnitWaitsBeyondTheLeftEdgeOnItsLaneAndDrivesAcrossInTheFollowersFrame)
{
    startProbeOn(Wave4LaneHighwayProbe::staticClass(), 65, FORMATION, 1024, 768);
    for (int32_t l = 0; l < 4; ++l)
        EXPECT_EQ(Wave4LaneHighway::laneHeight(l, 384.0f), LANES[l].height) << l;
    // 240.5 - 100 gives 140.5 and the fraction is dropped. The half height of 384 used above
    // leaves no fraction, so it could not show this.
    EXPECT_EQ(Wave4LaneHighway::laneHeight(0, 240.5f), 140.0f) << "cut towards zero";
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The follower: a closed loop 25 units either side, once round in 8 s, for ever.
        const std::vector<NavFollower*> followers = all<NavFollower>(peer);
        ASSERT_EQ(followers.size(), 1u);
        NavFollower* follower = followers[0];
        Navigator* loopNavigator = follower->getNavigator();
        EXPECT_EQ(loopNavigator->orientationMode, 4);
        EXPECT_EQ(loopNavigator->loopMode, 1);
        NavBezier* loop = current<NavBezier>(loopNavigator);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->speed, 0.125f);
        std::vector<V3> tangents;
        EXPECT_EQ(pointsOf(loop->curve, &tangents),
                  (std::vector<V3>{V3(25.0f, 0.0f, 0.0f), V3(-25.0f, 0.0f, 0.0f), V3(25.0f, 0.0f, 0.0f)}));
        // The loop leaves its right-hand point straight down. Equal first and last tangents on
        // equal end points make the join smooth when the loop comes round.
        EXPECT_EQ(tangents.front(), V3(0.0f, -50.0f, 0.0f));
        EXPECT_EQ(tangents.back(), tangents.front()) << "closed by its first point";

        const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(peer);
        ASSERT_EQ(queues.size(), 4u);
        const std::vector<NavGoto*> drives = all<NavGoto>(peer);
        ASSERT_EQ(drives.size(), 129u);
        // Runs on across the lanes, as drives holds the commands in build order: lane 1 begins at
        // drives[3], lane 2 at drives[9] and lane 3 at drives[33].
        size_t next = 0;
        for (int32_t l = 0; l < 4; ++l) {
            const Lane& lane = LANES[l];
            EXPECT_EQ(queues[size_t(l)]->parent, enemyLayer(peer));
            // Equal bounds leave the delay no spread, so the units of a lane come at a fixed
            // interval.
            EXPECT_EQ(queues[size_t(l)]->separationDelayMin, lane.interval);
            EXPECT_EQ(queues[size_t(l)]->separationDelayMax, lane.interval);
            EXPECT_EQ(queues[size_t(l)]->batchCount, 1);
            for (int32_t i = 0; i < lane.units; ++i, ++next) {
                SCOPED_TRACE(testing::Message() << "lane " << l << " unit " << i);
                NavGoto* drive = drives[next];
                GameObject* unit = drive->getOwner();
                ASSERT_NE(unit, nullptr);
                EXPECT_EQ(unit->getClass(), lane.kind);
                Navigator* navigator = drive->getNavigator();
                EXPECT_EQ(navigator->orientationMode, 1);
                // The wait has already been taken up when the build is done, so it is found as the
                // previous command.
                const NavCommand* wait = navigator->getPreviousCommand();
                ASSERT_NE(wait, nullptr);
                EXPECT_EQ(wait->position, V3(-END, lane.height, 0.0f));
                // Without a parent the waiting point stands still in the world, while the drive
                // hangs on the follower and takes up its sway at once.
                EXPECT_EQ(wait->getParentObject(), nullptr);
                EXPECT_EQ(drive->to, V3(END, lane.height, 0.0f));
                EXPECT_EQ(drive->speed, lane.speed);
                EXPECT_FALSE(drive->bTimeBased);
                EXPECT_EQ(drive->getParentObject(), follower);
                EXPECT_EQ(drive->influenceInterpolation, 0) << "no ramp";
                EXPECT_NE(dynamic_cast<NavKill*>(queued<NavCommand>(navigator).back()), nullptr);
                if (auto* egg = dynamic_cast<EggShellBonus*>(unit)) {
                    auto* zapper = dynamic_cast<UfoPilotZapper*>(egg->getContents());
                    ASSERT_NE(zapper, nullptr);
                    EXPECT_EQ(zapper->getNavigator()->orientationMode, 2);
                    EXPECT_EQ(zapper->getNavigator()->loopMode, 2);
                    EXPECT_EQ(queued<NavCurveFollow>(zapper->getNavigator()).size(), 1u);
                } else if (auto* creature = dynamic_cast<Quoblin*>(unit)) {
                    const bool bHeavy = l == 1;
                    EXPECT_EQ(creature->bodyStyle, bHeavy ? Quoblin::BODY_PILOT : Quoblin::BODY_PLAIN);
                    EXPECT_EQ(creature->faceStyle, bHeavy ? 1 : 0);
                    EXPECT_EQ(creature->bodyFrame, i);
                    EXPECT_EQ(creature->lookMode, Quoblin::LOOK_AT_PLAYER);
                }
            }
        }
    }
}

TEST_F(Wave4LaneHighwayTest, AllFourLanesStartTogetherEachAtItsOwnPaceFromTheirWaitingPoints)
{
    startProbeOn(Wave4LaneHighwayProbe::staticClass(), 65, FORMATION, 1024, 768);
    const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(Peer::SERVER);
    // Each lane's first unit at once, at its waiting point beyond the left edge.
    bench->step(1);
    std::vector<GameObject*> first;
    for (int32_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(queues[size_t(l)]->countHeld(), LANES[l].units - 1);
        std::vector<Enemy*> out;
        // Visits only the units already let out, so one is expected here while the rest count as
        // held.
        queues[size_t(l)]->forEachMember([&](Enemy* e) { out.push_back(e); });
        ASSERT_EQ(out.size(), 1u);
        first.push_back(out[0]);
        // An upper bound only: a quarter second of driving plus 30 for the follower's 25 units of
        // sway. In the fastest lane that is -563.2 + 50 + 30 = -483.2.
        EXPECT_LT(out[0]->position.x, -END + 0.25f * LANES[l].speed + 30.0f);
        EXPECT_NEAR(out[0]->position.y, LANES[l].height, 30.0f);
    }
    // Four seconds on: one unit of the two slow lanes, three and nine of the fast ones; each lane's
    // first unit further right the faster its lane, the fastest about 200 units a second on (a
    // little less: it began a frame late; the slower ones feel the follower's sway more).
    const float x0[4] = {first[0]->position.x, first[1]->position.x, first[2]->position.x, first[3]->position.x};
    bench->step(32);
    // The third lane lets units out at 0, 2 and 4 s, the last every half second from 0 to 4 s,
    // which makes 4 / 0.5 + 1 = 9. The second units of the two upper lanes are due only at 16 and
    // 8 s.
    const int32_t released[4] = {1, 1, 3, 9};
    for (int32_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(LANES[l].units - queues[size_t(l)]->countHeld(), released[l]);
        // The follower goes half round its loop in these 4 s, which can shift a unit by about 50
        // units, half of the 100 that the slowest lane drives meanwhile.
        const float moved = first[size_t(l)]->position.x - x0[l];
        EXPECT_GT(moved, 0.0f);
        if (l > 0) {
            // Each lane is twice as fast as the one above it, so the ratio would be 2 without the
            // sway; 1.5 leaves room for it.
            EXPECT_GT(moved, 1.5f * (first[size_t(l - 1)]->position.x - x0[l - 1]));
        }
        if (l == 3) {
            EXPECT_GT(moved / LANES[l].speed, 3.5f);
            EXPECT_LT(moved / LANES[l].speed, 4.0f);
        }
    }
    expectSamePlaces<Enemy>(Peer::CLIENT, 2.0f);
}

} // namespace wave4_lane_highway_test
