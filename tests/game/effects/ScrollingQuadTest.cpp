// The scrolling beam quad: its layout from the length, the scroll, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/graphics/Renderable.h"
#include "game/effects/ScrollingQuad.h"

using effecttest::EffectFixture;

namespace
{

class ScrollingQuadTest : public EffectFixture
{
};

TEST_F(ScrollingQuadTest, LengthLaysTheQuadOutAndTheTextureScrolls)
{
    ScrollingQuad q(quad(u"beam:0"), 0.5f);
    q.setLength(64.0f);
    EXPECT_EQ(q.width, 64.0f);
    EXPECT_EQ(q.height, 8.0f);
    const Vertex* v = q.vertexBuffer.vertices;
    EXPECT_EQ(v[0].x, -32.0f);
    EXPECT_EQ(v[0].y, 4.0f);
    EXPECT_EQ(v[3].x, 32.0f);
    EXPECT_EQ(v[3].y, -4.0f);
    EXPECT_EQ(v[0].u, -1.0f); // x / 32 world units of texture
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[0].v, q.uv.vTop);
    EXPECT_EQ(v[2].v, q.uv.vBottom);
    q.tick(0.0, 0.5);
    EXPECT_EQ(v[0].u, -0.75f);
    EXPECT_EQ(v[1].u, 1.25f);
    // A length of 0 gives a quad of no width.
    q.setLength(0.0f);
    EXPECT_EQ(v[0].x, v[1].x);
}

TEST_F(ScrollingQuadTest, FrameShowsTheBeamInItsTint)
{
    startGraphics();
    Renderable owner;
    owner.bOwnsSkin = true;
    auto* q = new ScrollingQuad(quad(u"beam:0"), 1.0f);
    q->setLength(300.0f);
    owner.setSkin(q);
    owner.color = 0xFF00FF00u;
    auto image = frame([&] { owner.render(); });
    EXPECT_EQ(image->at(px(-140.0f), py(0.0f)), 0xFF00FF00u);
    EXPECT_EQ(image->at(px(140.0f), py(0.0f)), 0xFF00FF00u);
    EXPECT_EQ(image->at(px(160.0f), py(0.0f)), 0xFF000000u);
    int column = countColumn(*image, px(0.0f), 0xFF00FF00u);
    EXPECT_GE(column, 7);
    EXPECT_LE(column, 9);
}

} // namespace
