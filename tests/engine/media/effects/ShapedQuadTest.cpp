// The bent, cropped, strip and nine-patch quads: their vertices, the bent strip's point mappings
// and its memory of the previous frame's bend, and what a nine-patch draws.
#include "support/GraphicsFixture.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/effects/CroppedQuad.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/effects/StripQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/Zeq.h"

#include <cmath>
#include <memory>

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

namespace
{

// A 256 × 128 texture; quads show pixel rectangles of it (half their pixel size in world units).
struct ShapedQuadTest : ::testing::Test {
    ShapedQuadTest() : texture(256, 128, 0)
    {
        engine.frameCount = 10;
        source.texture = &texture;
        source.setSourceRect(PixelRect{0, 0, 40, 200}); // 100 × 20 units
    }

    // A bent strip of the source, 100 wide and 20 high.
    void makeBent(BendQuad& q, int segments, bool bVertical = false)
    {
        q.texture = &texture;
        q.uv = source.uv;
        q.segments = segments;
        q.bVertical = bVertical;
        q.resetStrip();
    }

    Zeq engine{Zeq::Bare{}};
    Texture texture;
    Quad source;
};

} // namespace

TEST_F(ShapedQuadTest, StraightBentStripRunsFromRightToLeft)
{
    BendQuad q;
    makeBent(q, 5);
    ASSERT_EQ(q.vertexBuffer.numVertices, 10);
    EXPECT_EQ(q.width, 100.0f);
    EXPECT_EQ(q.height, 20.0f);
    EXPECT_EQ(q.halfWidth, 50.0f);
    const Vertex* v = q.vertexBuffer.vertices;
    for (int i = 0; i < 5; ++i) {
        float t = i / 4.0f;
        EXPECT_EQ(v[2 * i].x, 50.0f - 100.0f * t) << i;
        EXPECT_EQ(v[2 * i].y, 10.0f);
        EXPECT_EQ(v[2 * i + 1].y, -10.0f);
        EXPECT_FLOAT_EQ(v[2 * i].u, source.uv.uRight + (source.uv.uLeft - source.uv.uRight) * t);
        EXPECT_EQ(v[2 * i].v, source.uv.vTop);
        EXPECT_EQ(v[2 * i + 1].v, source.uv.vBottom);
        EXPECT_EQ(v[2 * i].color, 0xFFFFFFFFu);
    }
    // The image turned a quarter: V runs along the strip, and the sides swap.
    BendQuad turned;
    makeBent(turned, 3, true);
    EXPECT_EQ(turned.width, 20.0f);
    EXPECT_EQ(turned.height, 100.0f);
    EXPECT_EQ(turned.vertexBuffer.vertices[2].v, (source.uv.vTop + source.uv.vBottom) / 2.0f);
    EXPECT_EQ(turned.vertexBuffer.vertices[2].u, source.uv.uLeft);
    EXPECT_EQ(turned.vertexBuffer.vertices[3].u, source.uv.uRight);
}

TEST_F(ShapedQuadTest, HalfTurnCurlsIntoAHalfCircleAboutTheStraightEnd)
{
    BendQuad q;
    makeBent(q, 9);
    q.setBend(PI_FLOAT);
    float r = 100.0f / PI_FLOAT;
    EXPECT_FLOAT_EQ(q.radius, r);
    const Vertex* v = q.vertexBuffer.vertices;
    // The last pair stays where the straight strip has it.
    EXPECT_NEAR(v[16].x, -50.0f, 1e-4f);
    EXPECT_NEAR(v[16].y, 10.0f, 1e-4f);
    EXPECT_NEAR(v[17].y, -10.0f, 1e-4f);
    // Every pair lies on circles about (−50, r); the first pair has turned half a circle.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(std::hypot(v[2 * i].x + 50.0f, v[2 * i].y - r), r - 10.0f, 1e-3f) << i;
        EXPECT_NEAR(std::hypot(v[2 * i + 1].x + 50.0f, v[2 * i + 1].y - r), r + 10.0f, 1e-3f) << i;
    }
    EXPECT_NEAR(v[0].x, -50.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 2 * r - 10.0f, 1e-3f);
    EXPECT_EQ(q.getCenter(), V3(-50.0f, 10.0f + 200.0f / PI_FLOAT, 0));
    // A negative bend curls the other way.
    q.setBend(-PI_FLOAT);
    EXPECT_NEAR(q.vertexBuffer.vertices[0].y, -2 * r - 10.0f, 1e-3f); // the top edge now outside
    // Almost nothing is straight.
    q.setBend(0.0005f);
    EXPECT_EQ(q.bend, 0.0f);
    EXPECT_EQ(q.vertexBuffer.vertices[0].x, 50.0f);
    EXPECT_EQ(q.vertexBuffer.vertices[0].y, 10.0f);
}

