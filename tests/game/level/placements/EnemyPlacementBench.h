// What the enemy placements' tests on the two-peer bench share: a level with a rail that every
// peer builds alike, the server's firing of a placement or a trigger inside a call that every peer
// runs, a command kind that sets a duration and a ramp of its own, and what each peer built. The
// command kind and the call register once for the program, in EnemyPlacementTest.cpp.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/navigation/EditorNavCommand.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/level/placements/EditorEnemy.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"

#include <functional>
#include <map>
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
inline std::map<const NetRoleBase*, int32_t>& sequenceAfter()
{
    static std::map<const NetRoleBase*, int32_t> values;
    return values;
}

// Where each peer's world camera saw a level point when it fired (the rail moves the level's camera
// on), and the point.
inline std::map<const NetRoleBase*, V3>& worldPointAtFiring()
{
    static std::map<const NetRoleBase*, V3> values;
    return values;
}
inline V3 levelPointToConvert;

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
inline std::vector<ZeqBase*> heldBy(const Enemy* queue)
{
    std::vector<ZeqBase*> held;
    queue->forEachHeldObject([&](ZeqBase* o) { held.push_back(o); });
    return held;
}

// Everything a peer's calls built that the other must have built alike: per registered object,
// its class, and for enemies their navigator's program, their group, and a creature's outfit.
inline std::string builtState(testsupport::EnemyBench& bench, Peer peer)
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

} // namespace enemy_placement_test
