// The three fights of the space-ship boss, each its own class with a state script that runs on
// every peer: fly in to the middle of its edge, charge and fire the cannon, a phase of its own,
// leave, sweep along the edge with a timed attack, come back and repeat. A (the first boss) stays
// at the top edge; B moves to the other side once, at its third damage stage; C moves to another
// edge at every stage and ends in a barrage of taper beams. A dead one leaves a wreck.
//
// Construct calls: the target only (their class ids are fixed).
// State after the boss's: the state and the pending state as variable-length integers, the time
// in the state as a 16-bit float.
#pragma once

#include "game/enemies/bosses/mothership/BossMothership.h"

// What the three share: the timed attack, the common steps of the scripts and the wreck.
// Not a registered class: each variant's record names BossMothership as its parent.
class BossMothershipVariant : public BossMothership
{
public:
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onKilled(GameObject* killer) override;

    // Server: the kind of the timed attack, its interval and the moving state it belongs to.
    int32_t timedKind = 0;
    double timedInterval = 0.0;
    int32_t movingState = 0;
    // The state that waits for the retreat to end (none for A).
    int32_t retreatState = -1;
    float sweepSpeed = 0.0f;
    // The wreck of C stays and blows up; the others drift away.
    bool bFinalWreck = false;
    double nextAttackTime = 0.0;

protected:
    // local_construct's own part, after the boss's and the side's: health and the start beyond
    // the edge, then state 1.
    void startFight(int32_t fullHealth);
    // The script's building blocks (server side where they make objects).
    void flyTo(float extra, int32_t ramp);
    void enter() { flyTo(0.0f, 3); }
    void leave() { flyTo(256.0f, 6); }
    void retreat() { flyTo(550.0f, 2); }
    void sweep();
    void circle(float size, float fade);
    void fireKind(int32_t kind);
    // Goes to state 0 at once and back to this state after the delay, so that its body runs again.
    void repeatAfter(double delay);
    // Logs the state line and says whether the body should run (not for the transient state 0).
    bool enteredState();
    // B and C's stage hook: pickups from beyond the edge, a satellite, and a retreat when `bMove`.
    void stageHook(bool bMove);
    // B and C's state 10: the new side from the stage, held beyond its edge, the camera turned.
    void reenterFromNewSide();
    // B and C's script (C's own states 11 to 13 aside): C's cannon leads to its barrage in the
    // last stage, and C sends armoured creatures where B sends small ones.
    void runSideScript(int32_t creatureKind, bool bBarrageAfterCannon);
    // The side and heading of the current stage; A keeps its own.
    virtual void updateFaceSigns() {}
    // From a table of five stages; fatal (naming the variant's function and source) for a class of
    // more stages.
    void faceSignsFrom(const int32_t (&x)[5], const int32_t (&y)[5], const char* function, const char* source);
};

class BossMothershipA : public BossMothershipVariant
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEALTH = 60000;
    static constexpr int32_t POINTS = 25000;

    BossMothershipA();

    void construct();
    void local_construct() override;
    void local_onStateChange() override;
    ClassRecord* callClass(EnemyCall call) const override;
};

class BossMothershipB : public BossMothershipVariant
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEALTH = 180000;
    static constexpr int32_t POINTS = 180000;
    static constexpr int32_t STAGES = 4;

    BossMothershipB();

    void construct();
    void local_construct() override;
    void local_onStateChange() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;
    void updateFaceSigns() override;
};

class BossMothershipC : public BossMothershipVariant
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEALTH = 1000000;
    static constexpr int32_t POINTS = 1000000;
    static constexpr int32_t STAGES = 5;
    // The aim offsets of the barrage lie within this many radians of straight ahead.
    static constexpr float AIM_SPREAD = 0.4f * 3.14159265f;

    BossMothershipC();

    void construct();
    void local_construct() override;
    void local_onStateChange() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;
    void updateFaceSigns() override;
};
