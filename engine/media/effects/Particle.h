// The stock effects' pieces, each a renderable that animates itself from its time in state and
// removes itself when done: a flip-book sprite that flies out and slows down, a spark streak that
// shoots out and shrinks from behind, a spinning glint, and a sprite that shows up after a delay
// and fades in and out. A piece's normalised age is p = rate × its time in state.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class Texture;

class Particle : public Renderable
{
public:
    // Flies from the position `distance` units along `angle`, turned to a random angle that it
    // keeps. It has no skin until its first tick.
    Particle(const V3& position, float scale, UColor colour, Texture* skinSet, double rate, float distance,
             float angle);

    // Frame p × (skins − 1) of the skin set, slowing down towards the end point; dead after p = 1.
    void tick(double time, double dt) override;

    Texture* pSkinSet; // not owned; its skins are the frames
    V3 startPos;
    V3 endPos;
    double rate;
};

class SparkParticle : public Renderable
{
public:
    // Shows nothing before its first tick.
    SparkParticle(Skin* skin, const V3& position, float angle, UColor colour, double rate, float distance);

    // The head runs out to `distance`; the tail starts a quarter of the lifetime late but runs
    // 1.25 times as far, so the streak grows, shrinks from behind and is gone at p = 0.75.
    void tick(double time, double dt) override;

    V3 origin;
    float angle;
    float distance;
    double rate;
    V3 direction;
};

class GlintParticle : public Renderable
{
public:
    GlintParticle(const V3& position, UColor colour, double rate, float distance, float angle);

    // Flies out spinning and shrinks from 1.5 times its size to nothing; dead after p = 1.
    void tick(double time, double dt) override;

    V3 startPos;
    V3 endPos;
    double rate;
    float spin;
};

class FadingSprite : public Renderable
{
public:
    FadingSprite() = default;

    // Waits out the delay, then ages: the alpha rises over fadeIn, falls over the last fadeOut of
    // the lifetime, and the sprite removes itself at the end.
    void tick(double time, double dt) override;
    // Nothing while the delay runs.
    void render() override;

    double delay = 0.0;
    double lifetime = 999999.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    double age = 0.0;
};
