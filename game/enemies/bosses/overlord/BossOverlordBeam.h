// The fighting overlord: it glides below the screen, rises into the middle and then repeats one
// cycle of 14 s: a force field (state 2), a star of five warning beams turned by a shared random
// angle (3), five electric tapers along the same lines (4), and a spell in which the ship loses
// control (5): the camera turns to a shared random heading and, in a solo game, the ship speaks.
//
// Construct call: the target only (fixed id). Fire call: x, y, depth as 16-bit floats, then the
// attack as a variable-length integer. State after the overlord's: state and pending state as
// variable-length integers, time in state as a 16-bit float, the beam counter as a
// variable-length integer and the star's turn as a 32-bit float.
#pragma once

#include "game/enemies/bosses/overlord/BossOverlord.h"

class BossOverlordBeam : public BossOverlord
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { RISE = 1, FORCE_FIELD = 2, WARNING = 3, TAPERS = 4, LOSS_OF_CONTROL = 5 };
    enum Attack : int32_t { ATTACK_FORCE_FIELD = 0, ATTACK_WARNING = 1, ATTACK_TAPERS = 2 };
    static constexpr int32_t BEAMS = 5;
    // The first of the three lines the ship says in state 5.
    static constexpr int32_t FIRST_SPEECH_ID = 1125;
    static constexpr int32_t SPEECHES = 3;

    // Senders.
    void construct();
    void fire(const V3& at, int32_t attack) override;

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_construct() override;
    void local_fire(const V3& at, int32_t attack) override;
    ClassRecord* callClass(EnemyCall call) const override;

    int32_t beamCounter = 0;
    float beamTurn = 0.0f;
    // The text id of the line drawn in the last state 5 (0 before the first).
    int32_t speechId = 0;
};
