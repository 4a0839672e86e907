// The path runner: progress that wraps or stops, lookups at offsets, closing the curve, the angle
// offset, and its state.
#include "game/enemies/navigation/PathRunner.h"

#include "engine/core/stream/Packet.h"

#include "NavTestSupport.h"

#include <cmath>

namespace path_runner_test
{

using namespace navtest;

namespace
{

// A bent open curve.
void lay(PathRunner& runner)
{
    // Three vertices make two segments. The ends lie apart, so a runner that stops at the end and
    // one that wraps to the start give clearly different positions.
    runner.addVertex(V3(0, 0, 0), V3(100, 0, 0));
    runner.addVertex(V3(300, 200, 0), V3(0, 100, 0));
    runner.addVertex(V3(0, 400, 0), V3(-100, 0, 0));
}

} // namespace

TEST(PathRunnerTest, AnOffsetPastTheEndWrapsOnALoopingRunnerAndStopsOnAnOpenOne)
{
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping);
        PathRunner runner;
        // The arguments are the mode, the rate and the angle offset. A rate of zero leaves the
        // offset passed to getPosition as the only movement.
        runner.setup(0, 0.0f, 0.0f);
        lay(runner);
        runner.setLoop(looping);
        runner.progress = 0.9f;
        float angle = 0.0f, expectedAngle = 0.0f;
        V3 at = runner.getPosition(0.2f, &angle);
        // 0.9 + 0.2 is 1.1, which wraps to 0.1 on a loop and is cut to 1.0 on an open path. The
        // expected point comes from the curve itself at that fraction of its total length.
        const float fraction = looping ? 0.1f : 1.0f;
        V3 expected = runner.path.evaluateStyle(fraction * runner.path.totalLength, &expectedAngle);
        expectNear(at, expected, 1e-2f);
        EXPECT_NEAR(angle, expectedAngle, 1e-3f);
    }
}

TEST(PathRunnerTest, ANegativeRateRunsBackwardsAndWrapsFromZeroToJustBelowOne)
{
    PathRunner runner;
    runner.setup(1, -0.1f, 0.0f);
    lay(runner);
    runner.setLoop(true);
    // The step is -0.1 * 0.05 = -0.005, which wraps from 0 to 0.995. Progress has to stay below
    // one, as one is the same place as zero on a loop.
    runner.tick(0.0, 0.05);
    EXPECT_NEAR(runner.progress, 0.995f, 1e-6f);
    EXPECT_LT(runner.progress, 1.0f);
    runner.setLoop(false);
    runner.progress = 0.01f;
    // 0.01 - 0.1 falls below zero and is cut to exactly 0, so the check needs no tolerance.
    runner.tick(0.0, 1.0);
    EXPECT_EQ(runner.progress, 0.0f) << "an open runner stops at its start";
}

TEST(PathRunnerTest, ClosingThePathLoopsItAndTheAngleOffsetTurnsEveryAngle)
{
    PathRunner runner;
    runner.setup(0, 0.0f, 0.5f);
    lay(runner);
    runner.closePath();
    EXPECT_TRUE(runner.bLoop);
    EXPECT_TRUE(runner.path.bLooping);
    ASSERT_EQ(runner.path.segmentCount(), 3);
    V3 last;
    // The closing segment ends in a fourth vertex, index 3, that repeats the first one's position.
    runner.path.getVertex(3, &last, nullptr);
    expectNear(last, V3(0, 0, 0));
    float angle = 0.0f, curveAngle = 0.0f;
    // Nothing has ticked, so progress is still zero and 0.3 is the whole fraction looked up.
    runner.getPosition(0.3f, &angle);
    runner.path.evaluateStyle(0.3f * runner.path.totalLength, &curveAngle);
    EXPECT_NEAR(angle, curveAngle + 0.5f, 1e-5f);
    // Before any vertex there is nothing to ride: the origin, never a fault.
    PathRunner bare;
    expectNear(bare.getPosition(0.5f, nullptr), V3());
}

TEST(PathRunnerTest, ARunnerTravelsInItsStateWithItsCurveAndModes)
{
    PathRunner sent;
    sent.setup(2, 0.25f, 0.75f);
    lay(sent);
    sent.setLoop(true);
    sent.progress = 0.5f;
    Packet out(PACKET_NETWORK);
    sent.netSerializeState(out);
    // The same method writes and reads; rewinding the packet turns it from one to the other.
    out.rewindToRead();
    PathRunner received;
    received.netSerializeState(out);
    ASSERT_FALSE(out.hasReadError());
    EXPECT_EQ(received.mode, 2);
    EXPECT_EQ(received.path.style, 2);
    // 0.25, 0.75 and 0.5 are exact binary fractions, so they can be compared exactly after the
    // trip.
    EXPECT_EQ(received.rate, 0.25f);
    EXPECT_EQ(received.angleOffset, 0.75f);
    EXPECT_EQ(received.progress, 0.5f);
    EXPECT_TRUE(received.bLoop);
    EXPECT_EQ(received.path.segmentCount(), 2);
    // A style that names no evaluation is refused with the state.
    sent.mode = 5;
    Packet bad(PACKET_NETWORK);
    sent.netSerializeState(bad);
    bad.rewindToRead();
    PathRunner refused;
    refused.netSerializeState(bad);
    EXPECT_TRUE(bad.hasReadError());
    // The refused mode is not stored: the receiver keeps the 0 it started with.
    EXPECT_EQ(refused.mode, 0);
}

} // namespace path_runner_test
