// Curve skins and the curves' debug view: the strip a skin lays along its curve (thickness,
// bulge, off-centre share, texture), the column counts it does not take, a skin read from a
// level file with its image, and drawn frames of a skin and of a curve under the editor-view bit.
#include "game/level/curves/EditorBezierSkin.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/system/ZeqServices.h"
#include "game/effects/PathStripSkin.h"
#include "game/level/curves/EditorBezierOffsetter.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "support/EffectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor_bezier_skin_test
{

struct EditorBezierSkinTest : effecttest::EffectFixture {
    // A skin of the 32 x 8 beam image along a straight curve from -x to +x, its strip made as
    // reading it would.
    std::unique_ptr<EditorBezierSkin> skinAlong(float x, const std::function<void(EditorBezierSkin&)>& settings)
    {
        auto skin = std::make_unique<EditorBezierSkin>();
        skin->pRefQuad = quad(u"beam:0");
        skin->appendVertex(V3(-x, 0, 0));
        skin->appendVertex(V3(x, 0, 0));
        settings(*skin);
        skin->netPostReplicate();
        skin->netPostReplicateTree();
        return skin;
    }
    // Whether a pixel of the colour lies within a pixel of the world point.
    static bool near(CapturedImage& image, float x, float y, uint32_t colour)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.at(px(x) + dx, py(y) + dy) == colour) return true;
        return false;
    }
};

TEST_F(EditorBezierSkinTest, TheConstructCallMakesAStraightStripAsWideAsItsImage)
{
    EditorBezierSkin skin;
    skin.local_construct(quad(u"beam:0"));
    EXPECT_EQ(skin.pRefQuad, quad(u"beam:0"));
    ASSERT_EQ(skin.vertexCount(), 2);
    EXPECT_EQ(skin.firstVertex()->vertex, V3(-16, 0, 0));
    EXPECT_NEAR(skin.totalLength, 32.0f, 1e-3f);
    // No strip before the object is read or replicated.
    EXPECT_EQ(skin.strip(), nullptr);
}

