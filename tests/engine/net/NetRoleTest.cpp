// Network roles in one process, as a solo game runs them: a server and a client role linked
// directly. Object ids and shared random draws must agree on every peer; a late client must get
// the whole world; received data that cannot be used is dropped, never executed half-way.
#include "engine/net/NetRole.h"
#include "engine/net/Client.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Server.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/core/text/GameRandom.h"

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace
{

// Test-only classes, registered in this test program only.

// A piece of the world made by a body that every peer runs; it carries a shared random number.
class Shard : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override
    {
        ZeqBase::netSerializeState(packet);
        packet.doVarUInt(luck);
    }
    void netPostReplicateTree() override { ++postReplicateTrees; }
    uint32_t luck = 0;
    int postReplicateTrees = 0;
};

// The world's root object. Its state ends with the role's id counter, so a joining client goes on
// numbering where the server is.
class TestWorld : public NetRoleState
{
    ZEQ_DECLARE_CLASS();

public:
    void spawnShards(int32_t count);
    void local_spawnShards(int32_t count)
    {
        ++bodyRuns;
        for (int32_t i = 0; i < count; ++i) {
            auto* shard = new Shard;
            THEROLE->registerObject(shard, 0);
            shard->luck = THEROLE->netRandom.getI(1000000);
            netAddChild(shard); // nested: every peer makes it itself
        }
    }
    void netSerializeState(Packet& packet) override
    {
        ZeqBase::netSerializeState(packet);
        uint32_t next = static_cast<uint32_t>(THEROLE->nextObjectUID);
        packet.doVarUInt(next);
        THEROLE->nextObjectUID = static_cast<int32_t>(next);
    }
    void netPostReplicateTree() override { ++postReplicateTrees; }
    // Every peer restarts the shared generator from one seed whenever a player joins, so a joining
    // client draws what the others draw.
    void server_playerConnected(Node* peer) override { RPCSeedRandom(this, gameRandom.next()).call(); }
    int bodyRuns = 0;
    int postReplicateTrees = 0;
};

class RPCTestWorldSpawnShards : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTestWorldSpawnShards(ZeqBase* world = nullptr, int32_t shardCount = 0)
        : RPC(true, true, false, world), count(shardCount)
    {
    }
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(count);
    }
    void execute() override
    {
        if (target) static_cast<TestWorld*>(target)->local_spawnShards(count);
    }
    int32_t count;
};

ZEQ_REGISTER_CLASS(Shard, ZeqBase);
ZEQ_REGISTER_CLASS(TestWorld, NetRoleState);
ZEQ_REGISTER_CLASS(RPCTestWorldSpawnShards, RPC);

void TestWorld::spawnShards(int32_t count)
{
    RPCTestWorldSpawnShards(this, count).call();
}

class TestServer : public Server
{
public:
    explicit TestServer(double tickPeriod = 0.05) : Server(NetRole::GAME_LOCAL, 1, u"KZ5", 0.01, u"host", tickPeriod) {}
    NetRoleState* createRootObject() override { return new TestWorld; }
};

std::unique_ptr<Client> makeClient()
{
    return std::make_unique<Client>(NetRole::GAME_LOCAL, u"KZ5", 0.01, u"guest", 0.05);
}

TestWorld* world(NetRole& role)
{
    return static_cast<TestWorld*>(role.root);
}

std::vector<Shard*> shardsOf(NetRole& role)
{
    std::vector<Shard*> shards;
    for (BasicLink* c = world(role)->firstChild; c; c = c->next)
        shards.push_back(static_cast<Shard*>(c));
    return shards;
}

struct LocalGameTest : ::testing::Test {
    void SetUp() override
    {
        RuntimeClassManager::getInstance()->sortClasses();
        gameRandom.seed(1234);
        server = std::make_unique<TestServer>();
        client = makeClient();
        NetRoleBase::setCurrent(nullptr);
        server->start();
        server->connectLocalClient(*client);
    }
    void TearDown() override
    {
        NetRoleBase::setCurrent(nullptr);
        late.reset();
        client.reset();
        server.reset();
    }
    // One frame: the server's tick, then the client's, as the game ticks its roles.
    // A frame a little longer than the tick period, so every frame is a network tick.
    void frame(double dt = 0.06)
    {
        server->tick(0.0, dt);
        client->tick(0.0, dt);
        if (late) late->tick(0.0, dt);
    }
    // Code of the server's world outside any received body.
    template <class F> void asServer(F f)
    {
        NetRoleBase::setCurrent(server.get());
        f();
        NetRoleBase::setCurrent(nullptr);
    }
    void expectSameWorld(NetRole& a, NetRole& b)
    {
        std::vector<Shard*> sa = shardsOf(a), sb = shardsOf(b);
        ASSERT_EQ(sa.size(), sb.size());
        for (size_t i = 0; i < sa.size(); ++i) {
            EXPECT_EQ(sa[i]->objectUID, sb[i]->objectUID) << i;
            EXPECT_EQ(sa[i]->luck, sb[i]->luck) << i;
            EXPECT_EQ(b.lookupObject(sa[i]->objectUID), sb[i]);
        }
        EXPECT_EQ(a.objectMap.size(), b.objectMap.size());
        EXPECT_EQ(a.nextObjectUID, b.nextObjectUID);
    }
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Client> client;
    std::unique_ptr<Client> late;
};

