// Air bubbles: the frame and scale by size, the rise, the fade, and the end of a short life.
#include "support/EffectFixture.h"

#include "game/effects/AirBubble.h"

using effecttest::EffectFixture;

namespace
{

class AirBubbleTest : public EffectFixture
{
};

TEST_F(AirBubbleTest, BiggerBubblesTakeBiggerFrames)
{
    struct Row {
        float size;
        int frame;
        float scale;
    };
    const Row rows[] = {
        {4.0f, 2, 1.0f}, {1.5f, 1, 0.75f}, {1.0f, 0, 1.0f}, {1.1f, 0, 1.1f}, {1000.0f, 7, 1000.0f / 128}};
    for (const Row& r : rows) {
        AirBubble b(V3(), r.size, 0xFF80C0FFu, 2.0, 0.0f, 0.0f);
        EXPECT_EQ(b.frame, r.frame) << r.size;
        EXPECT_EQ(b.pSkin, skinSet(u"airBubble")->skins[static_cast<size_t>(r.frame)]) << r.size;
        EXPECT_FLOAT_EQ(b.scale.x, r.scale) << r.size;
        EXPECT_EQ(b.color, 0x0080C0FFu) << r.size; // transparent until its first tick
    }
}

TEST_F(AirBubbleTest, RisesWobblesAndFadesOverTheLastFortyPercent)
{
    auto* b = new AirBubble(V3(10.0f, 20.0f, 0.0f), 1.0f, 0xFFFFFFFFu, 2.0, 100.0f, 0.0f);
    root->addChild(b);
    run(0.5, 0.5);
    // Half way out along the ease (0.75 of the distance), 32 units higher, a little to the side.
    EXPECT_NEAR(b->position.x, 10.0f + 75.0f, 8.0f * 0.25f + 1e-3f);
    EXPECT_FLOAT_EQ(b->position.y, 20.0f + 32.0f);
    EXPECT_EQ(b->color >> 24, 204u);
    run(0.7, 0.7); // 1.2 s: 60 percent
    EXPECT_EQ(b->color >> 24, 204u);
    run(0.4, 0.4); // 1.6 s: half way through the fade
    EXPECT_NEAR(static_cast<double>(b->color >> 24), 102.0, 1.0);
    run(0.4, 0.4);
    EXPECT_EQ(b->color >> 24, 0u);
    run(0.01, 0.01);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(AirBubbleTest, ShortLivedBubbleGoesBeforeItReachesItsEnd)
{
    auto* b = new AirBubble(V3(), 1.0f, 0xFFFFFFFFu, 0.5, 100.0f, 0.0f);
    root->addChild(b);
    run(0.5, 0.25);
    EXPECT_LT(b->position.x, 80.0f);
    run(0.02, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

} // namespace
