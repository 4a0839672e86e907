// Puffs in a fan from one point: smoke-and-fire explosions in three layers (the first, a wider
// smoke, only at graphics detail 1 or more), swirling vent particles and bubble bursts. In a fan
// narrower than a full circle the pieces at its edges fly less far.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/Renderable.h"
#include "game/effects/LayeredEffectGroup.h"

class SmokeExplosionEffect : public LayeredEffectGroup
{
public:
    // Per item up to three particles: "smoke" in layer 1 (detail 1 or more) and 2, "explosion" in
    // layer 3, each only when its colour is not 0. Null targets mean the group's own layers.
    SmokeExplosionEffect(int count, const V3& position, float minDistance, float maxDistance, float centreAngle,
                         float spread, float minSize, float maxSize, UColor colour1, UColor colour2, UColor colour3,
                         EffectGroup* target1, EffectGroup* target2, EffectGroup* target3, double minRate,
                         double maxRate);
};

class VentParticle : public Renderable
{
public:
    VentParticle(const V3& position, float distance, float angle, UColor colour, double rate);

    // Eases out to the end point while it swirls round its path and shrinks; dead after 1 / rate.
    void tick(double time, double dt) override;

    V3 start;
    V3 end;
    double rate;
    float swirlPhase;
};

class VentBurstEffect : public EffectGroup
{
public:
    VentBurstEffect(int count, const V3& position, float minDistance, float maxDistance, float centreAngle,
                    float spread, UColor colour, double rate);
};

class BubbleBurstEffect : public EffectGroup
{
public:
    // Air bubbles living 1 / rate seconds each.
    BubbleBurstEffect(int count, const V3& position, float minDistance, float maxDistance, float centreAngle,
                      float spread, float minSize, float maxSize, UColor colour, double minRate, double maxRate);
};