TEST_F(LocalGameTest, ClientBuildsTheWorldFromTheSnapshot)
{
    EXPECT_EQ(client->root, nullptr);
    frame();
    ASSERT_NE(client->root, nullptr);
    EXPECT_EQ(client->root->objectUID, 1);
    EXPECT_EQ(client->root->getClass(), TestWorld::staticClass());
    EXPECT_EQ(client->root->parent, client.get());
    EXPECT_EQ(client->nextObjectUID, server->nextObjectUID);
    EXPECT_FALSE(client->bAwaitingInitialState);
    EXPECT_EQ(world(*client)->postReplicateTrees, 1);
}

TEST_F(LocalGameTest, BodiesThatRunEverywhereGiveTheSameIdsAndRandomNumbersOnEveryPeer)
{
    frame();
    asServer([&] {
        RPCSeedRandom(server->root, 0xBADC0DEu).call();
        world(*server)->spawnShards(3);
        world(*server)->spawnShards(2);
    });
    EXPECT_EQ(world(*server)->bodyRuns, 2);
    EXPECT_EQ(shardsOf(*client).size(), 0u); // nothing reaches the client before the network tick
    frame();
    EXPECT_EQ(world(*client)->bodyRuns, 2);
    ASSERT_EQ(shardsOf(*server).size(), 5u);
    expectSameWorld(*server, *client);
    // The draws came from the generator both sides reseeded, not from where each one stood.
    NetRandom reference;
    reference.seed(0xBADC0DEu);
    EXPECT_EQ(shardsOf(*client)[0]->luck, reference.next() % 1000000u);
    // Only the two outer calls and the seed travelled; the nested tree changes were made by each peer.
    EXPECT_EQ(server->rpcCountsLast[RPCTestWorldSpawnShards::staticClass()->index], 2);
    EXPECT_EQ(server->rpcCountsLast[RPCZeqBaseAddChild::staticClass()->index], 0);
}

TEST_F(LocalGameTest, ObjectCreatedOutsideABodyIsAnnouncedWithItsId)
{
    frame();
    asServer([&] {
        auto* shard = new Shard;
        shard->luck = 7;
        server->registerObject(shard, 0); // SPAWNOBJ
        world(*server)->netAddChild(shard);
    });
    frame();
    std::vector<Shard*> shards = shardsOf(*client);
    ASSERT_EQ(shards.size(), 1u);
    EXPECT_EQ(shards[0]->objectUID, shardsOf(*server)[0]->objectUID);
    EXPECT_EQ(shards[0]->luck, 0u); // announced, not copied
}

TEST_F(LocalGameTest, ClientThatNumbersObjectsDifferentlyStopsAsIfDisconnected)
{
    frame();
    asServer([&] {
        server->registerObject(world(*server)->addChild(new Shard), 0);
        world(*server)->spawnShards(1); // comes after the announcement in the same data
    });
    client->nextObjectUID += 1;
    const size_t objects = client->objectMap.size();
    frame();
    EXPECT_EQ(client->quitReason, NetRole::QUIT_DISCONNECTED);
    EXPECT_EQ(client->objectMap.size(), objects); // nothing of that data was kept or run
    EXPECT_EQ(world(*client)->bodyRuns, 0);
}

TEST_F(LocalGameTest, NetworkDeleteRemovesTheObjectFromEveryPeer)
{
    frame();
    asServer([&] { world(*server)->spawnShards(3); });
    frame();
    const int32_t doomed = shardsOf(*server)[1]->objectUID;
    asServer([&] { shardsOf(*server)[1]->netDelete(); });
    EXPECT_EQ(server->lookupObject(doomed), nullptr);
    EXPECT_NE(client->lookupObject(doomed), nullptr);
    frame();
    EXPECT_EQ(client->lookupObject(doomed), nullptr);
    EXPECT_EQ(shardsOf(*client).size(), 2u);
    expectSameWorld(*server, *client);
}

