// Riding a path runner: fixed offsets, members of a group spaced by their place in it, and
// segments that move from one fraction to another and end there.
#include "game/enemies/navigation/NavPathRiders.h"

#include "NavTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace nav_path_riders_test
{

using namespace navtest;

namespace
{

// A straight curve of `length` along x.
void layStraight(PathRunner& runner, float length)
{
    runner.setup(0, 0.0f, 0.0f);
    // With tangents of a third of the length the curve advances evenly, so a fraction of 0.4 on a
    // length of 1000 lies at x 400.
    const V3 tangent(length / 3.0f, 0.0f, 0.0f);
    runner.addVertex(V3(0, 0, 0), tangent);
    runner.addVertex(V3(length, 0, 0), tangent);
}

} // namespace

TEST(NavPathRidersTest, ACommandOnAPathMovesWithTheRunnerAtItsOffset)
{
    PathRunner runner;
    layStraight(runner, 1000.0f);
    // The second setup gives the runner its 0.1 a second and keeps the vertices. progress is set
    // after it, so the ride starts from 0.5: with the offset of -0.1 it is at 0.4, x 400.
    runner.setup(0, 0.1f, 0.0f);
    runner.progress = 0.5f;
    Moved m;
    auto* ride = new NavOnPath;
    ride->setup(&runner, -0.1f);
    m.navigator.addCommand(ride);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(400, 0, 0), 0.05f);
    // Riding does not move the runner, which needs its own tick. One second takes it to 0.6 and
    // the rider to 0.5.
    runner.tick(0.0, 1.0);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(500, 0, 0), 0.05f);
}

TEST(NavPathRidersTest, GroupMembersLineUpOneSpacingApartAndADeadMemberIsNotCounted)
{
    PathRunner runner;
    layStraight(runner, 1000.0f);
    runner.progress = 0.5f;
    ZeqBase group;
    std::vector<NavProbe*> members;
    std::vector<std::unique_ptr<Navigator>> navigators;
    for (int i = 0; i < 6; ++i) {
        auto* member = new NavProbe;
        group.addChild(member);
        members.push_back(member);
    }
    members[2]->bDead = true; // died before the begin
    std::vector<float> offsets;
    for (NavProbe* member : members) {
        if (member->bDead) continue;
        navigators.push_back(std::make_unique<Navigator>());
        Navigator& navigator = *navigators.back();
        member->navigator = &navigator;
        navigator.setOwner(member);
        auto* spaced = new NavOnPathSpaced;
        // The place counts living members only: the member at index 3 is third in line and gets
        // -0.1, not -0.15.
        spaced->setup(&runner, 0.0f, -0.05f);
        navigator.addCommand(spaced);
        navigator.tick(0.0, 0.1);
        offsets.push_back(spaced->offset);
        EXPECT_NEAR(navigator.position.x, 1000.0f * (0.5f + spaced->offset), 0.05f);
    }
    const std::vector<float> expected = {0.0f, -0.05f, -0.1f, -0.15f, -0.2f};
    ASSERT_EQ(offsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(offsets[i], expected[i], 1e-6f);
    // The navigators go while the members they have as owners still live under the group.
    navigators.clear();
}

TEST(NavPathRidersTest, ASegmentRunsItsFractionsAtItsSpeedAndCanFaceBackwards)
{
    for (bool halfTurn : {false, true}) {
        SCOPED_TRACE(halfTurn);
        PathRunner runner;
        layStraight(runner, 500.0f);
        Moved m;
        auto* segment = new NavPathSegment;
        segment->setup(&runner, 0.2f, 0.6f, 1, 100.0f, false);
        segment->setHalfTurn(halfTurn);
        m.navigator.addCommand(segment);
        // 200 units at 100 a second; the rate is rounded to a float, so allow a tick either way.
        double seconds = 0.0;
        // The segment keeps its own progress, from x 100 to 300 on this curve, as the runner is
        // not ticked. The limit of 10 seconds stops the loop if the segment does not end.
        while (!segment->bDone && seconds < 10.0) {
            m.navigator.tick(0.0, 0.05);
            seconds += 0.05;
        }
        EXPECT_NEAR(seconds, 2.0, 0.051);
        expectNear(m.navigator.position, V3(300, 0, 0), 0.05f);
        // The half turn changes only the heading; the duration and the end point are the same in
        // both runs.
        EXPECT_NEAR(m.navigator.direction, halfTurn ? PI_FLOAT : 0.0f, 1e-4f);
    }
}

TEST(NavPathRidersTest, ARiderWhoseRunnerIsGoneHoldsItsLastPoint)
{
    auto* runner = new PathRunner;
    layStraight(*runner, 100.0f);
    Moved m;
    auto* ride = new NavOnPath;
    ride->setup(runner, 0.5f);
    m.navigator.addCommand(ride);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(50, 0, 0), 0.05f);
    // The runner is on the heap so that it can go before its rider. The rider must notice that and
    // not read it again; it keeps the point at 0.5 of 100.
    delete runner;
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(50, 0, 0), 0.05f);
}

} // namespace nav_path_riders_test
