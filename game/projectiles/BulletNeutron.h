// The neutron weapon's shot: a steady straight shot whose class sets its speed and reach; where
// it hits, a single green vent particle drifts off.
#pragma once

#include "game/projectiles/StraightShot.h"

class BulletNeutron : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletNeutron();

    // Every peer flies the shot; the server tests it against the enemies, then removes it once it
    // is out of view (a shot that hits on its way out still sends its hit).
    void tick(double time, double dt) override;
    // After the hit, drawing peers at detail 1 or more show one vent particle.
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Sends the launch; z does not travel.
    void launch(PlayerInfo* owner, const V3& at, float angle);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle);

    float hitRadius = 3.0f;
    float speed = 512.0f;
};

class BulletNeutron1 : public BulletNeutron
{
    ZEQ_DECLARE_CLASS();

public:
    BulletNeutron1();
};

class BulletNeutron2 : public BulletNeutron
{
    ZEQ_DECLARE_CLASS();

public:
    BulletNeutron2();
};

KZ5_DECLARE_STRAIGHT_LAUNCH_CALL(RPCBulletNeutronLaunch, BulletNeutron);
KZ5_DECLARE_BULLET_HIT_CALL(RPCBulletNeutronHit);
