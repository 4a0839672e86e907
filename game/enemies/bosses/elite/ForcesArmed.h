// The elite soldier boss: the soldier puppet with a script that drops it into view (ENTRY) and
// then loops the ring (RING), grenades 0.7 s later (GRENADES), a walk 0.1 s later (WALK), a
// tremble (TREMBLE), knives 1 s later (KNIVES), a walk 1 s later (WALK_ON) and the ring again.
// The paired form, which fights beside the infant boss, differs only in health and points.
//
// Construct call: the target only (one call class for both forms). Fire call: x, y, depth as
// 16-bit floats, then the attack as a variable-length integer. State after the puppet's: state
// and pending state as variable-length integers, time in state as a 16-bit float.
#pragma once

#include "game/enemies/bosses/elite/ElitePuppets.h"

class SpecialForcesArmed : public SpecialForces
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { ENTRY = 1, WALK = 2, RING = 3, GRENADES = 4, WALK_ON = 5, TREMBLE = 6, KNIVES = 7 };
    enum Attack : int32_t { ATTACK_RING = 0, ATTACK_GRENADES = 1, ATTACK_TREMBLE = 2, ATTACK_KNIVES = 3 };
    static constexpr int32_t HEALTH = 80000;
    static constexpr int32_t POINTS = 50000;
    static constexpr int32_t GRENADES_PER_VOLLEY = 4;
    static constexpr float KNIFE_SPACING = 25.0f;
    static constexpr float KNIFE_SPEED = 150.0f;

    SpecialForcesArmed();

    // Senders.
    void construct();
    void fire(const V3& at, int32_t attack) override;

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_construct() override;
    void local_fire(const V3& at, int32_t attack) override;
    ClassRecord* callClass(EnemyCall call) const override;

private:
    void queueWalk();
};

class SpecialForcesArmedPaired : public SpecialForcesArmed
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t PAIRED_HEALTH = 125000;
    static constexpr int32_t PAIRED_POINTS = 125000;
    SpecialForcesArmedPaired();
};
