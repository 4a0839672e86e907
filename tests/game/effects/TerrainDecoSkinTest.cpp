// The terrain decoration on a terrain built here: weights, the lean of its columns, the side it
// grows to, and the columns it draws.
#include "support/EffectFixture.h"

#include "game/effects/TerrainDecoSkin.h"

#include <cmath>

using effecttest::EffectFixture;

namespace
{

// A slope rising 4 units per 8-unit sample on edge 0; edge 1 lies 20 below it.
class SlopeTerrain : public DecoTerrain
{
public:
    // The count, the spacing and the width belong together: 40 samples 8 units apart make 320.
    // Change one and the others must follow.
    int32_t sampleCount() const override { return 40; }
    int32_t sampleSpacing() const override { return 8; }
    float height(int32_t edge, int32_t k) const override
    {
        return 4.0f * static_cast<float>(k) - (edge ? 20.0f : 0.0f);
    }
    // A constant unit vector, independent of the heights, so a 16-unit column leans by 9.6 and
    // rises by 12.8.
    V3 normal(int32_t, int32_t) const override { return V3(-0.6f, 0.8f, 0.0f); }
    float width() const override { return 320.0f; }
    // World and local space coincide, which lets the view test give its corners directly in local
    // units.
    V3 worldToLocal(const V3& world) const override { return world; }
};

class TerrainDecoSkinTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // 16 units high: the full thickness at texture scale 1.
        addImage(u"grass", 64, 32, 1);
        // The source keeps a plain pointer to the terrain, and each skin is built from a pointer
        // to the source. Both are fixture members, so they outlive the skins local to a test.
        source.pTerrain = &terrain;
        source.pSkinRefQuad = quad(u"grass:0");
        source.skinSegmentsX = 16;
        source.skinSegmentsY = 2;
    }
    // Root and leaf of a column after a rebuild.
    std::pair<V3, V3> column(TerrainDecoSkin& skin, int i)
    {
        // The first index is the column and the second the row; row 0 is the root and the last row
        // the leaf.
        const Vertex& r = skin.knot(i, 0);
        const Vertex& l = skin.knot(i, skin._knotsY - 1);
        return {V3(r.x, r.y, r.z), V3(l.x, l.y, l.z)};
    }

    SlopeTerrain terrain;
    TerrainDecoSource source;
};

TEST_F(TerrainDecoSkinTest, SixteenColumnsFadeInOverTheFirstFourAndOutOverTheLastFour)
{
    const uint32_t flags = TerrainDecoSource::FADE_IN | TerrainDecoSource::FADE_OUT;
    // The ramp is 1 - (1 - i/4)²: column 1 gives 1 - 0.5625 = 0.4375 and column 3 gives 0.9375.
    // The last four columns mirror it.
    const float expected[16] = {0.0f, 0.4375f, 0.75f, 0.9375f, 1, 1, 1, 1, 1, 1, 1, 1, 0.9375f, 0.75f, 0.4375f, 0.0f};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(TerrainDecoSkin::columnWeight(flags, i, 16), expected[i]) << i;
    // Three columns are too few for two ramps of four, yet the ends must still reach zero and the
    // middle full weight.
    EXPECT_FLOAT_EQ(TerrainDecoSkin::columnWeight(TerrainDecoSource::TAPER_IN | TerrainDecoSource::TAPER_OUT, 0, 3),
                    0.0f);
    EXPECT_FLOAT_EQ(TerrainDecoSkin::columnWeight(TerrainDecoSource::TAPER_IN | TerrainDecoSource::TAPER_OUT, 1, 3),
                    1.0f);
}

