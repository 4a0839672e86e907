// Enemy placements on the two-peer bench: every peer reads the same level, the server fires a
// placement (or a trigger) inside a call that every peer runs, and each peer builds the same
// enemies, queues, groups and navigator programs under the same ids. The spawn sequence steps
// along a spawner's instances and the mixer chooses by it; the navigator queues its slots in
// order, sends durations and ramps only when set and stands the enemy at the placement's point.
// Each placement wears its picture or icon, and the creature previews its body frame. Then the
// level checks that keep a level from stopping the game.
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Skin.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/bosses/cave/BossCaveSpitter.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/navigation/EditorNavCommand.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/level/placements/EditorBossCave.h"
#include "game/level/placements/EditorBossJellyfish.h"
#include "game/level/placements/EditorChaingun.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/placements/EditorPlainEnemy.h"
#include "game/level/placements/EditorQuoblin.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace enemy_placement_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// A command kind as the command editors make theirs: a fixed point that sets a duration and a
// ramp of its own first, so that what the base sends (or leaves alone) shows.
class TestFixedPointEditor : public EditorNavCommand
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr double KIND_DURATION = 70.0;
    static constexpr int32_t KIND_RAMP = 5;

    NavCommand* spawnInGameNavCommandPartial(int32_t& sequence) override
    {
        auto* command = new NavFixedPoint;
        NetRoleBase::current()->registerObject(command, 0);
        command->setup(position, 0.0f);
        command->setDuration(KIND_DURATION);
        command->setRamp(KIND_RAMP, 2.0f);
        command->netCallPostReplicate();
        command->netCallPostReplicateTree();
        runtime_addSpawnedObject(sequence, command);
        return command;
    }
    bool createsCommand() const override { return true; }
};

// What each peer's spawn left as the caller's sequence.
std::map<const NetRoleBase*, int32_t>& sequenceAfter()
{
    static std::map<const NetRoleBase*, int32_t> values;
    return values;
}

// Where each peer's world camera saw a level point when it fired (the rail moves the level's camera
// on), and the point.
std::map<const NetRoleBase*, V3>& worldPointAtFiring()
{
    static std::map<const NetRoleBase*, V3> values;
    return values;
}
V3 levelPointToConvert;

// What the level-playing wave does with a trigger, or a trigger's step for one placement with a
// given sequence: on every peer.
class RPCPlacementTestFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlacementTestFire(ZeqBase* gc = nullptr, int32_t id = 0, int32_t from = 0)
        : RPC(true, true, false, gc), uid(id), sequence(from)
    {
    }
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
        packet.doVarInt(sequence);
    }
    void execute() override
    {
        EditorLevel* level = EditorLevel::current();
        if (!level) return;
        if (GameController* gc = GameController::current())
            worldPointAtFiring()[NetRoleBase::current()] = gc->worldContext->convertPositionFrom(
                level, levelPointToConvert.x, levelPointToConvert.y, levelPointToConvert.z);
        if (EditorTriggerPoint* trigger =
                EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level->triggerList, uid)) {
            trigger->fire();
            return;
        }
        auto* placement = dynamic_cast<A99Object*>(level->findReferencedObject(uid));
        if (!placement) return;
        int32_t s = sequence;
        if (ZeqBase* made = placement->spawnInGameObject(s)) placement->getSpawnedObjectList()->netAddChild(made);
        sequenceAfter()[NetRoleBase::current()] = s;
    }
    int32_t uid;
    int32_t sequence;
};

ZEQ_REGISTER_CLASS(TestFixedPointEditor, EditorNavCommand);
ZEQ_REGISTER_CLASS(RPCPlacementTestFire, RPC);

// A level with a rail, built alike on every peer by `fill`, which files placements in the misc
// list with fresh UIDs.
struct LevelBuilder {
    explicit LevelBuilder(EditorLevel* l) : level(l)
    {
        level->createLayers();
        for (int i = 0; i < 2; ++i) {
            auto* node = new EditorCameraRailNode;
            node->position = V3(0.0f, 100.0f * i, 0.0f);
            node->nodeType = 2 * i;
            node->editorObjectUID = nextUid++;
            level->cameraRailNodeList->addChild(node);
        }
    }
    template <class T> T* add(const V3& at = V3())
    {
        auto* o = new T;
        o->editorObjectUID = nextUid++;
        o->position = at;
        level->miscList->addChild(o);
        return o;
    }
    EditorTriggerPoint* trigger()
    {
        auto* t = new EditorTriggerPoint;
        t->editorObjectUID = nextUid++;
        level->triggerList->addChild(t);
        return t;
    }
    EditorNavigator* navigatorFor(EditorEnemy* placement)
    {
        auto* nav = add<EditorNavigator>();
        placement->pNavigator.set(nav);
        return nav;
    }
    EditorLevel* level;
    int32_t nextUid = 100;
};

