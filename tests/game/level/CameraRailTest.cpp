// The camera rail's nodes: their measurement, the values a level may not hand in, the wave look-up,
// the heading at a node and the braking distance.
#include "game/level/CameraRail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Leaves the index unset, so the index a test reads back from the rail was given by addNode.
CameraRailNode at(float x, float y, int32_t waveInPlanet = 0)
{
    CameraRailNode node;
    node.position = V3(x, y, 0.0f);
    node.waveInPlanet = waveInPlanet;
    return node;
}

} // namespace

// The distance is v * v / (2 * a): 25 * 25 / 50 = 12.5. Doubling the speed to 50 makes it four
// times as long, 2500 / 50 = 50.
TEST(CameraRailTest, BrakingDistanceIsSpeedSquaredOverTwiceTheAcceleration)
{
    EXPECT_DOUBLE_EQ(CameraRail::stopDistance(25.0, 25.0), 12.5);
    EXPECT_DOUBLE_EQ(CameraRail::stopDistance(50.0, 25.0), 50.0);
    EXPECT_DOUBLE_EQ(CameraRail::stopDistance(0.0, 25.0), 0.0);
}

TEST(CameraRailTest, NodesAreMeasuredAlongTheRail)
{
    CameraRail rail;
    rail.addNode(at(0, 0));
    rail.addNode(at(30, 40));
    rail.addNode(at(30, 140, 1));
    ASSERT_EQ(rail.count(), 3);
    EXPECT_EQ(rail.node(2)->index, 2);
    // The step (30, 40) is 50 long and the next one, straight up, is 100, so the third node lies
    // at 150.
    EXPECT_FLOAT_EQ(rail.node(0)->segmentLength, 50.0f);
    EXPECT_FLOAT_EQ(rail.node(1)->distanceFromStart, 50.0f);
    EXPECT_FLOAT_EQ(rail.node(2)->distanceFromStart, 150.0f);
    // No node follows the last one, so its segment has no length.
    EXPECT_FLOAT_EQ(rail.node(2)->segmentLength, 0.0f);
    EXPECT_EQ(rail.node(3), nullptr);
    EXPECT_EQ(rail.node(-1), nullptr);
}

TEST(CameraRailTest, ALevelsNodeKeepsAPositiveAccelerationAndZoomTime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float acceleration, zoomTime, speed;
        float wantAcceleration, wantZoomTime, wantSpeed;
    };
    // Zero and negative values rise to the minimum, except that a speed may be 0. A NaN gives way
    // to 25, 1 and 25, and a huge speed is capped.
    for (const Case& c :
         {Case{0.0f, 0.0f, 25.0f, CameraRail::MIN_ACCELERATION, CameraRail::MIN_ZOOM_TIME_FACTOR, 25.0f},
          Case{-5.0f, -1.0f, -3.0f, CameraRail::MIN_ACCELERATION, CameraRail::MIN_ZOOM_TIME_FACTOR, 0.0f},
          Case{nan, nan, nan, 25.0f, 1.0f, 25.0f}, Case{40.0f, 0.5f, 1e30f, 40.0f, 0.5f, CameraRail::MAX_SPEED}}) {
        CameraRail rail;
        CameraRailNode node = at(0, 0);
        node.cameraAcceleration = c.acceleration;
        node.cameraZoomTimeFactor = c.zoomTime;
        node.cameraSpeed = c.speed;
        rail.addNode(node);
        EXPECT_FLOAT_EQ(rail.node(0)->cameraAcceleration, c.wantAcceleration) << c.acceleration;
        EXPECT_FLOAT_EQ(rail.node(0)->cameraZoomTimeFactor, c.wantZoomTime) << c.zoomTime;
        EXPECT_FLOAT_EQ(rail.node(0)->cameraSpeed, c.wantSpeed) << c.speed;
        // The braking distance divides by the acceleration and squares the speed, so both limits
        // are needed to keep it finite.
        EXPECT_TRUE(
            std::isfinite(CameraRail::stopDistance(rail.node(0)->cameraSpeed, rail.node(0)->cameraAcceleration)));
    }
    // A position that is no number is put at the origin rather than poisoning every distance.
    CameraRail rail;
    // Only the NaN coordinate becomes 0: the node lands at (0, 10), 10 from the next. Moving the
    // whole node to the origin would give 20.
    rail.addNode(at(nan, 10.0f));
    rail.addNode(at(0.0f, 20.0f));
    EXPECT_FLOAT_EQ(rail.node(1)->distanceFromStart, 10.0f);
}

TEST(CameraRailTest, AWaveStartsAtItsFirstNodeOrElseAtTheLast)
{
    CameraRail rail;
    EXPECT_EQ(rail.findWaveStartNode(0), nullptr);
    rail.addNode(at(0, 0, 0));
    rail.addNode(at(0, 10, 1));
    rail.addNode(at(0, 20, 1));
    rail.addNode(at(0, 30, 2));
    EXPECT_EQ(rail.findWaveStartNode(1)->index, 1);
    EXPECT_EQ(rail.findWaveStartNode(2)->index, 3);
    // No node carries wave 7, so the last node answers.
    EXPECT_EQ(rail.findWaveStartNode(7)->index, 3);
}

TEST(CameraRailTest, HeadingFollowsTheRailUnlessTheNodeNamesOne)
{
    CameraRail rail;
    CameraRailNode first = at(0, 0);
    rail.addNode(first);
    CameraRailNode second = at(0, 100);
    // A heading of 0 counts as named; without it this node would head for (-100, 100), which is
    // pi.
    second.directionOfTravel = 0.0f;
    rail.addNode(second);
    rail.addNode(at(-100, 100));
    EXPECT_FLOAT_EQ(rail.headingAt(0), 1.5707964f);
    EXPECT_FLOAT_EQ(rail.headingAt(1), 0.0f);
    // The last node takes the direction it was reached from.
    EXPECT_FLOAT_EQ(rail.headingAt(2), 3.1415927f);
}
