// A corn cob that drifts across the play area, bounces off its edges and shrugs off every shot:
// a hit only pushes it and sets it spinning, and notes whose shot it was. It heats up in the top
// fifth of the view and cools in the bottom fifth, shaking harder and glowing redder; fully hot it
// pops, hurting itself on behalf of the last player who hit it, and bursts into popcorn.
//
// Every peer moves, heats and shakes the cob; the server alone bounces and pushes it and tells the
// clients the new motion, and decides the pop.
//
// Construct call, after the target: x, y, speed, direction, scale, heatRate as 16-bit floats (the
// depth arrives as 0). Motion call (clients only): x, y, velocity x, y, rotation, spin as 16-bit
// floats. Overheat call: the target only.
// State after the enemy's: the last hitter's record as an object reference, then x, y, velocity x,
// y, spin, heatRate and heat as 16-bit floats (depths arrive as 0).
#pragma once

#include "game/enemies/Enemy.h"

class CollisionCircle;
class PlayerInfo;

class CornEnemy : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    // Every damage kind but the cob's own pop does nothing.
    static constexpr uint32_t DAMAGE_POP = 256;

    CornEnemy();

    // The cob's speed after a push stays within these, in units per second.
    static constexpr float MIN_SPEED = 75.0f;
    static constexpr float MAX_SPEED = 256.0f;
    // The push of a shot straight at the centre, in units per second.
    static constexpr float PUSH = 150.0f;

    // Senders.
    void construct(float x, float y, float depth, float speed, float direction, float scale, float newHeatRate);
    void setMotion();
    void overheat();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onHitNoDamage(GameObject* attacker, const V3& at) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    using Enemy::local_construct;
    virtual void local_construct(float x, float y, float depth, float speed, float direction, float scale,
                                 float newHeatRate);
    void local_setMotion(const V3& at, const V3& velocity, float newRotation, float newSpin);
    // Hurts the cob on behalf of the last hitter's ship (none while that player has no ship).
    void local_overheat();

    PlayerInfo* getLastHitter() const;

    V3 cornPosition;
    V3 cornVelocity;
    // Radians per second.
    float spin = 0.0f;
    // Heat gained or lost per second in the hot and cool bands.
    float heatRate = 0.0f;
    // 0 cold, 1 pops.
    float heat = 0.0f;
    float shakePhase = 0.0f;
    ObjectRef lastHitter{this};

private:
    // Server: reverses the velocity components that point out of the view beyond its edges.
    bool bounceOffEdges();
};
