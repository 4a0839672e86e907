// The base of the level's enemy placements: one placement stands for one enemy (or, in the spawner
// groups, for a queue or group of others). Fired by a trigger or spawned by a group, it creates its
// runtime enemy (the kind's spawnInGameEnemyPartial), hands it the placement's automatic fire
// timing when that is switched on, and lets its navigator stand it at the placement's point and
// queue its commands. The trigger files the enemy under the game controller's enemy layer.
//
// A kind is a small class: a constructor that sets the editor's look, and a partial spawn that is
// spawnConstructed<Runtime>(sequence, <the runtime class's construct call>).
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ObjectRef.h"
#include "game/level/model/A99Object.h"

#include <cstdint>
#include <functional>

class EditorNavigator;
class Enemy;

class EditorEnemy : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // Above these a level is refused: one spawn of a placement may make at most this many enemies,
    // and a group may restart the sequence at most this far on (every recorded sequence holds an
    // entry in its placements' lists).
    static constexpr int64_t MAX_ENEMIES_PER_SPAWN = 10000;
    static constexpr int32_t MAX_STARTING_SPAWN_SEQUENCE = 10000;

    EditorEnemy();
    // After EditorObject's: the six autofire values, pNavigator.
    void addPropertiesTo(PropertyContainer* container) override;

    // The enemy of the kind, its fire timing when the minimum separation is above 0, and its
    // navigator's program when the placement has a navigator.
    ZeqBase* spawnInGameObject(int32_t& spawnSequence) override;
    // The game controller's enemy layer.
    ZeqBase* getSpawnedObjectList() override;
    // Creates, constructs and records the kind's enemy under the sequence, without fire timing or
    // navigator. Abstract in the base: a fatal error.
    virtual Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence);
    // Only the kinds that make an enemy spawn.
    bool canSpawn() const override { return false; }
    // Whether the kind's enemy is a boss: the wave whose section fires it is a boss fight.
    virtual bool placesBoss() const { return false; }

    // The placements that one spawn of this one spawns in turn: the property that names each, the
    // placement and its number of instances.
    using ContainedVisitor = std::function<void(const UChar* property, EditorEnemy* placement, int64_t instances)>;
    virtual void forEachContained(const ContainedVisitor& visit) const {}
    // Whether this placement spawns the other one without its fire timing and navigator (a mixer
    // its types), so that the other one needs no navigator of its own.
    virtual bool spawnsPartially(const EditorEnemy* other) const { return false; }
    // A kind that makes no enemy of its own (it names placements that do), a placement that is
    // not spawnable, the number of enemies one spawn makes, and no navigator.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    EditorNavigator* navigator() const;
    // Whether the kind's spawn stands its enemy by a navigator; a kind that does not is never
    // warned of a missing one.
    virtual bool usesNavigator() const { return true; }

    // False for the timed and keep-N spawners and the group: a group does not step the sequence
    // past one of its kind.
    bool advancesSpawnSequence = true;
    ObjectRef pNavigator{this};

    // In the editing view: an arrow to the navigator.
    void render() override;
    // In the editing view: Ctrl+N gives the placement a navigator (made beside it when it has
    // none) and edits it.
    bool onEvent(ObjectEvent* event) override;
    double autofire_minFireSeparation = 0.0;
    double autofire_maxFireSeparation = 0.0;
    double autofire_firstFireSeparation = 0.0;
    int32_t autofire_burstCount = 1;
    double autofire_burstSeparation = 0.0;
    int32_t autofire_autoAttackType = 0;

protected:
    // The spawn protocol of a kind's enemy: a new T, registered (the next free id on every peer),
    // constructed by `construct` (the class's own construct call), post-replicated.
    template <class T, class Construct> T* createConstructed(Construct&& construct)
    {
        auto* made = new T;
        NetRoleBase::current()->registerObject(made, 0);
        construct(made);
        made->netCallPostReplicate();
        made->netCallPostReplicateTree();
        return made;
    }
    // The same, then recorded under the sequence.
    template <class T, class Construct> T* spawnConstructed(int32_t& spawnSequence, Construct&& construct)
    {
        T* made = createConstructed<T>(construct);
        runtime_addSpawnedObject(spawnSequence, made);
        return made;
    }
};
