// Large enemies and bosses change their look and behaviour as they lose health: a damage stage
// computed from the health after every damaging hit, with two hooks for the subclass. The plain
// staged enemy also pays points for each stage reached; the group one leads a group and moves
// with its navigator like any group leader.
#pragma once

#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"

// The stage of `health` out of `maxHealth` in `stages` equal steps: 0 intact, stages - 1 the last;
// fatal for fewer than one stage.
int32_t calcDamageStage(int32_t health, int32_t maxHealth, int32_t stages);

class EnemyDamageStage : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    // Also shows the stage a received enemy is at.
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    ClassRecord* callClass(EnemyCall call) const override;
    int32_t fullHealth() const override { return maxHealth; }
    virtual void updateDamageStageSkin() {}
    virtual void onDamageStageChanged() {}

    void updateDamageStage() { damageStage = calcDamageStage(health.get(), maxHealth, classprop_numDamageStages); }

    int32_t classprop_numDamageStages = 0;
    int32_t stagePoints = 0;
    int32_t maxHealth = 0;
    int32_t damageStage = 0;
};

class EnemyGroupDamageStage : public NavEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    ClassRecord* callClass(EnemyCall call) const override;
    int32_t fullHealth() const override { return maxHealth; }
    virtual void updateDamageStageSkin() {}
    virtual void onDamageStageChanged() {}

    void updateDamageStage() { damageStage = calcDamageStage(health.get(), maxHealth, classprop_numDamageStages); }

    int32_t classprop_numDamageStages = 0;
    int32_t maxHealth = 0;
    int32_t damageStage = 0;
};
