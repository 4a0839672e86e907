// Glows: the disc's radii from the frame, its rim at phase 0, a sprite that was never ticked, the
// spin, the sun over its halo, and drawn frames.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/GlowSprite.h"

using effecttest::EffectFixture;

namespace
{

class GlowSpriteTest : public EffectFixture
{
};

TEST_F(GlowSpriteTest, RimAlongAngleZeroAndPiAtPhaseZero)
{
    WobbleDiscSkin disc;
    disc.setSource(quad(u"glow:0")); // 64 × 64 texels
    EXPECT_EQ(disc.radiusX, 16);
    EXPECT_EQ(disc.radiusY, 16);
    ASSERT_EQ(disc.vertexBuffer.numVertices, 66);
    disc.animate(0.0f);
    const Vertex* v = disc.vertexBuffer.vertices;
    EXPECT_FLOAT_EQ(v[1].x, 1.375f * 16.0f);
    EXPECT_NEAR(v[1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(v[33].x, -0.875f * 16.0f, 1e-4f);
    EXPECT_EQ(v[65].x, v[1].x);
    // The centre samples the middle of the frame.
    EXPECT_FLOAT_EQ(v[0].u, (disc.uv.uLeft + disc.uv.uRight) / 2.0f);
    // Radii are a quarter of the frame's pixels, rounded toward zero.
    addImage(u"odd", 30, 22, 1);
    WobbleDiscSkin odd;
    odd.setSource(quad(u"odd:0"));
    EXPECT_EQ(odd.radiusX, 7);
    EXPECT_EQ(odd.radiusY, 5);
}

TEST_F(GlowSpriteTest, NeverTickedSpriteShowsNothingAndSpinZeroLeavesTheRotation)
{
    startGraphics();
    GlowSprite still(0.0f, 1.0, quad(u"glow:0"));
    still.color = 0xFF00FF00u;
    still.rotation.z = 0.5f;
    for (int k = 0; k < 66; ++k) {
        EXPECT_EQ(still.disc()->vertexBuffer.vertices[k].x, 0.0f);
        EXPECT_EQ(still.disc()->vertexBuffer.vertices[k].y, 0.0f);
    }
    auto image = frame([&] { still.render(); });
    EXPECT_EQ(count(*image, 0xFF00FF00u), 0);
    still.tick(2.0, 0.1);
    EXPECT_EQ(still.rotation.z, 0.5f);
    GlowSprite spinning(2.0f, 1.0, quad(u"glow:0"));
    spinning.tick(0.0, 0.25);
    EXPECT_FLOAT_EQ(spinning.rotation.z, 0.5f);
}

TEST_F(GlowSpriteTest, FrameShowsTheDiscAndTheSunOverItsHalo)
{
    startGraphics();
    GlowSprite glow(0.0f, 0.0, quad(u"glow:0"));
    glow.color = 0xFF00FF00u;
    glow.setPosition(V3(-150.0f, 0.0f, 0.0f));
    glow.tick(0.0, 0.0);
    SunGlow sun(V3(150.0f, 0.0f, 0.0f), 0xFFFF0000u, quad(u"glow:0"), 3.0f, 0xFF0000FFu, 1.0f);
    sun.tick(0.0, 0.0);
    auto image = frame([&] {
        glow.render();
        sun.render();
    });
    // The disc reaches 22 units right of its centre (1.375 × 16) and 14 left of it at phase 0.
    EXPECT_EQ(image->at(px(-150.0f), py(0.0f)), 0xFF00FF00u);
    EXPECT_EQ(image->at(px(-150.0f + 20.0f), py(0.0f)), 0xFF00FF00u);
    EXPECT_EQ(image->at(px(-150.0f - 18.0f), py(0.0f)), 0xFF000000u);
    // The sun covers its middle; the halo, three times larger, shows round it.
    EXPECT_EQ(image->at(px(150.0f), py(0.0f)), 0xFFFF0000u);
    EXPECT_EQ(image->at(px(150.0f + 40.0f), py(0.0f)), 0xFF0000FFu);
    EXPECT_GT(count(*image, 0xFF0000FFu), 500);
}

} // namespace
