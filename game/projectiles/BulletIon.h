// The ion weapon's shot: it leaves the muzzle slowly and gains speed every tick, flies straight
// until it strikes an enemy or leaves the view, and scatters a few sparks where it hits.
#pragma once

#include "game/projectiles/StraightShot.h"

class BulletIon : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float LAUNCH_SPEED = 128.0f;

    BulletIon();

    // Every peer flies the shot; the server then refreshes its visibility, removes it out of view,
    // and only while it is in view tests it against the enemies.
    void tick(double time, double dt) override;
    // The current speed travels as 4 raw bytes, so a joining peer flies it on as fast.
    void netSerializeState(Packet& packet) override;
    // After the hit, drawing peers at detail 1 or more show three sparks in every direction.
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Sends the launch; z does not travel.
    void launch(PlayerInfo* owner, const V3& at, float angle);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle);

    float hitRadius = 6.0f;
    float acceleration = 384.0f;
    float speed = LAUNCH_SPEED;
};

class BulletIon1 : public BulletIon
{
    ZEQ_DECLARE_CLASS();

public:
    BulletIon1();
};

KZ5_DECLARE_STRAIGHT_LAUNCH_CALL(RPCBulletIonLaunch, BulletIon);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletIonHit);
