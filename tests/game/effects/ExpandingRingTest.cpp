// The expanding ring: its grid by detail level, the two edges by the inner start fraction, the
// ease, the inward form, and a drawn frame.
#include "support/EffectFixture.h"
#include "support/TestGlobal.h"

#include "game/effects/ExpandingRing.h"
#include "game/effects/MeshSkin.h"

using effecttest::EffectFixture;

namespace
{

class ExpandingRingTest : public EffectFixture
{
protected:
    // Radius of the outer and inner rows at column 0 (angle 0).
    static std::pair<float, float> edges(ExpandingRing& ring)
    {
        // Row 0 is the outer edge and the last row the inner one. Column 0 lies at angle 0 and the
        // tests centre their rings on the origin, so x alone is the radius.
        MeshSkin* m = ring.mesh();
        return {m->knot(0, 0).x, m->knot(0, m->_knotsY - 1).x};
    }
};

TEST_F(ExpandingRingTest, GridIsFinerAboveDetailZero)
{
    testsupport::TestGlobal game;
    for (auto [detail, x, y] : {std::tuple{0, 32, 2}, std::tuple{1, 64, 6}, std::tuple{2, 64, 6}}) {
        // Set before the constructor, because the grid is read straight after construction with no
        // tick between.
        game.configuration.detail = detail;
        ExpandingRing ring(quad(u"beam:0"), 4, V3(), 0xFFFFFFFFu, 100.0f, 0.5, 1.0);
        EXPECT_EQ(ring.mesh()->_knotsX, x) << detail;
        EXPECT_EQ(ring.mesh()->_knotsY, y) << detail;
    }
}

TEST_F(ExpandingRingTest, EdgesFollowTheInnerStartFractionAndTheRingFades)
{
    struct Row {
        double fraction;
        bool eased;
        double c;
        float outer, inner;
        uint32_t alpha;
    };
    // The numbers fit outer = 100c and inner = 100(c - f) / (1 - f), held at 0 until c passes f: f
    // 0.5 and c 0.75 give 75 and 50. The ease lifts the outer share from 0.5 to 0.75, while the
    // inner share is still 0 there and stays so. Alpha is 255 - 255c^2 cut to an integer and
    // ignores the ease, hence 191 in both rows with c 0.5.
    const Row rows[] = {
        {0.0, false, 0.5, 50.0f, 50.0f, 191}, // zero width throughout
        {0.5, false, 0.25, 25.0f, 0.0f, 239}, // a full disc until half its life
        {0.5, false, 0.75, 75.0f, 50.0f, 111},
        {0.5, true, 0.5, 75.0f, 0.0f, 191},
    };
    for (const Row& r : rows) {
        auto* ring = new ExpandingRing(quad(u"beam:0"), 4, V3(), 0xFF00FF00u, 100.0f, r.fraction, 1.0);
        ring->bEased = r.eased;
        root->addChild(ring);
        // The life is 1.0, so the seconds run equal c.
        run(r.c, r.c);
        auto [outer, inner] = edges(*ring);
        EXPECT_NEAR(outer, r.outer, 1e-3f) << r.fraction << " " << r.c;
        EXPECT_NEAR(inner, r.inner, 1e-3f) << r.fraction << " " << r.c;
        EXPECT_EQ(ring->color >> 24, r.alpha) << r.fraction << " " << r.c;
        EXPECT_EQ(ring->color & 0xFFFFFF, 0x00FF00u);
        root->deleteChildren();
    }
}

TEST_F(ExpandingRingTest, InwardRingStartsFullAndTransparentAndContractsAsItGrowsOpaque)
{
    auto* ring = new ExpandingRing(quad(u"beam:0"), 4, V3(), 0xFFFFFFFFu, 100.0f, 0.0, 1.0);
    ring->bInward = true;
    root->addChild(ring);
    run(0.01, 0.01);
    EXPECT_NEAR(edges(*ring).first, 99.0f, 1e-3f);
    EXPECT_LE(ring->color >> 24, 6u);
    // The age is now 0.75: radius 100 * (1 - 0.75) = 25 and alpha 255 - 255 * 0.25^2, about 239.
    run(0.74, 0.74);
    EXPECT_NEAR(edges(*ring).first, 25.0f, 1e-2f);
    EXPECT_GE(ring->color >> 24, 239u);
    // Takes the age past 1.0; the short run after it allows for removal on the tick following the
    // end.
    run(0.26, 0.26);
    run(0.01, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(ExpandingRingTest, FrameShowsTheBandWithItsHole)
{
    startGraphics();
    auto* ring = new ExpandingRing(quad(u"beam:0"), 4, V3(), 0xFFFF0000u, 100.0f, 0.5, 1.0);
    root->addChild(ring);
    run(0.75, 0.75); // from radius 50 to 75, alpha 111
    auto image = frame([&] { root->render(); });
    // Radius 62 lies between the edges at 50 and 75. Full red at alpha 111 over black leaves about
    // 111 in the red channel.
    uint32_t band = image->at(px(62.0f), py(0.0f));
    EXPECT_EQ(band & 0xFFFF, 0u);
    EXPECT_NEAR(static_cast<double>((band >> 16) & 0xFF), 111.0, 2.0);
    EXPECT_EQ(image->at(px(0.0f), py(0.0f)), 0xFF000000u);
    EXPECT_EQ(image->at(px(0.0f), py(-62.0f)), band);
    EXPECT_EQ(image->at(px(85.0f), py(0.0f)), 0xFF000000u);
}

} // namespace