// Peers and their levels, read alike, and the firing of the server.
struct PlacementBench {
    explicit PlacementBench(testsupport::EnemyBench& b, const std::function<void(LevelBuilder&)>& fill) : bench(b)
    {
        testsupport::addCreatureResources(*bench.game, 0);
        bench.addContent({"chaingunBase", "chaingunAnim", "tubePop"});
        for (int i = 0; i < 2; ++i)
            bench.game->on(PEERS[i], [&] {
                levels[i] = new EditorLevel;
                LevelBuilder builder(levels[i]);
                fill(builder);
                levels[i]->postLoad();
                bench.gc(PEERS[i])->adoptLevel(levels[i]);
            });
        sequenceAfter().clear();
        worldPointAtFiring().clear();
    }
    void fire(int32_t uid, int32_t sequence = 0)
    {
        bench.onServer([&] { RPCPlacementTestFire(bench.gc(Peer::SERVER), uid, sequence).call(); });
        bench.step();
    }
    template <class T> T* object(int i, int32_t uid) const
    {
        return dynamic_cast<T*>(levels[i]->findReferencedObject(uid));
    }
    int32_t after(int i) const { return sequenceAfter().at(&bench.game->role(PEERS[i])); }

    static constexpr Peer PEERS[2] = {Peer::SERVER, Peer::CLIENT};
    testsupport::EnemyBench& bench;
    EditorLevel* levels[2] = {};
};

// The held objects of a queue, in the order they will leave.
std::vector<ZeqBase*> heldBy(const Enemy* queue)
{
    std::vector<ZeqBase*> held;
    queue->forEachHeldObject([&](ZeqBase* o) { held.push_back(o); });
    return held;
}

// Everything a peer's calls built that the other must have built alike: per registered object,
// its class, and for enemies their navigator's program, their group, and a creature's outfit.
std::string builtState(testsupport::EnemyBench& bench, Peer peer)
{
    std::ostringstream out;
    for (const testsupport::ObjectEntry& e : bench.game->objects(peer)) {
        out << e.id << ' ' << e.className;
        ZeqBase* o = bench.game->role(peer).lookupObject(e.id);
        if (auto* enemy = dynamic_cast<Enemy*>(o)) {
            out << " leader=" << (enemy->getGroupLeader() ? enemy->getGroupLeader()->objectUID : 0);
            out << " fire=" << enemy->fireIntervalMin << '/' << enemy->fireParameter;
            if (Navigator* nav = enemy->getNavigator()) {
                out << " nav=" << nav->objectUID << " loop=" << nav->loopMode << " orient=" << nav->orientationMode;
                for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                    out << " cmd=" << c->objectUID;
            }
            for (ZeqBase* held : heldBy(enemy))
                out << " held=" << held->objectUID;
        }
        if (auto* q = dynamic_cast<Quoblin*>(o))
            out << " body=" << q->bodyStyle << ':' << q->bodyFrame << " face=" << q->faceStyle
                << " look=" << q->lookMode;
        if (auto* c = dynamic_cast<NavCommand*>(o))
            out << " duration=" << c->duration << " ramp=" << c->influenceInterpolation
                << " parent=" << (c->getParentObject() ? c->getParentObject()->objectUID : 0);
        out << '\n';
    }
    return out.str();
}

TEST_F(EnemyBenchTest, ASpawnerStepsTheSequenceAlongItsInstances)
{
    const struct {
        const char* name;
        bool bRevert;
        int32_t starting;
        int32_t callerSequence;
        int32_t instances;
        std::vector<int32_t> sequences; // of the creatures, in the queue's order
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
            auto* queue = dynamic_cast<EnemyQueueTimed*>(spawner->findSpawnedObject(row.callerSequence));
            ASSERT_NE(queue, nullptr) << i;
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

TEST_F(EnemyBenchTest, ANestedSpawnerLeavesTheSequenceWhereItsLastInstanceDid)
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
        EXPECT_EQ(inner->findSpawnedObject(1), nullptr) << i;
        EXPECT_EQ(world.object<EditorQuoblin>(i, creatureUid)->spawnedCount(), 4) << i;
        EXPECT_EQ(world.after(i), 4) << i;
    }
}

