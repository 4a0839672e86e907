// Damage stages: the stage from the health, the stage points and the hooks.
#include "game/enemies/EnemyDamageStage.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "game/enemies/EnemyCalls.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"

namespace stagecalls
{

// A hit on a staged enemy goes through the record its callClass picks. local_onHit then works out
// the stage from health and maxHealth, and on a change runs the hook before the skin is refreshed.
KZ5_DECLARE_OVERRIDE_CALL(RPCEnemyDamageStageOnHit, RPCEnemyOnHit, EnemyDamageStage);
KZ5_DECLARE_OVERRIDE_CALL(RPCEnemyGroupDamageStageOnHit, RPCEnemyOnHit, EnemyGroupDamageStage);

ZEQ_REGISTER_CLASS(RPCEnemyDamageStageOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyGroupDamageStageOnHit, RPC);

} // namespace stagecalls

using namespace stagecalls;

ZEQ_REGISTER_CLASS(EnemyDamageStage, Enemy);
// Its record names the plain enemy as parent although it leads a group.
ZEQ_REGISTER_CLASS(EnemyGroupDamageStage, Enemy);

int32_t calcDamageStage(int32_t health, int32_t maxHealth, int32_t stages)
{
    ZEQ_ASSERT_TEXT(stages > 0, "classprop_numDamageStages>0");
    // With maxHealth 1000 and 3 stages the step is 333, so stage 1 begins at 667 health and stage
    // 2 at 334, both inclusive. If maxHealth is below stages the step is 0, and even full health
    // counts as the last stage.
    const int64_t step = maxHealth / stages;
    int32_t stage = 0;
    // The limits fall as i grows, so the last match is the deepest stage reached. Health above
    // maxHealth matches none and stays at 0.
    for (int32_t i = 0; i < stages; ++i)
        if (static_cast<int64_t>(health) <= static_cast<int64_t>(maxHealth) - i * step) stage = i;
    return stage;
}

ClassRecord* EnemyDamageStage::callClass(EnemyCall call) const
{
    if (call == EnemyCall::HIT) return RPCEnemyDamageStageOnHit::staticClass();
    return Enemy::callClass(call);
}

void EnemyDamageStage::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // The stage itself is not written here, because the receiver derives it from this value and
    // the health.
    packet.doVarInt(maxHealth);
}

void EnemyDamageStage::netPostReplicate()
{
    Enemy::netPostReplicate();
    // The stage must be current before the skin hook reads it. onDamageStageChanged is not run, so
    // a received enemy shows its stage without replaying the change.
    updateDamageStage();
    updateDamageStageSkin();
}

void EnemyDamageStage::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    if (killed) return;
    const int32_t before = damageStage;
    updateDamageStage();
    // A hit that crosses several stages at once pays and runs the hook once, with the final stage.
    if (damageStage != before) {
        auto* player = attacker ? attacker->playerOwner.as<PlayerInfo>() : nullptr;
        if (stagePoints > 0 && player) player->addScore(calcFinalPoints(stagePoints));
        onDamageStageChanged();
    }
    updateDamageStageSkin();
}

ClassRecord* EnemyGroupDamageStage::callClass(EnemyCall call) const
{
    if (call == EnemyCall::HIT) return RPCEnemyGroupDamageStageOnHit::staticClass();
    // Passing other calls to NavEnemy keeps the leader's own record for INTANGIBLE.
    return NavEnemy::callClass(call);
}

void EnemyGroupDamageStage::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(maxHealth);
}

void EnemyGroupDamageStage::netPostReplicate()
{
    Enemy::netPostReplicate();
    updateDamageStage();
    updateDamageStageSkin();
}

void EnemyGroupDamageStage::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    if (killed) return;
    const int32_t before = damageStage;
    updateDamageStage();
    if (damageStage != before) onDamageStageChanged();
    updateDamageStageSkin();
}