TEST_F(LocalGameTest, DelayedStateChangeIsCountedOnTheServerOnly)
{
    frame();
    asServer([&] { world(*server)->netGotoState(5, 0.5); });
    EXPECT_EQ(world(*server)->stateLeft, 0.5);
    frame();
    EXPECT_EQ(world(*client)->stateGoto, 5);
    EXPECT_EQ(world(*client)->stateLeft, 0.0);
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(world(*server)->state, 5);
    EXPECT_EQ(world(*client)->state, 0);
    asServer([&] { world(*server)->netSetState(5); });
    frame();
    EXPECT_EQ(world(*client)->state, 5);
}

TEST_F(LocalGameTest, ClientCannotMakeTheServersCalls)
{
    frame();
    NetRoleBase::setCurrent(client.get());
    EXPECT_FATAL(world(*client)->spawnShards(1), "Can't call 'TestWorld::RPCTestWorldSpawnShards' client-side.");
    EXPECT_FATAL(world(*client)->netGotoState(1, 0.0), "Can't call 'TestWorld::_7b13321b' client-side.");
}

TEST_F(LocalGameTest, LateClientReceivesEveryObjectOnceWithItsState)
{
    frame();
    asServer([&] {
        world(*server)->spawnShards(4);
        shardsOf(*server)[2]->netDelete();
    });
    frame();
    late = makeClient();
    NetRoleBase::setCurrent(nullptr);
    server->connectLocalClient(*late);
    frame();
    expectSameWorld(*server, *late);
    for (Shard* s : shardsOf(*late))
        EXPECT_EQ(s->postReplicateTrees, 1);
    // Later data is executed without running post-replication again.
    asServer([&] { world(*server)->spawnShards(1); });
    frame();
    expectSameWorld(*server, *late);
    expectSameWorld(*server, *client);
    for (Shard* s : shardsOf(*late))
        EXPECT_LE(s->postReplicateTrees, 1);
    EXPECT_EQ(world(*late)->postReplicateTrees, 1);
}

TEST_F(LocalGameTest, RootPropertiesCarryTheRolesIdCounter)
{
    NetRoleBase::setCurrent(server.get());
    std::unique_ptr<PropertyContainer> properties(server->root->getProperties());
    NetRoleBase::setCurrent(nullptr);
    auto* last = static_cast<Property*>(properties->lastChild);
    EXPECT_EQ(last->name, u"THEROLE->nextObjectUID");
    EXPECT_EQ(last->flags, PROP_UNSIGNED);
    EXPECT_EQ(last->getValueString(), formatString(u"%d", server->nextObjectUID));
}