TEST_F(EnemyBenchTest, TheMixerChoosesItsTypeByTheSequence)
{
    const struct {
        const char* name;
        int32_t frequency1, offset1, frequency2, offset2;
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
            ASSERT_EQ(held.size(), row.types.size()) << i;
            for (size_t s = 0; s < held.size(); ++s) {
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

TEST_F(EnemyBenchTest, TheNavigatorQueuesItsSlotsAndSendsOnlyWhatIsSet)
{
    const struct {
        const char* name;
        int32_t loopMode;
        bool bKill;
        double duration;       // of the command in slot 2
        int32_t interpolation; // of the command in slot 2
        bool bKillQueued;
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
            first->pAttachedFormation.set(carrier);
            auto* second = b.add<TestFixedPointEditor>();
            second->duration = row.duration;
            second->influenceInterpolation = row.interpolation;
            nav->pCommand[0].set(first);
            nav->pCommand[2].set(second);
            // Stored, never queued.
            nav->pCommand[9].set(b.add<TestFixedPointEditor>());
            EditorTriggerPoint* trigger = b.trigger();
            trigger->pSpawned[0].set(carrier);
            trigger->pSpawned[1].set(placement);
            placementUid = placement->editorObjectUID;
            firstUid = first->editorObjectUID;
            secondUid = second->editorObjectUID;
            triggerUid = trigger->editorObjectUID;
            carrierUid = carrier->editorObjectUID;
        });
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
            for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                queued.push_back(c);
            auto* first = dynamic_cast<NavCommand*>(world.object<EditorNavCommand>(i, firstUid)->findSpawnedObject(0));
            auto* second =
                dynamic_cast<NavCommand*>(world.object<EditorNavCommand>(i, secondUid)->findSpawnedObject(0));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            ASSERT_EQ(queued.size(), row.bKillQueued ? 3u : 2u) << i;
            EXPECT_EQ(queued[0], first);
            EXPECT_EQ(queued[1], second);
            if (row.bKillQueued) {
                EXPECT_NE(dynamic_cast<NavKill*>(queued[2]), nullptr);
            }
            EXPECT_EQ(first->duration, 100.0);
            EXPECT_EQ(first->getParentObject(), world.object<EditorPlainEnemy>(i, carrierUid)->findSpawnedObject(0));
            EXPECT_EQ(second->duration, row.durationSent);
            EXPECT_EQ(second->influenceInterpolation, row.rampSent);
            EXPECT_EQ(second->getParentObject(), nullptr);
            // The enemy stands at the placement's point, turned from the level's space into the world's.
            auto* start = dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand());
            ASSERT_NE(start, nullptr) << i;
            const V3 expected = worldPointAtFiring().at(&bench->game->role(PlacementBench::PEERS[i]));
            EXPECT_FLOAT_EQ(start->position.x, expected.x) << i;
            EXPECT_FLOAT_EQ(start->position.y, expected.y) << i;
        }
        bench->game->expectSameObjects();
        bench.reset();
    }
}

TEST_F(EnemyBenchTest, AutofireIsCopiedOnlyWhenItsMinimumIsAboveZero)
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
    const double classMinimum = plain->fireIntervalMin, classMaximum = plain->fireIntervalMax;
    const int32_t classBurst = plain->shotsPerBurst, classAttack = plain->fireParameter;
    world.fire(zeroUid);
    world.fire(smallUid);
    for (int i = 0; i < 2; ++i) {
        auto* kept = static_cast<Enemy*>(world.object<EditorQuobling>(i, zeroUid)->findSpawnedObject(0));
        EXPECT_EQ(kept->fireIntervalMin, classMinimum);
        EXPECT_EQ(kept->fireIntervalMax, classMaximum);
        EXPECT_EQ(kept->shotsPerBurst, classBurst);
        EXPECT_EQ(kept->fireParameter, classAttack);
        auto* copied = static_cast<Enemy*>(world.object<EditorQuobling>(i, smallUid)->findSpawnedObject(0));
        EXPECT_EQ(copied->fireIntervalMin, 0.001);
        EXPECT_EQ(copied->fireIntervalMax, 4.0);
        EXPECT_EQ(copied->fireFirstDelay, 0.5);
        EXPECT_EQ(copied->shotsPerBurst, 3);
        EXPECT_EQ(copied->burstShotInterval, 0.25);
        EXPECT_EQ(copied->fireParameter, 7);
    }
}

