// The orbiting pan: its angle stays in [0, 2 pi) whichever way it turns, its spin animation runs
// to the last frame and back, and it crashes only into enemy circles it may touch.
#include "game/level/FryingPan.h"

#include "engine/core/object/ObjectRefNode.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Pans are built on the stack with local_setup and stepped by hand, so no engine or network is
// started. The static helpers wrapOrbitAngle and animationFrame are checked with plain numbers,
// and tick is then held to the same angle range over a hundred steps. The crash test needs a live
// GameControllerView, since tick is handed only times and looks for targets in that view's
// enemyCircles. Its objects get updateXform before the first tick, so their circles have current
// positions.
TEST(FryingPanTest, TheOrbitAngleStaysWithinOneTurn)
{
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    // -1e-8f is the rounding case: adding a full turn to it gives exactly 2 pi in float, just
    // outside the half-open range.
    for (float a : {-0.5f, -7.0f, 0.0f, 6.5f, 100.0f, -1e-8f}) {
        const float w = FryingPan::wrapOrbitAngle(a);
        EXPECT_GE(w, 0.0f) << a;
        EXPECT_LT(w, twoPi) << a;
    }
    FryingPan pan;
    pan.local_setup(nullptr, 50.0f, -3.0f, 0.5f);
    for (int i = 0; i < 100; ++i) {
        pan.tick(i * 0.05, 0.05);
        ASSERT_GE(pan.orbitAngle, 0.0f);
        ASSERT_LT(pan.orbitAngle, twoPi);
    }
    ASSERT_NE(pan.circles.getFirstChild(), nullptr);
    EXPECT_EQ(static_cast<CollisionCircle*>(pan.circles.getFirstChild())->baseRadius, 22.0f);
}

TEST(FryingPanTest, TheSpinRunsToTheLastFrameAndBackOncePerSecond)
{
    struct Case {
        float phase;
        int32_t frame;
    };
    // With 10 frames the ramp peaks at 9: phase 0.25 is halfway up, 4.5 cut to 4, and 0.99 leaves
    // 0.18, cut to 0.
    for (const Case& c : {Case{0.0f, 0}, Case{0.25f, 4}, Case{0.5f, 9}, Case{0.75f, 4}, Case{0.99f, 0}})
        EXPECT_EQ(FryingPan::animationFrame(c.phase, 10), c.frame) << c.phase;
    EXPECT_EQ(FryingPan::animationFrame(0.5f, 0), 0);
}

TEST(FryingPanTest, ItCrashesIntoATangibleEnemyInViewAndDisappears)
{
    GameControllerView gc;
    FryingPan pan;
    pan.local_setup(nullptr, 0.0f, 0.0f, 0.0f);
    pan.updateXform();
    GameObject ghost, enemy;
    ghost.bIntangible = true;
    for (GameObject* o : {&ghost, &enemy}) {
        auto* circle = new CollisionCircle;
        circle->local_attachTo(o, V3(-14.0f, 0.0f, 0.0f), 10.0f);
        o->updateXform();
        // Set after updateXform, so the flag holds this value whatever the update does to it.
        circle->bInView = true;
    }
    ghost.addCollisionCirclesTo(gc.enemyCircles);
    pan.tick(0.0, 0.02);
    EXPECT_FALSE(pan.bDead); // intangible enemies are passed over
    enemy.addCollisionCirclesTo(gc.enemyCircles);
    pan.tick(0.02, 0.02);
    EXPECT_TRUE(pan.bDead);
    // The view outlives ghost and enemy, so the nodes referring to their circles are freed first.
    gc.enemyCircles.deleteChildren();
}
