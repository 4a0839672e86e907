// The placements that spawn other placements instead of a creature of their own: a timed queue
// filled with N instances of one placement, a keep-N queue the same, and a group whose leader
// takes one instance of each of up to nine member placements. Each instance is the named
// placement's whole spawn (its creature, fire timing and navigator). The spawn sequence steps from
// one instance to the next, so that the commands of a placement find each instance by its own
// sequence:
//   1.  once the queue or leader is recorded under the caller's sequence, the sequence becomes
//       startingSpawnSequence when that is 0 or more (else it stays);
//   2.  each instance is spawned under the current sequence;
//   3.  after each, the sequence goes back to where step 1 left it when bRevertSpawnSequence is set,
//       else it steps on by 1 unless the instance's placement is itself a group (which left the
//       sequence where its own last instance did).
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/placements/EditorEnemy.h"

#include <cstdint>

class EditorSpawnerGroup : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorSpawnerGroup();
    // After EditorEnemy's: startingSpawnSequence, bRevertSpawnSequence.
    void addPropertiesTo(PropertyContainer* container) override;
    // A start beyond the most a level may use.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    int32_t startingSpawnSequence = -1;
    bool bRevertSpawnSequence = false;

protected:
    // Step 1: the sequence the instances start from, which becomes the current one.
    int32_t beginInstances(int32_t& spawnSequence) const;
    // Steps 2 and 3 for one instance of the placement.
    ZeqBase* spawnInstance(int32_t& spawnSequence, int32_t start, EditorEnemy* placement) const;
    // A queue spawner's instances of its placement, each handed to `add` (the queue's).
    void spawnInstances(int32_t& spawnSequence, const ObjectRef& contained, int32_t instances,
                        const std::function<void(ZeqBase*)>& add) const;
};

class EditorEnemySpawner : public EditorSpawnerGroup
{
    ZEQ_DECLARE_CLASS();

public:
    EditorEnemySpawner();
    // After EditorSpawnerGroup's: pContainedEnemy, instancesToSpawn, initialDelay,
    // separationDelayMin, separationDelayMax, batchCount, bForceSpawnIfEmpty.
    void addPropertiesTo(PropertyContainer* container) override;
    // A timed queue holding the instances.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    void forEachContained(const ContainedVisitor& visit) const override;
    // Instances to spawn and no placement to spawn them of: an empty queue.
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // In the editing view: an arrow to the placement it spawns and its count.
    void render() override;
    // In the editing view: Ctrl+L makes the placement under the pointer the one it spawns.
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pContainedEnemy{this};
    int32_t instancesToSpawn = 9;
    double initialDelay = 0.0;
    double separationDelayMin = 0.1;
    double separationDelayMax = 0.1;
    int32_t batchCount = 1;
    bool bForceSpawnIfEmpty = false;
};

class EditorSpawnerN : public EditorSpawnerGroup
{
    ZEQ_DECLARE_CLASS();

public:
    EditorSpawnerN();
    // After EditorSpawnerGroup's: pContainedEnemy, instancesToSpawn, numberN.
    void addPropertiesTo(PropertyContainer* container) override;
    // A keep-N queue holding the instances.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    void forEachContained(const ContainedVisitor& visit) const override;
    void checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                        std::vector<UString>& warnings) const override;

    // In the editing view: an arrow to the placement it spawns, its count and N.
    void render() override;
    // In the editing view: Ctrl+L makes the placement under the pointer the one it spawns.
    bool onEvent(ObjectEvent* event) override;

    ObjectRef pContainedEnemy{this};
    int32_t instancesToSpawn = 9;
    int32_t numberN = 999;
};

class EditorEnemyGroup : public EditorSpawnerGroup
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MEMBER_COUNT = 10;
    // The members the group spawns: the last one is stored only.
    static constexpr int32_t USED_MEMBERS = 9;

    EditorEnemyGroup();
    // After EditorSpawnerGroup's: pMember0 to pMember9.
    void addPropertiesTo(PropertyContainer* container) override;
    // A group leader with one instance of each member.
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    void forEachContained(const ContainedVisitor& visit) const override;

    EditorEnemy* member(int32_t i) const;

    // In the editing view: a numbered arrow to each member.
    void render() override;
    // In the editing view: Ctrl+L takes the placement under the pointer out of the
    // members, or adds it (into the ninth place when all are set).
    bool onEvent(ObjectEvent* event) override;
    void toggleMember(EditorEnemy* enemy);

    ObjectRef pMember[MEMBER_COUNT];
};
