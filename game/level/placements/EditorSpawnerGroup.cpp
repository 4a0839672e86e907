// Spawner groups: their records, the queues and the group they make, the sequence rule.
#include "game/level/placements/EditorSpawnerGroup.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyBool.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/Log.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/EnemyQueues.h"

#include <climits>

// Fires placements that hold other placements: a timed queue, a keep-N queue and a group under a
// leader. Each makes its own queue or leader first, then spawns what it contains through
// spawnInstance and hands over the results. One sequence counter, passed by reference, runs
// through the whole nest: beginInstances chooses where it starts, and spawnInstance steps or
// resets it after each instance.
ZEQ_REGISTER_CLASS_ID(EditorSpawnerGroup, EditorEnemy, 0x33cc2c92);
ZEQ_REGISTER_CLASS_ID(EditorEnemySpawner, EditorSpawnerGroup, 0x6fe094c1);
ZEQ_REGISTER_CLASS_ID(EditorSpawnerN, EditorSpawnerGroup, 0x70e976a8);
ZEQ_REGISTER_CLASS_ID(EditorEnemyGroup, EditorSpawnerGroup, 0x8f39bb3c);

namespace
{
// These serve both as the record's property names and as the labels given to visitors, so their
// order must match pMember.
const UChar* const MEMBER_NAMES[EditorEnemyGroup::MEMBER_COUNT] = {u"pMember0", u"pMember1", u"pMember2", u"pMember3",
                                                                   u"pMember4", u"pMember5", u"pMember6", u"pMember7",
                                                                   u"pMember8", u"pMember9"};

void warnIfEmpty(const ObjectRef& contained, int32_t instances, std::vector<UString>& warnings)
{
    // With no instances asked for, an unset reference does no harm and is not reported.
    if (!contained.get() && instances > 0)
        warnings.push_back(
            formatString(u"pContainedEnemy is not set: the queue of %d instances stays empty", instances));
}

void logIfEmpty(const EditorEnemy* spawner, const EditorEnemy* contained, int32_t instances)
{
    // Applies the same test as warnIfEmpty, but when the spawner fires.
    if (!contained && instances > 0)
        ZEQ_LOG(u"Spawner @%d names no placement for its %d instances; its queue stays empty.",
                spawner->editorObjectUID, instances);
}
} // namespace

// ---- The base: the sequence rule ----

EditorSpawnerGroup::EditorSpawnerGroup() = default;

void EditorSpawnerGroup::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    PropertyContainer::addInt(startingSpawnSequence, container, u"startingSpawnSequence");
    PropertyContainer::addBool(bRevertSpawnSequence, container, u"bRevertSpawnSequence");
}

void EditorSpawnerGroup::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                        std::vector<UString>& warnings) const
{
    EditorEnemy::checkLevelData(objects, errors, warnings);
    // Only the upper end is checked, since a negative value is legal and means that the caller's
    // sequence carries on.
    if (startingSpawnSequence > MAX_STARTING_SPAWN_SEQUENCE)
        errors.push_back(formatString(u"startingSpawnSequence is %d, more than %d", startingSpawnSequence,
                                      MAX_STARTING_SPAWN_SEQUENCE));
}

int32_t EditorSpawnerGroup::beginInstances(int32_t& spawnSequence) const
{
    // With 7 coming in, a setting of -1 starts at 7, while 0 starts at 0, as zero is a real start.
    // The result is also written to the caller's counter, so an enclosing container sees the
    // change.
    const int32_t start = startingSpawnSequence >= 0 ? startingSpawnSequence : spawnSequence;
    spawnSequence = start;
    return start;
}

ZeqBase* EditorSpawnerGroup::spawnInstance(int32_t& spawnSequence, int32_t start, EditorEnemy* placement) const
{
    // The placement may itself be a container and move the counter during this call.
    ZeqBase* instance = placement->spawnInGameObject(spawnSequence);
    // From a start of 5, three instances that advance the counter get 5, 6 and 7 and leave 8; with
    // bRevertSpawnSequence they all get 5 and leave 5. The revert also undoes whatever a nested
    // container did to the counter. The step stops at INT_MAX because signed overflow is
    // undefined.
    if (bRevertSpawnSequence)
        spawnSequence = start;
    else if (placement->advancesSpawnSequence && spawnSequence < INT_MAX)
        ++spawnSequence;
    return instance;
}

void EditorSpawnerGroup::spawnInstances(int32_t& spawnSequence, const ObjectRef& contained, int32_t instances,
                                        const std::function<void(ZeqBase*)>& add) const
{
    auto* placement = contained.as<EditorEnemy>();
    logIfEmpty(this, placement, instances);
    // Runs even without a placement, so the counter still moves to the configured start when the
    // queue stays empty.
    const int32_t start = beginInstances(spawnSequence);
    // A missing placement, or a count of zero or less, ends the loop before its first pass.
    for (int32_t i = 0; placement && i < instances; ++i)
        add(spawnInstance(spawnSequence, start, placement));
}

// ---- The timed queue ----

EditorEnemySpawner::EditorEnemySpawner()
{
    // An enclosing container must not add a step of its own for this spawner, as its instances
    // have already moved the counter: an inner run of three from 5 leaves 8, and 8 is what the
    // next sibling gets.
    advancesSpawnSequence = false;
    editorSkin = editorIcon(u"editor_icons:11");
}

