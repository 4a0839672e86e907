// Ribbons along curves: the path strip's widths, texture, range limits, growth and centre, the
// curve strip's layout, size and hit test, and a drawn frame of each.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/Renderable.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/PathStripSkin.h"

using effecttest::EffectFixture;

namespace
{

// Along +x from the origin, extrapolating the same way.
struct StraightStrip : MeshPath {
    float len;
    explicit StraightStrip(float l) : len(l) {}
    V3 pointAt(float d, float& heading) const override
    {
        heading = 0.0f;
        return V3(d, 0.0f, 0.0f);
    }
    float length() const override { return len; }
};

// A quarter circle of radius r round the origin, from (r, 0) to (0, r).
struct QuarterArc : MeshPath {
    float r;
    explicit QuarterArc(float radius) : r(radius) {}
    V3 pointAt(float d, float& heading) const override
    {
        float a = d / r;
        heading = a + HALF_PI_FLOAT;
        return V3(r * std::cos(a), r * std::sin(a), 0.0f);
    }
    float length() const override { return r * HALF_PI_FLOAT; }
};

class PathStripSkinTest : public EffectFixture
{
};

TEST_F(PathStripSkinTest, ColumnsLieAlongThePathWithTheirWidthsAndTexture)
{
    StraightStrip line(128.0f);
    PathStripSkin strip(5);
    strip.path = &line;
    strip.setSourceSkin(quad(u"beam:0")); // 32 × 8 world units
    strip.uByLength = true;
    strip.bulge = 0.5f;
    strip.split = 0.25f;
    strip.layoutAlongPath(20.0f, 148.0f, 0.0f, 1000.0f);
    const Vertex* v = strip.vertexBuffer.vertices;
    struct Row {
        int column;
        float x, width, u;
    };
    // Relative to the first column; width (sin(πs) × 0.5 + 0.5) × 8; u once per 32 units of path.
    const Row rows[] = {{0, 0.0f, 4.0f, 0.0f}, {2, 64.0f, 8.0f, 2.0f}, {4, 128.0f, 4.0f, 4.0f}};
    for (const Row& r : rows) {
        EXPECT_NEAR(v[2 * r.column].x, r.x, 1e-5f) << r.column;
        EXPECT_NEAR(v[2 * r.column].y, 0.25f * r.width, 1e-5f) << r.column;
        EXPECT_NEAR(v[2 * r.column + 1].y, -0.75f * r.width, 1e-5f) << r.column;
        EXPECT_FLOAT_EQ(v[2 * r.column].u, r.u) << r.column;
        EXPECT_EQ(v[2 * r.column].v, strip.uv.vTop);
        EXPECT_EQ(v[2 * r.column + 1].v, strip.uv.vBottom);
    }
    EXPECT_EQ(strip.getCenter(), V3(v[9].x, v[9].y, v[9].z));
}

TEST_F(PathStripSkinTest, RangeIsKeptWithinItsLimitsAndTheStripGrowsIn)
{
    StraightStrip line(100.0f);
    PathStripSkin strip(3);
    strip.path = &line;
    strip.setSourceSkin(quad(u"beam:0"));
    strip.taper = 2.0f; // full width after 16 units
    strip.layoutAlongPath(-50.0f, 150.0f, 0.0f, 100.0f);
    const Vertex* v = strip.vertexBuffer.vertices;
    // Distances 0, 50, 100: the first column is at the minimum and has no width yet.
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[1].y, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 50.0f);
    EXPECT_FLOAT_EQ(v[2].y, 4.0f);
    EXPECT_FLOAT_EQ(v[4].x, 100.0f);
    // Without uByLength the frame's u range runs once along the strip.
    EXPECT_FLOAT_EQ(v[0].u, strip.uv.uLeft);
    EXPECT_FLOAT_EQ(v[4].u, strip.uv.uRight);
}

TEST_F(PathStripSkinTest, CurveStripFollowsTheCurveAndHitsOnlyNearIt)
{
    QuarterArc arc(100.0f);
    CurveStripSkin strip(&arc);
    EXPECT_EQ(strip.width, 0.0f); // no source yet: nothing laid out
    strip.setSourceSkin(quad(u"beam:0"));
    const Vertex* v = strip.vertexBuffer.vertices;
    // The left edge lies outside the circle (the normal points away from the turn's centre).
    EXPECT_NEAR(v[0].x, 100.0f - 4.0f, 1e-3f);
    EXPECT_NEAR(v[1].x, 100.0f + 4.0f, 1e-3f);
    EXPECT_NEAR(v[15].y, 104.0f, 1e-3f);
    EXPECT_FLOAT_EQ(strip.width, 2.0f * (4.0f + 100.0f));
    EXPECT_FLOAT_EQ(v[0].u, strip.uv.uRight); // backwards along the curve
    EXPECT_FLOAT_EQ(v[14].u, strip.uv.uLeft);
    EXPECT_TRUE(strip.isPointInside(100.0f, 1.0f));
    EXPECT_TRUE(strip.isPointInside(101.0f, 0.0f));
    EXPECT_FALSE(strip.isPointInside(0.0f, 0.0f)); // inside the bounds, far from the curve
    EXPECT_FALSE(strip.isPointInside(300.0f, 0.0f));
    strip.uByLength = true;
    strip.setSourceSkin(quad(u"beam:0"));
    EXPECT_FLOAT_EQ(v[0].u, arc.length() / 32.0f);
    EXPECT_FLOAT_EQ(v[14].u, 0.0f);
}

TEST_F(PathStripSkinTest, FrameShowsBothStripsAlongTheirCurves)
{
    startGraphics();
    StraightStrip line(200.0f);
    QuarterArc arc(100.0f);
    Renderable straight, curved;
    straight.bOwnsSkin = curved.bOwnsSkin = true;
    auto* strip = new PathStripSkin(8);
    strip->path = &line;
    strip->setSourceSkin(quad(u"beam:0"));
    strip->layoutAlongPath(0.0f, 200.0f, 0.0f, 200.0f);
    straight.setSkin(strip);
    straight.setPosition(V3(-300.0f, 150.0f, 0.0f));
    straight.color = 0xFF00FF00u;
    auto* curve = new CurveStripSkin(&arc);
    curve->setSourceSkin(quad(u"beam:0"));
    curved.setSkin(curve);
    curved.color = 0xFFFF00FFu;
    auto image = frame([&] {
        straight.render();
        curved.render();
    });
    EXPECT_EQ(image->at(px(-200.0f), py(150.0f)), 0xFF00FF00u);
    EXPECT_EQ(image->at(px(70.0f), py(70.0f)), 0xFFFF00FFu);
    EXPECT_EQ(image->at(px(0.0f), py(0.0f)), 0xFF000000u);
    EXPECT_EQ(image->at(px(-200.0f), py(170.0f)), 0xFF000000u);
}

} // namespace
