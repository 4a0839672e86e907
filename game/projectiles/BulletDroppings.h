// A dropping let fall by creatures: it flies straight like a bolt, with a fixed hit radius and an
// animation of one cycle a second.
#pragma once

#include "game/projectiles/Bullet.h"

class Texture;

class BulletDroppings : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletDroppings();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    void launch(const V3& at, float angle, float launchSpeed, float launchScale);
    virtual void local_launch(const V3& at, float angle, float launchSpeed, float launchScale);

    Texture* skinGroup;
    float speed = 0.0f;
    float animPhase;
};
