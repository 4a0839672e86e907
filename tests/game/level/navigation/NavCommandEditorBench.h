// What the navigation-command editors' tests share: a level with a rail whose placements and
// curves every peer builds alike, the server's firing of a trigger or of one placement inside a
// call that every peer runs, and the level points each peer took into its play world as it fired.
// The call registers once for the program, in NavCommandEditorsTest.cpp.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/V3.h"
#include "game/level/curves/EditorBezierPath.h"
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
#include <vector>

namespace nav_command_editors_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// Level points to take into each peer's play world at the moment it fires (the rail moves the
// level's camera on), and where they went, by peer.
inline std::vector<V3>& pointsToConvert()
{
    static std::vector<V3> points;
    return points;
}
inline std::map<const NetRoleBase*, std::vector<V3>>& convertedAtFiring()
{
    static std::map<const NetRoleBase*, std::vector<V3>> converted;
    return converted;
}

// The level-playing wave's firing of a trigger or of one placement: on every peer.
class RPCNavEditorTestFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavEditorTestFire(ZeqBase* gc = nullptr, int32_t id = 0) : RPC(true, true, false, gc), uid(id) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
    }
    void execute() override
    {
        EditorLevel* level = EditorLevel::current();
        if (!level) return;
        if (GameController* gc = GameController::current()) {
            std::vector<V3>& converted = convertedAtFiring()[NetRoleBase::current()];
            for (const V3& p : pointsToConvert())
                converted.push_back(gc->levelToWorld(p));
        }
        if (auto* trigger = EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level->triggerList, uid)) {
            trigger->fire();
            return;
        }
        auto* placement = dynamic_cast<A99Object*>(level->findReferencedObject(uid));
        if (!placement) return;
        int32_t sequence = 0;
        if (ZeqBase* made = placement->spawnInGameObject(sequence))
            placement->getSpawnedObjectList()->netAddChild(made);
    }
    int32_t uid;
};

// A level with a rail; `fill` files placements in the misc list and curves in the curve list.
struct NavLevel {
    explicit NavLevel(EditorLevel* l) : level(l)
    {
        level->createLayers();
        for (int i = 0; i < 2; ++i) {
            auto* node = new EditorCameraRailNode;
            node->position = V3(0.0f, 100.0f * i, 0.0f);
            node->nodeType = 2 * i;
            node->editorObjectUID = uid++;
            level->cameraRailNodeList->addChild(node);
        }
    }
    template <class T> T* add(const V3& at = V3())
    {
        auto* o = new T;
        o->editorObjectUID = uid++;
        o->position = at;
        level->miscList->addChild(o);
        return o;
    }
    EditorBezierPath* curve(const V3& at, const std::vector<V3>& points)
    {
        auto* c = new EditorBezierPath;
        c->editorObjectUID = uid++;
        c->position = at;
        for (const V3& p : points)
            c->appendVertex(p);
        c->refresh();
        level->bezierList->addChild(c);
        return c;
    }
    EditorNavigator* navigatorFor(EditorEnemy* placement, const std::vector<EditorNavCommand*>& commands)
    {
        auto* nav = add<EditorNavigator>();
        for (size_t i = 0; i < commands.size(); ++i)
            nav->pCommand[i].set(commands[i]);
        placement->pNavigator.set(nav);
        return nav;
    }
    EditorTriggerPoint* trigger(const std::vector<A99Object*>& spawned)
    {
        auto* t = new EditorTriggerPoint;
        t->editorObjectUID = uid++;
        for (size_t i = 0; i < spawned.size(); ++i)
            t->pSpawned[i].set(spawned[i]);
        level->triggerList->addChild(t);
        return t;
    }
    EditorLevel* level;
    int32_t uid = 100;
};

struct NavBench {
    NavBench(testsupport::EnemyBench& b, const std::function<void(NavLevel&)>& fill) : bench(b)
    {
        testsupport::addCreatureResources(*bench.game, 0);
        pointsToConvert().clear();
        convertedAtFiring().clear();
        for (int i = 0; i < 2; ++i)
            bench.game->on(PEERS[i], [&] {
                levels[i] = new EditorLevel;
                NavLevel builder(levels[i]);
                fill(builder);
                levels[i]->postLoad();
                bench.gc(PEERS[i])->adoptLevel(levels[i]);
            });
    }
    void fire(int32_t uid)
    {
        bench.onServer([&] { RPCNavEditorTestFire(bench.gc(Peer::SERVER), uid).call(); });
        bench.step();
    }
    template <class T> T* object(int i, int32_t uid) const
    {
        return dynamic_cast<T*>(levels[i]->findReferencedObject(uid));
    }
    // The command an editor made under the sequence on that peer.
    template <class T> T* made(int i, int32_t editorUid, int32_t sequence = 0) const
    {
        return dynamic_cast<T*>(object<A99Object>(i, editorUid)->findSpawnedObject(sequence));
    }
    // Where a level point shows in the play world on that peer now.
    V3 toWorld(int i, const V3& p) const { return bench.gc(PEERS[i])->levelToWorld(p); }
    // Where the k-th of pointsToConvert() showed on that peer when it last fired.
    V3 atFiring(int i, size_t k) const { return convertedAtFiring().at(&bench.game->role(PEERS[i])).at(k); }

    static constexpr Peer PEERS[2] = {Peer::SERVER, Peer::CLIENT};
    testsupport::EnemyBench& bench;
    EditorLevel* levels[2] = {};
};

} // namespace nav_command_editors_test
