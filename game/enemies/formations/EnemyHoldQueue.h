// What the group leaders that hold enemies back share: a hold list of dormant enemies (registered
// with the role but in no tree, so they are neither ticked nor drawn, and intangible) that the
// server releases into the group in the order they were added. The leader keeps the wave running
// while it holds anyone, and leaves once it holds no one and has no live member. Not a class of
// its own on the wire: each leader registers its own record under NavEnemy.
//
// State after the enemy's: the hold list as an object reference.
#pragma once

#include "game/enemies/NavEnemy.h"

class EnemyHoldQueue : public NavEnemy
{
public:
    // Deletes the hold list, and with it every enemy still held, on every peer.
    ~EnemyHoldQueue() override;

    void netSerializeState(Packet& packet) override;
    // The group's switch, then the same for every live held enemy.
    void local_setIntangible(bool value) override;
    // No live member and nothing held.
    bool isGroupEmpty() const override;
    // A leader that holds enemies takes new ones into its hold list.
    void local_addMember(Enemy* enemy) override { local_add(enemy); }

    // Appends the object to the hold list, dormant and intangible, with this leader as its group
    // leader. Refused with a log line: nothing, this leader, its hold list, anything above it in
    // the tree, an object it already holds or leads, anything that is not an enemy, and any object
    // before the construct call has made the hold list.
    void local_add(ZeqBase* object);

    // The held enemies, in the order they will leave.
    void forEachHeldObject(const std::function<void(ZeqBase*)>& visit) const override;

    ZeqBase* getHoldQueue() const { return holdQueue.get(); }
    bool holdsAny() const;
    // The first enemy of the hold list, or null.
    Enemy* firstHeld() const;
    int32_t countHeld() const;
    // Members not yet marked dead (a dead one waits only for its deletion).
    int32_t countLiveMembers() const;

protected:
    // In the construct body: a new hold list, registered with the current role.
    void createHoldQueue();
    // Server: the enemy leaves the hold list, becomes tangible and joins the group, each step a
    // remote call.
    void release(Enemy* enemy);
    // The tick's first step: one more required enemy while anyone is held.
    void countHeldAsRequired();

    ObjectRef holdQueue{this};
};
