// The key carrier's glow: it appears for 15 s, fades for 1 s and is removed; a new size restarts it.
#include "game/level/CoronaGlow.h"

#include <gtest/gtest.h>

namespace
{

void run(CoronaGlow& glow, double seconds, double& t)
{
    // The end sits a hair early so that rounding in the summed steps cannot add a tick: 2.0 s from
    // zero gives 40 ticks, the last at 1.95. The caller's t moves on, so successive runs share one
    // clock.
    for (double end = t + seconds - 1e-9; t < end; t += 0.05)
        glow.tick(t, 0.05);
}

} // namespace

TEST(CoronaGlowTest, AppearsForFifteenSecondsThenFadesForOne)
{
    CoronaGlow glow;
    double t = 0.0;
    glow.local_setSize(40.0f);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_APPEAR);
    EXPECT_FLOAT_EQ(glow.sizeFactor, 40.0f); // no skin: the size itself
    run(glow, 2.0, t);
    EXPECT_NEAR(glow.intensity.value, 1.0f, 1e-4);
    EXPECT_NEAR(glow.sprite->scale.x, 40.0f, 1e-2);
    // The clock reaches 14.9 s here and 15.1 s after the next run, which brackets the change to
    // fading.
    run(glow, 12.9, t);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_APPEAR);
    run(glow, 0.2, t);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_FADE);
    EXPECT_FALSE(glow.bDead);
    // At 15.6 s the fade is under way; the last run ends at 16.2 s, past its end.
    run(glow, 0.5, t);
    EXPECT_GT(glow.intensity.value, 0.0f);
    EXPECT_LT(glow.intensity.value, 1.0f);
    run(glow, 0.6, t);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_GONE);
    EXPECT_TRUE(glow.bDead);
}

TEST(CoronaGlowTest, ASecondSizeRestartsTheAppearance)
{
    CoronaGlow glow;
    double t = 0.0;
    glow.local_setSize(10.0f);
    run(glow, 10.0, t);
    glow.local_setSize(20.0f);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_APPEAR);
    EXPECT_FLOAT_EQ(glow.intensity.value, 0.0f);
    // The clock reads 24.9 s by then, so still appearing shows that the 15 s count from the second
    // size.
    run(glow, 14.9, t);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_APPEAR);
    run(glow, 0.2, t);
    EXPECT_EQ(glow.state, CoronaGlow::STATE_FADE);
}
