// Quads and the skin base: sizes and vertices from texture rectangles, hit tests, origin anchors,
// extents and the texture-space mode.
#include "engine/media/images/Quad.h"

#include "engine/media/images/Texture.h"
#include "support/TestSupport.h"

namespace
{

// A 100 × 60 pixel rectangle of a 256 × 128 texture: a 50 × 30 quad.
struct QuadTest : ::testing::Test {
    QuadTest() : texture(256, 128, 0)
    {
        quad.texture = &texture;
        quad.setSourceRect(PixelRect{20, 10, 70, 120});
    }
    Texture texture;
    Quad quad;
};

} // namespace

TEST_F(QuadTest, SourceRectangleGivesHalfItsPixelSize)
{
    EXPECT_FLOAT_EQ(quad.width, 50.0f);
    EXPECT_FLOAT_EQ(quad.height, 30.0f);
    EXPECT_FLOAT_EQ(quad.uv.uLeft, 20.0f / 256.0f);
    EXPECT_FLOAT_EQ(quad.uv.vBottom, 70.0f / 128.0f);
    const Vertex* v = quad.vertexBuffer.vertices;
    const float expected[4][4] = {{-25, 15, 20.0f / 256, 10.0f / 128},
                                  {25, 15, 120.0f / 256, 10.0f / 128},
                                  {-25, -15, 20.0f / 256, 70.0f / 128},
                                  {25, -15, 120.0f / 256, 70.0f / 128}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].z, 0.0f);
    }
    // Mirrored: a negative width; the height takes the absolute difference.
    std::swap(quad.uv.uLeft, quad.uv.uRight);
    std::swap(quad.uv.vTop, quad.uv.vBottom);
    quad.fitSizeToTexture();
    EXPECT_FLOAT_EQ(quad.width, -50.0f);
    EXPECT_FLOAT_EQ(quad.height, 30.0f);
}

TEST_F(QuadTest, HitTestIsHalfOpenAroundTheLocalOrigin)
{
    struct Row {
        float x, y;
        bool inside;
    };
    for (Row r :
         {Row{-25, -15, true}, Row{24.9f, 14.9f, true}, Row{25, 0, false}, Row{0, 15, false}, Row{-25.1f, 0, false}}) {
        EXPECT_EQ(quad.isPointInside(r.x, r.y), r.inside) << r.x << "," << r.y;
    }
}

TEST_F(QuadTest, AnchorsFollowTheKeypad)
{
    struct Row {
        int anchor;
        float x, y;
    };
    quad.center = V3(1, 2, 3);
    for (Row r : {Row{7, -24, 17}, Row{8, 1, 17}, Row{9, 26, 17}, Row{4, -24, 2}, Row{5, 1, 2}, Row{6, 26, 2},
                  Row{1, -24, -13}, Row{2, 1, -13}, Row{3, 26, -13}, Row{0, 1, 2}}) {
        quad.setOriginAnchor(r.anchor);
        EXPECT_EQ(quad.origin, V3(r.x, r.y, 3)) << r.anchor;
    }
    // The anchor uses the size it had: a later size change leaves the origin.
    quad.setOriginAnchor(7);
    quad.setSize(10, 10);
    EXPECT_EQ(quad.origin, V3(-24, 17, 3));
}

TEST_F(QuadTest, ExtentCornerAndTextureSpaceCoordinates)
{
    quad.center = V3(0, 0, 0);
    EXPECT_EQ(quad.getCenter(), V3(25, 15, 0));
    Quad empty;
    empty.center = V3(4, 5, 6);
    EXPECT_EQ(empty.getCenter(), V3(4, 5, 6));

    // One world unit spans two texels: (x − ox) / 128 and (−y − oy) / 64 on this texture.
    quad.bTextureSpaceUV = true;
    quad.uvOffset = {8, -4};
    quad.setSize(64, 32);
    const Vertex& topLeft = quad.vertexBuffer.vertices[0];
    EXPECT_FLOAT_EQ(topLeft.u, (-32.0f - 8.0f) / 128.0f);
    EXPECT_FLOAT_EQ(topLeft.v, (-16.0f + 4.0f) / 64.0f);
    const Vertex& bottomRight = quad.vertexBuffer.vertices[3];
    EXPECT_FLOAT_EQ(bottomRight.u, (32.0f - 8.0f) / 128.0f);
    EXPECT_FLOAT_EQ(bottomRight.v, (16.0f + 4.0f) / 64.0f);
}
