// The huge tentacle a level hides in its scenery: once the camera rail passes its appear mark it
// slides out along the curve its placement draws, cruising and then braking to stop at full
// length. Damaging hits make it flinch back by a set distance (never shorter than a minimum),
// pause, and recover at a fraction of its speed. A chain of touching circles runs along its body.
// It leaves without points once it is off screen while resting or recovering, or when the rail
// passes its disappear mark. The server decides the state changes; every peer moves the tip alike
// from the time in the state, and lays the mesh along the curve each step.
//
// Construct call, after the target:  the placement's editorObjectUID (signed variable-length
//                                    integer).
// Move call:                         from and to distances (16-bit floats).
// State after the enemy's:           state and pending state (varints), time in state (16-bit
//                                    float), the placement's UID (varint), the curve, the extension
//                                    value's state, then the extension again (16-bit float).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/BezierPath.h"

class MeshSkin;

class Tentacle : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    enum State : int32_t {
        STATE_HIDDEN = 1,
        STATE_EXTENDING = 2,
        STATE_EXTENDED = 3,
        STATE_PAIN = 4,
        STATE_PAIN_PAUSE = 5,
        STATE_RECOVERING = 6,
    };
    static constexpr int32_t HEALTH = 50000;
    static constexpr int32_t POINTS = 50000;
    static constexpr int32_t MAX_DAMAGE_PER_HIT = 2000;
    // The circle chain's length, whatever the placement says.
    static constexpr int32_t MAX_CIRCLES = 64;
    // The longest curve a tentacle grows along.
    static constexpr float MAX_LENGTH = 16384.0f;

    Tentacle();

    // The distance after time t of a point that starts at full speed v, cruises, and brakes at a
    // to stop exactly at distance d (eased out over sqrt(2d / a) when d is too short to reach
    // full speed); `arrived` once it stands at d. A distance of 0 or less is reached at once.
    static float approachDistance(double t, bool& arrived, float d, float v, float a);

    // Senders (every peer runs the bodies).
    void construct(int32_t uid);
    void moveExtension(float from, float to);

    using Enemy::local_construct;
    virtual void local_construct(int32_t uid);
    virtual void local_moveExtension(float from, float to);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    // The mesh along the curve, shaped by the placement.
    void netPostReplicate() override;
    void local_onStateChange() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The placement while it lives and offers the tentacle's view; otherwise none.
    TentaclePlacement* getPlacement() const;
    // The body's length in skin units and the curve's length, or 0 without a placement.
    float bodyLength() const;
    float curveLength() const { return path.totalLength; }
    MeshSkin* mesh() const;

    ObjectRef placement{this};
    int32_t placementUid = -1;
    BezierPath path;
    InterpolatedValue extension{6.0f, 3, false};

private:
    // Finds the placement and checks its values; none when refused.
    TentaclePlacement* bind(int32_t uid);
    void buildCircles(const TentacleSettings& settings);
    void layOutMesh();
    // Where the tail stands: the placement in play, moved by the curve's travel to the tail.
    void placeAtTail();
    float railDistance() const;
};
