// The circle hit tests: swept overlaps and points, rays and beams, cones, and following the owner.
#include "game/level/CollisionCircle.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/stream/Packet.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"
#include "game/session/GameHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr float PI_F = 3.14159265358979f;

std::unique_ptr<CollisionCircle> circleAt(V3 position, float radius, V3 prev)
{
    auto c = std::make_unique<CollisionCircle>();
    c->position = position;
    c->prevPosition = prev;
    c->radius = radius;
    return c;
}

std::unique_ptr<CollisionCircle> circleAt(V3 position, float radius)
{
    return circleAt(position, radius, position);
}

} // namespace

TEST(CollisionCircleTest, SweptOverlapSamplesOnlyFromOneDiameterOfMovement)
{
    struct Case {
        const char* what;
        V3 position, prev;
        float radius;
        V3 other;
        float otherRadius;
        bool hit;
    };
    const Case cases[] = {
        // Below one diameter only the current position counts, even though the path crossed.
        {"under a diameter, plain test", {19.9f, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, 1, false},
        // Exactly one diameter: the half-way sample touches the other circle.
        {"one diameter, sampled", {20, 0, 0}, {0, 0, 0}, 10, {0, 0, 0}, 1, true},
        {"still overlapping now", {5, 0, 0}, {0, 0, 0}, 10, {14, 0, 0}, 5, true},
        {"fast crossing within a frame", {100, 0, 0}, {-100, 0, 0}, 5, {0, 0, 0}, 5, true},
        // The samples never reach the previous position itself.
        {"only the start overlapped", {0, 0, 0}, {100, 0, 0}, 5, {100, 0, 0}, 1, false},
        {"radius 0 that moved", {0, 0, 0}, {100, 0, 0}, 0, {0, 0, 0}, 5, false},
        {"radius 0 that stood still", {0, 0, 0}, {0, 0, 0}, 0, {0, 0, 0}, 5, false},
        {"distance counts z", {0, 0, 0}, {0, 0, 0}, 5, {0, 0, 20}, 5, false},
    };
    for (const Case& c : cases) {
        auto own = circleAt(c.position, c.radius, c.prev);
        auto other = circleAt(c.other, c.otherRadius);
        EXPECT_EQ(own->overlapsSwept(*other), c.hit) << c.what;
        EXPECT_EQ(own->sweepHitsPoint(c.other, c.otherRadius), c.hit) << c.what;
    }
}

TEST(CollisionCircleTest, RayHitsGiveTheDistanceAndTheAngleFromTheCentre)
{
    auto ahead = circleAt({50, 0, 0}, 10);
    float distance = -1, angle = 0;
    ASSERT_TRUE(ahead->hitByRay({0, 0, 0}, 0.0f, 100.0f, 0.0f, false, &distance, &angle));
    EXPECT_NEAR(distance, 40.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(angle), PI_F, 1e-5f);

    // From inside: distance 0, angle from the centre towards the origin.
    auto around = circleAt({0, 0, 0}, 10);
    ASSERT_TRUE(around->hitByRay({3, 4, 0}, 1.0f, 100.0f, 0.0f, false, &distance, &angle));
    EXPECT_EQ(distance, 0.0f);
    EXPECT_NEAR(std::cos(angle), 0.6f, 1e-5f);
    EXPECT_NEAR(std::sin(angle), 0.8f, 1e-5f);

    // Beside the circle but within the half width: the table arcsine extrapolates beyond 1.
    auto beside = circleAt({50, 12, 0}, 10);
    ASSERT_TRUE(beside->hitByRay({0, 0, 0}, 0.0f, 100.0f, 5.0f, false, &distance, nullptr));
    AsinTable table;
    EXPECT_NEAR(distance, 50.0f - std::cos(table.fastAsin(1.2f)) * 10.0f, 1e-3f);
    EXPECT_FALSE(beside->hitByRay({0, 0, 0}, 0.0f, 100.0f, 1.0f, false, &distance, nullptr));

    // Out of reach: behind, beyond the length, and too short once the distance is known.
    EXPECT_FALSE(circleAt({-20, 0, 0}, 10)->hitByRay({0, 0, 0}, 0.0f, 100.0f, 0.0f, false, nullptr, nullptr));
    EXPECT_FALSE(circleAt({115, 0, 0}, 10)->hitByRay({0, 0, 0}, 0.0f, 100.0f, 0.0f, false, nullptr, nullptr));
    EXPECT_TRUE(circleAt({105, 0, 0}, 10)->hitByRay({0, 0, 0}, 0.0f, 100.0f, 0.0f, false, nullptr, nullptr));
    EXPECT_FALSE(circleAt({105, 0, 0}, 10)->hitByRay({0, 0, 0}, 0.0f, 90.0f, 0.0f, false, &distance, nullptr));
}

TEST(CollisionCircleTest, ACircleThatJumpedAcrossABeamIsHitOnlyWhenSwept)
{
    auto jumper = circleAt({30, 40, 0}, 5, {30, -40, 0});
    float distance = 0, angle = 0;
    EXPECT_FALSE(jumper->hitByRay({0, 0, 0}, 0.0f, 100.0f, 1.0f, false, &distance, &angle));
    ASSERT_TRUE(jumper->hitByRay({0, 0, 0}, 0.0f, 100.0f, 1.0f, true, &distance, &angle));
    EXPECT_NEAR(distance, 50.0f, 1e-3f);
    EXPECT_NEAR(angle, PI_F, 1e-5f);
    // Moving along one side of the line is no crossing.
    EXPECT_FALSE(
        circleAt({30, 40, 0}, 5, {30, 20, 0})->hitByRay({0, 0, 0}, 0.0f, 100.0f, 1.0f, true, nullptr, nullptr));
}

TEST(CollisionCircleTest, ConeUsesTheSineOfTheHalfAperture)
{
    struct Case {
        V3 position, prev;
        float aperture;
        bool swept, inside;
    };
    const Case cases[] = {
        // Aperture pi: inside when perpendicular distance minus radius is below the distance along.
        {{10, 14, 0}, {10, 14, 0}, PI_F, false, true},
        {{10, 30, 0}, {10, 30, 0}, PI_F, false, false},
        {{-1, 0, 0}, {-1, 0, 0}, PI_F, false, false},
        // A narrow cone: sin(0.05) * 100 = 5 against 8 - 5 = 3.
        {{100, 8, 0}, {100, 8, 0}, 0.1f, false, true},
        {{100, 12, 0}, {100, 12, 0}, 0.1f, false, false},
        // Crossed the axis since the frame began, in front of the origin.
        {{100, 12, 0}, {100, -12, 0}, 0.1f, true, true},
        {{100, 12, 0}, {100, -12, 0}, 0.1f, false, false},
        {{100, 12, 0}, {-100, -12, 0}, 0.1f, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(circleAt(c.position, 5, c.prev)->insideCone({0, 0, 0}, 0.0f, c.aperture, c.swept), c.inside)
            << c.position.x << "," << c.position.y;
}

TEST(CollisionCircleTest, FollowsItsOwnerAndKeepsWhereItWasAtTheFrameStart)
{
    GameControllerView gc;
    gc.visibleArea = FloatRect{-100.0f, 100.0f, 100.0f, -100.0f};
    GameObject owner;
    CollisionCircle circle;
    circle.local_attachTo(&owner, V3(10, 0, 0), 4.0f);
    owner.scale = V3(-2.0f, 2.0f, 1.0f);
    owner.position = V3(50, 0, 0);
    owner.updateXform();
    // The radius follows the size of the owner's x scale whatever its sign.
    EXPECT_EQ(circle.radius, 8.0f);
    EXPECT_NEAR(circle.position.x, 30.0f, 1e-4f);
    EXPECT_TRUE(circle.bInView);
    // Moved again in the same frame: the start of the frame is kept.
    V3 start = circle.prevPosition;
    owner.position = V3(200, 0, 0);
    owner.updateXform();
    EXPECT_EQ(circle.prevPosition, start);
    EXPECT_FALSE(circle.bInView);
    owner.circles.removeChild(&circle);
}

TEST(CollisionCircleTest, TheStateCarriesTheCircleInThePlaneAndLeavesTheSendersDepth)
{
    CollisionCircle sent;
    sent.offset = V3(3.0f, 4.0f, 7.0f);
    sent.position = V3(12.0f, -8.0f, 25.0f);
    sent.baseRadius = 6.0f;
    Packet packet(PACKET_NETWORK);
    sent.netSerializeState(packet);
    EXPECT_EQ(sent.position.z, 25.0f);
    EXPECT_EQ(sent.offset.z, 7.0f);
    packet.rewindToRead();
    CollisionCircle received;
    received.position.z = received.offset.z = 9.0f;
    received.netSerializeState(packet);
    ASSERT_FALSE(packet.hasReadError());
    EXPECT_EQ(received.position, V3(12.0f, -8.0f, 0.0f));
    EXPECT_EQ(received.prevPosition, received.position);
    EXPECT_EQ(received.offset, V3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(received.baseRadius, 6.0f);
}

TEST(CollisionCircleTest, DebugColourShowsTheFirstStateThatApplies)
{
    GameObject owner;
    CollisionCircle circle;
    circle.local_attachTo(&owner, V3(), 4.0f);
    struct Case {
        bool intangible, enabled, primary;
        float damageFactor;
        uint32_t odd, even;
    };
    const Case cases[] = {
        {true, false, true, 0.0f, 0xFF000000u, 0xFF000000u},  // an intangible owner first
        {false, false, true, 0.0f, 0xFF800000u, 0xFF800000u}, // then a disabled circle
        {false, true, true, 0.0f, 0xFFFFFF00u, 0xFFFF0000u},  // immune: blinks by frame
        {false, true, true, 0.5f, 0xFFFFFF00u, 0xFFFFFF00u},  {false, true, false, 2.0f, 0xFF40FF00u, 0xFF40FF00u},
    };
    for (const Case& c : cases) {
        owner.bIntangible = c.intangible;
        circle.bEnabled = c.enabled;
        circle.bPrimary = c.primary;
        circle.damageFactor = c.damageFactor;
        EXPECT_EQ(circle.debugColour(7), c.odd);
        EXPECT_EQ(circle.debugColour(8), c.even);
    }
    // Without its skin or the font there is nothing to draw, and nothing fails.
    circle.drawDebug();
    owner.circles.removeChild(&circle);
}

namespace collisioncircletest
{
// Kinds a circle list does not hold today, which the lookups must still take as the casts did.
class LabelledCircle : public CollisionCircle
{
};
class LabelledRefNode : public ObjectRefNode
{
public:
    using ObjectRefNode::ObjectRefNode;
};
} // namespace collisioncircletest

TEST(CollisionCircleTest, ACircleListEntryGivesItsCircleAndAnythingElseNothing)
{
    CollisionCircle circle;
    collisioncircletest::LabelledCircle labelled;
    ZeqBase plain;
    ObjectRefNode toCircle(&circle), toLabelled(&labelled), toPlain(&plain), unset;
    collisioncircletest::LabelledRefNode labelledToCircle(&circle);
    struct Case {
        const char* what;
        ZeqBase* entry;
        CollisionCircle* circle;
    };
    const Case cases[] = {
        {"a node to a circle", &toCircle, &circle},
        {"a node to a kind of circle", &toLabelled, &labelled},
        {"a kind of node to a circle", &labelledToCircle, &circle},
        {"a node to something else", &toPlain, nullptr},
        {"a node whose object has gone", &unset, nullptr},
        {"a circle that is no node", &circle, nullptr},
        {"nothing", nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollisionCircle::fromListEntry(c.entry), c.circle) << c.what;
    EXPECT_EQ(CollisionCircle::from(&circle), &circle);
    EXPECT_EQ(CollisionCircle::from(&labelled), &labelled);
    EXPECT_EQ(CollisionCircle::from(&plain), nullptr);
    EXPECT_EQ(CollisionCircle::from(nullptr), nullptr);
}
