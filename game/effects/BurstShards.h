// Two small bursts: spinning crystal shards that fall and shrink (crystal creatures break into
// them), and one fireball fragment thrown from a point that stretches along its flight, turning
// from yellow through red to grey (the flamethrower satellite). Both groups go when their shards
// and fragments have gone.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/Renderable.h"

class Texture;

class CrystalShard : public Renderable
{
public:
    CrystalShard(Skin* skin, const V3& position, float speed, float size, UColor colour, double timeScale,
                 double preAdvance, float angle);

    // Falls and spins; shrinks to nothing after 1 / time scale seconds; dead when it was not
    // visible in the last frame or has shrunk away.
    void tick(double time, double dt) override;

    V3 velocity;
    float size;
    bool bShrinks = true;
    double timeScale;
    float spin;
};

class CrystalDebrisEffect : public EffectGroup
{
public:
    // One draw drives both speed and size, so the shards' sizes and speeds go together.
    CrystalDebrisEffect(int count, float x, float y, float depth, float spread, float speedAtOne, float speedAtZero,
                        float sizeAtZero, float sizeAtOne, UColor colour, double timeScale, double preAdvance,
                        float centreAngle);
};

class ExplosionFragment : public Renderable
{
public:
    ExplosionFragment(Texture* frames, const V3& position, float distance, float angle, double rate, float size);

    void tick(double time, double dt) override;

    // Yellow to red over the first quarter of its life, then red to grey (64, 64, 64).
    static UColor colourAt(float f);

    Texture* frames; // "explosion"; not owned
    V3 from;
    V3 to;
    double rate;
    float size;
};

class ExplosionSpriteEffect : public EffectGroup
{
public:
    // Always exactly one fragment.
    ExplosionSpriteEffect(float x, float y, float depth, float minDistance, float maxDistance, float centreAngle,
                          float spread, float minSize, float maxSize, double minRate, double maxRate);
};
