// The arc band: its knot limit, the layout across the length, the three styles, the taper, and a
// drawn frame.
#include "support/EffectFixture.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/Renderable.h"
#include "game/effects/ElectricityArcSkin.h"
#include "support/TestSupport.h"

using effecttest::EffectFixture;

namespace
{

class ElectricityArcSkinTest : public EffectFixture
{
};

TEST_F(ElectricityArcSkinTest, ThirtyThreeKnotsAreFatalAndThirtyTwoAllowed)
{
    EXPECT_FATAL(ElectricityArcSkin(ARC_RANDOM, 33), "numKnots<=MAXKNOTS");
    ElectricityArcSkin most(ARC_RANDOM, 32);
    EXPECT_EQ(most.vertexBuffer.numVertices, 64);
}

TEST_F(ElectricityArcSkinTest, FlatBandLiesOnTheAxisApartFromTheSag)
{
    ElectricityArcSkin arc(ARC_FLAT, 5);
    arc.setSourceSkin(quad(u"beam:0")); // 32 × 8 world units
    arc.setLength(64.0f, 1.0f, 0.0f);
    arc.tick(0.0, 0.1);
    const Vertex* v = arc.vertexBuffer.vertices;
    const float xs[] = {32.0f, 16.0f, 0.0f, -16.0f, -32.0f};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(v[2 * k].x, xs[k]) << k;
        EXPECT_FLOAT_EQ(v[2 * k].y, 4.0f) << k;
        EXPECT_FLOAT_EQ(v[2 * k + 1].y, -4.0f) << k;
    }
    // Twice the source width: the texture repeats twice, from the far u back to the start.
    float u0 = arc.uv.uLeft, u1 = arc.uv.uRight;
    EXPECT_FLOAT_EQ(v[0].u, u0 + 2.0f * (u1 - u0));
    EXPECT_FLOAT_EQ(v[8].u, u0);
    // A sag of 1 lowers the middle by an eighth of the length; the ends stay.
    arc.setLength(64.0f, 1.0f, 1.0f);
    arc.tick(0.0, 0.0);
    EXPECT_FLOAT_EQ(v[4].y, 4.0f - 8.0f);
    EXPECT_FLOAT_EQ(v[0].y, 4.0f);
    // Taper 1: no thickness at the ends.
    arc.taper = 1.0f;
    arc.tick(0.0, 0.0);
    EXPECT_NEAR(v[0].y - v[1].y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[4].y - v[5].y, 8.0f);
    // A negative length is 0: the band collapses to a point.
    arc.setLength(-10.0f, 1.0f, 1.0f);
    arc.tick(0.0, 0.0);
    EXPECT_EQ(arc.width, 0.0f);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(v[2 * k].x, 0.0f);
}

TEST_F(ElectricityArcSkinTest, RotatingKnotsShareOneRateWithEvenlySpreadPhasesAndRandomOnesVary)
{
    ElectricityArcSkin rotating(ARC_ROTATING, 5);
    rotating.setSourceSkin(quad(u"beam:0"));
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(rotating.phase[k], TWO_PI_FLOAT * static_cast<float>(k) / 4.0f);
        EXPECT_FLOAT_EQ(rotating.phaseRate[k], 2.0f * TWO_PI_FLOAT);
    }
    rotating.setLength(100.0f, 1.0f, 0.0f);
    EXPECT_EQ(rotating.amplitude[0], 0.0f); // the ends are pinned
    EXPECT_FLOAT_EQ(rotating.amplitude[2], 20.0f);
    ElectricityArcSkin random(ARC_RANDOM, 8);
    random.setSourceSkin(quad(u"beam:0"));
    bool bothSigns[2] = {false, false};
    for (int k = 0; k < 8; ++k) {
        float rate = std::fabs(random.phaseRate[k]);
        EXPECT_GE(rate, TWO_PI_FLOAT);
        EXPECT_LE(rate, 4.0f * TWO_PI_FLOAT);
        bothSigns[random.phaseRate[k] > 0.0f] = true;
    }
    EXPECT_TRUE(bothSigns[0] && bothSigns[1]);
    random.setLength(80.0f, 1.0f, 0.0f);
    float full = (80.0f / 8.0f) * random.envelope(3);
    EXPECT_GE(random.amplitude[3], 0.125f * full);
    EXPECT_LE(random.amplitude[3], 0.25f * full);
}

TEST_F(ElectricityArcSkinTest, FrameShowsTheBandBetweenItsEnds)
{
    startGraphics();
    Renderable owner;
    owner.bOwnsSkin = true;
    auto* arc = new ElectricityArcSkin(ARC_FLAT, 16);
    arc->setSourceSkin(quad(u"beam:0"));
    arc->setLength(300.0f, 1.0f, 0.0f);
    arc->heightScale = 2.0f;
    arc->tick(0.0, 0.0);
    owner.setSkin(arc);
    owner.color = 0xFF0000FFu;
    auto image = frame([&] { owner.render(); });
    EXPECT_EQ(image->at(px(-140.0f), py(0.0f)), 0xFF0000FFu);
    EXPECT_EQ(image->at(px(140.0f), py(0.0f)), 0xFF0000FFu);
    EXPECT_EQ(image->at(px(0.0f), py(20.0f)), 0xFF000000u);
    int column = countColumn(*image, px(50.0f), 0xFF0000FFu);
    EXPECT_GE(column, 15);
    EXPECT_LE(column, 17);
}

} // namespace
