// The elite infant boss: the infant puppet announced by a cry from above the screen; it
// sweeps twice across the screen (SWEEPS), comes down into view (DESCENT), fires a warning ring
// (RING) and a ring of sixteen droppings 1 s later (DROPPING_RING), and 3 s later wanders for
// ever (WANDER). While sweeping and wandering a dropping falls every quarter second when it is on
// screen. The paired form, which fights beside the soldier boss, differs only in health and
// points.
//
// Construct call: the target only (one call class for both forms). Fire call: x, y, depth as
// 16-bit floats, then the attack as a variable-length integer. State after the puppet's: state
// and pending state as variable-length integers, time in state as a 16-bit float, the spare
// count as a variable-length integer.
#pragma once

#include "engine/media/graphics/Vertex.h"
#include "game/enemies/bosses/elite/ElitePuppets.h"

class SpecialNeedsArmed : public SpecialNeeds
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { SWEEPS = 1, DESCENT = 2, RING = 3, DROPPING_RING = 4, WANDER = 5 };
    enum Attack : int32_t { ATTACK_DROPPING = 0, ATTACK_RING = 1, ATTACK_DROPPING_RING = 2 };
    static constexpr int32_t HEALTH = 100000;
    static constexpr int32_t POINTS = 75000;
    static constexpr int32_t RING_DROPPINGS = 16;
    static constexpr float DROPPING_SPEED = 100.0f;
    static constexpr float DROPPING_SCALE = 2.0f;
    static constexpr double DROPPING_INTERVAL = 0.25;

    SpecialNeedsArmed();

    // Senders.
    void construct();
    void fire(const V3& at, int32_t attack) override;

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_construct() override;
    void local_fire(const V3& at, int32_t attack) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The timed droppings' screen test, half-open: left and top edges in, right and bottom out.
    static bool dropsAt(const FloatRect& visible, const V3& at);

    int32_t spareCount = 0;
    double nextDroppingTime = 0.0;

private:
    void queueWalk();
};

class SpecialNeedsArmedPaired : public SpecialNeedsArmed
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t PAIRED_HEALTH = 125000;
    static constexpr int32_t PAIRED_POINTS = 125000;
    SpecialNeedsArmedPaired();
};
