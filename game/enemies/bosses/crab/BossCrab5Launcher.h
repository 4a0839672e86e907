// The crab boss as the game fields it: the cracking crab body that grows four launching arms at
// its construction (two of each kind), glides in from above the screen to a quarter of the
// visible height above the centre in 2 s, and sways there on a small closed curve, one loop in
// 8 s. Its script runs on every peer from the state changes the server times: 2 (4 s) the boss
// fires a golden force-field beam, 1 (16 s) the arms fire energy-ball volleys one after another,
// a second apart. It opens with the beam 2 s after construction.
//
// Construct call: the target only, under the class id the boss waves name.
// State after the enemy's: the full health, state and pending state as variable-length
// integers, the time in state as a 16-bit float, the four arms as object references.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/enemies/bosses/crab/BossCrab5.h"

class CrabTentacle5Launch;

class BossCrab5Launcher : public BossCrab5
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { WAITING = 0, VOLLEYS = 1, BEAM = 2 };
    static constexpr int32_t FULL_HEALTH = 275000;
    static constexpr int32_t ARMS = 4;
    static constexpr int32_t ARM_SEGMENTS = 2;
    static constexpr double FIRST_BEAM_DELAY = 2.0;
    static constexpr double VOLLEY_TIME = 16.0;
    static constexpr double BEAM_TIME = 4.0;
    // One volley: the arms' swing rate, launches and cargo; arm k starts k seconds in.
    static constexpr float VOLLEY_SWING_RATE = 0.5f;
    static constexpr int32_t VOLLEY_ATTACKS = 3;
    static constexpr int32_t VOLLEY_CARGO = 1;
    static constexpr float VOLLEY_ARM_DELAY = 1.0f;
    // The engine's pitch in each state and the slide's seconds.
    static constexpr float ENGINE_PITCH_VOLLEYS = 1.0f;
    static constexpr float ENGINE_PITCH_BEAM = 2.0f;
    static constexpr double ENGINE_SLIDE = 1.0;

    BossCrab5Launcher();
    ~BossCrab5Launcher() override;

    using BossCrab5::construct;
    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void local_onStateChange() override;
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Arm 0 to 3, or null.
    CrabTentacle5Launch* arm(int32_t i) const;

    // The arms at (90, 30) and (-90, 30) (kind B), (75, -50) and (-75, -50) (kind A).
    ObjectRef armLink0{this};
    ObjectRef armLink1{this};
    ObjectRef armLink2{this};
    ObjectRef armLink3{this};
    // Game seconds since the construction, for the state line of the log.
    double age = 0.0;
};
