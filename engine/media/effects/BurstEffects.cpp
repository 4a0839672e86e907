// Bursts and the spark explosion.
#include "engine/media/effects/BurstEffects.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/Particle.h"

#include <algorithm>
#include <cmath>

// Sprays pieces from one point by drawing an angle and a distance for each and handing them to a
// self-animating child. The group constructors create all their pieces at once and then leave the
// ending to EffectGroup. SparkExplosion is itself the flash and must outlast both its own
// shrinking and its sparks. The generator is drawn in a fixed order, angle before distance, so
// reordering the draws changes the result for the same random sequence.
FanDraw drawFanPiece(float direction, float spread, float minDistance, float maxDistance)
{
    float r1 = gameRandom.getF();
    float r2 = gameRandom.getF();
    float u = 2.0f * r1 - 1.0f;
    FanDraw d;
    d.angle = direction + (spread / 2.0f) * u;
    d.distance = minDistance + r2 * (maxDistance - minDistance);
    // The cosine is 1 in the middle of the fan and falls to 0 at its edges: a draw of 0.75 gives u
    // = 0.5 and about 0.71 of the distance. It also scales minDistance, so outer pieces can end
    // nearer than that. A full circle has no edges and keeps the drawn distance.
    if (spread < TWO_PI_FLOAT) d.distance = d.distance * std::cos(u * HALF_PI_FLOAT);
    return d;
}

ParticleBurstEffect::ParticleBurstEffect(int count, const V3& position, float maxDistance, float direction,
                                         float spread, float minScale, float maxScale, UColor colour, Texture* skinSet,
                                         float minRate, float maxRate, float minDistance)
{
    for (int i = 0; i < count; ++i) {
        FanDraw fan = drawFanPiece(direction, spread, minDistance, maxDistance);
        // Rate and scale are drawn after the fan, and the particle's constructor then draws its
        // starting rotation, which makes five draws per piece.
        float rate = minRate + gameRandom.getF() * (maxRate - minRate);
        float scale = minScale + gameRandom.getF() * (maxScale - minScale);
        addChild(new Particle(position, scale, colour, skinSet, rate, fan.distance, fan.angle));
    }
}

ExplosionBurstEffect::ExplosionBurstEffect(int count, const V3& position, float maxDistance, float direction,
                                           float spread, float minScale, float maxScale, UColor colour, float minRate,
                                           float maxRate, float minDistance)
    : ParticleBurstEffect(count, position, maxDistance, direction, spread, minScale, maxScale, colour,
                          findEffectSkinSet(u"explosion"), minRate, maxRate, minDistance)
{
}

GlintBurstEffect::GlintBurstEffect(int count, const V3& position, float maxDistance, float direction, float spread,
                                   UColor colour, float rate, float minDistance)
{
    for (int i = 0; i < count; ++i) {
        FanDraw fan = drawFanPiece(direction, spread, minDistance, maxDistance);
        addChild(new GlintParticle(position, colour, rate, fan.distance, fan.angle));
    }
}

SparkExplosion::SparkExplosion(int count, const V3& position_, float maxDistance, float direction, float spread,
                               UColor colour, float flashScale_, float rate, float minDistance)
    : flashScale(flashScale_)
{
    bSkipVisibility = true;
    V3 s(flashScale, flashScale, 1.0f);
    setPlacement(findEffectSkin(u"flareBig:0"), &position_, nullptr, &s, nullptr, nullptr);
    // A given colour tints the first spark skin, while colour 0 uses the second one untinted. The
    // flash takes its own default further down.
    Skin* sparkSkin = findEffectSkin(colour != 0 ? u"spark:0" : u"spark:1");
    UColor sparkColour = colour != 0 ? colour : 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        FanDraw fan = drawFanPiece(direction, spread, minDistance, maxDistance);
        addChild(new SparkParticle(sparkSkin, position_, fan.angle, sparkColour, rate, fan.distance));
    }
    color = colour != 0 ? colour : 0xFFFF4000u;
}

void SparkExplosion::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // The flash reaches half its size at 0.125 s and nothing at 0.25 s; the limit of 1 keeps the
    // scale from turning negative while sparks are still flying.
    float c = std::min(static_cast<float>(4.0 * timeInState), 1.0f);
    setScaleXY(flashScale * (1.0f - c));
    // Both conditions are needed: dying with the flash would take the remaining sparks along, and
    // without sparks the flash would be cut short.
    if (c >= 1.0f && !hasLiveChild(this)) bDead = true;
}

void SparkExplosion::render()
{
    ZeqBase::render();
    Renderable::render();
}
