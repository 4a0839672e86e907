// An enemy that leads a group of member enemies (its children, in the order they joined) and pays
// every player a chain bonus when the members are shot down front first. The leader itself is
// neither required by the wave nor counted in the statistics; its members are.
#pragma once

#include "game/enemies/Enemy.h"

class NavEnemy : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    NavEnemy();

    void tick(double time, double dt) override;
    // Also makes every member as tangible as the leader.
    void local_setIntangible(bool value) override;
    ClassRecord* callClass(EnemyCall call) const override;

    virtual bool isGroupEmpty() const { return getFirstChild() == nullptr; }
    // Called on the server while the killed member is still in the group.
    virtual void onMemberKilled(Enemy* member);
    virtual void local_addMember(Enemy* enemy);

    // Senders (every peer).
    void addMember(Enemy* enemy);
    void netSetGroupIntangible(bool value);

    // The group's members, first to last.
    template <class F> void forEachMember(F&& f) const
    {
        for (ZeqBase* c = getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* member = dynamic_cast<Enemy*>(c)) f(member);
    }

    bool bChainBonus = true;
    bool bRemoveWhenEmpty = true;
    float headingOffset = 0.0f;
    int32_t killedInOrder = 0;
    bool bInOrder = true;

protected:
    // The group part of the tick: once the group is empty the chain bonus (when earned) and the
    // leader's removal.
    void tickGroup();
};
