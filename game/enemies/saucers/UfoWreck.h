// The hulk a dead saucer leaves: it tumbles down under gravity, spinning away from upright and
// trailing smoke, and can still be shot for its points (a green explosion). The server removes it
// once it has left the view.
//
// Construct call, after the target: x, y, rotation, velocity x and y as 16-bit floats (depth and
// velocity z are not carried: 0 on every peer).
// State after the enemy's: velocity x and y as 16-bit floats.
#pragma once

#include "game/enemies/Enemy.h"

class Texture;

class UfoWreck : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEALTH = 1337;
    static constexpr int32_t POINTS = 1337;
    // Units per second squared.
    static constexpr float GRAVITY = 256.0f;
    // Radians per second, away from 0.
    static constexpr float SPIN = 6.0f;
    static constexpr float CIRCLE_RADIUS = 18.0f;
    static constexpr float CIRCLE_OFFSET = 15.0f;
    // Seconds between smoke puffs.
    static constexpr double SMOKE_INTERVAL = 0.05;

    UfoWreck();

    // Sender (every peer runs the body).
    void construct(const V3& at, float angle, const V3& flight);

    using Enemy::local_construct;
    virtual void local_construct(const V3& at, float angle, const V3& flight);
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    double smokeTimer = 0.0;
    double smokeInterval = SMOKE_INTERVAL;
    Texture* saucerFrames;
    float saucerPhase;
    V3 velocity;
};
