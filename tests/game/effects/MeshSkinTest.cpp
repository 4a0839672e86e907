// The deformable mesh skin: texture mappings, the layouts (straight, arc, ring, along paths and a
// cubic), column shaping, waves and ripples, freezing, deforming and undeforming points, the
// owner's hit test through the grid, and what it draws.
#include "game/effects/MeshSkin.h"

#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{

constexpr float PI = 3.14159265358979f;

#define EXPECT_V3_NEAR(actual, expected, tolerance)                                                                    \
    do {                                                                                                               \
        const V3 a_ = (actual), e_ = (expected);                                                                       \
        EXPECT_NEAR(a_.x, e_.x, tolerance);                                                                            \
        EXPECT_NEAR(a_.y, e_.y, tolerance);                                                                            \
        EXPECT_NEAR(a_.z, e_.z, tolerance);                                                                            \
    } while (0)

V3 at(const Vertex& k)
{
    return V3(k.x, k.y, k.z);
}

// A plain grid of the given counts and rest size, laid out straight.
std::unique_ptr<MeshSkin> straightGrid(int x, int y, float w, float h)
{
    auto mesh = std::make_unique<MeshSkin>();
    mesh->init(x, y);
    mesh->setPlainSize(w, h);
    mesh->layoutStraight(-1.0f, -1.0f);
    return mesh;
}

// A straight line from (10, 20) heading along +x, 300 long.
class LinePath : public MeshPath
{
public:
    V3 pointAt(float distance, float& heading) const override
    {
        heading = 0.0f;
        return V3(10.0f + distance, 20.0f, 0.0f);
    }
    float length() const override { return 300.0f; }
};

// A quarter circle of radius 100 about the origin, from (0, -100) counter-clockwise.
class QuarterCircle : public MeshPath
{
public:
    V3 pointAt(float distance, float& heading) const override
    {
        heading = distance / 100.0f;
        return V3(100.0f * std::sin(heading), -100.0f * std::cos(heading), 0.0f);
    }
    float length() const override { return PI * 50.0f; }
};

TEST(MeshSkinGrid, ATwoByTwoGridLaysOutStraightAndItsRestCornersDeformOntoItsKnots)
{
    auto mesh = straightGrid(2, 2, 100.0f, 50.0f);
    EXPECT_EQ(mesh->vertexBuffer.numVertices, 4);
    EXPECT_V3_NEAR(at(mesh->knot(0, 0)), V3(0, 25, 0), 1e-4f);
    EXPECT_V3_NEAR(at(mesh->knot(1, 0)), V3(100, 25, 0), 1e-4f);
    EXPECT_V3_NEAR(at(mesh->knot(0, 1)), V3(0, -25, 0), 1e-4f);
    EXPECT_V3_NEAR(at(mesh->knot(1, 1)), V3(100, -25, 0), 1e-4f);
    EXPECT_EQ(mesh->center, V3(50, 0, 0));
    EXPECT_EQ(mesh->origin, V3(50, 0, 0));
    EXPECT_FLOAT_EQ(mesh->width, 100.0f);
    EXPECT_FLOAT_EQ(mesh->height, 50.0f);
    const struct {
        V3 rest;
        int c, r;
    } corners[] = {{V3(-50, 25, 0), 0, 0}, {V3(50, 25, 0), 1, 0}, {V3(-50, -25, 0), 0, 1}, {V3(50, -25, 0), 1, 1}};
    for (const auto& corner : corners) {
        EXPECT_V3_NEAR(mesh->deformPoint(corner.rest), at(mesh->knot(corner.c, corner.r)), 1e-4f);
        EXPECT_V3_NEAR(mesh->undeformPoint(at(mesh->knot(corner.c, corner.r))), corner.rest, 1e-3f);
    }
    // One band: the two rows' knots alternating.
    mesh->updateVertexBuffer();
    const Vertex* v = mesh->vertexBuffer.vertices;
    EXPECT_V3_NEAR(at(v[0]), at(mesh->knot(0, 0)), 0.0f);
    EXPECT_V3_NEAR(at(v[1]), at(mesh->knot(0, 1)), 0.0f);
    EXPECT_V3_NEAR(at(v[2]), at(mesh->knot(1, 0)), 0.0f);
    EXPECT_V3_NEAR(at(v[3]), at(mesh->knot(1, 1)), 0.0f);
    // Outside the grid, points are extrapolated from the border cell.
    EXPECT_V3_NEAR(mesh->deformPoint(V3(100, 0, 0)), V3(150, 0, 0), 1e-3f);
}

