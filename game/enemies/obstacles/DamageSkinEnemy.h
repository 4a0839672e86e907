// The armoured obstacle that cracks under fire: three damage stages, each showing the next frame
// of its sheet, drawn straight or as a bent strip, moved by its navigator, and tied to a parent
// whose removal makes it vanish (the wave then counts it as escaped). Its health grows with the
// planet, no hit takes more than 500 of it, and it stays out of the statistics. The base is
// registered but never made itself; the barrier sphere is its one kind, a round shell with one
// circle that throws sparks and bolts at each stage.
//
// Construct call, after the target: the parent as an object reference, then healthFactor, scale,
// bend and rotationOffset as 16-bit floats.
// State after the staged enemy's: the parent reference, bParentSet as a bit, bend and
// rotationOffset as 16-bit floats.
#pragma once

#include "game/enemies/EnemyDamageStage.h"
#include "game/enemies/obstacles/ObstacleKit.h"

#include <cstdint>

class Texture;

class DamageSkinEnemy : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    DamageSkinEnemy();

    // Sender (every peer runs the body).
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);

    using EnemyDamageStage::local_construct;
    virtual void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void local_vanish() override;
    void updateDamageStageSkin() override;
    ClassRecord* callClass(EnemyCall call) const override;

    int32_t baseHealth = 0;
    // The hit sound's lower frequency offset; the upper is 0.1 above it.
    float impactPitch = 0.0f;
    int32_t baseFrame = 0;
    Texture* skinSheet = nullptr;
    obstacle::Mount mount{this};
};

class BarrierSphere : public DamageSkinEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    BarrierSphere();

    // Sender (every peer runs the body).
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);

    using DamageSkinEnemy::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
    void onDamageStageChanged() override;
};
