// A small, fragile bomb with a sparkling fuse that waves fly among their creatures. Nearly any hit
// destroys it; destroyed by something a player owns, it bursts into a shockwave of that player's
// that hurts the creatures around it, so one bomb sets off the bombs within its blast. Each peer
// tilts its own copy a little (a look only) and shows the fuse's glints.
//
// Construct call, after the target:  blastRadius as a 16-bit float.
// State after the enemy's:           blastRadius as a 16-bit float.
#pragma once

#include "game/enemies/Enemy.h"

class Bomb : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    // The blast, as the shockwave takes it: damage from start to end as it grows to the radius in
    // 1 / growth rate seconds.
    static constexpr int32_t BLAST_DAMAGE_START = 2000;
    static constexpr int32_t BLAST_DAMAGE_END = 200;
    static constexpr int32_t BLAST_DAMAGE_KINDS = 32;
    static constexpr double BLAST_GROWTH_RATE = 1.0;

    Bomb();

    using Enemy::construct;
    // Sender (every peer runs the body).
    void construct(float radius);

    using Enemy::local_construct;
    virtual void local_construct(float radius);
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Seconds since the fuse last glinted, and between glints.
    double glintTimer = 0.0;
    double glintInterval = 0.05;
    // Of the shockwave and of the ring the peers see.
    float blastRadius = 0.0f;
};
