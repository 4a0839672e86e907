// What a placement gives the enemy it spawns, alike on every peer: the navigator queues its
// command slots in order, sends a command's duration and ramp only when they are set and stands
// the enemy at the placement's point, turned into the world's space; the placement's autofire
// timing is copied only when its minimum is above zero.
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/placements/EditorPlainEnemy.h"
#include "game/level/placements/EditorQuobling.h"
#include "tests/game/level/placements/EnemyPlacementBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace enemy_placement_test
{

using EnemyPlacementNavigatorTest = EnemyBenchTest;

// Each row fires a trigger for a carrier and a placement, then compares on both peers the
// navigator's queue with the two commands recorded by their own placements. Comparing pointers
// shows that the queue holds the very commands those slots made.
TEST_F(EnemyPlacementNavigatorTest, TheNavigatorQueuesItsSlotsAndSendsOnlyWhatIsSet)
{
    const struct {
        const char* name;
        int32_t loopMode;
        bool bKill;
        double duration;       // of the command in slot 2
        int32_t interpolation; // of the command in slot 2
        // In these rows a kill is queued when it is asked for and loopMode is 0. The looping row
        // asks for it too and gets none.
        bool bKillQueued;
        // A duration of -1 and a ramp of 0 count as not set, which leaves the values of the
        // command's kind. A duration of 0 does count as set: the looping row expects 0.0 and not
        // KIND_DURATION.
        double durationSent;
        int32_t rampSent;
    } rows[] = {
        {"kill at the end", 0, true, -1.0, 0, true, TestFixedPointEditor::KIND_DURATION,
         TestFixedPointEditor::KIND_RAMP},
        {"looping, no kill", 1, true, 0.0, 4, false, 0.0, 4},
        {"no kill asked", 0, false, 2.5, 17, false, 2.5, 17},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new bench for each row keeps the spawns of the row before out of the checks, which
        // look things up at sequence 0.
        bench = std::make_unique<testsupport::EnemyBench>(engine);
        const V3 at(120.0f, -40.0f, 0.0f);
        int32_t placementUid = 0, firstUid = 0, secondUid = 0, triggerUid = 0, carrierUid = 0;
        PlacementBench world(*bench, [&](LevelBuilder& b) {
            auto* carrier = b.add<EditorPlainEnemy>();
            b.navigatorFor(carrier);
            auto* placement = b.add<EditorQuobling>(at);
            EditorNavigator* nav = b.navigatorFor(placement);
            nav->loopMode = row.loopMode;
            nav->orientation = 3;
            nav->bAddKillCommandAtEnd = row.bKill;
            auto* first = b.add<TestFixedPointEditor>();
            first->duration = 100.0;
            // Gives the first command a parent; the second is left without one, so a row covers
            // both outcomes.
            first->pAttachedFormation.set(carrier);
            auto* second = b.add<TestFixedPointEditor>();
            second->duration = row.duration;
            second->influenceInterpolation = row.interpolation;
            nav->pCommand[0].set(first);
            // Slot 1 stays empty, so the row also shows that a gap is passed over and doesn't end
            // the queue.
            nav->pCommand[2].set(second);
            // Stored, never queued.
            nav->pCommand[9].set(b.add<TestFixedPointEditor>());
            EditorTriggerPoint* trigger = b.trigger();
            // The carrier has the earlier slot and is spawned by the same firing: its enemy is
            // what the placement's first command attaches to.
            trigger->pSpawned[0].set(carrier);
            trigger->pSpawned[1].set(placement);
            placementUid = placement->editorObjectUID;
            firstUid = first->editorObjectUID;
            secondUid = second->editorObjectUID;
            triggerUid = trigger->editorObjectUID;
            carrierUid = carrier->editorObjectUID;
        });
        // Set before the firing, since the world point checked below is the one that holds at that
        // moment.
        levelPointToConvert = at;
        world.fire(triggerUid);
        for (int i = 0; i < 2; ++i) {
            auto* quobling =
                dynamic_cast<Quobling*>(world.object<EditorQuobling>(i, placementUid)->findSpawnedObject(0));
            ASSERT_NE(quobling, nullptr) << i;
            Navigator* nav = quobling->getNavigator();
            EXPECT_EQ(nav->loopMode, row.loopMode);
            EXPECT_EQ(nav->orientationMode, 3);
            std::vector<ZeqBase*> queued;
            // The navigator's commands are its children, linked through next, so this walk gives
            // them in queue order.
            for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                queued.push_back(c);
            auto* first = dynamic_cast<NavCommand*>(world.object<EditorNavCommand>(i, firstUid)->findSpawnedObject(0));
            auto* second =
                dynamic_cast<NavCommand*>(world.object<EditorNavCommand>(i, secondUid)->findSpawnedObject(0));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            // Slots 0 and 2 give two commands and the kill a third; slot 9 would add one more if
            // it were queued.
            ASSERT_EQ(queued.size(), row.bKillQueued ? 3u : 2u) << i;
            EXPECT_EQ(queued[0], first);
            EXPECT_EQ(queued[1], second);
            if (row.bKillQueued) {
                EXPECT_NE(dynamic_cast<NavKill*>(queued[2]), nullptr);
            }
            EXPECT_EQ(first->duration, 100.0);
            // The attached formation names a placement, but the parent is the enemy which that
            // placement spawned on the same peer.
            EXPECT_EQ(first->getParentObject(), world.object<EditorPlainEnemy>(i, carrierUid)->findSpawnedObject(0));
            EXPECT_EQ(second->duration, row.durationSent);
            EXPECT_EQ(second->influenceInterpolation, row.rampSent);
            EXPECT_EQ(second->getParentObject(), nullptr);
            // The enemy stands at the placement's point, turned from the level's space into the world's.
            auto* start = dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand());
            ASSERT_NE(start, nullptr) << i;
            // The point is looked up by the peer's own role, so each peer is compared with its own
            // conversion.
            const V3 expected = worldPointAtFiring().at(&bench->game->role(PlacementBench::PEERS[i]));
            EXPECT_FLOAT_EQ(start->position.x, expected.x) << i;
            EXPECT_FLOAT_EQ(start->position.y, expected.y) << i;
        }
        bench->game->expectSameObjects();
        bench.reset();
    }
}

