// One joint of a crab arm: a segment that swings about its own origin towards a target angle
// after a delay, and hands its transform on to the next segment, so that the segments hang off
// each other as a jointed chain. Segments keep no health: a shot that hits one is spent without
// effect, so the arms shield the boss and cannot be shot off. The plain arm segment adds its
// picture (mirrored on an arm left of the boss) and one circle.
//
// Construct call, after the target:  x, y, scale, chainScale as 16-bit floats, mirrored as a bit
//                                    (the depth is not sent and arrives as 0).
// Swing call:                        angle, delay, rate as 16-bit floats.
// State after the enemy's:           swingDelay, swingTarget, chainScale as 16-bit floats, the
//                                    swing value's state, bMirrored as a bit.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/Enemy.h"

class CrabSegment5 : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    // The swing's interpolation: eased in and out, clamped at the target.
    static constexpr int32_t SWING_CURVE = 6;

    CrabSegment5();
    ~CrabSegment5() override;

    using Enemy::construct;
    using Enemy::local_construct;
    // Senders (every peer runs the bodies).
    void construct(const V3& at, float segmentScale, float frameScale, bool bMirror);
    void setSwing(float angle, float delay, float rate);

    virtual void local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror);
    void local_setSwing(float angle, float delay, float rate);
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // The angle in [-pi, pi) that a swing towards `angle` aims at on this segment: negated on a
    // mirrored arm (0 for a value that is no number).
    float swingAngleFor(float angle) const;

    bool bMirrored = false;
    float chainScale = 1.0f;
    InterpolatedValue swing{1.0f, SWING_CURVE, false};
    double swingDelay = -1.0;
    float swingTarget = 0.0f;

protected:
    // Steps 1 and 2 of every segment's construction: the enemy's, then the place, scale and chain.
    void constructSegment(const V3& at, float segmentScale, float frameScale, bool bMirror);
};

class CrabSegment5Tentacle : public CrabSegment5
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float CIRCLE_RADIUS = 24.0f;
    // The circle lies along the segment behind its joint, off the axis towards the arm's outside.
    static constexpr float CIRCLE_X = -64.0f;
    static constexpr float CIRCLE_Y = 5.0f;

    using CrabSegment5::construct;
    void construct(const V3& at, float segmentScale, float frameScale, bool bMirror);
    void local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror) override;
    void netPostReplicate() override;
};
