// The fork weapon's piercing shot: a steady straight shot with a fixed reach of 8 units and no
// effect of its own where it hits.
#pragma once

#include "game/projectiles/StraightShot.h"

class BulletFork : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float HIT_RADIUS = 8.0f;

    BulletFork();

    // Every peer flies the shot; the server tests it against the enemies, then removes it once it
    // is out of view.
    void tick(double time, double dt) override;

    // Sends the launch; z does not travel.
    void launch(PlayerInfo* owner, const V3& at, float angle);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle);

    float speed = 512.0f;
};

class BulletFork1 : public BulletFork
{
    ZEQ_DECLARE_CLASS();

public:
    BulletFork1();
};

KZ5_DECLARE_STRAIGHT_LAUNCH_CALL(RPCBulletForkLaunch, BulletFork);
