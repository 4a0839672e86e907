// A flare that draws energy in: streaks rush toward its centre from all round, more and more of
// them as it grows, while a main flare and a larger back flare flicker at the centre. A negative
// duration runs until its owner removes it; otherwise it fades out after the duration and goes
// once its last streak has arrived.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class Texture;

class PullStreak : public Renderable
{
public:
    // frames: streak (0) and head (1).
    PullStreak(Texture* frames, const V3& centre, float distance, float angle, UColor streakColour, UColor headColour);

    // Front and back rush in over a quarter second each, the back a quarter second late; dead
    // when the back has arrived.
    void tick(double time, double dt) override;
    void render() override;

    Renderable head;
    V3 centre;
    float distance;
    float angle;
};

class EnergyPullFlare : public Renderable
{
public:
    static constexpr int MAX_STREAKS = 50;

    EnergyPullFlare(const V3& position, UColor streakColour, UColor flareColour, double streakGrowth, double fadeRate,
                    double duration, float size);

    void tick(double time, double dt) override;
    // The back flare, the streaks, then the main flare.
    void render() override;

    int streakCount() const;

    Renderable backFlare;
    V3 centre;
    float size;
    double duration;
    double streakGrowth;
    double fadeRate;
    UColor streakColour;
    UColor flareColour;
    Texture* frames; // "energyPull5"; not owned
};