TEST_F(EnemyBenchTest, OneTriggerBuildsTheSameFormationOnEveryPeer)
{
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
        group->pMember[0].set(creature);
        group->pMember[1].set(young);
        // A spawner of a mixed stream.
        auto* mixer = b.add<EditorEnemyMixer>();
        mixer->pEnemyType[0].set(b.add<EditorQuoblingScuba>());
        mixer->pEnemyType[1].set(b.add<EditorQuoblinArmored>());
        mixer->spawnFrequency1 = 2;
        b.navigatorFor(mixer)->pCommand[1].set(b.add<TestFixedPointEditor>());
        auto* spawner = b.add<EditorEnemySpawner>();
        spawner->pContainedEnemy.set(mixer);
        spawner->instancesToSpawn = 4;
        spawner->initialDelay = 0.25;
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
    const size_t before = bench->game->objects(Peer::SERVER).size();
    bench->game->clearSentCalls();
    world.fire(triggerUid);
    bench->step(4);

    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    EXPECT_GT(bench->game->objects(Peer::SERVER).size(), before + 10);
    EXPECT_EQ(builtState(*bench, Peer::SERVER), builtState(*bench, Peer::CLIENT));
    // Only the firing travels: every peer made its objects and calls itself.
    for (const char* cls : {"RPCQuoblinConstruct", "RPCEnemyQueueTimedAdd", "RPCNavEnemyAddMember",
                            "RPCNavigatorAddCommand", "RPCChaingunConstruct"})
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, cls).empty()) << cls;
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCPlacementTestFire").size(), 1u);

    // The group's leader holds both members, in member order, on every peer.
    for (int i = 0; i < 2; ++i) {
        auto* leader = dynamic_cast<NavEnemy*>(world.object<EditorEnemyGroup>(i, groupUid)->findSpawnedObject(0));
        ASSERT_NE(leader, nullptr);
        std::vector<Enemy*> members;
        leader->forEachMember([&](Enemy* m) { members.push_back(m); });
        ASSERT_EQ(members.size(), 2u) << i;
        EXPECT_NE(dynamic_cast<Quoblin*>(members[0]), nullptr);
        EXPECT_NE(dynamic_cast<Quobling*>(members[1]), nullptr);
        EXPECT_EQ(static_cast<Quoblin*>(members[0])->bodyStyle, 2);
    }
}

TEST_F(EnemyBenchTest, TheBossPlacementsPutTheirBossOnEveryPeer)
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
    bench->step(4);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    EXPECT_EQ(builtState(*bench, Peer::SERVER), builtState(*bench, Peer::CLIENT));
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(
            dynamic_cast<BossJellyfishScripted*>(world.object<EditorBossJellyfish>(i, jellyUid)->findSpawnedObject(0)),
            nullptr)
            << i;
}

TEST_F(EnemyBenchTest, EachPlacementWearsItsPictureOrIconAndTheCreaturePreviewsItsBodyFrame)
{
    bench->addContent({"editor_icons", "quobling", "quoblingScuba", "chaingunBase", "bossCave", "bossJellyfish",
                       "quoblinBodyZigzag"});
    auto skinNamed = [](const char16_t* name) { return zeq->pResourceManager->find<Skin>(false, name); };
    const struct {
        const char* what;
        std::function<EditorObject*()> make;
        bool bIcon; // the editor's icon rather than the drawn picture
        const char16_t* skin;
    } rows[] = {
        {"young creature", [] { return new EditorQuobling; }, false, u"quobling:0"},
        {"young diver", [] { return new EditorQuoblingScuba; }, false, u"quoblingScuba:0"},
        {"carrier", [] { return new EditorPlainEnemy; }, false, u"editor_icons:23"},
        {"turret", [] { return new EditorChaingun; }, false, u"chaingunBase:0"},
        {"cave boss", [] { return new EditorBossCave; }, false, u"bossCave:0"},
        {"jellyfish boss", [] { return new EditorBossJellyfish; }, false, u"bossJellyfish:0"},
        {"mixer", [] { return new EditorEnemyMixer; }, true, u"editor_icons:10"},
        {"timed spawner", [] { return new EditorEnemySpawner; }, true, u"editor_icons:11"},
        {"keep-N spawner", [] { return new EditorSpawnerN; }, true, u"editor_icons:24"},
        {"group", [] { return new EditorEnemyGroup; }, true, u"editor_icons:25"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<EditorObject> placement(row.make());
        ASSERT_NE(skinNamed(row.skin), nullptr);
        EXPECT_EQ(row.bIcon ? placement->editorSkin : placement->pSkin, skinNamed(row.skin));
    }

    // The creature shows frame subSkin of its body sheet; a frame the sheet lacks shows nothing.
    const size_t from = engine.logLines().size();
    EditorQuoblin creature;
    const struct {
        int32_t subSkin;
        const char16_t* frame; // nullptr: nothing
    } frames[] = {{0, u"quoblinBodyZigzag:0"}, {5, u"quoblinBodyZigzag:5"}, {64, nullptr}, {-1, nullptr}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.subSkin);
        creature.subSkin = f.subSkin;
        creature.refresh();
        EXPECT_EQ(creature.pSkin, f.frame ? skinNamed(f.frame) : nullptr);
    }
    EXPECT_TRUE(bench->missingResources(from).empty());
}

