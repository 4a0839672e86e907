// A glowing ball that bosses fire: it flies straight, draws only its glow, and stays after a hit,
// so that it hurts on every tick it overlaps a ship.
#pragma once

#include "game/effects/GlowSprite.h"
#include "game/projectiles/Bullet.h"

class BulletEnergyBall : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletEnergyBall();
    ~BulletEnergyBall() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;

    void launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour);
    virtual void local_launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour);

    // How far beyond a circle the ball hurts it, in world units: it grows with the ball.
    float reach() const { return scale.x * REACH_PER_SCALE; }
    static constexpr float REACH_PER_SCALE = 50.0f;

    // Null when the content lacks the halo.
    SunGlow* glow = nullptr;
    float speed = 0.0f;
    // The ball's scale after replication (the renderable's own scale is `scale`).
    float scaleFactor = 1.0f;
};
