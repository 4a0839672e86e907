// Trigger points over the emulated network: every peer reads its own level, the server fires a
// trigger by its UID on every peer, each peer creates the same creature under the same id, the
// zone's strip shows on the client only, and an editor reference that names nothing is refused
// as damaged data.
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace trigger_network_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// A placement that spawns a Quoblin by the spawn protocol.
class TestQuoblinPlacement : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    ZeqBase* spawnInGameObject(int32_t& sequence) override
    {
        auto* q = new Quoblin;
        NetRoleBase::current()->registerObject(q, 0);
        q->construct();
        q->netCallPostReplicate();
        q->netCallPostReplicateTree();
        runtime_addSpawnedObject(sequence, q);
        return q;
    }
    ZeqBase* getSpawnedObjectList() override { return GameController::current()->enemyLayer; }
    bool canSpawn() const override { return true; }
};

// What the level-playing wave sends: the trigger's UID, fired on every peer.
class RPCTestFireTrigger : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTestFireTrigger(ZeqBase* gc = nullptr, int32_t id = 0) : RPC(true, true, false, gc), uid(id) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
    }
    void execute() override
    {
        if (EditorLevel* level = EditorLevel::current())
            if (EditorTriggerPoint* trigger = level->findTriggerPointByUID(uid)) trigger->fire();
    }
    int32_t uid;
};

// A call that names an editor object of the loaded level.
class RPCTestNameEditorObject : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTestNameEditorObject() : RPC(true, true, false, nullptr) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        EditorLevel* level = EditorLevel::current();
        if (!level) {
            packet.setReadError();
            return;
        }
        level->kz3SerializeEditorObject2(packet, object);
    }
    EditorObject* object = nullptr;
};

ZEQ_REGISTER_CLASS(TestQuoblinPlacement, A99Object);
ZEQ_REGISTER_CLASS(RPCTestFireTrigger, RPC);
ZEQ_REGISTER_CLASS(RPCTestNameEditorObject, RPC);

constexpr int32_t TRIGGER_UID = 40;

// The same level on the peer: a rail, a trigger naming the placement in slot 0 and a danger zone
// in slot 5, and a second trigger at the same length.
EditorLevel* buildLevel()
{
    auto* level = new EditorLevel;
    level->createLayers();
    for (int i = 0; i < 2; ++i) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(0.0f, 100.0f * i, 0.0f);
        node->editorObjectUID = 10 + i;
        level->cameraRailNodeList->addChild(node);
    }
    auto* placement = new TestQuoblinPlacement;
    placement->editorObjectUID = 20;
    level->miscList->addChild(placement);
    auto* zone = new EditorZone;
    zone->editorObjectUID = 21;
    zone->zoneRadius = 80.0f;
    level->miscList->addChild(zone);
    for (int32_t uid : {TRIGGER_UID, TRIGGER_UID + 1}) {
        auto* trigger = new EditorTriggerPoint;
        trigger->editorObjectUID = uid;
        trigger->railActivationLength = 50.0f;
        level->triggerList->addChild(trigger);
    }
    auto* first = static_cast<EditorTriggerPoint*>(level->triggerList->getFirstChild());
    first->pSpawned[0].set(placement);
    first->pSpawned[5].set(zone);
    level->postLoad();
    return level;
}

template <class T> std::vector<T*> childrenOf(ZeqBase* list)
{
    std::vector<T*> found;
    for (ZeqBase* c = list ? list->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

using TriggerNetworkTest = EnemyBenchTest;

TEST_F(TriggerNetworkTest, ATriggerSpawnsOnEveryPeerAndItsZoneShowsOnTheClientOnly)
{
    testsupport::addCreatureResources(*bench->game, 0);
    EditorLevel* levels[2] = {};
    const Peer peers[2] = {Peer::SERVER, Peer::CLIENT};
    for (int i = 0; i < 2; ++i)
        bench->game->on(peers[i], [&] {
            levels[i] = buildLevel();
            bench->gc(peers[i])->adoptLevel(levels[i]);
        });
    // Equal lengths keep their file order.
    EXPECT_EQ(static_cast<EditorObject*>(levels[0]->triggerList->getFirstChild())->editorObjectUID, TRIGGER_UID);

    const size_t quoblinsBefore = bench->game->objectsOf<Quoblin>(Peer::SERVER).size();
    bench->onServer([&] { RPCTestFireTrigger(bench->gc(Peer::SERVER), TRIGGER_UID).call(); });
    bench->step();

    std::vector<Quoblin*> made[2];
    for (int i = 0; i < 2; ++i) {
        made[i] = bench->game->objectsOf<Quoblin>(peers[i]);
        ASSERT_EQ(made[i].size(), quoblinsBefore + 1) << i;
        EXPECT_TRUE(levels[i]->findTriggerPointByUID(TRIGGER_UID)->bFired) << i;
        EXPECT_FALSE(levels[i]->findTriggerPointByUID(TRIGGER_UID + 1)->bFired) << i;
    }
    EXPECT_EQ(made[0].back()->objectUID, made[1].back()->objectUID);
    bench->game->expectSameObjects();
    // The placement keeps what it made under sequence 0, on every peer.
    for (int i = 0; i < 2; ++i) {
        auto* placement = dynamic_cast<A99Object*>(EditorLevel::findEditorObjectByUID(levels[i]->miscList, 20));
        ASSERT_NE(placement, nullptr);
        EXPECT_EQ(placement->spawnedCount(), 1);
    }
    EXPECT_TRUE(childrenOf<DangerZoneStrip>(bench->gc(Peer::SERVER)->layer(4)).empty());
    const std::vector<DangerZoneStrip*> strips = childrenOf<DangerZoneStrip>(bench->gc(Peer::CLIENT)->layer(4));
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0]->color & 0x00ffffffu, 0x00ff4000u);

    // A reference to a UID no object of the level holds is damaged data, not the game's end.
    EXPECT_TRUE(bench->clientRefuses(u"RPCTestNameEditorObject", bench->gc(Peer::SERVER), [](Packet& p) {
        int32_t uid = 999;
        p.doVarInt(uid);
    }));
    // The level editor's construct and create calls never come from a peer.
    for (const char16_t* call : {u"_04a77e06", u"_0390b7c7", u"_9f4a1385"})
        EXPECT_TRUE(bench->clientRefuses(call, bench->gc(Peer::SERVER), [](Packet&) {})) << wideToUtf8(call);
    EXPECT_FALSE(bench->clientRefuses(u"RPCTestNameEditorObject", bench->gc(Peer::SERVER), [](Packet& p) {
        int32_t uid = 21;
        p.doVarInt(uid);
    }));
}

} // namespace trigger_network_test
