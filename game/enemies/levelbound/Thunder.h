// A lightning strike along a curve of the level: a warning beam for a second, then the strike,
// which hits every ship circle lying on the curve once (samples every 36 units, within the
// circle's radius + 16), shows the bolt and a flare at the curve's end with a thunderclap, and
// removes itself. It has no look of its own, no circle and no points, and is left out of the
// statistics. Its placement copies its curve into it before the construct call, on every peer.
//
// Construct call, after the target:  the placement's editorObjectUID (signed variable-length
//                                    integer).
// State after the enemy's:           state and pending state (varints), time in state (16-bit
//                                    float), the curve.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/BezierPath.h"

class Thunder : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t { STATE_WARNING = 1, STATE_STRIKE = 2 };
    static constexpr double WARNING_DELAY = 0.1;
    static constexpr double STRIKE_DELAY = 1.0;
    // The strike's samples along the curve, and how close to a circle's edge one must lie.
    static constexpr float SAMPLE_STEP = 36.0f;
    static constexpr float HIT_MARGIN = 16.0f;
    static constexpr int32_t MAX_SAMPLES = 1024;
    static constexpr float MAX_LENGTH = SAMPLE_STEP * float(MAX_SAMPLES);

    Thunder();

    // Sender (every peer runs the body).
    void construct(int32_t uid);
    using Enemy::local_construct;
    virtual void local_construct(int32_t uid);

    void netSerializeState(Packet& packet) override;
    void local_onStateChange() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The distance along the curve of the first sample within reach of a circle at `centre` of
    // that radius, or -1 when none is.
    float firstSampleWithin(const V3& centre, float radius) const;

    ObjectRef placement{this};
    int32_t placementUid = -1;
    BezierPath path;
    // Refused (no placement, or a curve that cannot be struck along): shows and strikes nothing.
    bool bRefused = false;

private:
    void strike();
};
