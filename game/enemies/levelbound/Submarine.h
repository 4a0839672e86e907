// The level's submarine: it follows its navigator, fires bursts of three torpedoes every ten
// seconds and rocks back after each launch on the peers that draw it. Its placement's
// "bFlipHorizonal" mirrors it (read every step); its torpedoes leave towards -x all the same.
//
// Construct call, after the target:  the placement's editorObjectUID (signed variable-length
//                                    integer).
// State after the enemy's:           the same UID.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/levelbound/LevelPlacements.h"

class Submarine : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t HEALTH = 5000;
    static constexpr int32_t POINTS = 8000;
    static constexpr float CIRCLE_RADIUS = 25.0f;
    static constexpr double FIRE_INTERVAL = 10.0;
    static constexpr int32_t TORPEDOES_PER_BURST = 3;
    static constexpr double TORPEDO_INTERVAL = 1.0;
    static constexpr float TORPEDO_SPEED = 100.0f;

    Submarine();

    // Sender (every peer runs the body).
    void construct(int32_t uid);
    using Enemy::local_construct;
    virtual void local_construct(int32_t uid);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_fire(const V3& at, int32_t parameter) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    SubmarinePlacement* getPlacement() const { return dynamic_cast<SubmarinePlacement*>(placement.get()); }
    // The drawn turn of a launch's rock, for a recoil value v (1 at the launch, 0 a second later).
    static float rockAngle(float v);

    ObjectRef placement{this};
    int32_t placementUid = -1;
    // 1 at a launch, back to 0 in a second.
    InterpolatedValue recoil{1.0f, 1, false};
};