TEST(MeshSkinGrid, CountsBelowTwoAreFatalAndTheSameCountsKeepTheKnotsAndTheFrozenGrid)
{
    MeshSkin fresh;
    EXPECT_FATAL(fresh.init(1, 5), "_knotsX>=2 && _knotsY>=2");
    EXPECT_FATAL(fresh.init(0, 0), "_knotsX>=2 && _knotsY>=2");
    EXPECT_FATAL(fresh.unfreezeGrid(), "frozenGrid!=NULL");

    auto mesh = straightGrid(4, 3, 90.0f, 30.0f);
    mesh->freezeGrid();
    mesh->thicknessTop[1] = 3.0f;
    mesh->columnOffset[2] = 0.5f;
    mesh->applyWave(0.0f, 7.0f, 0.0f, 0.0f, 1, 1, 1, 1, 1, 1, 1, 1);
    const std::vector<Vertex> waved = mesh->knots;
    mesh->init(4, 3);
    EXPECT_EQ(mesh->thicknessTop[1], 1.0f);
    EXPECT_EQ(mesh->columnOffset[2], 0.0f);
    EXPECT_V3_NEAR(at(mesh->knots[5]), at(waved[5]), 0.0f);
    mesh->unfreezeGrid();
    EXPECT_V3_NEAR(at(mesh->knot(3, 0)), V3(90, 15, 0), 1e-4f);
    EXPECT_FLOAT_EQ(mesh->width, 90.0f);

    // New counts discard the frozen grid.
    mesh->init(5, 3);
    EXPECT_EQ(mesh->vertexBuffer.numVertices, 5 * 2 * 2);
    EXPECT_FATAL(mesh->unfreezeGrid(), "frozenGrid!=NULL");
}

TEST(MeshSkinMapping, SourceQuadsFlipsRotationAndTilingGiveTheKnotsTheirTextureCoordinates)
{
    Quad quad;
    quad.uv = Quad::UV{0.25f, 0.5f, 0.75f, 1.0f};
    quad.width = 64.0f;
    quad.height = 32.0f;
    struct Case {
        const char* what;
        bool flipU, flipV, rotate;
        float restW, restH;
        // u and v of the top-left knot (0, 0), of the top-right (last column, 0), of the bottom-left.
        float u00, v00, uX0, vX0, u0Y, v0Y;
    } cases[] = {
        {"plain", false, false, false, 64, 32, 0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 1.0f},
        {"flipped across", true, false, false, 64, 32, 0.75f, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f},
        {"flipped down", false, true, false, 64, 32, 0.25f, 1.0f, 0.75f, 1.0f, 0.25f, 0.5f},
        {"turned", false, false, true, 32, 64, 0.75f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f},
    };
    MeshSkin mesh;
    mesh.init(3, 2);
    for (const Case& c : cases) {
        for (Vertex& k : mesh.knots)
            k.color = 0x12345678u;
        mesh.setSourceQuad(&quad, c.flipU, c.flipV, c.rotate);
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(mesh.restWidth, c.restW);
        EXPECT_FLOAT_EQ(mesh.restHeight, c.restH);
        EXPECT_FLOAT_EQ(mesh.knot(0, 0).u, c.u00);
        EXPECT_FLOAT_EQ(mesh.knot(0, 0).v, c.v00);
        EXPECT_FLOAT_EQ(mesh.knot(2, 0).u, c.uX0);
        EXPECT_FLOAT_EQ(mesh.knot(2, 0).v, c.vX0);
        EXPECT_FLOAT_EQ(mesh.knot(0, 1).u, c.u0Y);
        EXPECT_FLOAT_EQ(mesh.knot(0, 1).v, c.v0Y);
        for (const Vertex& k : mesh.knots)
            EXPECT_EQ(k.color, 0xFFFFFFFFu);
    }

    // Tiling three times across; lengthV -1 keeps the quad's v range.
    mesh.setSourceQuad(&quad, false, false, false);
    mesh.setTextureTiling(0.0f, 0.0f, 3.0f * 64.0f, -1.0f, false);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).u, 0.0f);
    EXPECT_FLOAT_EQ(mesh.knot(1, 0).u, 1.5f);
    EXPECT_FLOAT_EQ(mesh.knot(2, 1).u, 3.0f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).v, 0.5f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 1).v, 1.0f);
    // A backwards range repeats backwards; the kept range is shifted by the offset, against its
    // direction when it runs backwards.
    mesh.setSourceQuad(&quad, true, true, false);
    mesh.setTextureTiling(0.5f, 0.25f, 2.0f * 64.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).u, -0.5f);
    EXPECT_FLOAT_EQ(mesh.knot(2, 0).u, -2.5f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).v, 1.0f - 0.25f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 1).v, 0.5f - 0.25f);
    // Swapped: the counts and offsets change places, u runs down the rows from its end, v across.
    mesh.setSourceQuad(&quad, false, false, false);
    mesh.setTextureTiling(0.0f, 0.0f, 2.0f * 64.0f, 4.0f * 32.0f, true);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).u, 4.0f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 1).u, 0.0f);
    EXPECT_FLOAT_EQ(mesh.knot(0, 0).v, 0.0f);
    EXPECT_FLOAT_EQ(mesh.knot(2, 0).v, 2.0f);

    // A plain size: no texture, the unit range.
    mesh.setPlainSize(10.0f, 20.0f);
    EXPECT_EQ(mesh.texture, nullptr);
    EXPECT_FLOAT_EQ(mesh.knot(2, 1).u, 1.0f);
    EXPECT_FLOAT_EQ(mesh.knot(2, 1).v, 1.0f);
}

