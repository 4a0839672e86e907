// The heavy sphere ship: three engine exhausts, a star of three bolts every three to five
// seconds turned by a shared random angle, at most 1000 damage taken per hit, and an iron clang
// on every hit. The sphere-ship wave creates it and steers it with navigation commands.
//
// Construct call: the target only.
#pragma once

#include "game/effects/ExhaustParticles.h"
#include "game/enemies/Enemy.h"

class SphereShip : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t POINTS = 11000;
    static constexpr int32_t MAX_DAMAGE_PER_HIT = 1000;
    static constexpr float CIRCLE_RADIUS = 30.0f;
    static constexpr float BOLT_SPEED = 256.0f;
    static constexpr int32_t BOLTS = 3;

    SphereShip();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    // The side exhausts beneath the ship, the centre one over it.
    void render() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    static int32_t fullHealth(int32_t planet) { return 500 * planet + 5000; }

    // Side 1, side 2 and the centre.
    ExhaustParticles exhausts[3] = {ExhaustParticles(10), ExhaustParticles(10), ExhaustParticles(20)};
};
