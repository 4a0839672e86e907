// The beams' shapes and the flashes' lifetimes: the laser flash fades out and goes at 0.2 s with
// its flares at scale 0, the uzi tracer shrinks away in 0.25 s, the arcs thicken with length and
// the plasma beam's picture follows the hit flag.
#include "support/EffectFixture.h"

#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "game/effects/ElectricityArcSkin.h"
#include "game/effects/WeaponBeams.h"

#include <memory>

using effecttest::EffectFixture;

namespace
{

// Builds each beam directly, drives it by hand through tick or setLength and reads the result from
// its public fields. Set-up adds the five pictures before a test body runs, since the beams take
// their skins and textures when they are made. The laser flash and the uzi tracer age through
// tick, which gets the time and the step, and they raise bDead at their end. The lightning, plasma
// and crazy beams take their shape from setLength, and a later call on the same beam replaces the
// earlier shape.
class WeaponBeamsTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        addImage(u"laser", 256, 64, 4);
        addImage(u"bulletUzi", 128, 16, 2);
        addImage(u"plasmaSmooth", 64, 32, 1);
        addImage(u"plasmaNoise", 64, 32, 1);
        addImage(u"lightning", 64, 32, 1);
    }
};

TEST_F(WeaponBeamsTest, ALaserFlashFadesOutAndGoesAtTwoTenthsOfASecond)
{
    // With the start at x = 10, a length of 300 and no turn, the far end falls at 10 + 300 = 310.
    auto beam = std::make_unique<LaserBeam>(V3(10.0f, 20.0f, 0.0f), 3, 300.0f, 0.0f);
    EXPECT_FLOAT_EQ(beam->glowScale, 2.0f);
    ASSERT_NE(beam->flares[1], nullptr);
    EXPECT_FLOAT_EQ(beam->flares[1]->position.x, 310.0f) << "the far flare sits at the beam's end";
    // One more than a byte can hold, so even a fully opaque first tick passes the strict
    // comparison.
    uint32_t lastAlpha = 256;
    for (int i = 0; i < 4; ++i) {
        // The four ticks start at 0, 0.05, 0.1 and 0.15. The flash has to outlive them although
        // their steps add up to 0.2; it goes on the tick that starts at 0.2.
        beam->tick(i * 0.05, 0.05);
        const uint32_t alpha = beam->color >> 24;
        EXPECT_LT(alpha, lastAlpha);
        lastAlpha = alpha;
        EXPECT_FALSE(beam->bDead) << "tick " << i;
    }
    beam->tick(0.2, 0.05); // 0.2 s in
    EXPECT_EQ(beam->color >> 24, 0u);
    EXPECT_TRUE(beam->bDead);
    EXPECT_FLOAT_EQ(beam->flares[0]->scale.x, 0.0f);
    EXPECT_FLOAT_EQ(beam->flares[1]->scale.x, 0.0f);
}

TEST_F(WeaponBeamsTest, AnUziTracerLiesFromStartToEndAndShrinksAwayInAQuarterSecond)
{
    auto tracer = std::make_unique<UziTracer>(V3(0.0f, 0.0f, 0.0f), V3(0.0f, 1280.0f, 0.0f));
    EXPECT_FLOAT_EQ(tracer->position.y, 1280.0f);
    EXPECT_NEAR(tracer->rotation.z, 3.14159265f / 2.0f, 1e-5f) << "turned from start towards end";
    // A missing skin counts as width 0 and stops the test here, before the next line reads through
    // the pointer.
    ASSERT_GT(tracer->pSkin ? tracer->pSkin->width : 0.0f, 0.0f);
    EXPECT_NEAR(tracer->startScaleX * tracer->pSkin->width, 1280.0f, 1e-2f);
    for (int i = 0; i < 5; ++i) {
        tracer->tick(i * 0.05, 0.05);
        EXPECT_FALSE(tracer->bDead) << "tick " << i;
    }
    tracer->tick(0.25, 0.05);
    EXPECT_TRUE(tracer->bDead);
    EXPECT_FLOAT_EQ(tracer->scale.x, 0.0f);
}

TEST_F(WeaponBeamsTest, ArcBeamsThickenByAQuarterPer256Units)
{
    EXPECT_FLOAT_EQ(ArcBeam::heightScaleFor(256.0f), 1.0f);
    // One step of 256 units beyond the base length: 1 + 0.25 * (512 - 256) / 256 = 1.25.
    EXPECT_FLOAT_EQ(ArcBeam::heightScaleFor(512.0f), 1.25f);
    LightningBeam lightning;
    lightning.setLength(512.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(lightning.arc()->heightScale, 1.25f);
}

TEST_F(WeaponBeamsTest, APlasmaBeamShowsNoiseOnlyWhileItHits)
{
    PlasmaBeam beam;
    // Both pictures must exist, or two null textures would compare equal below and prove nothing.
    ASSERT_NE(beam.smooth, nullptr);
    ASSERT_NE(beam.noise, nullptr);
    beam.setLength(300.0f, 0.0f, true);
    EXPECT_EQ(beam.arc()->texture, beam.noise);
    beam.setLength(300.0f, 0.0f, false);
    EXPECT_EQ(beam.arc()->texture, beam.smooth);
}

TEST_F(WeaponBeamsTest, ACrazyBeamAnchorsItsEndsWhateverItsLength)
{
    CrazyBeam beam;
    for (float length : {0.0f, 240.0f, 480.0f}) {
        beam.setLength(length, 0.0f, true);
        V3 first;
        V3 last;
        V3 tangent;
        beam.path.getVertex(0, &first, &tangent);
        EXPECT_FLOAT_EQ(first.x, 0.0f);
        beam.path.getVertex(2, &last, &tangent);
        EXPECT_FLOAT_EQ(last.x, length);
    }
    // A beam as long as the screen is high (480) uses control vectors of L / 8.
    V3 start;
    V3 tangent;
    beam.path.getVertex(0, &start, &tangent);
    // The loop leaves the beam at its last length, so this is 480 / 8 = 60.
    EXPECT_FLOAT_EQ(tangent.x, 60.0f);
    beam.setLength(240.0f, 0.0f, true);
    beam.path.getVertex(0, &start, &tangent);
    // At 240, half the screen's height, the vector lies midway between L / 2 = 120 and L / 8 = 30,
    // which gives 75.
    EXPECT_FLOAT_EQ(tangent.x, 120.0f + (30.0f - 120.0f) * 0.5f);
}
} // namespace
