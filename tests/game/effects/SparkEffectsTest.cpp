// Sparks: streaks that bend down, grow and shrink and avoid flying straight down, trail sparks
// that leave puffs in their layers and colours, and the trail group's life.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "engine/media/effects/Particle.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"

using effecttest::EffectFixture;

namespace
{

class SparkEffectsTest : public EffectFixture
{
};

TEST_F(SparkEffectsTest, StreakGrowsShrinksBendsDownAndGoes)
{
    auto* s = new StreakSpark(skin(u"spark:0"), V3(), 200.0f, 2.0f, 2.0, 0.0f);
    root->addChild(s);
    EXPECT_EQ(s->streakLength, 50.0f);
    EXPECT_EQ(s->turnRate, -1.0f);
    run(0.25, 0.25); // half its life: the longest
    EXPECT_FLOAT_EQ(s->scale.x, 50.0f / skin(u"spark:0")->width);
    EXPECT_EQ(s->scale.y, 2.0f);
    EXPECT_FLOAT_EQ(s->rotation.z, -0.5f);
    EXPECT_LT(s->position.y, 0.0f);
    run(0.25, 0.25);
    EXPECT_NEAR(s->scale.x, 0.0f, 1e-5f);
    run(0.01, 0.01);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(SparkEffectsTest, FanAvoidsStraightDownExceptOnAFullCircle)
{
    // A fan centred straight down: no spark within π/8 of 3π/2, and faster sparks live longer.
    SparkStreakEffect fan(skin(u"spark:0"), 300, V3(), THREE_HALF_PI_FLOAT, 1.0f, 100, 300, 1, 2, 2.0);
    for (BasicLink* c = fan.firstChild; c; c = c->next) {
        auto* s = static_cast<StreakSpark*>(c);
        EXPECT_GT(std::fabs(s->rotation.z - THREE_HALF_PI_FLOAT), PI_FLOAT / 8.0f - 1e-5f);
        float t = (s->speed - 100.0f) / 200.0f;
        EXPECT_NEAR(s->rate, 2.0 * (1.0 - t / 2.0), 1e-5);
        EXPECT_NEAR(s->thickness, 1.0f + t, 1e-5f);
    }
    SparkStreakEffect circle(skin(u"spark:0"), 300, V3(), THREE_HALF_PI_FLOAT, TWO_PI_FLOAT, 100, 300, 1, 2, 2.0);
    int nearDown = 0;
    for (BasicLink* c = circle.firstChild; c; c = c->next)
        nearDown += std::fabs(static_cast<StreakSpark*>(c)->rotation.z - THREE_HALF_PI_FLOAT) < PI_FLOAT / 8.0f;
    EXPECT_GT(nearDown, 0);
}

TEST_F(SparkEffectsTest, TrailSparksPuffIntoTheLayersWithTheirColoursAndTheGroupOutlivesThem)
{
    auto* trail = new SparkTrailEffect(skinSet(u"debrisNut"), 3, V3(), HALF_PI_FLOAT, 1.0f, 100, 200, 1, 2, 0xFF0000FFu,
                                       0xFF0000FFu, 0xFF00FF00u, 0xFF000000u, 0xFFFF0000u, 0xFFFF0000u, 2.0, 0.0);
    // Three sparks, each with a debris piece beside it, next to the three layers.
    EXPECT_EQ(trail->countChildren(), 3 + 6);
    int pieces = 0;
    for (BasicLink* c = trail->firstChild; c; c = c->next)
        if (auto* p = dynamic_cast<DebrisPiece*>(c)) {
            ++pieces;
            EXPECT_TRUE(p->bFade);
        }
    EXPECT_EQ(pieces, 3);
    root->addChild(trail);
    run(0.05, 0.05);
    EXPECT_EQ(root->firstChild, trail); // no puff yet, but the sparks keep the group
    EXPECT_EQ(trail->layer2->countChildren(), 0);
    run(0.05, 0.05); // the first puff of every spark
    EXPECT_EQ(trail->layer2->countChildren(), 3);
    EXPECT_EQ(trail->layer3->countChildren(), 3);
    for (BasicLink* c = trail->layer3->firstChild; c; c = c->next)
        EXPECT_EQ(static_cast<Particle*>(c)->color, 0xFFFF0000u);
    for (BasicLink* c = trail->layer1->firstChild; c; c = c->next)
        EXPECT_EQ(static_cast<Particle*>(c)->color, 0xFF0000FFu);
    // The second layer darkens from its start to its end colour as the spark burns.
    for (BasicLink* c = trail->layer2->firstChild; c; c = c->next) {
        UColor colour = static_cast<Particle*>(c)->color;
        EXPECT_EQ(colour >> 24, 0xFFu);
        EXPECT_LT((colour >> 8) & 0xFF, 0xFFu);
    }
    run(5.0, 0.05);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(SparkEffectsTest, ColoursBlendChannelByChannel)
{
    EXPECT_EQ(lerpColour(0xFF000000u, 0x00FFFFFFu, 0.5f), 0x7F7F7F7Fu);
    EXPECT_EQ(lerpColour(0x12345678u, 0x9ABCDEF0u, 0.0f), 0x12345678u);
    EXPECT_EQ(lerpColour(0x12345678u, 0x9ABCDEF0u, 1.0f), 0x9ABCDEF0u);
}

} // namespace
