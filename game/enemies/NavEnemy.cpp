// Group leaders: members, intangibility passed on, and the chain bonus.
#include "game/enemies/NavEnemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/level/GameObjectCalls.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"

namespace navenemycalls
{

// Staged group leaders are registered under the plain enemy's record, so the calls accept any enemy
// and act only on a leader.
class RPCNavEnemyAddMember : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavEnemyAddMember(ZeqBase* leader = nullptr, Enemy* e = nullptr) : RPC(true, true, false, leader), member(e) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Enemy>(packet);
        packet.doPointer(member);
    }
    void execute() override
    {
        // The cast drops the call for a target that leads no group, and the last test keeps a
        // leader from joining itself.
        if (auto* leader = dynamic_cast<NavEnemy*>(target); leader && member && member != leader)
            leader->local_addMember(member);
    }
    Enemy* member;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCNavEnemySetIntangible, RPCGameObjectSetIntangible, NavEnemy);

ZEQ_REGISTER_CLASS(RPCNavEnemyAddMember, RPC);
ZEQ_REGISTER_CLASS(RPCNavEnemySetIntangible, RPC);

} // namespace navenemycalls

using namespace navenemycalls;

ZEQ_REGISTER_CLASS(NavEnemy, Enemy);

NavEnemy::NavEnemy()
{
    bCountsInStatistics = false;
    bRequired = false;
}

void NavEnemy::addMember(Enemy* enemy)
{
    RPCNavEnemyAddMember(this, enemy).call();
}

void NavEnemy::netSetGroupIntangible(bool value)
{
    RPCNavEnemySetIntangible(this, value).call();
}

ClassRecord* NavEnemy::callClass(EnemyCall call) const
{
    // The leader needs its own record here because its local_setIntangible also reaches the
    // members.
    if (call == EnemyCall::INTANGIBLE) return RPCNavEnemySetIntangible::staticClass();
    return Enemy::callClass(call);
}

void NavEnemy::local_addMember(Enemy* enemy)
{
    // A member of the group may not lead it (directly or further up): that would be a cycle.
    if (!enemy || !mayAdopt(enemy)) return;
    // The enemy must leave its old parent first, as its links can hold only one place in a list.
    if (BasicLink* old = enemy->parent) old->removeChild(enemy);
    addChild(enemy);
    enemy->groupLeader.set(this);
    // A late member takes over the leader's current state, so the group stays uniform.
    enemy->setIntangible(bIntangible);
}

void NavEnemy::local_setIntangible(bool value)
{
    bIntangible = value;
    forEachMember([&](Enemy* member) { member->setIntangible(value); });
}

void NavEnemy::onMemberKilled(Enemy* member)
{
    // The first child is the front member still alive. With A, B and C in the group, killing A and
    // then B counts 2, while killing C first clears bInOrder, and nothing here sets it again.
    if (member == getFirstChild())
        ++killedInOrder;
    else
        bInOrder = false;
}

void NavEnemy::tick(double time, double dt)
{
    if (Navigator* nav = getNavigator()) {
        // The navigator moves first, so the position copied below and the base tick that follows
        // use this tick's place.
        nav->tick(time, dt);
        position = nav->position;
        updateXform();
        // When the navigator's orientation is unused, the rotation keeps its own value.
        if (nav->orientationMode != Navigator::ORIENT_DIRECTION_UNUSED) {
            rotation.z = nav->heading + headingOffset;
            updateXform();
        }
    }
    Enemy::tick(time, dt);
    tickGroup();
}

void NavEnemy::tickGroup()
{
    ServerScope scope;
    // The server alone decides, and the bDead test keeps the bonus from being paid twice.
    if (!scope.runs() || !bRemoveWhenEmpty || bDead || !isGroupEmpty()) return;
    // At least four kills in order are needed: with 3 the leader goes without a bonus, with 4 each
    // player gets giveBonus(0, 4).
    if (bChainBonus && bInOrder && killedInOrder > 3) {
        if (MyRootObject* root = MyRootObject::current())
            root->forEachPlayer([&](PlayerInfo* player) { player->giveBonus(0, killedInOrder); });
    }
    // The leader is removed whether or not the bonus was earned.
    bDead = true;
}
