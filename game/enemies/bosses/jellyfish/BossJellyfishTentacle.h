// One tentacle of the jellyfish boss: an enemy without circles (it can be neither shot nor
// crashed into, and is left out of the statistics) whose mesh lies along a curve from its root, in the boss's frame, to
// a tip that sways on its own. A script reshapes it smoothly (the curve's end point and the tip's direction and length
// arrive together) and makes it fire red bolts from its tip.
//
// Construct call, after the target:  x, y, base angle as 16-bit floats (the depth is not sent).
// Shape call:                        root x, y, angle, length, rate as 16-bit floats.
// Zap call:                          x, y, angle as 16-bit floats, the spread flag as a
//                                    variable-length integer.
// State after the enemy's: the root point, the tip angle and the tip length (each its own form),
// the base angle and the sway phase as 16-bit floats.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/animation/InterpolatedVector.h"
#include "game/enemies/Enemy.h"

class MeshSkin;

class BossJellyfishTentacle : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int KNOTS_ALONG = 16;
    static constexpr int KNOTS_ACROSS = 3;
    static constexpr int32_t EASING = 6;
    static constexpr float BOLT_SPEED = 256.0f;
    static constexpr uint32_t BOLT_COLOUR = 0xffff0000u;

    BossJellyfishTentacle();

    using Enemy::construct;
    using Enemy::local_construct;
    // Senders (every peer runs the bodies).
    void construct(const V3& at, float baseAngle);
    void setShape(const V3& root, float angle, float length, float rate);
    void zap(const V3& at, float angle, int32_t spread);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    virtual void local_construct(const V3& at, float baseAngle);
    void local_setShape(const V3& root, float angle, float length, float rate);
    void local_zap(const V3& at, float angle, int32_t spread);

    // The tip of the mesh in the world.
    V3 getTipPosition();
    // L: the width of the tentacle's image, its length at rest.
    float imageLength() const { return length; }
    MeshSkin* mesh() const;

    float length;
    InterpolatedVector rootPoint{EASING, 1.0f};
    InterpolatedValue tipAngle{1.0f, EASING, false};
    InterpolatedValue tipLength{1.0f, EASING, false};
    float baseAngle = 0.0f;
    // In [0, 2 pi).
    float wavePhase = 0.0f;
};
