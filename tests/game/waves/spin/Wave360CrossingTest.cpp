// The crossings on the enemy bench, played as global wave 61 on an 800 x 480 screen at zoom 1:
// two shared draws per member (direction, then offset) before it is made, the formation every peer
// and a late joiner build alike, the lines' ends on the grown view, and the releases.
#include "game/waves/spin/Wave360Crossing.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/session/Campaign.h"
#include "game/session/GameHelpers.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_360_crossing_test
{

using namespace gridwavetest;

constexpr float PI = std::numbers::pi_v<float>;
// The counts add up to 1 queue + 15 + 15 members = 31. The text has to match the logged line
// exactly, so a change in the wave's make-up, or in the probe's name, must be carried over here.
const char* const FORMATION =
    "Wave 61 (Wave360CrossingProbe): 31 objects: 1 EnemyQueueTimed, 15 Quobling, 15 UfoPilotBomber";

// Wraps the real build in recordBuild, whose record gives the first test the generator's state
// from before the build, so it can replay the draws.
class Wave360CrossingProbe : public Wave360Crossing
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave360Crossing::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave360CrossingProbe, Wave360Crossing);

using Wave360CrossingTest = GridWaveTest;

TEST_F(Wave360CrossingTest, EachMemberFliesTheLineOfItsTwoDrawsBetweenTheGrownEdges)
{
    makeBench(61, 800, 480, NetRole::GAME_LAN);
    // The factory hands out the probe instead of the campaign's class, and sets repeat to 0 for a
    // first use.
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave360CrossingProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Three Sixty"));
    // Two matching lines are awaited, one from the server and one from the client, so both peers
    // have built before anything is compared.
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    // Two draws for each of the 30 members. Making a member adds none, so the replay below needs
    // no extra steps between pairs.
    EXPECT_EQ(ownDraws(), 60);
    // The view grown by 50 on every edge.
    FloatRect frame;
    // Half the screen plus 50: 400 + 50 = 450 across and 240 + 50 = 290 up. Y grows upwards, so
    // top is the positive one.
    frame.left = -450.0f;
    frame.top = 290.0f;
    frame.right = 450.0f;
    frame.bottom = -290.0f;
    struct Line {
        float theta;
        V3 start, end;
    };
    std::vector<Line> lines;
    NetRandom replay = builds().begin()->second.before;
    bench->game->on(Peer::SERVER, [&] {
        drawShared(role(Peer::SERVER), [&] {
            for (int32_t i = 0; i < 30; ++i) {
                // The direction has to be drawn before the offset, as swapping them would shift
                // the whole sequence. It covers three quarters of a turn, leaving out the quarter
                // centred on straight down.
                const float theta = replay.getF(3.0f * PI / 2.0f) + -PI / 4.0f;
                const float d = replay.getF(120.0f);
                // The line passes d to the side of the centre, at right angles to theta. With
                // theta 0 and d 120 it passes (0, 120), starts at (450, 120) and ends at (-450,
                // 120).
                const V3 pass(d * std::cos(theta + PI / 2.0f), d * std::sin(theta + PI / 2.0f), 0.0f);
                lines.push_back({theta, rayExitPoint(theta, pass, frame), rayExitPoint(theta + PI, pass, frame)});
            }
        });
    });
    const auto onFrame = [&](const V3& p) {
        return std::abs(std::abs(p.x) - 450.0f) < 1e-2f || std::abs(std::abs(p.y) - 290.0f) < 1e-2f;
    };
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Flights of members still held in the queue are found too, so all 30 can be checked at
        // once, matched to the replayed lines by index.
        const std::vector<NavGoto*> flights = all<NavGoto>(peer);
        ASSERT_EQ(flights.size(), 30u);
        EXPECT_EQ(all<NavKill>(peer).size(), 30u);
        for (size_t i = 0; i < 30; ++i) {
            SCOPED_TRACE(i);
            const Line& line = lines[i];
            EXPECT_GE(line.theta, -PI / 4.0f);
            EXPECT_LT(line.theta, 5.0f * PI / 4.0f);
            GameObject* member = flights[i]->getOwner();
            EXPECT_STREQ(wideToUtf8(member->getClass()->getReadableName()).c_str(),
                         i % 2 == 0 ? "Quobling" : "UfoPilotBomber");
            NavCommand* start = navigatorOf(member)->getPreviousCommand();
            ASSERT_NE(start, nullptr);
            EXPECT_EQ(start->position, line.start);
            EXPECT_EQ(flights[i]->to, line.end);
            EXPECT_TRUE(onFrame(line.start) && onFrame(line.end));
            EXPECT_EQ(flights[i]->speed, 100.0f);
            EXPECT_FALSE(flights[i]->bTimeBased);
            EXPECT_EQ(flights[i]->curveEasing, 11);
        }
    }
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave360CrossingTest, TheQueueLetsOneOutEveryOneToTwoSeconds)
{
    startProbe(Wave360CrossingProbe::staticClass(), 61, 0, FORMATION);
    EnemyQueueTimed* queue = all<EnemyQueueTimed>(Peer::SERVER)[0];
    EXPECT_EQ(queue->batchCount, 1);
    EXPECT_TRUE(queue->bForceSpawnIfEmpty);
    EXPECT_EQ(queue->separationDelayMin, 1.0);
    EXPECT_EQ(queue->separationDelayMax, 2.0);
    // Counts afresh on every call, since the queue empties as the bench steps.
    const auto held = [&] {
        int32_t n = 0;
        queue->forEachHeldObject([&](ZeqBase*) { ++n; });
        return n;
    };
    // The first at once; by 4.5 s two or three more, whether or not the earlier ones are across.
    bench->step(4);
    // Four steps are half a second, less than the shortest gap of 1 s, so just the first of 30 is
    // out.
    EXPECT_EQ(held(), 29);
    bench->step(32);
    EXPECT_GE(held(), 26);
    EXPECT_LE(held(), 27);
}

TEST(Wave360CrossingCampaignTest, PlaysWaveSixtyOneUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(61), Wave360Crossing::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xa1f44efeu);
    // Stops here if the id is unknown, because the next line dereferences the record.
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave360CrossingCreateWave"));
}

} // namespace wave_360_crossing_test
