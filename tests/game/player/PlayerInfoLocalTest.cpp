// The local player's record on its own machine: the ship drawn one round trip behind where it is
// steered, keyboard steering's speed and settling, the pointer's steering target and who holds
// control, and fingers sorted by the touch button they land on.
#include "game/player/PlayerInfo.h"

#include <gtest/gtest.h>

namespace
{

TEST(PlayerInfoLocalTest, TheShipIsDrawnOneRoundTripBehindTheWantedPosition)
{
    struct Case {
        double now, roundTrip;
        float x;
    };
    const Case cases[] = {
        {1.25, 0.1, 15.0f},      // between two records
        {1.32, 0.1, 21.666666f}, // after the newest: towards the position being steered now
        {1.05, 0.1, 0.0f},       // every record is younger: the oldest one
    };
    for (const Case& c : cases) {
        PlayerInfo record;
        record.positionHistory = {{1.0, {0, 0, 0}}, {1.1, {10, 0, 0}}, {1.2, {20, 0, 0}}};
        record.localWantedPosition = V3(30, 0, 0);
        record.updateDisplayPositionAt(c.now, c.roundTrip, 0.05);
        EXPECT_NEAR(record.displayPosition.x, c.x, 1e-3f) << c.now;
        EXPECT_NEAR(record.displayVelocity.x, c.x, 1e-3f) << c.now;
    }
    // 15 units in 0.05 s is 300 pixels per second of the 512 that tilt fully.
    PlayerInfo record;
    record.positionHistory = {{1.0, {0, 0, 0}}, {1.1, {10, 0, 0}}, {1.2, {20, 0, 0}}};
    record.updateDisplayPositionAt(1.25, 0.1, 0.05);
    EXPECT_NEAR(record.tiltX, (300.0f + 512.0f) / 1024.0f * 2.0f - 1.0f, 1e-4f);
    EXPECT_EQ(record.tiltY, 0.0f);
    // Records older than a second before the delayed time go; with none left nothing moves.
    record.updateDisplayPositionAt(3.0, 0.0, 0.05);
    EXPECT_TRUE(record.positionHistory.empty());
    EXPECT_NEAR(record.displayPosition.x, 15.0f, 1e-4f);
    EXPECT_EQ(record.displayVelocity, V3());
}

TEST(PlayerInfoLocalTest, KeyboardSteeringAcceleratesToItsLimitAndSettlesWithoutOvershoot)
{
    PlayerInfo record;
    record.steerByKeyboard(0.1, false, true, false, false, 0, 1.0f);
    EXPECT_NEAR(record.keyboardVelocity.x, 102.4f, 1e-3f);
    EXPECT_NEAR(record.localWantedPosition.x, 10.24f, 1e-3f);
    for (int i = 0; i < 20; ++i)
        record.steerByKeyboard(0.1, false, true, true, false, 4, 1.0f);
    EXPECT_EQ(record.keyboardVelocity.x, 512.0f);
    EXPECT_EQ(record.keyboardVelocity.y, 512.0f);
    for (int i = 0; i < 20; ++i)
        record.steerByKeyboard(0.1, false, false, false, false, 0, 1.0f);
    EXPECT_EQ(record.keyboardVelocity.x, 0.0f);
    EXPECT_EQ(record.keyboardVelocity.y, 0.0f);

    // The steering target sits above the finger, more so away from the bottom edge.
    EXPECT_EQ(record.pointerToWorld({10, 20, 0}, true, 2, 600, 2.0f), V3(20, 40, 0));
    EXPECT_EQ(record.pointerToWorld({10, 20, 0}, false, 1, 600, 1.0f), V3(10, 70, 0));
    EXPECT_EQ(record.pointerToWorld({0, -300, 0}, false, 2, 600, 1.0f), V3(0, -260, 0));
    EXPECT_EQ(record.pointerToWorld({0, 0, 0}, false, 2, 600, 1.0f), V3(0, 80, 0));
}

TEST(PlayerInfoLocalTest, PointerSteeringFollowsTheMouseAtOnceAndAFingerAtItsSpeedLimit)
{
    PlayerInfo record;
    record.steerTowards({300, 400, 0}, true, 0.01, 1.0f);
    EXPECT_EQ(record.localWantedPosition, V3(300, 400, 0));
    record.localWantedPosition = V3();
    // 1024 pixels per second for 0.1 s at half a unit per pixel: 51.2 units along the way.
    record.steerTowards({300, 400, 0}, false, 0.1, 0.5f);
    EXPECT_NEAR(record.localWantedPosition.x, 51.2f * 0.6f, 1e-3f);
    EXPECT_NEAR(record.localWantedPosition.y, 51.2f * 0.8f, 1e-3f);
    for (int i = 0; i < 20; ++i)
        record.steerTowards({300, 400, 0}, false, 0.1, 0.5f);
    EXPECT_EQ(record.localWantedPosition, V3(300, 400, 0));

    // The keys take control from the pointer; a pointer going down takes it back.
    EXPECT_TRUE(record.bPointerControl);
    record.steerByKeyboard(0.1, true, false, false, false, 0, 1.0f);
    record.updatePointerControl(false);
    EXPECT_FALSE(record.bPointerControl);
    record.updatePointerControl(false);
    EXPECT_FALSE(record.bPointerControl);
    record.updatePointerControl(true);
    EXPECT_TRUE(record.bPointerControl);
}

TEST(PlayerInfoLocalTest, FingersAreSortedByTheButtonTheyTouchAndActAccordingly)
{
    const V3 buttons[3] = {{-300, 200, 0}, {300, -200, 0}, {-300, -200, 0}};
    struct Case {
        V3 at;
        int32_t firingMethod, steering, usage;
    };
    const Case cases[] = {
        {{300, -160, 0}, 0, 0, 2},  // missile button
        {{-300, 250, 0}, 0, 0, 1},  // menu button
        {{-300, -200, 0}, 1, 1, 4}, // fire button where the method has one
        {{-300, -200, 0}, 0, 0, 3}, // else the first free finger steers
        {{0, 0, 0}, 3, 1, 4},       // a second finger fires with two-finger firing
        {{0, 0, 0}, 0, 1, 0},       // otherwise it waits
        {{0, 0, 0}, 3, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerInfo::classifyTouch(c.at, buttons, c.firingMethod, c.steering), c.usage)
            << c.at.x << "," << c.at.y << " method " << c.firingMethod;

    PlayerInfo record;
    record.applyTouch(3, true, {10, 20, 0}, {4, -2, 0}, 1, 0, 0, 2.0f);
    EXPECT_EQ(record.pointerPosition, V3(10, 20, 0));
    EXPECT_EQ(record.localWantedPosition, V3(6, -3, 0));
    EXPECT_TRUE(record.pendingFire);
    record.applyTouch(2, false, {}, {}, 0, 0, 0, 1.0f);
    EXPECT_FALSE(record.pendingMissile);
    record.applyTouch(2, true, {}, {}, 0, 0, 0, 1.0f);
    record.applyTouch(1, true, {}, {}, 0, 0, 0, 1.0f);
    EXPECT_TRUE(record.pendingMissile);
    EXPECT_EQ(record.pendingKey, 1);
}

} // namespace
