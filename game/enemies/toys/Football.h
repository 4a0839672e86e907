// A ball that a creature of the kick wave holds at its feet and, after a delay, kicks: the ball
// jumps to the kick point, rolls at a steady speed to a random point just below the bottom of the
// view, spinning, and is gone when it gets there. Any damaging hit destroys it; if its kicker dies
// before the kick, it vanishes in a puff of smoke. State 1 is held, state 2 kicked.
//
// Construct call, after the target: the kicker as an object reference, the delay, offset x and y
// as 16-bit floats (the depth arrives as 0). Vanish and state calls: the target only.
// State after the enemy's: state and pending state as variable-length integers, the time in state
// as a 16-bit float, the kicker as an object reference, offset x and y as 16-bit floats.
#pragma once

#include "game/enemies/Enemy.h"

class Football : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { STATE_NEW = 0, STATE_HELD = 1, STATE_KICKED = 2 };
    // Units per second of the roll.
    static constexpr float ROLL_SPEED = 200.0f;

    Football();

    // Sender.
    void construct(GameObject* kicker, double delay, float offsetX, float offsetY, float depth);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    void local_vanish() override;
    ClassRecord* callClass(EnemyCall call) const override;

    using Enemy::local_construct;
    virtual void local_construct(GameObject* kicker, double delay, float offsetX, float offsetY, float depth);

    GameObject* getKicker() const;

    ObjectRef kicker{this};
    // The kick point in the kicker's frame.
    V3 kickOffset;
    // Radians per second, from the kick on.
    float spin = 0.0f;

private:
    // Every peer: the three commands of the kick, and its spin and sound.
    void kick();
};
