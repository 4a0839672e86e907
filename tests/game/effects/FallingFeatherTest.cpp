// Feathers: the kinds' sizes, lifetimes and colour, the sink and the shrink at the end.
#include "support/EffectFixture.h"

#include "game/effects/FallingFeather.h"

using effecttest::EffectFixture;

namespace
{

class FallingFeatherTest : public EffectFixture
{
};

TEST_F(FallingFeatherTest, KindsChangeSizeLifetimeAndColour)
{
    // Reseeding before each feather repeats the same random draws, so the kind is the only
    // difference and the size and lifetime ratios can be compared exactly.
    gameRandom.seed(99);
    FallingFeather plain(3, V3(), 50.0f, 0.0f);
    gameRandom.seed(99);
    FallingFeather big(0, V3(), 50.0f, 0.0f);
    gameRandom.seed(99);
    FallingFeather gold(6, V3(), 50.0f, 0.0f);
    EXPECT_EQ(big.size, 2.0f * plain.size);
    EXPECT_EQ(big.lifetime, 2.0 * plain.lifetime);
    EXPECT_EQ(gold.size, 0.5f * plain.size);
    EXPECT_EQ(gold.color, 0xFFFFDB6Au);
    EXPECT_EQ(plain.color, 0xFFFFFFFFu);
    EXPECT_GE(plain.lifetime, 1.0);
    EXPECT_LT(plain.lifetime, 3.0);
    EXPECT_EQ(plain.end, V3(50, 0, 0));
}

TEST_F(FallingFeatherTest, SinksSwaysAndShrinksAwayAtTheEnd)
{
    auto* f = new FallingFeather(3, V3(), 50.0f, 0.0f);
    root->addChild(f);
    double life = f->lifetime;
    run(1.0, 0.5);
    EXPECT_NEAR(f->position.y, -64.0f, 1e-3f);
    // The allowed sway is 16 units times the share of life passed: with a life of 2 seconds, 8
    // units either side after one second.
    EXPECT_NEAR(f->position.x, 50.0f, 16.0f * 1.0f / life + 1e-3f);
    EXPECT_FLOAT_EQ(f->scale.x, f->size);
    // The shrink fills the last 15% of life, from 0.85 to 1, so its middle is 0.925. The second
    // already run is subtracted.
    run(0.925 * life - 1.0, 0.925 * life - 1.0); // half way through the shrink
    EXPECT_NEAR(f->scale.x, 0.5f * f->size, 1e-3f);
    run(0.1 * life, 0.1 * life);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

} // namespace