TEST_F(LocalGameTest, UnusableDataIsDroppedWithoutTouchingTheWorld)
{
    frame();
    const size_t objects = client->objectMap.size();
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    auto feed = [&](std::vector<uint8_t> bytes) {
        Packet data(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        NetRoleBase::setCurrent(client.get());
        client->onMessage(data);
        NetRoleBase::setCurrent(nullptr);
    };
    const uint8_t zeqIndex = static_cast<uint8_t>(classes->findClassName(u"Zeq")->index);
    const uint8_t rpcIndex = static_cast<uint8_t>(RPCZeqBaseSetState::staticClass()->index);
    const uint8_t shardIndex = static_cast<uint8_t>(Shard::staticClass()->index);
    ASSERT_LT(classes->classArray.size(), 128u); // one-byte indices below
    feed({});
    feed({0xFF, 0xFF, 0xFF, 0xFF});     // an RPC whose class index runs off the end
    feed({0x00, 0x7F, 0x05});           // SPAWNOBJ of a class index beyond the array
    feed({0x00, zeqIndex, 0x05});       // SPAWNOBJ of a class without a factory
    feed({0x00, rpcIndex, 0x05});       // SPAWNOBJ of a call
    feed({0x03, shardIndex, 0x01});     // RPC naming an object class
    feed({0x01, shardIndex, 0x01});     // SPAWNNAMED over the root's id
    feed({0x01, shardIndex, 0x00});     // SPAWNNAMED with no id
    feed({0x02, 0x63});                 // COPYOBJ of an id nobody holds
    feed({0x03, rpcIndex, 0x63, 0x01}); // a call aimed at an id nobody holds
    EXPECT_EQ(client->objectMap.size(), objects);
    EXPECT_EQ(client->root->objectUID, 1);
}

TEST(NetRoleTest, RegistryGivesIdsAndGuardsItsRules)
{
    RuntimeClassManager::getInstance()->sortClasses();
    gameRandom.seed(99);
    TestServer server;
    NetRoleBase::setCurrent(nullptr);
    EXPECT_GE(server.nextObjectUID, 2);
    EXPECT_LE(server.nextObjectUID, 257);
    const int32_t first = server.nextObjectUID;

    auto* a = server.addChild(new Shard);
    server.registerObject(a, 0);
    EXPECT_EQ(a->objectUID, first);
    EXPECT_EQ(server.nextObjectUID, first + 1);
    EXPECT_EQ(server.findObject(first), a);
    EXPECT_FATAL(server.registerObject(a, 0), "!o->isValidUID()");
    EXPECT_FATAL(server.findObject(first + 50), "Could not find object ID " + std::to_string(first + 50));

    // An id taken by name is skipped by the counter, so no two objects ever share one.
    auto* named = server.addChild(new Shard);
    server.registerObject(named, first + 1);
    auto* next = server.addChild(new Shard);
    server.registerObject(next, 0);
    EXPECT_EQ(next->objectUID, first + 2);

    server.start();
    EXPECT_EQ(server.root->objectUID, 1);
    auto* second = new TestWorld;
    EXPECT_FATAL(server.registerObject(second, 1), "root==NULL");
    EXPECT_EQ(server.lookupObject(1), server.root);
    delete second;

    server.unregisterObject(a);
    EXPECT_EQ(a->objectUID, -1);
    EXPECT_EQ(server.lookupObject(first), nullptr);
    server.unregisterObject(nullptr);
    EXPECT_FATAL(server.unregisterObject(a), "o->isValidUID()");
}

TEST(NetRoleTest, SnapshotListsObjectsByAscendingIdTwice)
{
    RuntimeClassManager::getInstance()->sortClasses();
    TestServer server;
    server.start();
    for (int32_t id : {5, 3})
        server.registerObject(server.root->addChild(new Shard), id);
    Packet snapshot(PACKET_NETWORK);
    NetRoleBase::setCurrent(&server);
    server.writeInitialState(&snapshot);
    NetRoleBase::setCurrent(nullptr);
    snapshot.rewindToRead();

    std::vector<std::pair<int, uint32_t>> commands;
    while (snapshot.remaining() > 0) {
        uint8_t code = 0;
        snapshot.doBits(code, 2);
        uint32_t id = 0;
        if (code == NetRole::SPAWNNAMED) {
            ClassRecord* record = nullptr;
            snapshot.doClassID(record);
            snapshot.doVarUInt(id);
        } else {
            ASSERT_EQ(code, NetRole::COPYOBJ);
            snapshot.doVarUInt(id);
            ZeqBase* o = server.lookupObject(static_cast<int32_t>(id));
            NetRoleBase::setCurrent(&server);
            o->netSerializeState(snapshot); // reads back into the same objects
            NetRoleBase::setCurrent(nullptr);
        }
        commands.emplace_back(code, id);
    }
    const std::vector<std::pair<int, uint32_t>> expected = {{1, 1}, {1, 3}, {1, 5}, {2, 1}, {2, 3}, {2, 5}};
    EXPECT_EQ(commands, expected);
}

TEST(NetRoleTest, NetworkTicksFollowTheTickPeriod)
{
    RuntimeClassManager::getInstance()->sortClasses();
    struct Row {
        double period;
        int frames;
        double dt;
        int expectedTicks;
    };
    const Row rows[] = {{0.001, 30, 1.0 / 60.0, 30}, {0.05, 60, 1.0 / 60.0, 20}, {0.05, 1, 0.0, 1}};
    for (const Row& row : rows) {
        TestServer server(row.period);
        for (int i = 0; i < row.frames; ++i)
            server.tick(0.0, row.dt);
        EXPECT_NEAR(server.netTickCount, row.expectedTicks, 1) << row.period;
        EXPECT_EQ(NetRoleBase::current(), nullptr);
    }
    TestServer stalled(0.05);
    stalled.tick(0.0, 0.01);
    stalled.tick(0.0, 10.0); // a long stall: one tick, then one period from now
    EXPECT_EQ(stalled.netTickCount, 2);
    EXPECT_DOUBLE_EQ(stalled.nextNetTick, stalled.netTime + 0.05);
}

} // namespace
