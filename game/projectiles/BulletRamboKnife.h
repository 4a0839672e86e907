// A knife thrown by armed creatures: it flies straight along its heading, and the whole blade,
// from its rear end forward over the sprite's length, is tested against the ships.
#pragma once

#include "game/projectiles/Bullet.h"

class BulletRamboKnife : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletRamboKnife();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void launch(const V3& at, float angle, float launchSpeed);
    virtual void local_launch(const V3& at, float angle, float launchSpeed);

    // Whether a circle touches the blade running `length` forward from `rear` along `heading`.
    static bool bladeTouches(const V3& rear, float heading, float length, const V3& centre, float radius);

    float speed = 0.0f;
};