// ---- The level's checks ----

// A checked level's error and warning lines.
struct CheckResult {
    std::vector<std::string> errors, warnings;
    bool has(const std::vector<std::string>& lines, const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

CheckResult checkLevel(const std::function<void(LevelBuilder&)>& fill)
{
    std::unique_ptr<EditorLevel> level(new EditorLevel);
    LevelBuilder b(level.get());
    fill(b);
    // What a file of the level holds, in the file's order.
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    ObjectPacket reading(PACKET_OBJECTS | PACKET_FILEFORM, file.data(), file.getLength());
    reading.bFromFile = true;
    UString reason;
    std::unique_ptr<ZeqBase> read(LevelFile::readGraph(reading, reason));
    CheckResult result;
    if (!read) {
        result.errors.push_back(wideToUtf8(reason));
        return result;
    }
    std::vector<UString> warnings;
    for (const UString& e : LevelFile::check(read.get(), reading.getReadObjects(), &warnings))
        result.errors.push_back(wideToUtf8(e));
    for (const UString& w : warnings)
        result.warnings.push_back(wideToUtf8(w));
    return result;
}

TEST(EnemyPlacementCheckTest, LevelsThatWouldStopTheGameAreRefusedAndDoubtfulOnesWarned)
{
    const struct {
        const char* name;
        std::function<void(LevelBuilder&)> fill;
        const char* error;   // "" when the level passes
        const char* warning; // "" when none is looked for
    } rows[] = {
        {"a torso style outside 0 to 2", [](LevelBuilder& b) { b.add<EditorQuoblin>()->torsoStyle = 3; },
         "torsoStyle is 3, not 0 to 2", ""},
        {"a face style outside 0 to 3", [](LevelBuilder& b) { b.add<EditorQuoblin>()->faceStyle = -1; },
         "faceStyle is -1, not 0 to 3", ""},
        {"a look outside 0 to 2", [](LevelBuilder& b) { b.add<EditorQuoblin>()->lookAt = 3; }, "lookAt is 3", ""},
        {"an orientation outside 0 to 6", [](LevelBuilder& b) { b.add<EditorNavigator>()->orientation = 7; },
         "orientation is 7, not 0 to 6", ""},
        {"a loop mode outside 0 to 4", [](LevelBuilder& b) { b.add<EditorNavigator>()->loopMode = 5; },
         "loopMode is 5, not 0 to 4", ""},
        {"an easing outside 0 to 17", [](LevelBuilder& b) { b.add<EditorNavCommand>()->influenceInterpolation = 18; },
         "influenceInterpolation is 18, not 0 to 17", ""},
        {"a trigger naming a navigator",
         [](LevelBuilder& b) { b.trigger()->pSpawned[0].set(b.add<EditorNavigator>()); }, "which spawns nothing", ""},
        {"a trigger naming a command",
         [](LevelBuilder& b) { b.trigger()->pSpawned[4].set(b.add<TestFixedPointEditor>()); }, "pSpawned4 names @", ""},
        {"a trigger naming the abstract placement",
         [](LevelBuilder& b) { b.trigger()->pSpawned[0].set(b.add<EditorEnemy>()); }, "which spawns nothing", ""},
        {"a navigator naming the abstract command",
         [](LevelBuilder& b) { b.add<EditorNavigator>()->pCommand[8].set(b.add<EditorNavCommand>()); },
         "pCommand8 names @", ""},
        {"the tenth command slot is never used",
         [](LevelBuilder& b) { b.add<EditorNavigator>()->pCommand[9].set(b.add<EditorNavCommand>()); }, "", ""},
        {"a mixer without type 0",
         [](LevelBuilder& b) {
             auto* mixer = b.add<EditorEnemyMixer>();
             mixer->pEnemyType[1].set(b.add<EditorQuobling>());
         },
         "pEnemyType0 is not set", ""},
        {"a group naming the abstract group",
         [](LevelBuilder& b) { b.add<EditorEnemyGroup>()->pMember[3].set(b.add<EditorSpawnerGroup>()); },
         "pMember3 names @", ""},
        {"a spawner that holds itself",
         [](LevelBuilder& b) {
             auto* outer = b.add<EditorEnemySpawner>();
             auto* inner = b.add<EditorEnemyGroup>();
             inner->pMember[0].set(outer);
             outer->pContainedEnemy.set(inner);
         },
         "spawns itself again", ""},
        {"a spawn of too many enemies",
         [](LevelBuilder& b) {
             auto* inner = b.add<EditorSpawnerN>();
             inner->pContainedEnemy.set(b.add<EditorQuobling>());
             inner->instancesToSpawn = 200;
             auto* outer = b.add<EditorEnemySpawner>();
             outer->pContainedEnemy.set(inner);
             outer->instancesToSpawn = 200;
         },
         "more than 10000 enemies", ""},
        {"a group that starts far on",
         [](LevelBuilder& b) { b.add<EditorEnemyGroup>()->startingSpawnSequence = 20000; },
         "startingSpawnSequence is 20000", ""},
        {"a batching below 1", [](LevelBuilder& b) { b.add<EditorQuoblin>()->subSkinBatching = 0; }, "",
         "subSkinBatching is 0, which counts as 1"},
        {"a frequency below 1",
         [](LevelBuilder& b) {
             auto* mixer = b.add<EditorEnemyMixer>();
             mixer->pEnemyType[0].set(b.add<EditorQuobling>());
             mixer->pEnemyType[2].set(b.add<EditorQuobling>());
             mixer->spawnFrequency2 = 0;
         },
         "", "spawnFrequency2 is 0: type 2 is never chosen"},
        {"a spawner without its placement", [](LevelBuilder& b) { b.add<EditorSpawnerN>(); }, "",
         "pContainedEnemy is not set"},
        {"a placement without a navigator", [](LevelBuilder& b) { b.add<EditorChaingun>(); }, "",
         "no navigator: its enemy waits off screen at (0, -4096)"},
    };
    for (const auto& row : rows) {
        const CheckResult result = checkLevel(row.fill);
        if (*row.error) {
            EXPECT_TRUE(result.has(result.errors, row.error))
                << row.name << ": " << testing::PrintToString(result.errors);
        } else {
            EXPECT_TRUE(result.errors.empty()) << row.name << ": " << testing::PrintToString(result.errors);
        }
        if (*row.warning) {
            EXPECT_TRUE(result.has(result.warnings, row.warning))
                << row.name << ": " << testing::PrintToString(result.warnings);
        }
    }
    // A mixer's types take the mixer's navigator: no warning for them.
    const CheckResult mixed = checkLevel([](LevelBuilder& b) {
        auto* mixer = b.add<EditorEnemyMixer>();
        mixer->pEnemyType[0].set(b.add<EditorQuobling>());
        b.navigatorFor(mixer);
    });
    EXPECT_TRUE(mixed.errors.empty()) << testing::PrintToString(mixed.errors);
    EXPECT_TRUE(mixed.warnings.empty()) << testing::PrintToString(mixed.warnings);
}

TEST(EnemyPlacementCheckTest, TheBodyFrameStepsByBatchesOfTheSequence)
{
    EditorQuoblin placement;
    placement.subSkin = 2;
    placement.subSkinDelta = 1;
    placement.subSkinBatching = 2;
    const int32_t frames[] = {2, 2, 3, 3, 4};
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(placement.bodyFrameFor(s), frames[s]) << s;
    // A batching below 1 counts as 1; a negative delta steps back.
    placement.subSkinBatching = 0;
    placement.subSkinDelta = -3;
    EXPECT_EQ(placement.bodyFrameFor(4), 2 - 12);
}

} // namespace enemy_placement_test
