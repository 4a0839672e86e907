// Damage stages: the stage from the health, the stage points and the hooks.
#include "game/enemies/EnemyDamageStage.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"

namespace stagecalls
{

// Hits reach staged enemies through the plain enemy's hit call; these keep its wire form.
template <class Staged> class RPCStagedOnHit : public RPC
{
public:
    RPCStagedOnHit(ZeqBase* e = nullptr, GameObject* a = nullptr, const V3& p = V3(), bool k = false)
        : RPC(true, true, false, e), attacker(a), x(p.x), y(p.y), killed(k)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer(attacker);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doBool(killed);
    }
    void execute() override
    {
        if (auto* staged = dynamic_cast<Staged*>(target)) staged->local_onHit(attacker, V3(x, y, 0.0f), killed);
    }
    GameObject* attacker;
    float x;
    float y;
    bool killed;
};

class RPCEnemyDamageStageOnHit : public RPCStagedOnHit<EnemyDamageStage>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCStagedOnHit::RPCStagedOnHit;
};

class RPCEnemyGroupDamageStageOnHit : public RPCStagedOnHit<EnemyGroupDamageStage>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCStagedOnHit::RPCStagedOnHit;
};

ZEQ_REGISTER_CLASS(RPCEnemyDamageStageOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCEnemyGroupDamageStageOnHit, RPC);

} // namespace stagecalls

ZEQ_REGISTER_CLASS(EnemyDamageStage, Enemy);
// Its record names the plain enemy as parent although it leads a group.
ZEQ_REGISTER_CLASS(EnemyGroupDamageStage, Enemy);

int32_t calcDamageStage(int32_t health, int32_t maxHealth, int32_t stages)
{
    ZEQ_ASSERT_TEXT(stages > 0, "classprop_numDamageStages>0");
    const int64_t step = maxHealth / stages;
    int32_t stage = 0;
    for (int32_t i = 0; i < stages; ++i)
        if (static_cast<int64_t>(health) <= static_cast<int64_t>(maxHealth) - i * step) stage = i;
    return stage;
}

void EnemyDamageStage::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(maxHealth);
}

void EnemyDamageStage::netPostReplicate()
{
    Enemy::netPostReplicate();
    updateDamageStage();
    updateDamageStageSkin();
}

void EnemyDamageStage::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    if (killed) return;
    const int32_t before = damageStage;
    updateDamageStage();
    if (damageStage != before) {
        auto* player = attacker ? attacker->playerOwner.as<PlayerInfo>() : nullptr;
        if (stagePoints > 0 && player) player->addScore(calcFinalPoints(stagePoints));
        onDamageStageChanged();
    }
    updateDamageStageSkin();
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