// Two placements differ just in their minimum, 0 and 0.001, so the outcome hangs on that value and
// not on the other settings.
TEST_F(EnemyPlacementNavigatorTest, AutofireIsCopiedOnlyWhenItsMinimumIsAboveZero)
{
    int32_t zeroUid = 0, smallUid = 0;
    PlacementBench world(*bench, [&](LevelBuilder& b) {
        for (double minimum : {0.0, 0.001}) {
            auto* p = b.add<EditorQuobling>();
            b.navigatorFor(p);
            p->autofire_minFireSeparation = minimum;
            p->autofire_maxFireSeparation = 4.0;
            p->autofire_firstFireSeparation = 0.5;
            p->autofire_burstCount = 3;
            p->autofire_burstSeparation = 0.25;
            p->autofire_autoAttackType = 7;
            (minimum == 0.0 ? zeroUid : smallUid) = p->editorObjectUID;
        }
    });
    // The class's own timing, as a plain construct call gives it.
    auto* plain = bench->spawn<Quobling>();
    // Read from a spawned enemy rather than written as numbers, so a change to the class's timing
    // doesn't break the test.
    const double classMinimum = plain->fireIntervalMin, classMaximum = plain->fireIntervalMax;
    const int32_t classBurst = plain->shotsPerBurst, classAttack = plain->fireParameter;
    world.fire(zeroUid);
    world.fire(smallUid);
    for (int i = 0; i < 2; ++i) {
        auto* kept = static_cast<Enemy*>(world.object<EditorQuobling>(i, zeroUid)->findSpawnedObject(0));
        // A minimum of 0 switches off more than itself: the maximum of 4.0, the burst of 3 and the
        // attack type 7 are dropped along with it.
        EXPECT_EQ(kept->fireIntervalMin, classMinimum);
        EXPECT_EQ(kept->fireIntervalMax, classMaximum);
        EXPECT_EQ(kept->shotsPerBurst, classBurst);
        EXPECT_EQ(kept->fireParameter, classAttack);
        auto* copied = static_cast<Enemy*>(world.object<EditorQuobling>(i, smallUid)->findSpawnedObject(0));
        // Some settings have other names on the enemy: firstFireSeparation becomes fireFirstDelay,
        // burstSeparation becomes burstShotInterval and autoAttackType becomes fireParameter.
        EXPECT_EQ(copied->fireIntervalMin, 0.001);
        EXPECT_EQ(copied->fireIntervalMax, 4.0);
        EXPECT_EQ(copied->fireFirstDelay, 0.5);
        EXPECT_EQ(copied->shotsPerBurst, 3);
        EXPECT_EQ(copied->burstShotInterval, 0.25);
        EXPECT_EQ(copied->fireParameter, 7);
    }
}

} // namespace enemy_placement_test
