// The bloom at the tip of a cave plant the level draws: tinted with the plant's fruit colour,
// hung with 2 to 10 swaying fruits on the peers that draw it, swelling through 20 damage stages
// (half to one and a half times the plant's size) that each pay 50 points, and bursting into its
// fruits as pickups when it dies. Once it has been seen, the server removes it when it leaves the
// view. The plant's trigger spawns it; it finds the plant among the layers' scenery.
//
// Construct call, after the target:  the plant's editorObjectUID (signed variable-length integer).
// State after the enemy's:           full health (varint), the plant's UID (varint), the bloom
//                                    scale's state, the fruit count (varint).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/enemies/levelbound/LevelPlacements.h"

class CavePlant : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STAGES = 20;
    static constexpr int32_t STAGE_POINTS = 50;
    static constexpr int32_t POINTS = 1000;
    static constexpr int32_t HEALTH = 1000;
    static constexpr float CIRCLE_RADIUS = 45.0f;
    static constexpr int32_t MIN_FRUITS = 2;
    // NetRandom getI of this, plus MIN_FRUITS.
    static constexpr uint32_t FRUIT_SPREAD = 9;

    CavePlant();

    // Sender (every peer runs the body).
    void construct(int32_t uid);
    using Enemy::local_construct;
    virtual void local_construct(int32_t uid);

    void tick(double time, double dt) override;
    // The fruits beneath the bloom.
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void updateDamageStageSkin() override;
    ClassRecord* callClass(EnemyCall call) const override;

    CavePlantPlacement* getPlacement() const { return dynamic_cast<CavePlantPlacement*>(placement.get()); }
    // The bloom's size at a stage for a plant of that scale.
    static float bloomScaleAt(int32_t stage, float overallScaling);

    ObjectRef placement{this};
    int32_t placementUid = -1;
    V3 tipPosition;
    int32_t fruitCount = 0;
    InterpolatedValue bloomScale{1.0f, 3, false};
    // The hanging fruits, on the peers that draw.
    ZeqBase fruitList;
    bool bSeen = false;
};