TEST_F(EditorBezierSkinTest, TheStripThinsByTheBulgeAndSharesItsThicknessByTheOffCentre)
{
    const struct {
        const char* name;
        float bulge, share, scale;
        // Column 0 and the middle column: y of the edge on the heading + pi/2 side and of the other.
        float endLeft, endRight, midLeft, midRight;
    } rows[] = {
        {"plain", 0.0f, 0.5f, 1.0f, 4.0f, -4.0f, 4.0f, -4.0f},
        {"full bulge", 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 4.0f, -4.0f},
        {"all to the left", 0.0f, 1.0f, 1.0f, 8.0f, 0.0f, 8.0f, 0.0f},
        {"half bulge, twice as thick", 0.5f, 0.25f, 2.0f, 2.0f, -6.0f, 4.0f, -12.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto skin = skinAlong(50.0f, [&](EditorBezierSkin& s) {
            s.deformSegments = 5;
            s.skinBulge = row.bulge;
            s.skinOffcenter = row.share;
            s.skinThicknessScale = row.scale;
        });
        CurveStripSkin* strip = skin->strip();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(skin->pSkin, strip);
        ASSERT_EQ(strip->columns, 5);
        ASSERT_EQ(strip->vertexBuffer.numVertices, 10);
        const Vertex* v = strip->vertexBuffer.vertices;
        EXPECT_NEAR(v[0].x, -50.0f, 1e-3f);
        EXPECT_NEAR(v[0].y, row.endLeft, 1e-4f);
        EXPECT_NEAR(v[1].y, row.endRight, 1e-4f);
        EXPECT_NEAR(v[4].x, 0.0f, 1e-3f);
        EXPECT_NEAR(v[4].y, row.midLeft, 1e-4f);
        EXPECT_NEAR(v[5].y, row.midRight, 1e-4f);
        EXPECT_NEAR(v[9].y, row.endRight, 1e-4f);
        // The image runs backwards along the curve, top on the left edge.
        EXPECT_EQ(v[0].u, strip->uv.uRight);
        EXPECT_EQ(v[8].u, strip->uv.uLeft);
        EXPECT_EQ(v[0].v, strip->uv.vTop);
        EXPECT_EQ(v[1].v, strip->uv.vBottom);
    }
    // One to one: once per image width of curve, 100 / 32 down to 0.
    auto tiled = skinAlong(50.0f, [](EditorBezierSkin& s) { s.bSkinMap1to1 = true; });
    const Vertex* v = tiled->strip()->vertexBuffer.vertices;
    EXPECT_NEAR(v[0].u, 100.0f / 32.0f, 1e-4f);
    EXPECT_EQ(v[2 * 7].u, 0.0f);
}

TEST_F(EditorBezierSkinTest, AColumnCountItDoesNotTakeOrAMissingImageLeavesASafeStrip)
{
    for (int32_t columns : {1, 0, -3, 1 << 30}) {
        SCOPED_TRACE(columns);
        auto skin = skinAlong(50.0f, [&](EditorBezierSkin& s) { s.deformSegments = columns; });
        EXPECT_EQ(skin->strip()->columns, EditorBezierSkin::DEFAULT_DEFORM_SEGMENTS);
        EXPECT_EQ(skin->strip()->vertexBuffer.numVertices, 2 * EditorBezierSkin::DEFAULT_DEFORM_SEGMENTS);
        EXPECT_NEAR(skin->strip()->vertexBuffer.vertices[15].x, 50.0f, 1e-3f);
    }
    auto blank = skinAlong(50.0f, [](EditorBezierSkin& s) { s.pRefQuad = nullptr; });
    EXPECT_EQ(blank->strip()->width, 0.0f);
    EXPECT_EQ(blank->strip()->vertexBuffer.vertices[15].x, 0.0f);
}

TEST_F(EditorBezierSkinTest, ASkinReadFromALevelFileHasItsImageAndItsStrip)
{
    auto level = std::make_unique<EditorLevel>();
    level->createLayers();
    for (int i = 0; i < 2; ++i) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(0.0f, 100.0f * i, 0.0f);
        node->editorObjectUID = 1 + i;
        level->cameraRailNodeList->addChild(node);
    }
    auto* skin = new EditorBezierSkin;
    skin->editorObjectUID = 5;
    skin->local_construct(quad(u"beam:0"));
    skin->skinOffcenter = 1.0f;
    // Replicated once already: the file holds no skin of it.
    skin->netPostReplicate();
    level->layers[EditorLevel::LAYER_FRONT]->addChild(skin);
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    UString reason;
    std::unique_ptr<EditorLevel> read(LevelFile::load(file.data(), file.getLength(), reason));
    ASSERT_NE(read, nullptr) << wideToUtf8(reason);
    auto* copy = EditorLevel::findEditorObjectByUID<EditorBezierSkin>(read->layers[EditorLevel::LAYER_FRONT], 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pRefQuad, quad(u"beam:0"));
    ASSERT_NE(copy->strip(), nullptr);
    EXPECT_EQ(copy->strip()->source, quad(u"beam:0"));
    EXPECT_NEAR(copy->strip()->vertexBuffer.vertices[0].y, 8.0f, 1e-4f);
    EXPECT_NEAR(copy->totalLength, 32.0f, 1e-3f);
}

TEST_F(EditorBezierSkinTest, AFrameShowsTheStripOnItsSideThinningToItsEnds)
{
    startGraphics();
    // 32 units thick at most, all of it above the curve.
    auto skin = skinAlong(150.0f, [](EditorBezierSkin& s) {
        s.skinThicknessScale = 4.0f;
        s.skinBulge = 1.0f;
        s.skinOffcenter = 1.0f;
    });
    auto image = frame([&] { skin->render(); });
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
    EXPECT_EQ(image->at(px(0.0f), py(16.0f)), white);
    EXPECT_EQ(image->at(px(0.0f), py(28.0f)), white);
    EXPECT_EQ(image->at(px(0.0f), py(-16.0f)), black);
    EXPECT_EQ(image->at(px(0.0f), py(40.0f)), black);
    // Near the ends the strip is only a few units thick.
    EXPECT_EQ(image->at(px(-140.0f), py(16.0f)), black);
    EXPECT_EQ(image->at(px(140.0f), py(16.0f)), black);
    EXPECT_EQ(image->at(px(-160.0f), py(2.0f)), black);
}

