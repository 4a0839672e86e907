// One trigger fired by the server inside a call that every peer runs: each peer builds the same
// group, mixed stream, turret and carrier, with their queues, groups, navigator programs and
// creatures' outfits under the same ids, while only the firing travels; and the boss placements
// put their boss on every peer.
#include "game/enemies/NavEnemy.h"
#include "game/enemies/bosses/cave/BossCaveSpitter.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/level/placements/EditorBossCave.h"
#include "game/level/placements/EditorBossJellyfish.h"
#include "game/level/placements/EditorChaingun.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/placements/EditorPlainEnemy.h"
#include "game/level/placements/EditorQuoblin.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "tests/game/level/placements/EnemyPlacementBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace enemy_placement_test
{

using EnemyPlacementFormationTest = EnemyBenchTest;

// Fires one trigger whose four slots cover different kinds of spawning, then compares the peers as
// whole object sets and through builtState. The sent calls are checked as well, because equal
// objects alone wouldn't show whether a peer built them itself or was sent them.
TEST_F(EnemyPlacementFormationTest, OneTriggerBuildsTheSameFormationOnEveryPeer)
{
    // The uids are carried out of the fill function because world.object takes one to find a given
    // peer's own copy of that placement.
    int32_t triggerUid = 0, groupUid = 0;
    PlacementBench world(*bench, [&](LevelBuilder& b) {
        // A group of a creature and a young one, each with its own navigator.
        auto* creature = b.add<EditorQuoblin>(V3(-60.0f, 40.0f, 0.0f));
        creature->torsoStyle = 2;
        creature->faceStyle = 1;
        creature->lookAt = 1;
        b.navigatorFor(creature)->pCommand[0].set(b.add<TestFixedPointEditor>());
        auto* young = b.add<EditorQuobling>(V3(60.0f, 40.0f, 0.0f));
        EditorNavigator* youngNav = b.navigatorFor(young);
        youngNav->bAddKillCommandAtEnd = true;
        auto* hold = b.add<TestFixedPointEditor>();
        hold->duration = 100.0;
        youngNav->pCommand[0].set(hold);
        auto* group = b.add<EditorEnemyGroup>();
        // The slot order matters: the leader's members are checked below in this order.
        group->pMember[0].set(creature);
        group->pMember[1].set(young);
        // A spawner of a mixed stream.
        auto* mixer = b.add<EditorEnemyMixer>();
        mixer->pEnemyType[0].set(b.add<EditorQuoblingScuba>());
        mixer->pEnemyType[1].set(b.add<EditorQuoblinArmored>());
        // A frequency of 2 lets type 1 take every second sequence, so the 4 instances hold both
        // types.
        mixer->spawnFrequency1 = 2;
        b.navigatorFor(mixer)->pCommand[1].set(b.add<TestFixedPointEditor>());
        auto* spawner = b.add<EditorEnemySpawner>();
        spawner->pContainedEnemy.set(mixer);
        spawner->instancesToSpawn = 4;
        spawner->initialDelay = 0.25;
        // The bounds differ, so the level alone doesn't fix the delay; expectSameRandom below
        // guards against peers that draw differently.
        spawner->separationDelayMin = 0.5;
        spawner->separationDelayMax = 1.5;
        // A turret and a carrier.
        auto* turret = b.add<EditorChaingun>(V3(0.0f, 80.0f, 0.0f));
        turret->burstCount = 4;
        turret->initialHeading = 1.0f;
        turret->initialDelay = 0.5;
        b.navigatorFor(turret);
        auto* carrier = b.add<EditorPlainEnemy>();
        b.navigatorFor(carrier)->loopMode = 2;
        EditorTriggerPoint* trigger = b.trigger();
        EditorEnemy* slots[] = {group, spawner, turret, carrier};
        for (int s = 0; s < 4; ++s)
            trigger->pSpawned[s].set(slots[s]);
        triggerUid = trigger->editorObjectUID;
        groupUid = group->editorObjectUID;
    });
    // Taken before the firing, so that objects which exist already aren't counted as spawned.
    const size_t before = bench->game->objects(Peer::SERVER).size();
    // Calls sent while the bench and the level were set up would otherwise be counted in with the
    // firing.
    bench->game->clearSentCalls();
    world.fire(triggerUid);
    bench->step(4);

    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    // Without a lower bound the comparison of the peers would also pass if both had spawned
    // nothing.
    EXPECT_GT(bench->game->objects(Peer::SERVER).size(), before + 10);
    EXPECT_EQ(builtState(*bench, Peer::SERVER), builtState(*bench, Peer::CLIENT));
    // Only the firing travels: every peer made its objects and calls itself.
    for (const char* cls : {"RPCQuoblinConstruct", "RPCEnemyQueueTimedAdd", "RPCNavEnemyAddMember",
                            "RPCNavigatorAddCommand", "RPCChaingunConstruct"})
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, cls).empty()) << cls;
    // One call for the four slots together: the firing isn't sent once for each spawned placement.
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCPlacementTestFire").size(), 1u);

    // The group's leader holds both members, in member order, on every peer.
    for (int i = 0; i < 2; ++i) {
        // The firing starts at sequence 0, so the group's leader is recorded there.
        auto* leader = dynamic_cast<NavEnemy*>(world.object<EditorEnemyGroup>(i, groupUid)->findSpawnedObject(0));
        ASSERT_NE(leader, nullptr);
        std::vector<Enemy*> members;
        leader->forEachMember([&](Enemy* m) { members.push_back(m); });
        // Asserted rather than expected, because the lines below index both members.
        ASSERT_EQ(members.size(), 2u) << i;
        EXPECT_NE(dynamic_cast<Quoblin*>(members[0]), nullptr);
        EXPECT_NE(dynamic_cast<Quobling*>(members[1]), nullptr);
        // The torsoStyle of 2 set on the placement has to arrive as the creature's bodyStyle.
        EXPECT_EQ(static_cast<Quoblin*>(members[0])->bodyStyle, 2);
    }
}

// The bosses share one trigger, so both are built within a single firing, and a difference between
// the peers in objects or random draws would show in the comparisons.
TEST_F(EnemyPlacementFormationTest, TheBossPlacementsPutTheirBossOnEveryPeer)
{
    int32_t triggerUid = 0, jellyUid = 0, caveUid = 0;
    PlacementBench world(*bench, [&](LevelBuilder& b) {
        auto* jelly = b.add<EditorBossJellyfish>(V3(120.0f, 0.0f, 0.0f));
        b.navigatorFor(jelly);
        auto* cave = b.add<EditorBossCave>(V3(-120.0f, 0.0f, 0.0f));
        b.navigatorFor(cave);
        EditorTriggerPoint* trigger = b.trigger();
        trigger->pSpawned[0].set(jelly);
        trigger->pSpawned[1].set(cave);
        triggerUid = trigger->editorObjectUID;
        jellyUid = jelly->editorObjectUID;
        caveUid = cave->editorObjectUID;
    });
    world.fire(triggerUid);
    // The comparison comes after four steps, so it covers what the bosses do once running as well
    // as how they were built.
    bench->step(4);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    EXPECT_EQ(builtState(*bench, Peer::SERVER), builtState(*bench, Peer::CLIENT));
    // Equal peers could still both lack the boss, hence the look at the type of what each peer's
    // placement recorded.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(
            dynamic_cast<BossJellyfishScripted*>(world.object<EditorBossJellyfish>(i, jellyUid)->findSpawnedObject(0)),
            nullptr)
            << i;
}

} // namespace enemy_placement_test