TEST_F(ShapedQuadTest, DeformAndUndeformRoundTrip)
{
    BendQuad q;
    makeBent(q, 8);
    for (float bend : {1.0f, PI_FLOAT, -0.7f, -2.5f}) {
        q.setBend(bend);
        for (V3 p : {V3(-50, 10, 0), V3(0, 0, 0), V3(30, -7, 0), V3(49, 9.5f, 0), V3(-20, -10, 0)}) {
            V3 bent = q.deformPoint(p);
            V3 back = q.undeformPoint(bent);
            EXPECT_NEAR(back.x, p.x, 1e-4f) << bend << " " << p.x << "," << p.y;
            EXPECT_NEAR(back.y, p.y, 1e-4f) << bend << " " << p.x << "," << p.y;
        }
        // The deformed corners are the strip's vertices.
        V3 corner = q.deformPoint(V3(50, 10, 0));
        EXPECT_NEAR(corner.x, q.vertexBuffer.vertices[0].x, 1e-4f);
        EXPECT_NEAR(corner.y, q.vertexBuffer.vertices[0].y, 1e-4f);
    }
    q.setBend(0.0f);
    EXPECT_EQ(q.deformPoint(V3(3, 4, 5)), V3(3, 4, 5));
    EXPECT_EQ(q.undeformPoint(V3(3, 4, 5)), V3(3, 4, 5));
}

TEST_F(ShapedQuadTest, PreviousBendIsTheOneBeforeTheFrameFirstChange)
{
    BendQuad q;
    makeBent(q, 4);
    engine.frameCount = 10;
    q.setBend(0.5f);
    engine.frameCount = 11;
    q.setBend(1.0f);
    q.setBend(1.5f);
    EXPECT_EQ(q.prevBend, 0.5f);
    EXPECT_EQ(q.prevRadius, 200.0f);
    V3 p(20, 5, 0);
    V3 bentBefore = q.deformPointPrevious(p);
    // In the frame of the change the previous inverse uses the saved bend ...
    EXPECT_NEAR(q.undeformPointPrevious(bentBefore).x, p.x, 1e-4f);
    // ... in a later frame without changes it is the current one, while the forward mapping still
    // uses what was saved.
    engine.frameCount = 12;
    V3 bentNow = q.deformPoint(p);
    EXPECT_EQ(q.undeformPointPrevious(bentNow), q.undeformPoint(bentNow));
    EXPECT_EQ(q.deformPointPrevious(p), bentBefore);
}

TEST_F(ShapedQuadTest, OriginAnchorIsTheBentAnchorPoint)
{
    BendQuad q;
    makeBent(q, 8);
    q.setBend(1.0f);
    q.setOriginAnchor(4);
    EXPECT_EQ(q.origin, q.deformPoint(V3(-50, 0, 0)));
    q.setOriginAnchor(9);
    EXPECT_EQ(q.origin, q.deformPoint(V3(50, 10, 0)));
    q.setOriginAnchor(0);
    EXPECT_EQ(q.origin, q.deformPoint(V3(0, 0, 0)));
}

