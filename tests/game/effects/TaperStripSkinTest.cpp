// The tapered strip: widths along its length, texture coordinates in each mode, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/graphics/Renderable.h"
#include "game/effects/TaperStripSkin.h"

using effecttest::EffectFixture;

namespace
{

class TaperStripSkinTest : public EffectFixture
{
};

TEST_F(TaperStripSkinTest, NearEndIsTheNearWidthAndFarEndClosesToAPoint)
{
    TaperStripSkin strip(4, 2);
    strip.setSourceSkin(quad(u"beam:0"));
    strip.setShape(100.0f, 0.0f, 10.0f);
    EXPECT_EQ(strip.width, 100.0f);
    EXPECT_EQ(strip.height, 10.0f);
    struct Row {
        int column;
        float x, top, middle, bottom;
    };
    const Row rows[] = {{0, 50.0f, 5.0f, 0.0f, -5.0f}, {2, 0.0f, 2.5f, 0.0f, -2.5f}, {4, -50.0f, 0.0f, 0.0f, 0.0f}};
    for (const Row& r : rows) {
        EXPECT_EQ(strip.knot(0, r.column).x, r.x) << r.column;
        EXPECT_EQ(strip.knot(0, r.column).y, r.top) << r.column;
        EXPECT_EQ(strip.knot(1, r.column).y, r.middle) << r.column;
        EXPECT_EQ(strip.knot(2, r.column).y, r.bottom) << r.column;
    }
    // v runs down the rows; u from the right edge of the frame at the near end to its left.
    EXPECT_EQ(strip.knot(0, 0).v, strip.uv.vTop);
    EXPECT_EQ(strip.knot(2, 0).v, strip.uv.vBottom);
    EXPECT_EQ(strip.knot(0, 0).u, strip.uv.uRight);
    EXPECT_EQ(strip.knot(0, 4).u, strip.uv.uLeft);
    // Each row band pairs a knot with the one below it, column by column.
    const Vertex* v = strip.vertexBuffer.vertices;
    ASSERT_EQ(strip.vertexBuffer.numVertices, 2 * 5 * 2);
    EXPECT_EQ(v[0].y, 5.0f);
    EXPECT_EQ(v[1].y, 0.0f);
    EXPECT_EQ(v[10].y, 0.0f);
    EXPECT_EQ(v[11].y, -5.0f);
}

TEST_F(TaperStripSkinTest, RunningTextureKeepsItsProportionsAsTheStripNarrows)
{
    TaperStripSkin strip(2, 1);
    strip.setSourceSkin(quad(u"beam:0")); // 64 × 16 texels: 32 × 8 world units
    strip.uRunning = true;
    strip.setShape(64.0f, 4.0f, 8.0f);
    // Column 0 at u = 32 / 32 = 1; each column steps (32 / 32) / (width / 8).
    EXPECT_FLOAT_EQ(strip.knot(0, 0).u, 1.0f);
    EXPECT_FLOAT_EQ(strip.knot(0, 1).u, 1.0f - 1.0f / (8.0f / 8.0f));
    EXPECT_FLOAT_EQ(strip.knot(0, 2).u, 0.0f - 1.0f / (6.0f / 8.0f));
    // Texel-aligned mode: u follows x.
    TaperStripSkin aligned(2, 1);
    aligned.setSourceSkin(quad(u"beam:0"));
    aligned.bTextureSpaceUV = true;
    aligned.setShape(64.0f, 4.0f, 8.0f);
    EXPECT_FLOAT_EQ(aligned.knot(0, 0).u, 1.0f);
    EXPECT_FLOAT_EQ(aligned.knot(0, 1).u, 0.0f);
    EXPECT_FLOAT_EQ(aligned.knot(0, 2).u, -1.0f);
}

TEST_F(TaperStripSkinTest, FrameShowsTheStripNarrowingInItsTint)
{
    startGraphics();
    Renderable owner;
    owner.bOwnsSkin = true;
    auto* strip = new TaperStripSkin(8, 2);
    strip->setSourceSkin(quad(u"beam:0"));
    strip->setShape(200.0f, 0.0f, 40.0f);
    owner.setSkin(strip);
    owner.color = 0xFFFF0000u;
    auto image = frame([&] { owner.render(); });
    // Near the near end the strip is about 40 pixels tall, near the far end a few.
    int near = countColumn(*image, px(95.0f), 0xFFFF0000u);
    int far = countColumn(*image, px(-95.0f), 0xFFFF0000u);
    EXPECT_GE(near, 36);
    EXPECT_LE(near, 41);
    EXPECT_LE(far, 3);
    EXPECT_EQ(countColumn(*image, px(120.0f), 0xFFFF0000u), 0);
    EXPECT_EQ(image->at(px(0.0f), py(0.0f)), 0xFFFF0000u);
}

} // namespace
