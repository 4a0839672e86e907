// A launching crab arm: an arm root whose chain ends in a claw. When the boss orders an attack,
// the arm runs a small script on every peer from the state changes the server times: 1 rest,
// 2 wind-up (a shot the claw still holds is forced out), 3 strike (the claw is loaded, aimed at a
// player drawn from the shared generator, and the arm whips forward with a swish). One step
// lasts 1 / swingRate seconds. The two kinds differ only in the three poses they swing to.
//
// Construct call:  as the arm root's (CrabTentacle5.h).
// Attack call:     after the target: swingRate and the delay as 16-bit floats, the attacks and
//                  the cargo type as variable-length integers.
// State after the enemy's: state and pending state as variable-length integers, time in state,
//                  swingRate as 16-bit floats, attacksLeft and attackCargo as variable-length
//                  integers.
#pragma once

#include "game/enemies/bosses/crab/CrabTentacle5.h"

class CrabSegment5Launch;

class CrabTentacle5Launch : public CrabTentacle5
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { WAITING = 0, REST = 1, WIND_UP = 2, STRIKE = 3 };
    // Where the claw hangs beyond the last segment, in that segment's frame.
    static constexpr float CLAW_X = 96.0f;
    // The swing rates a received attack may name; anything else falls back to the default.
    static constexpr float MIN_SWING_RATE = 0.01f;
    static constexpr float MAX_SWING_RATE = 100.0f;
    static constexpr float DEFAULT_SWING_RATE = 1.0f;

    using CrabTentacle5::construct;
    // Senders (every peer runs the bodies).
    void construct(const V3& at, float angle, int32_t segments);
    void attack(float rate, int32_t attacks, int32_t cargo, float delay);

    void local_construct(const V3& at, float angle, int32_t segments) override;
    void local_attack(float rate, float delay, int32_t attacks, int32_t cargo);
    void local_onStateChange() override;
    void netSerializeState(Packet& packet) override;
    ClassRecord* callClass(EnemyCall call) const override;
    // Swings the arm to pose 1 (rest), 2 (wind-up) or 3 (strike); nothing in this class.
    virtual void setPose(int32_t pose) {}

    // The claw: the root's last child; fatal when the root has none.
    CrabSegment5Launch* getLaunchSegment() const;

    float swingRate = 1.0f;
    int32_t attacksLeft = 0;
    int32_t attackCargo = 0;

protected:
    // The pose's four angles, base segment first, at the arm's swing rate.
    void swingTo(const float angles[SWING_ANGLES]);
};

// Pose angles of the two kinds (radians, base segment first), rest, wind-up and strike.
class CrabTentacle5LaunchA : public CrabTentacle5Launch
{
    ZEQ_DECLARE_CLASS();

public:
    void setPose(int32_t pose) override;
};

class CrabTentacle5LaunchB : public CrabTentacle5Launch
{
    ZEQ_DECLARE_CLASS();

public:
    void setPose(int32_t pose) override;
};
