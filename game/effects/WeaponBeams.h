// What the player's beam weapons show. Three continuous beams (positron, lightning, plasma) live
// with their emitter and are re-laid whenever it measures them; two flashes (the laser's beam and
// the uzi's tracer) are made per shot and remove themselves. All are local to each peer and draw
// their variety from the game's local generator.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Renderable.h"
#include "game/level/BezierPath.h"

class ElectricityArcSkin;
class PathStripSkin;
class Quad;
class Texture;

// A continuous beam runs along its local +x from its position; the emitter places and turns it.
class WeaponBeam : public Renderable
{
public:
    // `bend` sways the beam sideways where the kind supports it; `bHit` tells whether the beam
    // ends on a target.
    virtual void setLength(float length, float bend, bool bHit) = 0;
};

// A ribbon along a three-point curve whose middle turns full circles and whose tip swings by up
// to 45 degrees either way: the beam writhes while both ends stay put.
class CrazyBeam : public WeaponBeam
{
public:
    CrazyBeam();
    ~CrazyBeam() override;
    void tick(double time, double dt) override;
    void setLength(float length, float bend, bool bHit) override;
    PathStripSkin* strip() const;

    BezierPath path;
    InterpolatedValue bendAngle{5.1f, 1, true};
    InterpolatedValue tipAngle{3.1f, 1, true};
};

// An arc whose band thickens by a quarter for every 256 units beyond the first.
class ArcBeam : public WeaponBeam
{
public:
    ElectricityArcSkin* arc() const;
    static float heightScaleFor(float length);

protected:
    void layOut(float length, float sag);
};

class LightningBeam : public ArcBeam
{
public:
    LightningBeam();
    void tick(double time, double dt) override;
    void setLength(float length, float bend, bool bHit) override;
};

// Smooth while it hits nothing, noisy while it burns a target.
class PlasmaBeam : public ArcBeam
{
public:
    PlasmaBeam();
    void tick(double time, double dt) override;
    void setLength(float length, float bend, bool bHit) override;

    Texture* smooth = nullptr; // not owned
    Texture* noise = nullptr;  // not owned
};

// The laser's flash: a crawling strip of the laser sheet's frame `level` from the muzzle, a flare
// at each end, fading out over 0.2 s.
class LaserBeam : public Renderable
{
public:
    static constexpr double LIFETIME = 0.2;

    LaserBeam(const V3& at, int32_t level, float length, float angle);
    void tick(double time, double dt) override;
    void render() override;
    Quad* quad() const;

    float glowScale;
    Renderable* flares[2] = {};
};

// The uzi's tracer: a streak lying from the muzzle to the ray's end that shrinks towards the end
// within 0.25 s, with a small flare there.
class UziTracer : public Renderable
{
public:
    static constexpr double LIFETIME = 0.25;

    UziTracer(const V3& start, const V3& end);
    void tick(double time, double dt) override;
    void render() override;

    float startScaleX = 1.0f;
    Renderable* flare = nullptr;
};
