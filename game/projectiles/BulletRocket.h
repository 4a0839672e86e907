// The rocket satellite's rocket: it flies straight, animates and trails exhaust. Its hit clears
// every enemy shot in play, starts the owner's large shockwave on the server and shows rings, a
// camera shake and the explosion on the drawing peers.
#pragma once

#include "game/effects/ExhaustParticles.h"
#include "game/projectiles/Bullet.h"

#include <vector>

class Skin;

class BulletRocket : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletRocket();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Sends the launch: x, y, the angle and the speed travel; z is 0 on the other peers.
    void launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);

    std::vector<Skin*> frames;
    ExhaustParticles exhaust{20};
    float speed = 0.0f;
    float animationPhase;
};
