// A spinning grenade thrown by armed creatures: it falls, bounces off the sides and the floor of
// the visible area (each floor bounce halves its speed), and explodes with an area hit when it
// touches a ship or when a floor bounce leaves it too slow to rise again.
#pragma once

#include "game/projectiles/Bullet.h"

class BulletGrenade : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float MIN_BOUNCE_SPEED = 50.0f;
    static constexpr float BLAST_RADIUS = 80.0f;

    BulletGrenade();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // Every peer draws the same angle and speed from the shared generator.
    void launch(const V3& at);
    virtual void local_launch(const V3& at);
    void bounce(const V3& at, const V3& newVelocity);
    virtual void local_bounce(const V3& at, const V3& newVelocity);
    void explode(const V3& at);
    virtual void local_explode(const V3& at);

    // The frequency offset of a bounce's sound: half pitch at rest, normal from 300 u/s.
    static float bouncePitch(const V3& velocity);
    // The height a grenade bounces off in a view whose bottom edge is at `bottom`: a little above
    // it, by the world's `pixelScale`.
    static float floorOf(float bottom, float pixelScale);

    V3 acceleration{0.0f, -256.0f, 0.0f};
    V3 velocity;
    float spin;
    float spinAngle;
};
