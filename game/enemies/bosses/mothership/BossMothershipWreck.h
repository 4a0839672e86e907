// What a dead space-ship boss leaves: its two sprites burning with small explosions. The wrecks of
// the first two fights drift off beyond their edge and are removed there; the last boss's wreck
// stays, explodes faster and faster and blows up in five large blasts 13 s after the death. It
// has no health (shots on it do nothing) and counts in no statistics, but keeps its wave running.
//
// Construct call, after the target: the heading as a 16-bit float, the final flag as a bit.
// State after the boss's: the state and the pending state as variable-length integers, the time
// in the state as a 16-bit float, the final flag as a bit.
#pragma once

#include "game/enemies/bosses/mothership/BossMothership.h"

class BossMothershipWreck : public BossMothership
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { STATE_BURNING = 1, STATE_BLOWN_UP = 2 };
    static constexpr double BLOW_UP_DELAY = 13.0;
    static constexpr float DRIFT_SPEED = 50.0f;

    BossMothershipWreck();

    // Sender (every peer runs the body).
    void construct(float heading, bool bFinal);

    using BossMothership::local_construct;
    virtual void local_construct(float heading, bool bFinal);
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The delay before the next small explosion: u is a fraction in [0, 1); the final wreck's
    // shortens over its first ten seconds.
    static double explosionDelay(bool bFinal, double timeInState, float u);

    double nextExplosionTime = 0.0;
    bool bFinalWreck = false;
};
