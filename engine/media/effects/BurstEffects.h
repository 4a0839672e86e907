// The stock bursts: many pieces sprayed in a fan or a full circle from one point. Each piece draws
// a position in the fan (its angle across the spread, its distance between the two given) from
// the local random generator; pieces towards the edges of a fan fly less far. The spark explosion
// adds a central flash over its sparks.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/Renderable.h"

class Texture;

// One piece's place in the fan: two draws of the local generator.
struct FanDraw {
    float angle;
    float distance;
};
FanDraw drawFanPiece(float direction, float spread, float minDistance, float maxDistance);

class ParticleBurstEffect : public EffectGroup
{
public:
    // `count` flip-book particles of the skin set; rates (1 / lifetime) and scales drawn per piece.
    ParticleBurstEffect(int count, const V3& position, float maxDistance, float direction, float spread, float minScale,
                        float maxScale, UColor colour, Texture* skinSet, float minRate, float maxRate,
                        float minDistance);
};

class ExplosionBurstEffect : public ParticleBurstEffect
{
public:
    // A particle burst of the stock "explosion" flip-book.
    ExplosionBurstEffect(int count, const V3& position, float maxDistance, float direction, float spread,
                         float minScale, float maxScale, UColor colour, float minRate, float maxRate,
                         float minDistance);
};

class GlintBurstEffect : public EffectGroup
{
public:
    GlintBurstEffect(int count, const V3& position, float maxDistance, float direction, float spread, UColor colour,
                     float rate, float minDistance);
};

// A flash ("flareBig:0") that shrinks to nothing in 0.25 s over a fan of spark streaks, its
// children. Colour 0 gives an orange flash and white sparks. Gone once the flash is over and the
// last spark has died.
class SparkExplosion : public Renderable
{
public:
    SparkExplosion(int count, const V3& position, float maxDistance, float direction, float spread, UColor colour,
                   float flashScale, float rate, float minDistance);

    void tick(double time, double dt) override;
    // The sparks first, then the flash over them.
    void render() override;

    float flashScale;
};
