// Satellites: they bounce back inside the visible area only when moving outwards, expire after
// 15 s afloat, and a detached one floats another 15 s.
#include "game/player/weapons/Satellite.h"

#include "game/level/GameControllerView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(SatelliteTest, BouncesOnlyWhenCrossingAnEdgeOutwards)
{
    // The order is left, top, right, bottom with y pointing up, so the top is 50 and the bottom
    // -50.
    const FloatRect area{-100.0f, 50.0f, 100.0f, -50.0f};
    struct Case {
        const char* what;
        V3 at, velocity, expected;
    };
    const Case cases[] = {
        {"left edge moving out", V3(-101, 0, 0), V3(-10, 5, 0), V3(10, 5, 0)},
        {"left edge moving in", V3(-101, 0, 0), V3(10, 5, 0), V3(10, 5, 0)},
        {"right edge moving out", V3(101, 0, 0), V3(10, 0, 0), V3(-10, 0, 0)},
        {"top edge moving out", V3(0, 51, 0), V3(0, 3, 0), V3(0, -3, 0)},
        {"bottom corner", V3(-101, -51, 0), V3(-1, -2, 0), V3(1, 2, 0)},
        {"inside", V3(0, 0, 0), V3(-10, -10, 0), V3(-10, -10, 0)},
    };
    for (const Case& c : cases) {
        Satellite s;
        s.position = c.at;
        s.velocity = c.velocity;
        s.bounceInside(area);
        EXPECT_EQ(s.velocity, c.expected) << c.what;
    }
}

TEST(SatelliteTest, ExpiresAfterFifteenSecondsAfloatAndStaysInside)
{
    GameControllerView gc;
    gc.visibleArea = FloatRect{-100.0f, 100.0f, 100.0f, -100.0f};
    Satellite s;
    s.local_setMotion(0.0f, 0.0f, 180.0f, -130.0f);
    double t = 0.0;
    for (; t < 14.9; t += 0.05) {
        s.tick(t, 0.05);
        // A step at 180 a second covers 9 units, so it can overshoot the edge at 100 before the
        // bounce turns it; 110 leaves room for that.
        ASSERT_LE(std::abs(s.position.x), 110.0f);
        ASSERT_LE(std::abs(s.position.y), 110.0f);
    }
    EXPECT_FALSE(s.bDead);
    // The clock carries on from the first loop; checking at about 14.9 and 15.1 keeps the sum's
    // rounding clear of the 15 s limit.
    for (; t < 15.1; t += 0.05)
        s.tick(t, 0.05);
    EXPECT_TRUE(s.bDead);

    // Detached from a dock, it floats a fresh 15 s without an owner.
    Satellite d;
    // A short lifetime first, so that the reset to 15 is seen to come from detaching; the null
    // dock is what detaches.
    d.lifetime = 1.0;
    d.local_installOnDock(nullptr);
    EXPECT_EQ(d.lifetime, 15.0);
    EXPECT_FALSE(d.playerOwner.isSet());
    EXPECT_GE(std::hypot(d.velocity.x, d.velocity.y), 99.0f);
}

TEST(SatelliteTest, DockedItFollowsItsDock)
{
    Satellite s;
    GameObject dock;
    dock.position = V3(40.0f, 0.0f, 0.0f);
    s.local_installOnDock(&dock);
    // The 1.5 s of frames give it time to reach the dock, to within 0.001.
    for (double t = 0.0; t < 1.5; t += 0.05)
        s.tick(t, 0.05);
    EXPECT_NEAR(s.position.x, 40.0f, 1e-3);
    EXPECT_FALSE(s.bDead);
    EXPECT_FATAL(Satellite::createByType(4), "Unknown Satellite type.");
}
