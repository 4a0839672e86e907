// Crystal shards and explosion fragments: shrinking, spinning and falling shards, the fragment's
// colour ramp, stretch and frames, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/BurstShards.h"

using effecttest::EffectFixture;

namespace
{

// Builds crystal debris and explosion effects, reads their children's fields directly, then hangs
// the effect on root and advances time to see how the children change. Most expected values follow
// from the life fraction, which is elapsed time multiplied by the effect's time scale. The tests
// that run a life to its end take an empty root as proof that parent and children have gone, so
// child pointers must not be read after that.
class BurstShardsTest : public EffectFixture
{
};

TEST_F(BurstShardsTest, FragmentTurnsFromYellowThroughRedToGrey)
{
    struct Row {
        float f;
        UColor colour;
    };
    // The second row is half way from yellow to red: green is 255 × 0.5 = 127.5, cut down to 0x7F.
    const Row rows[] = {{0.0f, 0xFFFFFF00u}, {0.125f, 0xFFFF7F00u}, {0.25f, 0xFFFF0000u}, {1.0f, 0xFF404040u}};
    for (const Row& r : rows)
        EXPECT_EQ(ExplosionFragment::colourAt(r.f), r.colour) << r.f;
}

TEST_F(BurstShardsTest, FragmentFliesOutStretchedAndRelaxes)
{
    auto* effect = new ExplosionSpriteEffect(10, 20, 0, 100, 100, 0.0f, 0.0f, 2.0f, 2.0f, 2.0, 2.0);
    ASSERT_EQ(effect->countChildren(), 1);
    auto* f = static_cast<ExplosionFragment*>(effect->firstChild);
    EXPECT_EQ(f->to, V3(110, 20, 0));
    EXPECT_EQ(f->rotation.z, 0.0f);
    root->addChild(effect);
    run(0.25, 0.25); // f = 0.5
    // Time scale 2 makes 0.25 s into f = 0.5, and the eased distance is 1 − 0.5² = 0.75 of the 100
    // units.
    EXPECT_EQ(f->position, V3(10 + 75, 20, 0));
    EXPECT_EQ(f->scale, V3(3.5f * 2.0f, 2.0f, 1.0f));
    EXPECT_EQ(f->pSkin, skinSet(u"explosion")->skins[3]);
    EXPECT_EQ(f->color, ExplosionFragment::colourAt(0.5f));
    run(0.25, 0.25);
    EXPECT_EQ(f->pSkin, skinSet(u"explosion")->skins[7]);
    EXPECT_EQ(f->color, 0xFF404040u);
    run(0.02, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(BurstShardsTest, ShardsShrinkToNothingAfterOneOverTheirTimeScale)
{
    auto* effect =
        new CrystalDebrisEffect(8, 0, 0, 0, 3.0f * HALF_PI_FLOAT, 100, 300, 1, 3, 0xFF00FFFFu, 1.0, 0.0, HALF_PI_FLOAT);
    EXPECT_EQ(effect->countChildren(), 8);
    for (BasicLink* c = effect->firstChild; c; c = c->next) {
        auto* s = static_cast<CrystalShard*>(c);
        EXPECT_EQ(s->pSkin, skin(u"debrisCrystal:0"));
        EXPECT_EQ(s->color, 0xFF00FFFFu);
        // Bigger shards fly slower: speed 300 at size 1, 100 at size 3.
        float speed = std::hypot(s->velocity.x, s->velocity.y);
        // Linear in size: a shard of size 2 must fly at 200.
        EXPECT_NEAR(speed, 300.0f - 100.0f * (s->size - 1.0f), 1e-3f);
        EXPECT_GE(s->spin, -PI_FLOAT);
        EXPECT_LT(s->spin, PI_FLOAT);
    }
    auto* first = static_cast<CrystalShard*>(effect->firstChild);
    float size = first->size;
    root->addChild(effect);
    run(0.5, 0.5);
    // Half way through life the scale is 1 − 0.5² = 0.75 of the size; a linear shrink would give
    // 0.5 and fail.
    EXPECT_FLOAT_EQ(first->scale.x, size * 0.75f);
    EXPECT_FLOAT_EQ(first->rotation.z, first->spin * 0.5f);
    run(0.5, 0.5);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(BurstShardsTest, FrameShowsTheShardsAndTheFragment)
{
    startGraphics();
    root->addChild(new CrystalDebrisEffect(8, -150, 0, 0, 1.0f, 10, 10, 4, 4, 0xFF00FFFFu, 1.0, 0.0, HALF_PI_FLOAT));
    root->addChild(new ExplosionSpriteEffect(150, 0, 0, 10, 10, 0.0f, 0.0f, 3.0f, 3.0f, 1.0, 1.0));
    run(0.05);
    auto image = frame([&] { root->render(); });
    EXPECT_GT(count(*image, 0xFF00FFFFu), 50);
    // The fragment, still early, is yellow to orange: red full, blue none.
    int warm = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 400; x < 800; ++x) {
            // The mask drops green, so red must be 255 and blue 0. At f = 0.05 green is still
            // about 204, above the limit of 128.
            uint32_t p = image->at(x, y);
            warm += (p & 0x00FF00FFu) == 0x00FF0000u && ((p >> 8) & 0xFF) > 128;
        }
    EXPECT_GT(warm, 50);
}

} // namespace