TEST_F(ShapedQuadTest, CroppedQuadCutsEdgesAndTextureCoordinates)
{
    CroppedQuad c;
    c.setSource(&source);
    EXPECT_EQ(c.width, 100.0f);
    EXPECT_EQ(c.origin, V3(50, 0, 0)); // middle of the right edge
    const Vertex* s = source.vertexBuffer.vertices;
    const Vertex* v = c.vertexBuffer.vertices;
    struct Row {
        float cutLeft, cutRight;
        float fl, fr;
    };
    for (Row r : {Row{25, 0, 0.25f, 0}, Row{150, 0, 1, 0}, Row{-10, 40, 0, 0.4f}, Row{0, 0, 0, 0}}) {
        c.cropX(r.cutLeft, r.cutRight);
        float left = s[0].x + (s[1].x - s[0].x) * r.fl;
        float right = s[1].x + (s[0].x - s[1].x) * r.fr;
        EXPECT_EQ(v[0].x, left) << r.cutLeft;
        EXPECT_EQ(v[2].x, left);
        EXPECT_EQ(v[1].x, right);
        EXPECT_EQ(v[3].x, right);
        EXPECT_EQ(v[0].u, s[0].u + (s[1].u - s[0].u) * r.fl);
        EXPECT_EQ(v[3].u, s[1].u + (s[0].u - s[1].u) * r.fr);
    }
    c.cropX(150, 0); // nothing left: both edges at the right
    EXPECT_EQ(v[0].x, 50.0f);
    EXPECT_EQ(v[1].x, 50.0f);

    c.cropY(5, 10); // of 20: a quarter off the top, half off the bottom
    EXPECT_EQ(v[0].y, 5.0f);
    EXPECT_EQ(v[1].y, 5.0f);
    EXPECT_EQ(v[2].y, 0.0f);
    EXPECT_EQ(v[3].y, 0.0f);
    EXPECT_FLOAT_EQ(v[0].v, s[0].v + (s[2].v - s[0].v) * 0.25f);
    EXPECT_FLOAT_EQ(v[2].v, s[2].v + (s[0].v - s[2].v) * 0.5f);
}

TEST_F(ShapedQuadTest, TaperedStripRunsFromTheRightWidthToTheLeftWidth)
{
    StripQuad strip(5);
    ASSERT_EQ(strip.vertexBuffer.numVertices, 10);
    strip.copySkin(&source);
    strip.layoutTapered(200, 10, 40);
    EXPECT_EQ(strip.width, 200.0f);
    EXPECT_EQ(strip.height, 40.0f);
    const Vertex* v = strip.vertexBuffer.vertices;
    EXPECT_EQ(v[0].x, 100.0f);
    EXPECT_EQ(v[0].y, 20.0f);
    EXPECT_EQ(v[1].y, -20.0f);
    EXPECT_EQ(v[8].x, -100.0f);
    EXPECT_EQ(v[8].y, 5.0f);
    EXPECT_EQ(v[9].y, -5.0f);
    EXPECT_EQ(v[4].y, 12.5f);
    EXPECT_EQ(v[0].u, source.uv.uRight);
    EXPECT_EQ(v[8].u, source.uv.uLeft);
    EXPECT_EQ(v[0].v, source.uv.vTop);
    EXPECT_EQ(v[1].v, source.uv.vBottom);
    // Texture-space coordinates follow the positions instead.
    strip.bTextureSpaceUV = true;
    strip.uvOffset.x = 4;
    strip.layoutTapered(200, 10, 40);
    EXPECT_EQ(v[0].u, (100.0f - 4.0f) / 128.0f);
    EXPECT_EQ(v[9].u, (-100.0f - 4.0f) / 128.0f);
}

TEST_F(ShapedQuadTest, RingClosesOnItsFirstPair)
{
    StripQuad ring(32);
    ring.setupFromSkin(3.0f, &source);
    ASSERT_EQ(ring.vertexBuffer.numVertices, 66);
    ring.bendIntoRing(40, 60);
    EXPECT_EQ(ring.width, 120.0f);
    EXPECT_EQ(ring.height, 120.0f);
    const Vertex* v = ring.vertexBuffer.vertices;
    EXPECT_EQ(v[64].x, v[0].x);
    EXPECT_EQ(v[64].y, v[0].y);
    EXPECT_EQ(v[65].x, v[1].x);
    EXPECT_EQ(v[65].y, v[1].y);
    EXPECT_EQ(v[0].x, 40.0f);
    EXPECT_EQ(v[1].x, 60.0f);
    EXPECT_NEAR(v[16].y, 40.0f, 1e-4f); // a quarter turn
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[64].u, 3.0f);
    EXPECT_EQ(v[32].u, 1.5f);
    EXPECT_EQ(v[64].v, source.uv.vTop);
    EXPECT_EQ(v[65].v, source.uv.vBottom);
}

