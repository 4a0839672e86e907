// The corn weapon's shot: a streak with a kernel at its head. The kernel is knocked off where the
// shot strikes.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/projectiles/BulletFast.h"

class BulletCorn : public BulletFast
{
    ZEQ_DECLARE_CLASS();

public:
    BulletCorn();

    void tick(double time, double dt) override;
    void render() override;
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Drawn at the shot's head, never culled, turned at random (the local generator).
    Renderable kernel;
    bool bKernelGone = false;
};

class BulletCorn0 : public BulletCorn
{
    ZEQ_DECLARE_CLASS();

public:
    BulletCorn0();
};

KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletCornHit);