TEST_F(TerrainDecoSkinTest, ColumnsLeanWithTheSurfaceNormalUnlessToldToStandStraightUp)
{
    source.bEditing = true;
    for (bool bStraight : {false, true}) {
        SCOPED_TRACE(bStraight);
        source.skinFlags = bStraight ? TerrainDecoSource::STRAIGHT_UP : 0u;
        // A fresh skin is built for each setting, after the flags are in place.
        TerrainDecoSkin skin(&source);
        skin.rebuild();
        auto [root, leaf] = column(skin, 5);
        // Column 5 stands at 5 x 8 = 40 along the slope and 5 x 4 = 20 up it.
        EXPECT_FLOAT_EQ(root.x, 40.0f);
        EXPECT_FLOAT_EQ(root.y, 20.0f) << "the height above the first column's";
        EXPECT_NEAR(leaf.x - root.x, bStraight ? 0.0f : -0.6f * 16.0f, 1e-4f);
        EXPECT_NEAR(leaf.y - root.y, bStraight ? 16.0f : 0.8f * 16.0f, 1e-4f);
    }
}

TEST_F(TerrainDecoSkinTest, TheOtherSideFlagGrowsTheStripTheOtherWayWithTheSameThickness)
{
    source.bEditing = true;
    source.skinFlags = TerrainDecoSource::STRAIGHT_UP | TerrainDecoSource::OTHER_SIDE;
    TerrainDecoSkin skin(&source);
    skin.rebuild();
    auto [root, leaf] = column(skin, 3);
    EXPECT_NEAR(leaf.y - root.y, -16.0f, 1e-4f);
}

TEST_F(TerrainDecoSkinTest, InTheGameDepthsSlantWithTheThicknessAndTheRowsCurl)
{
    source.skinFlags = TerrainDecoSource::STRAIGHT_UP | TerrainDecoSource::CURL;
    // Three rows, so that there is a middle one between root and leaf to show the curl.
    source.skinSegmentsY = 3;
    source.zSlantRoot = 0.5f;
    source.zSlantLeaf = 1.0f;
    TerrainDecoSkin skin(&source);
    skin.rebuild();
    // The root's depth is -0.5 x 16 = -8 and the leaf's -1 x 16 = -16, which puts the uncurled
    // middle at -12.
    EXPECT_NEAR(skin.knot(2, 0).z, -8.0f, 1e-4f);
    // The middle row: halfway, plus (sin(pi/2) - sin(pi/4)) x 16 of curl.
    EXPECT_NEAR(skin.knot(2, 1).z, -12.0f + (1.0f - std::sin(std::numbers::pi_v<float> / 4.0f)) * 16.0f, 1e-3f);
    // Sixteen columns have fifteen gaps of 8 units between them.
    EXPECT_FLOAT_EQ(skin.width, 15.0f * 8.0f);
}

TEST_F(TerrainDecoSkinTest, OnlyColumnsNearTheViewAreDrawnButSevenOrFewerAlways)
{
    source.skinSegmentsX = 40;
    TerrainDecoSkin wide(&source);
    wide.rebuild();
    // A view over local x from -20 to 20: samples 17 and 21 of 40 across 320 units.
    const V3 corners[4] = {V3(-20.0f, 50.0f, 0.0f), V3(20.0f, 50.0f, 0.0f), V3(-20.0f, -50.0f, 0.0f),
                           V3(20.0f, -50.0f, 0.0f)};
    int32_t first = -1;
    int32_t last = -1;
    // Local x starts at -160 and the 40 samples have 39 gaps: 140 / 320 x 39 is 17.06 and 180 /
    // 320 x 39 is 21.94, rounded down to 17 and 21. Nine more columns are then drawn on each side.
    ASSERT_TRUE(wide.visibleColumns(corners, &first, &last));
    EXPECT_EQ(first, 17 - 9);
    EXPECT_EQ(last, 21 + 9);

    source.skinSegmentsX = 7;
    TerrainDecoSkin narrow(&source);
    narrow.rebuild();
    // The variables still hold 8 and 30 from the wide strip, so 0 and 6 prove that this call wrote
    // them.
    ASSERT_TRUE(narrow.visibleColumns(corners, &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 6);
}

} // namespace