TEST_F(ShapedQuadTest, NinePatchKeepsItsBorderAndStretchesTheRest)
{
    NinePatchQuad n(&source);
    ASSERT_EQ(n.vertexBuffer.numVertices, 24);
    n.setInsets(4, 3, 2, 5);
    EXPECT_FLOAT_EQ(n.innerU0, 8.0f / 256.0f);
    EXPECT_FLOAT_EQ(n.innerV0, 6.0f / 128.0f);
    EXPECT_FLOAT_EQ(n.innerU1, 190.0f / 256.0f);
    EXPECT_FLOAT_EQ(n.innerV1, 36.0f / 128.0f);
    EXPECT_EQ(n.width, 100.0f);
    EXPECT_EQ(n.height, 20.0f);
    n.setSize(300, 0); // the height of the source
    EXPECT_EQ(n.height, 20.0f);
    const Vertex* v = n.vertexBuffer.vertices;
    const float xs[4] = {-150, -146, 145, 150};
    const float ys[4] = {10, 7, -8, -10};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(v[8 * k + 2 * j].x, xs[j]) << k << j;
            EXPECT_EQ(v[8 * k + 2 * j].y, ys[k]) << k << j;
            EXPECT_EQ(v[8 * k + 2 * j + 1].x, xs[j]) << k << j;
            EXPECT_EQ(v[8 * k + 2 * j + 1].y, ys[k + 1]) << k << j;
        }
    }
    EXPECT_EQ(v[2].u, n.innerU0);
    EXPECT_EQ(v[3].v, n.innerV0);
    EXPECT_EQ(v[23].u, source.uv.uRight);
    EXPECT_EQ(v[23].v, source.uv.vBottom);
}

TEST_F(ShapedQuadTest, NinePatchWithoutTopAndBottomDrawsOnlyTheMiddleBand)
{
    Renderable owner;
    NinePatchQuad n(&source);
    n.setInsets(4, 0, 0, 4);
    owner.color = 0xFF804020u;
    n.render(&owner);
    EXPECT_EQ(engine.verticesDrawn, 8);
    EXPECT_EQ(n.vertexBuffer.vertices[0].color, 0xFF804020u);
    n.setInsets(4, 1, 0, 4);
    n.render(&owner);
    EXPECT_EQ(engine.verticesDrawn, 8 + 24);
}

namespace
{

class ShapedQuadFrameTest : public GraphicsFixture
{
};

} // namespace

TEST_F(ShapedQuadFrameTest, BentStripIsDrawnAlongItsArc)
{
    configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
    ZeqGraphics* g = start(adapter({{1920, 1080}}));
    Texture texture(64, 16, Texture::KEEP_SOURCE);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x)
            texture.pSavedSourceData->pixel(x, y) = 0xFFFFFFFFu;
    auto* q = new BendQuad();
    q->texture = &texture;
    q->uv = static_cast<Quad*>(texture.skins[0])->uv;
    q->segments = 16;
    q->resetStrip();
    ASSERT_EQ(q->width, 32.0f);
    // Scaled up 4 times: a strip 128 long and 32 high, curled half a turn.
    q->setBend(PI_FLOAT);
    Renderable owner;
    owner.pSkin = q;
    owner.bOwnsSkin = true;
    owner.color = 0xFFFF0000u;
    owner.setScale(V3(4, 4, 1));

    Camera camera;
    g->beginFrame();
    g->clear(0xFF000000u);
    camera.render();
    owner.render();
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    // The circle's centre (−64, 4r) in world units is empty; points on the arc's middle radius are red.
    float r = 4.0f * 32.0f / PI_FLOAT;
    auto at = [&](float wx, float wy) { return image->at(400 + int(std::lround(wx)), 240 - int(std::lround(wy))); };
    EXPECT_EQ(at(-64, r), 0xFF000000u);
    for (float angle : {-1.2f, 0.0f, 1.2f})
        EXPECT_EQ(at(-64 + r * std::cos(angle), r + r * std::sin(angle)), 0xFFFF0000u) << angle;
    // Nothing on the left of the straight end.
    EXPECT_EQ(at(-80, 0), 0xFF000000u);
}
