// Enemy placements on the two-peer bench, the spawn sequence: a spawner steps it along its
// instances and sets the creatures' body frames by it, a nested spawner leaves it where its last
// instance did, and the mixer chooses its type by it; each peer builds the same queues under the
// same ids. The bench's command kind and firing call register here.
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/placements/EditorQuoblin.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "tests/game/level/placements/EnemyPlacementBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace enemy_placement_test
{

// The other placement tests place this command and fire through the call below as well, so the
// registrations here serve them too.
ZEQ_REGISTER_CLASS(TestFixedPointEditor, EditorNavCommand);
ZEQ_REGISTER_CLASS(RPCPlacementTestFire, RPC);

using EnemyPlacementTest = EnemyBenchTest;

// Fires a spawner directly with a given caller's sequence and reads the result in three places:
// the creatures held by the queue, the lists the placements recorded and the sequence left after
// the firing.
TEST_F(EnemyPlacementTest, ASpawnerStepsTheSequenceAlongItsInstances)
{
    const struct {
        const char* name;
        bool bRevert;
        // A value of -1 keeps the caller's sequence; 0 or more replaces it. The row that starts at
        // 0 from a caller at 5 shows that 0 isn't taken for unset.
        int32_t starting;
        int32_t callerSequence;
        int32_t instances;
        std::vector<int32_t> sequences; // of the creatures, in the queue's order
        // Normally the first sequence plus the instances, as 5 + 3 = 8. With bRevert each instance
        // starts again from the same sequence, so the caller gets 0 back.
        int32_t after;
    } rows[] = {
        {"defaults", false, -1, 0, 5, {0, 1, 2, 3, 4}, 5},
        {"three", false, -1, 0, 3, {0, 1, 2}, 3},
        {"reverted", true, -1, 0, 3, {0, 0, 0}, 0},
        {"starting at 5", false, 5, 0, 3, {5, 6, 7}, 8},
        {"starting at 0 from 5", false, 0, 5, 3, {0, 1, 2}, 3},
        {"caller at 5 kept", false, -1, 5, 2, {5, 6}, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bench = std::make_unique<testsupport::EnemyBench>(engine);
        int32_t spawnerUid = 0, creatureUid = 0;
        PlacementBench world(*bench, [&](LevelBuilder& b) {
            auto* creature = b.add<EditorQuoblin>();
            creature->subSkin = 2;
            creature->subSkinDelta = 1;
            creature->subSkinBatching = 2;
            b.navigatorFor(creature);
            auto* spawner = b.add<EditorEnemySpawner>();
            spawner->pContainedEnemy.set(creature);
            spawner->instancesToSpawn = row.instances;
            // Long enough that the queue still holds its creatures when they are inspected.
            spawner->initialDelay = 100.0;
            spawner->bRevertSpawnSequence = row.bRevert;
            spawner->startingSpawnSequence = row.starting;
            creatureUid = creature->editorObjectUID;
            spawnerUid = spawner->editorObjectUID;
        });
        world.fire(spawnerUid, row.callerSequence);
        for (int i = 0; i < 2; ++i) {
            auto* spawner = world.object<EditorEnemySpawner>(i, spawnerUid);
            auto* creature = world.object<EditorQuoblin>(i, creatureUid);
            // The spawner records its queue under the caller's sequence, even when
            // startingSpawnSequence moves its creatures elsewhere: caller 5 with a start of 0 puts
            // the queue at 5 and the creatures at 0 to 2.
            auto* queue = dynamic_cast<EnemyQueueTimed*>(spawner->findSpawnedObject(row.callerSequence));
            ASSERT_NE(queue, nullptr) << i;
            // The list reaches up to the highest sequence recorded, so its count isn't the number
            // of spawns: one queue at sequence 5 gives 6.
            EXPECT_EQ(spawner->spawnedCount(), row.callerSequence + 1) << i;
            const std::vector<ZeqBase*> held = heldBy(queue);
            ASSERT_EQ(held.size(), row.sequences.size()) << i;
            for (size_t k = 0; k < held.size(); ++k) {
                auto* q = dynamic_cast<Quoblin*>(held[k]);
                ASSERT_NE(q, nullptr);
                // The body frame steps with the sequence: subSkin + (sequence / batching) x delta.
                EXPECT_EQ(q->bodyFrame, 2 + row.sequences[k] / 2) << i << " instance " << k;
                // A later instance under the same sequence replaces the earlier one in the list.
                if (!row.bRevert || k + 1 == held.size()) {
                    EXPECT_EQ(creature->findSpawnedObject(row.sequences[k]), q) << i << " instance " << k;
                }
            }
            EXPECT_EQ(world.after(i), row.after) << i;
        }
        bench->game->expectSameObjects();
        bench.reset();
    }
}

// The sequence runs on through the nesting, which keeps the creatures' sequences distinct. If the
// outer spawner stepped it too, the second inner run would start at 3 and leave a gap.
TEST_F(EnemyPlacementTest, ANestedSpawnerLeavesTheSequenceWhereItsLastInstanceDid)
{
    int32_t outerUid = 0, innerUid = 0, creatureUid = 0;
    PlacementBench world(*bench, [&](LevelBuilder& b) {
        auto* creature = b.add<EditorQuoblin>();
        b.navigatorFor(creature);
        auto* inner = b.add<EditorEnemySpawner>();
        inner->pContainedEnemy.set(creature);
        inner->instancesToSpawn = 2;
        inner->initialDelay = 100.0;
        auto* outer = b.add<EditorEnemySpawner>();
        outer->pContainedEnemy.set(inner);
        outer->instancesToSpawn = 2;
        outer->initialDelay = 100.0;
        outerUid = outer->editorObjectUID;
        innerUid = inner->editorObjectUID;
        creatureUid = creature->editorObjectUID;
    });
    world.fire(outerUid);
    for (int i = 0; i < 2; ++i) {
        // The inner queues start where the previous inner run stopped: 0 and 2; the creatures
        // take 0 to 3; the outer loop adds no step of its own.
        auto* inner = world.object<EditorEnemySpawner>(i, innerUid);
        EXPECT_NE(dynamic_cast<EnemyQueueTimed*>(inner->findSpawnedObject(0)), nullptr) << i;
        EXPECT_NE(dynamic_cast<EnemyQueueTimed*>(inner->findSpawnedObject(2)), nullptr) << i;
        // Sequence 1 went to a creature in the first inner queue; the inner spawner wasn't called
        // with it, so its entry is empty.
        EXPECT_EQ(inner->findSpawnedObject(1), nullptr) << i;
        // Two outer instances of two inner ones make four creatures, and their sequences have no
        // gap, so here the count equals the number spawned.
        EXPECT_EQ(world.object<EditorQuoblin>(i, creatureUid)->spawnedCount(), 4) << i;
        EXPECT_EQ(world.after(i), 4) << i;
    }
}

TEST_F(EnemyPlacementTest, TheMixerChoosesItsTypeByTheSequence)
{
    const struct {
        const char* name;
        // A type is chosen when its frequency divides the sequence plus its offset, and type 2
        // wins over type 1. In the first row, sequence 3 fits both (3 + 0 by 3, 3 + 1 by 4) and
        // gives 2; sequence 6 fits just type 1; sequence 4 fits neither and gives type 0.
        int32_t frequency1, offset1, frequency2, offset2;
        // When false, type 2 has no placement set. Its frequency of 1 would fit every sequence in
        // that row, so the types expected there show that an unset type is passed over.
        bool bType2;
        int32_t instances;
        std::vector<int32_t> types;
    } rows[] = {
        {"both types", 3, 0, 4, 1, true, 9, {1, 0, 0, 2, 0, 0, 1, 2, 0}},
        {"type 1 every other", 2, 1, 1, 0, false, 6, {0, 1, 0, 1, 0, 1}},
        // A frequency below 1 never chooses its type.
        {"frequency 0", 0, 0, -3, 0, true, 4, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bench = std::make_unique<testsupport::EnemyBench>(engine);
        int32_t spawnerUid = 0, mixerUid = 0;
        PlacementBench world(*bench, [&](LevelBuilder& b) {
            EditorEnemy* types[3] = {b.add<EditorQuobling>(), b.add<EditorQuoblingScuba>(), b.add<EditorQuoblin>()};
            auto* mixer = b.add<EditorEnemyMixer>(V3(10.0f, 20.0f, 0.0f));
            for (int t = 0; t < 3; ++t)
                if (t < 2 || row.bType2) mixer->pEnemyType[t].set(types[t]);
            mixer->spawnFrequency1 = row.frequency1;
            mixer->spawnOffset1 = row.offset1;
            mixer->spawnFrequency2 = row.frequency2;
            mixer->spawnOffset2 = row.offset2;
            // The timing and the navigator are set on the mixer alone, so finding them on an enemy
            // shows that they came from the mixer and not from the chosen type.
            mixer->autofire_minFireSeparation = 3.0;
            b.navigatorFor(mixer)->loopMode = 1;
            auto* spawner = b.add<EditorEnemySpawner>();
            spawner->pContainedEnemy.set(mixer);
            spawner->instancesToSpawn = row.instances;
            spawner->initialDelay = 100.0;
            spawnerUid = spawner->editorObjectUID;
            mixerUid = mixer->editorObjectUID;
        });
        world.fire(spawnerUid);
        for (int i = 0; i < 2; ++i) {
            auto* queue =
                dynamic_cast<EnemyQueueTimed*>(world.object<EditorEnemySpawner>(i, spawnerUid)->findSpawnedObject(0));
            ASSERT_NE(queue, nullptr);
            auto* mixer = world.object<EditorEnemyMixer>(i, mixerUid);
            const std::vector<ZeqBase*> held = heldBy(queue);
            // Asserted before the loop, because row.types is indexed by the position in the queue.
            ASSERT_EQ(held.size(), row.types.size()) << i;
            for (size_t s = 0; s < held.size(); ++s) {
                // The class shows the type, numbered as in the types array above: a Quoblin is 2,
                // a QuoblingScuba is 1 and what is left is 0.
                const int32_t type = dynamic_cast<Quoblin*>(held[s])         ? 2
                                     : dynamic_cast<QuoblingScuba*>(held[s]) ? 1
                                                                             : 0;
                EXPECT_EQ(type, row.types[s]) << i << " sequence " << s;
                // Both the mixer and the chosen placement record it; the mixer's timing and
                // navigator apply.
                EXPECT_EQ(mixer->findSpawnedObject(static_cast<int32_t>(s)), held[s]);
                EXPECT_EQ(mixer->type(type)->findSpawnedObject(static_cast<int32_t>(s)), held[s]);
                auto* enemy = static_cast<Enemy*>(held[s]);
                EXPECT_EQ(enemy->fireIntervalMin, 3.0);
                EXPECT_EQ(enemy->getNavigator()->loopMode, 1);
            }
        }
        bench->game->expectSameObjects();
        bench.reset();
    }
}

} // namespace enemy_placement_test
