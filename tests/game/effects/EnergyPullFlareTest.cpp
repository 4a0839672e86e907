// The energy-pull flare: streaks allowed by growth, an endless flare, the fade after the
// duration, streaks rushing in, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/EnergyPullFlare.h"

using effecttest::EffectFixture;

namespace
{

class EnergyPullFlareTest : public EffectFixture
{
};

TEST_F(EnergyPullFlareTest, GrowthZeroKeepsOneStreakAtATimeAndANegativeDurationNeverEnds)
{
    auto* flare = new EnergyPullFlare(V3(), 0xFF0000FFu, 0xFFFF0000u, 0.0, 1.0, -1.0, 1.0f);
    root->addChild(flare);
    int most = 0;
    for (int i = 0; i < 500; ++i) {
        run(0.01, 0.01);
        most = std::max(most, flare->streakCount());
    }
    EXPECT_EQ(most, 1);
    EXPECT_EQ(root->firstChild, flare);
    EXPECT_FLOAT_EQ(flare->scale.x, 0.75f); // full strength after 1 / fade rate
    EXPECT_FLOAT_EQ(flare->backFlare.scale.x, 1.0f);
}

TEST_F(EnergyPullFlareTest, StreaksGrowInNumberThenTheFlareFadesAndGoes)
{
    auto* flare = new EnergyPullFlare(V3(), 0xFF0000FFu, 0xFFFF0000u, 4.0, 4.0, 1.0, 1.0f);
    root->addChild(flare);
    run(0.25, 0.01); // (4 × 0.25 + 1)² = 4 allowed, one more a tick
    EXPECT_EQ(flare->streakCount(), 4);
    run(0.2, 0.01); // 7.84: 7
    EXPECT_EQ(flare->streakCount(), 7);
    run(0.55, 0.01);
    run(0.125, 0.125); // half way through the fade
    EXPECT_NEAR(flare->backFlare.scale.x, 0.5f, 1e-3f);
    run(1.0, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EnergyPullFlareTest, StreakRushesInAndIsGoneAfterHalfASecond)
{
    auto* s = new PullStreak(skinSet(u"energyPull5"), V3(), 100.0f, 0.0f, 0xFF0000FFu, 0xFFFF0000u);
    root->addChild(s);
    EXPECT_FLOAT_EQ(s->rotation.z, PI_FLOAT);
    run(0.125, 0.125); // front at 75, back still at 100
    EXPECT_FLOAT_EQ(s->position.x, 75.0f);
    float width = skin(u"energyPull5:0")->width;
    EXPECT_FLOAT_EQ(s->scale.x, 25.0f / width);
    EXPECT_FLOAT_EQ(s->scale.y, 12.5f / width);
    EXPECT_EQ(s->head.position, s->position);
    run(0.375, 0.125);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(EnergyPullFlareTest, FrameShowsTheMainFlareOverTheBackFlare)
{
    startGraphics();
    auto* flare = new EnergyPullFlare(V3(), 0xFF0000FFu, 0xFFFF0000u, 0.0, 10.0, -1.0, 4.0f);
    root->addChild(flare);
    run(0.2, 0.01);
    auto image = frame([&] { root->render(); });
    EXPECT_EQ(image->at(px(0.0f), py(0.0f)), 0xFFFF0000u);
    EXPECT_GT(count(*image, 0xFF0000FFu), 100); // the back flare's rim shows round the main one
}

} // namespace
