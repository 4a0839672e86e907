// The warning strips: texture repeats round the ring, the fades, the turn and the end after three
// seconds, and the stock danger and safe strips.
#include "support/EffectFixture.h"

#include "engine/media/effects/StripQuad.h"
#include "game/effects/WarningStrip.h"

using effecttest::EffectFixture;

namespace
{

// Checks a ring-shaped warning from its geometry through its timed life to its ready-made
// variants. Constructing a strip fixes its ring and base colour; ticking it under the root then
// drives the fade, the turn and the removal. The fixture's image is part of the geometry, since
// half its 32-unit height widens the ring.
class WarningStripTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        addImage(u"warningStrip", 256, 64, 1);
    }
};

TEST_F(WarningStripTest, ARingOfRadiusOneHundredRepeatsItsTextureTwoAndAQuarterTimes)
{
    // The count is not simply proportional to the radius: 100 is 2.5 times 40, but 2.25 is three
    // times 0.75.
    EXPECT_EQ(WarningStrip::textureRepeats(100.0f), 2.25f);
    EXPECT_EQ(WarningStrip::textureRepeats(40.0f), 0.75f);
    WarningStrip strip(V3(), 0xffff0000u, u"X", 100.0f);
    EXPECT_EQ(strip.repeats, 2.25f);
    auto* ring = dynamic_cast<StripQuad*>(strip.pSkin);
    ASSERT_NE(ring, nullptr);
    // Twice the outer radius: 100 + half the frame's 32 units.
    EXPECT_FLOAT_EQ(ring->width, 2.0f * (100.0f + 16.0f));
}

TEST_F(WarningStripTest, TheStripFadesInHoldsFadesOutAndGoesAfterThreeSeconds)
{
    struct Sample {
        double at;
        int alpha;
    };
    // Each fade lasts half a second, so 0.25 s gives 127.5, cut to 127.
    for (const Sample& s :
         {Sample{0.0, 0}, Sample{0.25, 127}, Sample{0.5, 255}, Sample{1.5, 255}, Sample{2.5, 255}, Sample{2.75, 127}}) {
        EXPECT_EQ(WarningStrip::alphaAt(s.at, 3.0), s.alpha) << s.at;
    }
    auto* strip = new WarningStrip(V3(10.0f, 20.0f, 0.0f), 0xff00ff00u, u"SAFE", 100.0f);
    root->addChild(strip);
    run(0.01, 0.01);
    // The first tick still shows time zero; 0.01 s would already give an alpha of 5.
    EXPECT_EQ(strip->color >> 24, 0u) << "transparent at its start";
    EXPECT_EQ(strip->color & 0x00ffffffu, 0x0000ff00u);
    run(1.0, 0.01);
    EXPECT_EQ(strip->color >> 24, 255u);
    EXPECT_GT(strip->rotation.z, 0.12f);
    run(1.98, 0.01);
    // About 2.99 s have passed here, and the next run crosses 3 s. After that only the root is
    // examined, because the strip has been removed.
    ASSERT_EQ(root->firstChild, strip);
    run(0.05, 0.01);
    EXPECT_EQ(root->firstChild, nullptr) << "removed after 3 s";
}

TEST_F(WarningStripTest, TheStockStripsCarryTheirColours)
{
    DangerZoneStrip danger(1.0f, 2.0f, 3.0f, 50.0f);
    SafeZoneStrip safe(1.0f, 2.0f, 3.0f, 50.0f);
    // Without a tick no fade has been applied, so the alpha is still full.
    EXPECT_EQ(danger.color, 0xffff4000u);
    EXPECT_EQ(safe.color, 0xff00ff00u);
    EXPECT_EQ(danger.position.z, 3.0f);
    EXPECT_EQ(danger.duration, 3.0);
}

} // namespace
