// The fighting cave boss: it waits 4 s far below the screen, glides in from beyond the left edge
// and then alternates moves along one arc through the cave with four attacks: a pollen spray
// (state 3), a red warning beam down the screen (4) followed by a crystal thrust from the top edge
// (5), and a burst of five crystals out of its body (6). It is loud while it moves (state 2) and
// quiet while it attacks.
//
// Construct call: the target only (fixed id). Fire call: x, y as 16-bit floats (depth 0 on
// arrival), the attack as a variable-length integer. State after the body's: state and pending
// state as variable-length integers, time in state and the place on the path as 16-bit floats.
#pragma once

#include "game/enemies/bosses/cave/BossCave.h"

class BossCaveSpitter : public BossCave
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { ENTRY = 1, MOVE = 2, POLLEN = 3, WARNING = 4, CRYSTAL = 5, BURST = 6 };
    enum Attack : int32_t { ATTACK_POLLEN = 0, ATTACK_CRYSTAL = 1, ATTACK_WARNING = 2, ATTACK_BURST = 3 };
    static constexpr int32_t MAX_HEALTH = 160000;
    static constexpr int32_t POLLEN_SHOTS = 6;
    static constexpr int32_t BURST_CRYSTALS = 5;

    // Sender.
    void construct();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_construct() override;
    void local_fire(const V3& at, int32_t attack) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Which attack follows the next arrival: 0 the beam and the top crystal, 1 the burst, 2 pollen.
    int32_t attackCounter = 0;
    // The boss's place on its arc, 0 (beyond the left edge) to 1 (beyond the right).
    float pathFraction = 0.0f;
    // Game seconds since construction, for the state log.
    double age = 0.0;

private:
    // The arc from `from` to `to` (fractions of it), eased by `easing`, onto the navigator.
    void addPath(float from, float to, int32_t easing);
};
