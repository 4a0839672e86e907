// The invisible root of a crab arm: a group leader that its navigator holds at a point of the
// boss's frame and whose members are the arm's segments, first the base, last the tip. A swing
// of the arm gives every segment its own angle, and a delay and a speed that both grow from the
// tip towards the base, so that the arm curls like a whip.
//
// Construct call, after the target:  x, y, angle as 16-bit floats (the depth is not sent), the
//                                    segment count as a variable-length integer.
// Segment-swing call:                angle0 to angle3 and the rate as 16-bit floats.
#pragma once

#include "game/enemies/NavEnemy.h"

class CrabTentacle5 : public NavEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    // The most angles a swing names: later segments take the last one.
    static constexpr int32_t SWING_ANGLES = 4;
    // Seconds a joint nearer the base waits, as a part of the period of the joint before it, and
    // how much shorter its own period is.
    static constexpr double SWING_LAG = 0.125;
    static constexpr double SWING_SPEED_UP = 0.75;

    using Enemy::construct;
    using Enemy::local_construct;
    // Senders (every peer runs the bodies).
    void construct(const V3& at, float angle, int32_t segments);
    void setSegmentSwing(float angle0, float angle1, float angle2, float angle3, float rate);

    void tick(double time, double dt) override;
    virtual void local_construct(const V3& at, float angle, int32_t segments);
    void local_setSegmentSwing(const float angles[SWING_ANGLES], float rate);

    // Whether the arm lies left of the boss's centre: its segments swing to negated angles.
    bool isMirrored() const { return bMirroredArm; }

protected:
    // Steps 1 to 4 of the construction: the enemy's, the place, the side and the segments.
    void constructArm(const V3& at, float angle, int32_t segments);

    bool bMirroredArm = false;
};
