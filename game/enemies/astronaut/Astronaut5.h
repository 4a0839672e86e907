// The large space-suited enemy: it floats along its navigator's course, breathes with a slow
// squash and stretch, swings two bending arms, loses pieces of its suit in five damage stages and
// fires bursts of three green bolts in random directions. Its parts (body, two arms, two air
// tanks) are drawn at its origin, placed by its world matrix; their offsets are the skins' own.
//
// Construct call: the target only. The hit, kill and fire calls are the enemy's, under the class's
// own names. State: the staged enemy's.
#pragma once

#include "engine/media/animation/InterpolatedVector.h"
#include "engine/media/graphics/Renderable.h"
#include "game/enemies/EnemyDamageStage.h"

#include <cstdint>

class BendQuad;

class Astronaut5 : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STAGES = 5;
    // Units a hit pushes the astronaut (times a shot's knockback factor).
    static constexpr float RECOIL = 6.0f;

    Astronaut5();

    // Sender.
    void construct();

    void tick(double time, double dt) override;
    void render() override;
    // Also places every part by the astronaut's world matrix.
    void updateXform() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    // A bolt in a random direction.
    void local_fire(const V3& at, int32_t parameter) override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    BendQuad* limbSkin(int32_t i) const;

    Renderable bodyPart;
    Renderable limbParts[2];
    Renderable sideParts[2];
    InterpolatedVector knockbackOffset{3, 4.0f};
    // 1 after a hit, falling to 0 at 2 per second: how hard the arms shake.
    float hitShake = 0.0f;
    // 0 to 1 through a breath, one breath a second.
    float breathPhase;
};
