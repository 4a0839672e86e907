// A submarine's torpedo: the hull sprite with a turning propeller over it, flying straight and
// trailing air bubbles.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/projectiles/Bullet.h"

class Texture;

class BulletTorpedo : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletTorpedo();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;

    void launch(const V3& at, float angle, float launchSpeed);
    virtual void local_launch(const V3& at, float angle, float launchSpeed);

    // The sheet's last frame is the hull, the others the propeller's turn.
    Texture* frames;
    double bubbleTimer = 0.0;
    double bubbleInterval = 0.1;
    Renderable propeller;
    float animPhase;
    float speed = 0.0f;
};