TEST(MeshSkinTest, ArcsBendAboutTheirPivotAndANearlyStraightArcIsTheStraightLayout)
{
    auto straight = straightGrid(5, 3, 200.0f, 40.0f);
    auto arc = straightGrid(5, 3, 200.0f, 40.0f);
    arc->layoutArc(0.0005f);
    for (size_t i = 0; i < arc->knots.size(); ++i)
        EXPECT_V3_NEAR(at(arc->knots[i]), at(straight->knots[i]), 0.0f);
    EXPECT_EQ(arc->origin, straight->origin);
    EXPECT_FLOAT_EQ(arc->width, 200.0f);

    // Half a circle: radius 200/pi about (0, R); the last column stands on the far side.
    arc->layoutArc(PI);
    const float r = 200.0f / PI;
    EXPECT_V3_NEAR(at(arc->knot(0, 0)), V3(0, 20, 0), 1e-3f);
    EXPECT_V3_NEAR(at(arc->knot(0, 2)), V3(0, -20, 0), 1e-3f);
    EXPECT_V3_NEAR(at(arc->knot(2, 1)), V3(r, r, 0), 1e-3f);
    EXPECT_V3_NEAR(at(arc->knot(4, 0)), V3(0, 2 * r - 20, 0), 1e-3f);
    EXPECT_V3_NEAR(at(arc->knot(4, 2)), V3(0, 2 * r + 20, 0), 1e-3f);
    EXPECT_EQ(arc->center, V3(0, 0, 0));
    EXPECT_FLOAT_EQ(arc->width, 2 * 200.0f + 20.0f);
    EXPECT_FLOAT_EQ(arc->height, 40.0f);
    // Anchored at the middle of the first column.
    EXPECT_V3_NEAR(arc->origin, V3(0, 0, 0), 1e-3f);
}

