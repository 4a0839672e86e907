// A corn cob that a wave fires along a path like a rocket, trailing glints. A second after it is
// made, a "DANGER ZONE!" ring marks the point where it will burst; when its path runs out it
// bursts there into popcorn, and shot down it bursts where it is. Unlike the drifting cob it takes
// damage like any enemy.
//
// Construct call, after the target: scale, burst x, burst y, dangerRadius as 16-bit floats (the
// burst depth arrives as 0). Burst and state calls: the target only.
// State after the enemy's: state and pending state as variable-length integers, the time in state,
// dangerRadius, burst x and y as 16-bit floats.
#pragma once

#include "game/enemies/Enemy.h"

class CornFirework : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { STATE_LAUNCHED = 0, STATE_ARMED = 1 };
    // Seconds from the launch to the warning ring.
    static constexpr double ARM_DELAY = 1.0;
    // Seconds between two glints of the trail.
    static constexpr double TRAIL_INTERVAL = 0.05;

    CornFirework();

    // Senders.
    void construct(float scale, float burstX, float burstY, float depth, float newDangerRadius);
    void burst();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    using Enemy::local_construct;
    virtual void local_construct(float scale, float burstX, float burstY, float depth, float newDangerRadius);
    // Every peer: the popcorn; the server removes the firework; the clients see and hear it.
    void local_burst();

    double trailTimer = 0.0;
    double trailInterval = TRAIL_INTERVAL;
    float dangerRadius = 0.0f;
    V3 burstPoint;
};
