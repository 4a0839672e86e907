// Sparks: streaks that shoot out, bend downward and grow and shrink over their life, and burning
// sparks that fall and leave puffs of smoke and fire behind them in three layers (optionally
// with a piece of debris flying beside each).
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/Renderable.h"
#include "game/effects/LayeredEffectGroup.h"

class Texture;

class StreakSpark : public Renderable
{
public:
    StreakSpark(Skin* skin, const V3& position, float speed, float thickness, double rate, float angle);

    // Dead once age × rate passes 1; the heading turns by −cos(start angle) × rate per second.
    void tick(double time, double dt) override;

    double rate;
    float thickness;
    float speed;
    float turnRate;
    float streakLength;
};

class SparkStreakEffect : public EffectGroup
{
public:
    // Within a fan narrower than a full circle the sparks avoid flying straight down.
    SparkStreakEffect(Skin* skin, int count, const V3& position, float centreAngle, float spread, float minSpeed,
                      float maxSpeed, float minThickness, float maxThickness, double rate);
};

class TrailSpark : public ZeqBase
{
public:
    static constexpr double PUFF_INTERVAL = 0.075;

    // colours: start and end of layers 1, 2 and 3, in that order.
    TrailSpark(EffectGroup* const layers[3], const V3& position, float speed, float size, float angle, double rate,
               const UColor colours[6], double preAdvance);

    // Burns for 1 / rate seconds, then stays, invisible, until the puffs it holds are gone.
    void tick(double time, double dt) override;

    EffectGroup* layers[3];
    double puffInterval = PUFF_INTERVAL;
    double puffAccumulator = 0.0;
    V3 position;
    V3 velocity;
    V3 previousPosition;
    double rate;
    float size;
    UColor colours[6];
};

class SparkTrailEffect : public LayeredEffectGroup
{
public:
    // frames: debris art to throw beside each spark (getDebrisSkin), or null for none.
    SparkTrailEffect(Texture* frames, int count, const V3& position, float centreAngle, float spread, float minSpeed,
                     float maxSpeed, float minSize, float maxSize, UColor start1, UColor end1, UColor start2,
                     UColor end2, UColor start3, UColor end3, double rate, double preAdvance);
};

// Channel by channel (A, R, G, B) from a to b by f.
UColor lerpColour(UColor a, UColor b, float f);
