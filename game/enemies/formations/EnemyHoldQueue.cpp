// The hold list of the queueing group leaders.
#include "game/enemies/formations/EnemyHoldQueue.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/Log.h"
#include "game/session/GameController.h"

// Keeps enemies waiting on a separate list until the leader releases them into its group. The list
// is a plain object that createHoldQueue must make before anything can be added. local_add moves
// an enemy onto it, makes it intangible and sets its leader; release reverses the first two and
// makes it a member. The group counts as empty when no live member is left and the list has no
// children. The leader deletes the list when it is destroyed, unless the role does so.
EnemyHoldQueue::~EnemyHoldQueue()
{
    ZeqBase* held = holdQueue.get();
    if (!held) return;
    // While a role is being destroyed (none is current) the role deletes its registered objects.
    if (isValidUID() && !NetRoleBase::current()) return;
    // The reference is cleared before the list is deleted, so the leader does not point at it
    // during the deletion.
    holdQueue.set(nullptr);
    held->netDelete();
}

void EnemyHoldQueue::netSerializeState(Packet& packet)
{
    NavEnemy::netSerializeState(packet);
    ZeqBase* held = holdQueue.get();
    packet.doPointer2(held);
    if (!packet.isReading()) return;
    // The hold list is a plain holder of this leader's own; anything else is damaged data.
    if (held && (held->getClass() != ZeqBase::staticClass() || held == this)) {
        packet.setReadError();
        return;
    }
    holdQueue.set(held);
}

void EnemyHoldQueue::createHoldQueue()
{
    auto* held = new ZeqBase;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(held, 0);
    holdQueue.set(held);
}

bool EnemyHoldQueue::holdsAny() const
{
    ZeqBase* held = holdQueue.get();
    return held && held->getFirstChild();
}

Enemy* EnemyHoldQueue::firstHeld() const
{
    ZeqBase* held = holdQueue.get();
    // Children that are not enemies are passed over, so this can return null while holdsAny is
    // true.
    for (ZeqBase* c = held ? held->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* enemy = dynamic_cast<Enemy*>(c)) return enemy;
    return nullptr;
}

void EnemyHoldQueue::forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const
{
    ZeqBase* held = holdQueue.get();
    // The next link is read after the visit, so the visitor must not unlink or delete the object
    // it is given.
    for (ZeqBase* c = held ? held->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        visit(c);
}

int32_t EnemyHoldQueue::countHeld() const
{
    ZeqBase* held = holdQueue.get();
    return held ? held->countChildren() : 0;
}

int32_t EnemyHoldQueue::countLiveMembers() const
{
    int32_t live = 0;
    forEachMember([&](Enemy* member) {
        if (!member->bDead) ++live;
    });
    return live;
}

bool EnemyHoldQueue::isGroupEmpty() const
{
    // Dead members still attached do not keep the group alive, but anything on the hold list does.
    return countLiveMembers() == 0 && !holdsAny();
}

void EnemyHoldQueue::local_add(ZeqBase* object)
{
    ZeqBase* held = holdQueue.get();
    const char16_t* refusal = nullptr;
    // The first matching reason wins. The missing list is tested before the parent comparison,
    // because an object without a parent would otherwise equal a null list and be reported as
    // already held.
    if (!object)
        refusal = u"nothing";
    else if (object == this)
        refusal = u"the leader itself";
    else if (object == held)
        refusal = u"its own hold list";
    else if (!held)
        refusal = u"an object before the leader was constructed";
    else if (object->parent == held)
        refusal = u"an enemy it already holds";
    else if (object->parent == this)
        refusal = u"one of its members";
    else if (!dynamic_cast<Enemy*>(object))
        refusal = u"an object that is not an enemy";
    // Holding an object that sits above the leader would close a loop in the parent chain.
    for (const BasicLink* above = parent; above && !refusal; above = above->parent)
        if (above == object) refusal = u"an object above it";
    if (refusal) {
        ZEQ_LOG(u"The queue %d refused to hold %s.", objectUID, refusal);
        return;
    }
    auto* enemy = static_cast<Enemy*>(object);
    // The enemy leaves its old parent first, so it is not linked into two child lists.
    if (BasicLink* old = enemy->parent) old->removeChild(enemy);
    held->addChild(enemy);
    enemy->groupLeader.set(this);
    // Every peer runs this body, so the switch runs here on each of them.
    enemy->setIntangible(true);
}

void EnemyHoldQueue::local_setIntangible(bool value)
{
    NavEnemy::local_setIntangible(value);
    ZeqBase* held = holdQueue.get();
    for (ZeqBase* c = held ? held->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next)) {
        auto* enemy = dynamic_cast<Enemy*>(c);
        // Dead enemies are left as they are.
        if (enemy && !enemy->bDead) enemy->setIntangible(value);
    }
}

void EnemyHoldQueue::release(Enemy* enemy)
{
    // Taken off the list before it is added to the leader, so it has one parent at a time.
    if (ZeqBase* held = holdQueue.get()) held->netRemoveChild(enemy);
    enemy->setIntangible(false);
    netAddChild(enemy);
}

void EnemyHoldQueue::countHeldAsRequired()
{
    if (!holdsAny()) return;
    // Adds one for the queue as a whole, however many enemies wait in it; an empty queue adds
    // nothing.
    if (GameController* gc = controller()) ++gc->primaryEnemyCount;
}