TEST_F(EditorBezierSkinTest, TheEditorViewBitShowsVerticesHandlesAndEverySecondPieceOfTheCurve)
{
    startGraphics();
    EditorBezierPath path;
    path.appendVertex(V3(-200, 0, 0));
    path.appendVertex(V3(200, 0, 0));
    const int32_t kept = zeq->debugLevel;
    zeq->debugLevel = 0;
    auto hidden = frame([&] { path.render(); });
    zeq->debugLevel = 0x100;
    auto shown = frame([&] { path.render(); });
    zeq->debugLevel = kept;
    const uint32_t curve = 0xFF80FF00u;
    EXPECT_EQ(count(*hidden, curve), 0);
    // 32 points: 31 pieces of 400 / 31 units, the even ones drawn. Away from the handles, which
    // reach a third of the way in from either end.
    const float piece = 400.0f / 31.0f;
    for (int i = 11; i <= 19; ++i) {
        const float middle = -200.0f + (static_cast<float>(i) + 0.5f) * piece;
        EXPECT_EQ(near(*shown, middle, 0.0f, curve), i % 2 == 0) << "piece " << i;
    }
    // The vertex symbol, white, around each vertex; and the handle from its vertex outwards.
    EXPECT_EQ(shown->at(px(-200.0f - 5.0f), py(5.0f)), 0xFFFFFFFFu);
    EXPECT_EQ(shown->at(px(200.0f - 5.0f), py(5.0f)), 0xFFFFFFFFu);
    EXPECT_EQ(hidden->at(px(-200.0f - 5.0f), py(5.0f)), 0xFF000000u);
}

TEST_F(EditorBezierSkinTest, TheEditorViewBitShowsAFamilysMembersOnlyBetweenTwoCurvesOfEqualCounts)
{
    startGraphics();
    EditorBezierPath low, high, longer;
    for (EditorBezierPath* p : {&low, &high, &longer}) {
        const float y = p == &low ? -60.0f : 60.0f;
        p->appendVertex(V3(-200, y, 0));
        p->appendVertex(V3(200, y, 0));
    }
    longer.appendVertex(V3(250, 60, 0));
    EditorBezierOffsetter family;
    family.offsetterStep = 0.5f;
    family.pBezier1.set(&low);
    // The first non-black pixel within a pixel of y = 0 in the middle of each even piece.
    const float piece = 400.0f / 31.0f;
    auto lit = [&](CapturedImage& image) {
        std::vector<uint32_t> found;
        for (int i = 0; i < 31; i += 2)
            for (int dy = -1; dy <= 1; ++dy)
                if (const uint32_t c = image.at(px(-200.0f + (float(i) + 0.5f) * piece), py(0.0f) + dy);
                    c != 0xFF000000u) {
                    found.push_back(c);
                    break;
                }
        return found;
    };
    const int32_t kept = zeq->debugLevel;
    zeq->debugLevel = 0x100;
    auto one = frame([&] { family.render(); });
    family.pBezier2.set(&longer);
    auto unequal = frame([&] { family.render(); });
    family.pBezier2.set(&high);
    auto three = frame([&] { family.render(); });
    zeq->debugLevel = kept;
    // Members at fractions 0, 0.5 and 1: the middle one along y = 0, green at a quarter.
    EXPECT_TRUE(lit(*one).empty());
    EXPECT_TRUE(lit(*unequal).empty());
    const std::vector<uint32_t> middle = lit(*three);
    ASSERT_EQ(middle.size(), 16u);
    EXPECT_NEAR(int((middle[0] >> 8) & 0xffu), 0x40, 4);
    EXPECT_NEAR(int((middle[0] >> 16) & 0xffu), 0x20, 4);
}

} // namespace editor_bezier_skin_test