TEST(MeshSkinTest, RingsAndColumnShaping)
{
    MeshSkin ring;
    ring.init(5, 2);
    ring.setPlainSize(10.0f, 10.0f);
    ring.layoutRing(50.0f, 100.0f);
    for (int c = 0; c < 5; ++c) {
        const float a = 2.0f * PI * float(c) / 4.0f;
        EXPECT_V3_NEAR(at(ring.knot(c, 0)), V3(100 * std::cos(a), 100 * std::sin(a), 0), 1e-3f);
        EXPECT_V3_NEAR(at(ring.knot(c, 1)), V3(50 * std::cos(a), 50 * std::sin(a), 0), 1e-3f);
    }
    EXPECT_FLOAT_EQ(ring.width, 200.0f);
    EXPECT_EQ(ring.origin, V3(0, 0, 0));

    MeshSkin strip;
    strip.init(5, 2);
    strip.setPlainSize(100.0f, 20.0f);
    strip.setUniformThickness(2.0f);
    strip.applyThicknessProfile(1.0f, 0.0f, 0.0f);
    // Strictly inside (0.25, 0.75) only the middle column: its factors double, its offset grows.
    strip.addThicknessBulge(0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    strip.addOffsetBulge(0.5f, 0.5f, 0.1f, 0.0f, 0.0f, 1.0f, 1.0f);
    strip.layoutStraight(100.0f, 20.0f);
    const float expectedTop[5] = {20.0f, 15.0f, 20.0f, 5.0f, 0.0f};
    const float expectedX[5] = {0.0f, 25.0f, 60.0f, 75.0f, 100.0f};
    for (int c = 0; c < 5; ++c) {
        EXPECT_NEAR(strip.knot(c, 0).y, expectedTop[c], 1e-4f) << "column " << c;
        EXPECT_NEAR(strip.knot(c, 1).y, -expectedTop[c], 1e-4f) << "column " << c;
        EXPECT_NEAR(strip.knot(c, 0).x, expectedX[c], 1e-4f) << "column " << c;
    }
    // A fade-in to the middle column leaves nothing of the bulge there.
    strip.init(5, 2);
    strip.addThicknessBulge(0.5f, 0.5f, 1.0f, 0.5f, 0.75f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(strip.thicknessTop[2], 1.0f);
}

TEST(MeshSkinTest, PathsAndCubicsCarryTheStripAlongTheirCurveFromTheFirstColumn)
{
    const LinePath line;
    MeshSkin mesh;
    mesh.init(4, 3);
    mesh.setPlainSize(300.0f, 40.0f);
    mesh.layoutAlongEditorPath(line);
    for (int c = 0; c < 4; ++c) {
        EXPECT_V3_NEAR(at(mesh.knot(c, 0)), V3(100.0f * float(c), 20, 0), 1e-3f);
        EXPECT_V3_NEAR(at(mesh.knot(c, 1)), V3(100.0f * float(c), 0, 0), 1e-3f);
        EXPECT_V3_NEAR(at(mesh.knot(c, 2)), V3(100.0f * float(c), -20, 0), 1e-3f);
        EXPECT_V3_NEAR(mesh.spine[size_t(c)], V3(100.0f * float(c), 0, 0), 1e-3f);
    }
    EXPECT_V3_NEAR(mesh.center, V3(150, 0, 0), 1e-3f);
    EXPECT_FLOAT_EQ(mesh.width, 300.0f);
    EXPECT_FLOAT_EQ(mesh.height, 40.0f);
    EXPECT_V3_NEAR(mesh.origin, V3(0, 0, 0), 1e-3f);
    // The hotspot slides along the spine, clamped to its ends.
    mesh.setHotspotAlongSpine(0.5f);
    EXPECT_V3_NEAR(mesh.origin, V3(150, 0, 0), 1e-3f);
    mesh.setHotspotAlongSpine(7.0f);
    EXPECT_V3_NEAR(mesh.origin, V3(300, 0, 0), 1e-3f);

    // A range with limits: distances 0, 100, 200, 300 held to 50 .. 250.
    mesh.layoutAlongPathRange(0.0f, 300.0f, line, 50.0f, 250.0f);
    const float xs[4] = {0.0f, 50.0f, 150.0f, 200.0f};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(mesh.knot(c, 1).x, xs[c], 1e-3f) << "column " << c;

    // Along a quarter circle the columns turn with the heading: the last one stands across +y.
    const QuarterCircle arc;
    mesh.init(3, 2);
    mesh.layoutAlongPath(arc);
    EXPECT_V3_NEAR(at(mesh.knot(0, 0)), V3(0, 20, 0), 1e-3f);
    EXPECT_V3_NEAR(at(mesh.knot(2, 0)), V3(100 - 20, 100, 0), 1e-3f);
    EXPECT_V3_NEAR(at(mesh.knot(2, 1)), V3(100 + 20, 100, 0), 1e-3f);

    // A cubic with tangents along its chord is a straight strip.
    mesh.init(5, 2);
    mesh.layoutAlongCubic(V3(100, 0, 0), V3(400, 0, 0), V3(100, 0, 0));
    for (int c = 0; c < 5; ++c) {
        EXPECT_NEAR(mesh.knot(c, 0).y, 20.0f, 1e-3f) << "column " << c;
        EXPECT_NEAR(mesh.knot(c, 1).y, -20.0f, 1e-3f) << "column " << c;
        if (c > 0) {
            EXPECT_GT(mesh.spine[size_t(c)].x, mesh.spine[size_t(c - 1)].x);
        }
    }
    EXPECT_NEAR(mesh.spine[4].x, 400.0f, 1e-3f);
    // Ending with a tangent straight up turns the last column across the strip's end.
    mesh.layoutAlongCubic(V3(100, 0, 0), V3(400, 0, 0), V3(0, 100, 0));
    EXPECT_V3_NEAR(at(mesh.knot(4, 0)), V3(380, 0, 0), 1e-3f);
}

TEST(MeshSkinDeform, WavesAndRipplesMoveTheKnotsAndGrowTheSize)
{
    auto mesh = straightGrid(3, 3, 200.0f, 200.0f);
    mesh->freezeGrid();
    struct Wave {
        const char* what;
        float phase;
        float corners[8];
        // Shift of the top-left, top-middle and top-right knots.
        V3 shifts[3];
    } waves[] = {
        {"all across", 0.0f, {1, 1, 1, 1, 1, 1, 1, 1}, {V3(10, 0, 0), V3(10, 0, 0), V3(10, 0, 0)}},
        {"all up", PI / 2.0f, {1, 1, 1, 1, 1, 1, 1, 1}, {V3(0, 10, 0), V3(0, 10, 0), V3(0, 10, 0)}},
        {"top-left only", 0.0f, {1, 0, 0, 0, 0, 0, 0, 0}, {V3(10, 0, 0), V3(5, 0, 0), V3(0, 0, 0)}},
    };
    for (const Wave& w : waves) {
        SCOPED_TRACE(w.what);
        mesh->unfreezeGrid();
        const float c[8] = {w.corners[0], w.corners[1], w.corners[2], w.corners[3],
                            w.corners[4], w.corners[5], w.corners[6], w.corners[7]};
        mesh->applyWave(w.phase, 10.0f, 0.0f, 0.0f, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        for (int k = 0; k < 3; ++k) {
            const V3 rest = at(mesh->frozenGrid[size_t(k)]);
            EXPECT_V3_NEAR(at(mesh->knot(k, 0)), V3(rest.x + w.shifts[k].x, rest.y + w.shifts[k].y, 0), 1e-3f);
        }
        EXPECT_FLOAT_EQ(mesh->width, 220.0f);
        EXPECT_FLOAT_EQ(mesh->height, 220.0f);
    }
    // The frequency across the columns puts the last column half a turn on.
    mesh->unfreezeGrid();
    mesh->applyWave(0.0f, 10.0f, PI, 0.0f, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_NEAR(mesh->knot(2, 1).x - mesh->frozenGrid[5].x, -10.0f, 1e-3f);

    // A ripple from the middle: the middle knot stays, the others move away from it, by half the
    // amplitude halfway out (once more with the outward lift).
    for (bool outward : {false, true}) {
        mesh->unfreezeGrid();
        mesh->applyRipple(0.0f, 8.0f, V3(0, 0, 0), 1e6f, 200.0f, outward);
        const float push = (outward ? 2.0f : 1.0f) * 8.0f * 0.5f;
        EXPECT_V3_NEAR(at(mesh->knot(1, 1)), at(mesh->frozenGrid[4]), 1e-4f);
        EXPECT_NEAR(mesh->knot(2, 1).x - mesh->frozenGrid[5].x, push, 1e-3f);
        EXPECT_NEAR(mesh->knot(1, 0).y - mesh->frozenGrid[1].y, push, 1e-3f);
        EXPECT_FLOAT_EQ(mesh->width, 200.0f + (outward ? 2.0f : 1.0f) * 16.0f);
    }
}

TEST(MeshSkinPoints, UndeformingFindsTheRestPointOfADeformedGridAndMissesGiveAPointOutside)
{
    auto mesh = straightGrid(6, 4, 250.0f, 90.0f);
    mesh->applyWave(0.3f, 12.0f, 2.0f, 1.0f, 1, 1, 1, 0.5f, 0.5f, 1, 0, 1);
    for (const V3& rest : {V3(0, 0, 0), V3(-100, 30, 0), V3(110, -40, 0), V3(-124, 44, 0), V3(17, -3, 0)}) {
        const V3 placed = mesh->deformPoint(rest);
        SCOPED_TRACE(std::to_string(rest.x) + "," + std::to_string(rest.y));
        EXPECT_V3_NEAR(mesh->undeformPoint(placed), rest, 0.05f);
    }
    const V3 miss = mesh->undeformPoint(V3(1000, 1000, 0));
    EXPECT_EQ(miss, V3(126, 46, 0));
    EXPECT_FALSE(mesh->isPointInside(miss.x, miss.y));
    EXPECT_TRUE(mesh->isPointInside(-125.0f, -45.0f));
    EXPECT_FALSE(mesh->isPointInside(125.0f, 0.0f));

    // Where cells overlap, the first cell in row order wins: the third column folded back onto
    // the first puts the second cell over the first.
    MeshSkin folded;
    folded.init(3, 2);
    folded.setPlainSize(200.0f, 20.0f);
    for (int c = 0; c < 3; ++c) {
        const float x = c == 1 ? 100.0f : 0.0f;
        folded.setColumn(c, V3(x, 10, 0), 0xFFFFFFFFu, {0, 0}, V3(x, -10, 0), 0xFF000000u, {0, 1});
    }
    EXPECT_V3_NEAR(folded.undeformPoint(V3(50, 0, 0)), V3(-50, 0, 0), 1e-3f);
    // setColumn interpolates colours channel by channel.
    MeshSkin tall;
    tall.init(2, 3);
    tall.setColumn(0, V3(0, 0, 0), 0xFF00FF00u, {0, 0}, V3(0, -40, 0), 0x0000FFFFu, {1, 2});
    EXPECT_EQ(tall.knot(0, 1).color, 0x7F00FF7Fu);
    EXPECT_FLOAT_EQ(tall.knot(0, 1).v, 1.0f);
    EXPECT_FLOAT_EQ(tall.knot(0, 1).y, -20.0f);
}

TEST(MeshSkinPoints, AnchorsAreRestPointsPlacedOnTheGrid)
{
    auto mesh = straightGrid(3, 2, 100.0f, 50.0f);
    const struct {
        int anchor;
        V3 origin;
    } anchors[] = {{7, V3(0, 25, 0)}, {8, V3(50, 25, 0)}, {3, V3(100, -25, 0)}, {1, V3(0, -25, 0)},
                   {4, V3(0, 0, 0)},  {5, V3(50, 0, 0)},  {0, V3(50, 0, 0)},    {12, V3(50, 0, 0)}};
    for (const auto& a : anchors) {
        mesh->setOriginAnchor(a.anchor);
        SCOPED_TRACE("anchor " + std::to_string(a.anchor));
        EXPECT_V3_NEAR(mesh->origin, a.origin, 1e-3f);
    }
}

// Drawn by an owner on a screen, and hit-tested through it.
class MeshSkinOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine =
            std::make_unique<testsupport::TestEngine>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        root = new Context();
        owner = new Renderable();
        owner->bHasInvXform = true;
        owner->color = 0xFF00FF00u;
        root->addChild(owner);
    }
    void TearDown() override
    {
        delete root;
        engine.reset();
    }
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xFF000000u);
        root->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // The pixel showing the world point (x, y) of the screen (origin at the centre, y up).
    static bool lit(CapturedImage& image, float x, float y)
    {
        const PixelRect& vp = zeq->pZeqGraphics->viewportRect;
        const int px = vp.left + int((x + 400.0f) / 800.0f * float(vp.width()));
        const int py = vp.top + int((240.0f - y) / 480.0f * float(vp.height()));
        return ((image.at(px, py) >> 8) & 0xFFu) > 0x80u;
    }

    std::unique_ptr<testsupport::TestEngine> engine;
    Context* root = nullptr;
    Renderable* owner = nullptr;
};

TEST_F(MeshSkinOnScreen, ARingIsDrawnBandByBandAndTheOwnerIsHitOnlyOnIt)
{
    MeshSkin ring;
    ring.init(33, 3);
    ring.setPlainSize(100.0f, 50.0f);
    ring.layoutRing(50.0f, 100.0f);
    ring.updateVertexBuffer();
    owner->setSkin(&ring);
    owner->setPosition(V3(-100, 0, 0));

    const int drawnBefore = zeq->verticesDrawn;
    std::unique_ptr<CapturedImage> image = draw();
    EXPECT_EQ(zeq->verticesDrawn - drawnBefore, 2 * 33 * 2);
    EXPECT_TRUE(lit(*image, -100.0f + 75.0f, 0.0f));
    EXPECT_TRUE(lit(*image, -100.0f, -75.0f));
    EXPECT_TRUE(lit(*image, -100.0f - 60.0f, 40.0f));
    EXPECT_FALSE(lit(*image, -100.0f, 0.0f)) << "the hole";
    EXPECT_FALSE(lit(*image, -100.0f + 120.0f, 0.0f)) << "outside";

    // The owner's hit test maps world points back through the ring to its rest rectangle.
    EXPECT_TRUE(owner->isPointInside(V3(-100.0f + 75.0f, 0.5f, 0.0f)));
    EXPECT_TRUE(owner->isPointInside(V3(-100.0f, 80.0f, 0.0f)));
    EXPECT_FALSE(owner->isPointInside(V3(-100.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(owner->isPointInside(V3(-100.0f + 120.0f, 0.0f, 0.0f)));
    owner->pSkin = nullptr;
}

TEST_F(MeshSkinOnScreen, AWavingStripFollowsItsKnotsFrameAfterFrame)
{
    MeshSkin strip;
    strip.init(2, 2);
    strip.setPlainSize(200.0f, 40.0f);
    strip.layoutStraight(-1.0f, -1.0f);
    strip.freezeGrid();
    strip.updateVertexBuffer();
    owner->setSkin(&strip);
    std::unique_ptr<CapturedImage> image = draw();
    EXPECT_TRUE(lit(*image, 0.0f, 0.0f));
    EXPECT_TRUE(lit(*image, 90.0f, 15.0f));
    EXPECT_FALSE(lit(*image, 0.0f, 40.0f));

    // Moved up by the wave's amplitude, then back to rest.
    strip.unfreezeGrid();
    strip.applyWave(PI / 2.0f, 30.0f, 0.0f, 0.0f, 1, 1, 1, 1, 1, 1, 1, 1);
    strip.updateVertexBuffer();
    image = draw();
    EXPECT_TRUE(lit(*image, 0.0f, 40.0f));
    EXPECT_FALSE(lit(*image, 0.0f, -15.0f));
    strip.unfreezeGrid();
    strip.updateVertexBuffer();
    image = draw();
    EXPECT_FALSE(lit(*image, 0.0f, 40.0f));
    EXPECT_TRUE(lit(*image, 0.0f, -15.0f));
    owner->pSkin = nullptr;
}

} // namespace

TEST(MeshSkinTest, AStripWithoutWidthOrHeightKeepsFinitePoints)
{
    // A strip of no length (a path that does not move) or no thickness still lays out and places
    // its origin: the mapping onto its knots never divides by the missing size into a point that
    // is no number.
    const LinePath line;
    const struct {
        float width, height;
    } sizes[] = {{0.0f, 40.0f}, {300.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        MeshSkin mesh;
        mesh.init(4, 2);
        mesh.setPlainSize(size.width, size.height);
        mesh.layoutAlongEditorPath(line);
        EXPECT_TRUE(std::isfinite(mesh.origin.x) && std::isfinite(mesh.origin.y) && std::isfinite(mesh.origin.z));
    }
}