void EditorEnemySpawner::addPropertiesTo(PropertyContainer* container)
{
    EditorSpawnerGroup::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorEnemy>(u"pContainedEnemy", PROP_EDITOR_REFERENCE, pContainedEnemy));
    PropertyContainer::addInt(instancesToSpawn, container, u"instancesToSpawn");
    container->addChild(new PropertyDouble(u"initialDelay", 0, initialDelay));
    container->addChild(new PropertyDouble(u"separationDelayMin", 0, separationDelayMin));
    container->addChild(new PropertyDouble(u"separationDelayMax", 0, separationDelayMax));
    PropertyContainer::addInt(batchCount, container, u"batchCount");
    PropertyContainer::addBool(bForceSpawnIfEmpty, container, u"bForceSpawnIfEmpty");
}

Enemy* EditorEnemySpawner::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // The queue is made before the instances, so it receives the sequence as it came in, not
    // startingSpawnSequence.
    auto* queue = spawnConstructed<EnemyQueueTimed>(spawnSequence, [this](EnemyQueueTimed* q) {
        q->construct(batchCount, bForceSpawnIfEmpty, initialDelay, separationDelayMin, separationDelayMax);
    });
    // The instances are spawned during this call, not as the delays pass; the delays go only to
    // the queue, through construct.
    spawnInstances(spawnSequence, pContainedEnemy, instancesToSpawn, [queue](ZeqBase* o) { queue->add(o); });
    return queue;
}

void EditorEnemySpawner::forEachContained(const ContainedVisitor& visit) const
{
    // An unset reference is not visited; otherwise the visitor also receives the number of
    // instances.
    if (auto* contained = pContainedEnemy.as<EditorEnemy>()) visit(u"pContainedEnemy", contained, instancesToSpawn);
}

void EditorEnemySpawner::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                        std::vector<UString>& warnings) const
{
    EditorSpawnerGroup::checkLevelData(objects, errors, warnings);
    warnIfEmpty(pContainedEnemy, instancesToSpawn, warnings);
}

// ---- The keep-N queue ----

EditorSpawnerN::EditorSpawnerN()
{
    advancesSpawnSequence = false;
    editorSkin = editorIcon(u"editor_icons:24");
}

void EditorSpawnerN::addPropertiesTo(PropertyContainer* container)
{
    EditorSpawnerGroup::addPropertiesTo(container);
    container->addChild(new PropertyReference<EditorEnemy>(u"pContainedEnemy", PROP_EDITOR_REFERENCE, pContainedEnemy));
    PropertyContainer::addInt(instancesToSpawn, container, u"instancesToSpawn");
    PropertyContainer::addInt(numberN, container, u"numberN");
}

Enemy* EditorSpawnerN::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // As in the timed queue, the queue takes the incoming sequence before spawnInstances may
    // change it.
    auto* queue =
        spawnConstructed<EnemyQueueKeepN>(spawnSequence, [this](EnemyQueueKeepN* q) { q->construct(numberN); });
    spawnInstances(spawnSequence, pContainedEnemy, instancesToSpawn, [queue](ZeqBase* o) { queue->add(o); });
    return queue;
}

void EditorSpawnerN::forEachContained(const ContainedVisitor& visit) const
{
    if (auto* contained = pContainedEnemy.as<EditorEnemy>()) visit(u"pContainedEnemy", contained, instancesToSpawn);
}

void EditorSpawnerN::checkLevelData(const std::vector<ZeqBase*>& objects, std::vector<UString>& errors,
                                    std::vector<UString>& warnings) const
{
    EditorSpawnerGroup::checkLevelData(objects, errors, warnings);
    warnIfEmpty(pContainedEnemy, instancesToSpawn, warnings);
}

// ---- The group ----

EditorEnemyGroup::EditorEnemyGroup()
{
    advancesSpawnSequence = false;
    // The references are array elements without an initialiser of their own, so their owner is set
    // here.
    for (ObjectRef& ref : pMember)
        ref.owner = this;
    editorSkin = editorIcon(u"editor_icons:25");
}

void EditorEnemyGroup::addPropertiesTo(PropertyContainer* container)
{
    EditorSpawnerGroup::addPropertiesTo(container);
    for (int32_t i = 0; i < MEMBER_COUNT; ++i)
        container->addChild(new PropertyReference<EditorEnemy>(MEMBER_NAMES[i], PROP_EDITOR_REFERENCE, pMember[i]));
}

EditorEnemy* EditorEnemyGroup::member(int32_t i) const
{
    // An index out of range and an unset slot both give null, so callers need only one test.
    return i >= 0 && i < MEMBER_COUNT ? pMember[i].as<EditorEnemy>() : nullptr;
}

Enemy* EditorEnemyGroup::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    auto* leader = spawnConstructed<NavEnemy>(spawnSequence, [](NavEnemy* l) { l->construct(); });
    // Called once for the whole group, so the members share one run of the sequence and a revert
    // returns each to the same start.
    const int32_t start = beginInstances(spawnSequence);
    for (int32_t i = 0; i < USED_MEMBERS; ++i) {
        EditorEnemy* placement = member(i);
        // An empty slot uses up no sequence number: from 0, with only the first and third members
        // set and both advancing, they get 0 and 1.
        if (!placement) continue;
        // Only an Enemy can join the leader; the counter has already been stepped or reset for
        // another kind of result.
        if (auto* instance = dynamic_cast<Enemy*>(spawnInstance(spawnSequence, start, placement)))
            leader->addMember(instance);
    }
    return leader;
}

void EditorEnemyGroup::forEachContained(const ContainedVisitor& visit) const
{
    // Uses the same bound as the spawn loop, not MEMBER_COUNT, so visitors see just the slots that
    // would be spawned.
    for (int32_t i = 0; i < USED_MEMBERS; ++i)
        if (EditorEnemy* placement = member(i)) visit(MEMBER_NAMES[i], placement, 1);
}
