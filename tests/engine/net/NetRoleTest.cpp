// The network role on its own: the registry and its ids, the command stream's bytes, the snapshot's
// order, the network clock, and received data that cannot be used (dropped with one log line, the
// sender's link ended, the world untouched).
#include "engine/net/NetRole.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/Client.h"
#include "engine/net/NetRoleState.h"

#include "support/NetHarness.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace testsupport;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const Packet& p)
{
    return Bytes(p.data(), p.data() + p.getLength());
}

// The constructed client is not left as the current role. Each test makes a role current just
// around the calls that need one, so nothing runs under a leftover role.
std::unique_ptr<Client> makeClient()
{
    auto client = std::make_unique<Client>(NetRole::GAME_LAN, u"KZ5", 0.01, u"guest", 0.05);
    NetRoleBase::setCurrent(nullptr);
    return client;
}

// Data received by a role, executed as its network tick would.
void feed(NetRole& role, const Bytes& bytes)
{
    Packet data(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
    // The role is current only while onMessage runs. The checks that follow a feed therefore run
    // without a role, unless the test sets one itself.
    NetRoleBase::setCurrent(&role);
    role.onMessage(data);
    NetRoleBase::setCurrent(nullptr);
}

size_t countContaining(const std::vector<std::string>& lines, const std::string& needle)
{
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

// A class index as the command stream writes it: a variable-length unsigned integer.
Bytes varUInt(uint32_t value)
{
    // Seven bits go into each byte, lowest first, and a set top bit says that another byte
    // follows. 300 gives 0xAC (its low seven bits, 0x2C, with the top bit) and then 300 >> 7 = 2,
    // so {0xAC, 0x02}. Zero skips the loop and still gives one byte, 0x00.
    Bytes out;
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
    return out;
}

// The index is looked up while the test runs, since it is the class's place in the sorted class
// array. Callers run sortClasses first and never write the number as a constant.
Bytes indexOf(ClassRecord* record)
{
    return varUInt(static_cast<uint32_t>(record->index));
}

// The left operand is taken by value, so the bytes are appended to a copy. Pieces such as a shared
// class index can go into many messages unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(NetRoleTest, RegistryGivesIdsAndGuardsItsRules)
{
    NetTestEngine engine("role-registry");
    RuntimeClassManager::getInstance()->sortClasses();
    // Whatever the seed, the counter must start between 2 and 257. Id 1 stays free for the root,
    // which start() registers below.
    for (uint32_t seed : {0u, 99u, 0xFFFFFFFFu, 123456u}) {
        gameRandom.seed(seed);
        TestServer probe;
        NetRoleBase::setCurrent(nullptr);
        EXPECT_GE(probe.nextObjectUID, 2) << seed;
        EXPECT_LE(probe.nextObjectUID, 257) << seed;
    }
    gameRandom.seed(99);
    TestServer server;
    NetRoleBase::setCurrent(nullptr);
    const int32_t first = server.nextObjectUID;

    auto* a = server.addChild(new Shard);
    // An id of 0 asks for the counter's next value, while any other number is taken as given. The
    // checks count from `first`, so they hold for any starting id.
    server.registerObject(a, 0);
    EXPECT_EQ(a->objectUID, first);
    EXPECT_EQ(server.nextObjectUID, first + 1);
    EXPECT_EQ(server.findObject(first), a);
    EXPECT_FATAL(server.registerObject(a, 0), "!o->isValidUID()");
    // findObject treats an unknown id as fatal, while lookupObject, used further down, answers
    // null. The id tried here lies well past the few handed out.
    EXPECT_FATAL(server.findObject(first + 50), "Could not find object ID " + std::to_string(first + 50));

    // An id taken by name is skipped by the counter, so no two objects ever share one.
    auto* named = server.addChild(new Shard);
    // This takes exactly the id that the counter would give next. With a first id of 10, the first
    // object holds 10, this one takes 11, and the next counted object must get 12.
    server.registerObject(named, first + 1);
    auto* next = server.addChild(new Shard);
    server.registerObject(next, 0);
    EXPECT_EQ(next->objectUID, first + 2);

    EXPECT_FATAL(server.start(), "connection!=NULL");
    ASSERT_TRUE(openConnection(server));
    server.start();
    EXPECT_EQ(server.root->objectUID, 1);
    // The root's place is already filled, so a second object under id 1 is fatal and the first
    // root stays registered. The second world never enters the registry, which is why the test
    // deletes it itself.
    auto* second = new TestWorld;
    EXPECT_FATAL(server.registerObject(second, 1), "root==NULL");
    EXPECT_EQ(server.lookupObject(1), server.root);
    delete second;

    // Unregistering sets the object's id back to -1. A second call for the same object is
    // therefore fatal, as -1 is not a valid id, while a null object is simply accepted.
    server.unregisterObject(a);
    EXPECT_EQ(a->objectUID, -1);
    EXPECT_EQ(server.lookupObject(first), nullptr);
    server.unregisterObject(nullptr);
    EXPECT_FATAL(server.unregisterObject(a), "o->isValidUID()");
}

TEST(NetRoleTest, CommandsShareTheirCodeBitsInOneByte)
{
    // SPAWNOBJ of class 5 as object 2, then a call of class 7 on object 2 with no arguments.
    Packet p(PACKET_NETWORK);
    // The packet's do functions take their values by reference, and the same functions read into
    // them in the snapshot test, so each value needs a variable of its own.
    uint8_t spawn = NetRole::SPAWNOBJ, call = NetRole::COMMAND_RPC;
    uint32_t classIndex = 5, id = 2, callIndex = 7;
    p.doBits(spawn, 2);
    p.doVarUInt(classIndex);
    p.doVarUInt(id);
    p.doBits(call, 2);
    p.doVarUInt(callIndex);
    p.doVarUInt(id);
    // Both codes sit in the first byte, lowest bits first: 0 for SPAWNOBJ and 3 << 2 = 0x0C for
    // COMMAND_RPC. The second code goes back into the bits left over there, though a class index
    // and an id were written in between. A reader must take bits and whole bytes in the same
    // order.
    EXPECT_EQ(bytesOf(p), (Bytes{0x0C, 0x05, 0x02, 0x07, 0x02}));

    // The role's own writers give the same shape.
    NetTestEngine engine("role-bytes");
    RuntimeClassManager::getInstance()->sortClasses();
    TestServer server;
    // The server stays current while the object is registered and the call is made, and both
    // commands land in its commandStream in that order.
    NetRoleBase::setCurrent(&server);
    auto* shard = server.addChild(new Shard);
    server.registerObject(shard, 2);
    RPCZeqBasePostReplicate(shard).call();
    NetRoleBase::setCurrent(nullptr);
    EXPECT_EQ(bytesOf(server.commandStream), Bytes{0x0C} + indexOf(Shard::staticClass()) + Bytes{0x02} +
                                                 indexOf(RPCZeqBasePostReplicate::staticClass()) + Bytes{0x02});
}

TEST(NetRoleTest, SnapshotListsObjectsByAscendingIdTwice)
{
    NetTestEngine engine("role-snapshot");
    RuntimeClassManager::getInstance()->sortClasses();
    TestServer server;
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(openConnection(server));
    server.start();
    // The ids are registered out of order on purpose, so that ascending output can't come from the
    // order of registration.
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
            // The class is not checked, but it must be read to reach the id behind it.
            snapshot.doClassID(record);
            snapshot.doVarUInt(id);
        } else {
            ASSERT_EQ(code, NetRole::COPYOBJ);
            snapshot.doVarUInt(id);
            ZeqBase* o = server.lookupObject(static_cast<int32_t>(id));
            NetRoleBase::setCurrent(&server);
            // A state carries no length, so the only way to the next command is to let the object
            // itself read exactly what it wrote.
            o->netSerializeState(snapshot); // reads back into the same objects
            NetRoleBase::setCurrent(nullptr);
        }
        commands.emplace_back(code, id);
    }
    // Each pair is a code and an id: first SPAWNNAMED (1) for every object, then COPYOBJ (2) for
    // every object. A state can name other objects, as the root's names its children, so all of
    // them have to exist before the first state is read.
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
    // A period shorter than a frame still gives at most one network tick per call, so 30 frames
    // give 30. One second at a period of 0.05 gives 20, and the very first call ticks even when no
    // time has passed.
    const Row rows[] = {{0.001, 30, 1.0 / 60.0, 30}, {0.05, 60, 1.0 / 60.0, 20}, {0.05, 1, 0.0, 1}};
    for (const Row& row : rows) {
        TestServer server(row.period);
        for (int i = 0; i < row.frames; ++i)
            server.tick(0.0, row.dt);
        // Three frames of 1/60 s add up to just about one 0.05 s period, so rounding can push a
        // tick into the next frame. Hence the tolerance of one.
        EXPECT_NEAR(server.netTickCount, row.expectedTicks, 1) << row.period;
        EXPECT_EQ(NetRoleBase::current(), nullptr);
    }
    TestServer stalled(0.05);
    stalled.tick(0.0, 0.01);
    stalled.tick(0.0, 10.0); // a long stall: one tick, then one period from now
    // One tick comes from the first call and one from the stall. The roughly 200 periods that
    // passed in 10 s are not made up, or a long pause would be followed by a burst of ticks.
    EXPECT_EQ(stalled.netTickCount, 2);
    EXPECT_DOUBLE_EQ(stalled.nextNetTick, stalled.netTime + 0.05);

    // With an engine the role runs on the engine's frame time, not on what its owner passes.
    NetTestEngine engine("role-clock");
    engine.frame(0.0);
    TestServer paced(0.05);
    for (int i = 0; i < 60; ++i) {
        engine.frame(1.0 / 60.0);
        // The arguments are deliberately wrong. If the role used them, 60 calls of 5 s would bring
        // netTime to 300 instead of 1.
        paced.tick(123.0, 5.0);
    }
    EXPECT_NEAR(paced.netTime, 1.0, 1e-6);
    EXPECT_NEAR(paced.netTickCount, 20, 1);
}

TEST(NetRoleTest, QuitReasonsHaveTheirTexts)
{
    NetTestEngine engine("role-quit");
    RuntimeClassManager::getInstance()->sortClasses();
    auto client = makeClient();
    // 5 and -1 are numbers without a text of their own and must give the general sentence.
    const std::pair<int32_t, const char16_t*> rows[] = {
        {1, u"User requested exit."},
        {2, u"Disconnected from server."},
        {3, u"Game over."},
        {4, u"Playback finished."},
        {7, u"Emergency exit requested."},
        {5, u"Quit for an unknown reason."},
        {-1, u"Quit for an unknown reason."},
        {8, u"The host ended the game."},
        {9, u"Connection to the host lost: no answer for 10 seconds."},
    };
    for (const auto& row : rows) {
        client->quitReason = row.first;
        EXPECT_EQ(client->getQuitText(), UString(row.second)) << row.first;
    }
}

// What a client holds once it has a server's world: the root and two shards.
struct ClientWorld {
    // The world arrives as one message fed through onMessage, in the shape of a server's snapshot,
    // so the client builds it by the same path that the damaged messages take later.
    explicit ClientWorld(const std::string& name) : engine(name)
    {
        RuntimeClassManager::getInstance()->sortClasses();
        client = makeClient();
        Packet world(PACKET_NETWORK);
        uint8_t named = NetRole::SPAWNNAMED, copy = NetRole::COPYOBJ;
        auto spawn = [&](ClassRecord* record, uint32_t id) {
            world.doBits(named, 2);
            world.doClassID(record);
            world.doVarUInt(id);
        };
        // All three objects are spawned before the root's state, because that state names 40 and
        // 41 as children. The three spawn codes and the copy code fill one byte, 1 + 4 + 16 + 128
        // = 0x95, so the children bit further down opens a new one.
        spawn(TestWorld::staticClass(), 1);
        spawn(Shard::staticClass(), 40);
        spawn(Shard::staticClass(), 41);
        // The root's state: children 40 and 41, then the id counter 42.
        uint32_t one = 1, forty = 40, fortyOne = 41, none = 0, next = 42;
        world.doBits(copy, 2);
        world.doVarUInt(one);
        uint8_t hasChildren = 1;
        world.doBit(hasChildren, 0);
        world.doVarUInt(forty);
        world.doVarUInt(fortyOne);
        // A zero ends the list of children, which works because 0 is never accepted as an object's
        // id.
        world.doVarUInt(none);
        world.doVarUInt(next);
        feed(*client, bytesOf(world));
        EXPECT_EQ(client->objectMap.size(), 3u);
        EXPECT_EQ(client->quitReason, 0);
        // The counter now stands where the sender's does. A later SPAWNOBJ carries the id its
        // sender used, and the client compares it with this value.
        EXPECT_EQ(client->nextObjectUID, 42);
    }
    // Declared before the client, so it is constructed first and destroyed last, and the client
    // never outlives its engine.
    NetTestEngine engine;
    std::unique_ptr<Client> client;
};

TEST(NetRoleTest, UnusableDataFromTheServerEndsTheClientWithoutTouchingItsWorld)
{
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    classes->sortClasses();
    // Five past the array's size is an index that no class can have, however many classes are
    // registered.
    const Bytes beyond = varUInt(static_cast<uint32_t>(classes->classArray.size()) + 5);
    const Bytes zeq = indexOf(classes->findClassName(u"Zeq"));
    const Bytes setState = indexOf(RPCZeqBaseSetState::staticClass());
    const Bytes shard = indexOf(Shard::staticClass());
    const Bytes input = indexOf(classes->findClassName(u"RPCPlayerRecordSetInput"));
    const Bytes spawnShards = indexOf(classes->findClassName(u"RPCTestWorldSpawnShards"));
    struct Row {
        const char* what;
        Bytes bytes;
        const char* logged;
    };
    // The low two bits of the first byte are the code: 0 SPAWNOBJ, 1 SPAWNNAMED, 2 COPYOBJ, 3 a
    // remote call. 0x28 is object 40, which the client holds, and 0x63 is 99, which it doesn't. In
    // the run of 0xFF every byte promises another, so the class index never ends. A missing id
    // reads as 0, which is why the SPAWNOBJ cut short complains about 0 and not about the end of
    // the data.
    const Row rows[] = {
        {"an RPC whose class index runs off the end",
         {0xFF, 0xFF, 0xFF, 0xFF},
         "a call of a class that does not exist"},
        {"SPAWNOBJ of a class beyond the array", Bytes{0x00} + beyond + Bytes{0x05},
         "SPAWNOBJ of a class that does not exist"},
        {"SPAWNOBJ of a class without a factory", Bytes{0x00} + zeq + Bytes{0x05}, "which cannot be created"},
        {"SPAWNOBJ of a call", Bytes{0x00} + setState + Bytes{0x05}, "which cannot be created"},
        {"SPAWNOBJ with another id", Bytes{0x00} + shard + Bytes{0x05}, "Object Shard ID should be 5, but is 42"},
        {"SPAWNOBJ cut short", Bytes{0x00} + shard, "ID should be 0, but is 42"},
        {"RPC naming an object class", Bytes{0x03} + shard + Bytes{0x01}, "which is no remote call"},
        {"RPC that only the server runs", Bytes{0x03} + input + Bytes{0x28, 0x01}, "runs on the server only"},
        {"RPC on a target of the wrong class", Bytes{0x03} + spawnShards + Bytes{0x28, 0x01}, "cannot be read"},
        {"RPC on an id nobody holds", Bytes{0x03} + setState + Bytes{0x63, 0x01},
         "the arguments of '_21ae2a05' cannot be read"},
        {"SPAWNNAMED over the root's id", Bytes{0x01} + shard + Bytes{0x01}, "SPAWNNAMED with object id 1"},
        {"SPAWNNAMED over a held id", Bytes{0x01} + shard + Bytes{0x28}, "SPAWNNAMED with object id 40"},
        {"SPAWNNAMED with no id", Bytes{0x01} + shard + Bytes{0x00}, "SPAWNNAMED with object id 0"},
        {"COPYOBJ of an id nobody holds", {0x02, 0x63}, "COPYOBJ of object 99, which is not here"},
        {"COPYOBJ that runs off the end", {0x02, 0x28}, "the state of object 40 (Shard) cannot be read"},
        {"a lone code", {0x02}, "a damaged COPYOBJ"},
    };
    for (const Row& row : rows) {
        // Each row needs a fresh world, because one refused message already ends the client.
        ClientWorld w(row.what);
        feed(*w.client, row.bytes);
        EXPECT_EQ(w.client->quitReason, NetRole::QUIT_DISCONNECTED) << row.what;
        EXPECT_EQ(w.client->objectMap.size(), 3u) << row.what;
        EXPECT_EQ(w.client->root->objectUID, 1) << row.what;
        // A refused SPAWNOBJ must not use up an id either, so the counter still stands at 42.
        EXPECT_EQ(w.client->nextObjectUID, 42) << row.what;
        EXPECT_EQ(w.client->refusedMessages, 1) << row.what;
        const std::vector<std::string> lines = w.engine.logLines();
        // Exactly one line per refused message, and it must also name the row's own cause. Two
        // lines would mean that reading went on after the first failure.
        EXPECT_EQ(countContaining(lines, "Dropped data from"), 1u) << row.what;
        EXPECT_EQ(countContaining(lines, row.logged), 1u) << row.what;
    }
    // Nothing to read is nothing wrong.
    ClientWorld empty("role-empty-data");
    feed(*empty.client, {});
    EXPECT_EQ(empty.client->quitReason, 0);
}

TEST(NetRoleTest, CopyThatCannotBeReadLeavesTheObjectAsItWasAndUnfinished)
{
    ClientWorld w("role-bad-copy");
    NetRoleBase::setCurrent(w.client.get());
    auto* shard = static_cast<Shard*>(w.client->lookupObject(40));
    auto* other = static_cast<Shard*>(w.client->lookupObject(41));
    // A value that the message doesn't contain, so any write to the field would show.
    shard->luck = 77;
    NetRoleBase::setCurrent(nullptr);
    const int before = shard->postReplicateTrees;
    // COPYOBJ 40 (its children bit shares the code's byte): child 41, end of list, then the luck
    // cut short.
    feed(*w.client, {0x06, 0x28, 0x29, 0x00, 0x80});
    // The list of children was complete and only the luck failed: 0x80 promises a second byte that
    // isn't there. Even so, neither the children nor the luck may be applied, since a state is
    // taken whole or not at all.
    EXPECT_EQ(shard->luck, 77u);
    EXPECT_EQ(shard->firstChild, nullptr);
    EXPECT_EQ(other->parent, nullptr);
    EXPECT_EQ(shard->postReplicateTrees, before);
    EXPECT_EQ(w.client->quitReason, NetRole::QUIT_DISCONNECTED);

    // The same copy whole is taken and finishes the object.
    ClientWorld good("role-good-copy");
    // Only the last byte differs: 0x05 is a complete number, so the luck becomes 5. A new world is
    // used because the first client has already quit.
    feed(*good.client, {0x06, 0x28, 0x29, 0x00, 0x05});
    auto* copied = static_cast<Shard*>(good.client->lookupObject(40));
    EXPECT_EQ(copied->luck, 5u);
    EXPECT_EQ(copied->firstChild, good.client->lookupObject(41));
    EXPECT_EQ(good.client->quitReason, 0);
}

// A server accepts remote calls that clients may make and nothing else. Commands that create or
// overwrite objects are refused even when well formed, since only the server decides what its
// world holds.
TEST(NetRoleTest, ServerTakesOnlyCallsFromItsClients)
{
    NetTestEngine engine("role-server-commands");
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    classes->sortClasses();
    TestServer server;
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(openConnection(server));
    server.start();
    const Bytes shard = indexOf(Shard::staticClass());
    const Bytes setState = indexOf(RPCZeqBaseSetState::staticClass());
    const Bytes rows[] = {
        Bytes{0x00} + shard + Bytes{0x05},       // SPAWNOBJ
        Bytes{0x01} + shard + Bytes{0x05},       // SPAWNNAMED
        {0x02, 0x01, 0x00, 0x05},                // COPYOBJ of the root
        Bytes{0x03} + setState + Bytes{0x01, 0}, // a call only the server makes
    };
    for (const Bytes& bytes : rows) {
        const size_t objects = server.objectMap.size();
        // All rows go to the same server, so each one also shows that the refusal before it left
        // the server able to read on.
        feed(server, bytes);
        EXPECT_EQ(server.objectMap.size(), objects);
        EXPECT_EQ(server.root->state, 0);
        // Here the server differs from a client: unusable data makes a client quit, but the
        // server's own game goes on.
        EXPECT_EQ(server.quitReason, 0);
    }
    EXPECT_EQ(server.refusedMessages, 4);
}

} // namespace

TEST(NetRoleTest, StatisticsOverlayListsPeersAndTheLastTicksCalls)
{
    NetTestEngine engine("role-statistics");
    RuntimeClassManager::getInstance()->sortClasses();
    auto client = makeClient();
    auto texts = [](const std::vector<NetRole::StatisticsLine>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(wideToUtf8(l.text));
        return out;
    };
    const auto lines = client->statisticsLines(V3(-390.0f, 240.0f, 0.0f));
    const auto text = texts(lines);
    // The fixed count holds only for a client with no peers and no counted calls, as each of those
    // adds lines.
    ASSERT_EQ(text.size(), 27u);
    // The work counters stand 150 units right of the given place, the rest under it, each step down.
    EXPECT_EQ(text[0], "ZEQ (tick/render)");
    // The place given is an origin, not the first line's position: -390 + 150 = -240 across, and
    // one step of 20 down from 240 gives 220.
    EXPECT_FLOAT_EQ(lines[0].position.x, -240.0f);
    EXPECT_FLOAT_EQ(lines[0].position.y, 220.0f);
    EXPECT_EQ(text[1], "renderablesVisible:    0    0");
    EXPECT_EQ(text[7], "collisionChecks:    0    0");
    EXPECT_FLOAT_EQ(lines[8].position.x, -390.0f);
    EXPECT_FLOAT_EQ(lines[8].position.y, 220.0f);
    EXPECT_EQ(text[10], "packets:        0        0");
    EXPECT_EQ(text[16], "STATE: 0");
    EXPECT_EQ(text[17], "--- CLIENT objectMap (0) ---");
    // No peers: the ready queue follows the node count at once; no calls: nothing under the title.
    const auto nodes = std::find(text.begin(), text.end(), "--- 0 NODES ---");
    ASSERT_NE(nodes, text.end());
    EXPECT_EQ(*(nodes + 1), "  -- inQready 0");
    EXPECT_EQ(*(nodes + 2), "OUTGOING RPCs");
    EXPECT_EQ(nodes + 3, text.end());

    ClassRecord* record = RuntimeClassManager::getInstance()->classArray[3];
    // The count is written straight into the last tick's table, which is indexed by class, so the
    // overlay can be checked without sending a call or running a tick.
    client->rpcCountsLast[record->index] = 2;
    const auto withCall = texts(client->statisticsLines(V3()));
    EXPECT_EQ(withCall.back(), "2 x " + wideToUtf8(record->name));
}

namespace
{

// An object that owns a registered part outside the tree and deletes it with itself, as a ship
// owns its weapon and docks.
class PartOwner : public ZeqBase
{
public:
    // The part may already be gone when its owner is destroyed, so it is deleted only if the
    // reference still leads to it. The reference is cleared first, so it no longer points at the
    // part while the part's own destructor runs.
    ~PartOwner() override
    {
        if (ZeqBase* p = part.get()) {
            part.set(nullptr);
            delete p;
        }
        ++*deleted;
    }
    ObjectRef part{this};
    // Must point to a counter before the object is destroyed, as the destructor counts through it
    // without a check.
    int* deleted = nullptr;
};

} // namespace

TEST(NetRoleTest, TeardownDeletesEachParentlessObjectOnceWhateverOwnsWhat)
{
    NetTestEngine engine("role-teardown");
    RuntimeClassManager::getInstance()->sortClasses();
    // Declared outside the inner block, because the owners are deleted when the server goes out of
    // scope at its end and still write to this counter.
    int deleted = 0;
    {
        TestServer server;
        NetRoleBase::setCurrent(nullptr);
        // The part is registered first, then its owner, and the other way round.
        for (bool bPartFirst : {true, false}) {
            // Neither the part nor its owner is given a parent, so both are the registry's to
            // delete, while the part is also its owner's. The part's child has a parent and must
            // go with it.
            auto* part = new ZeqBase;
            part->addChild(new ZeqBase);
            auto* owner = new PartOwner;
            owner->deleted = &deleted;
            owner->part.set(part);
            // Registering in both orders gives the part the lower id once and the owner once.
            // Whichever way teardown walks the registry, it meets a part before its owner in one
            // pair and after it in the other.
            server.registerObject(bPartFirst ? part : owner, 0);
            server.registerObject(bPartFirst ? owner : part, 0);
        }
    }
    // Two owners, one from each round, each destroyed exactly once. A lower count would mean one
    // was left behind, a higher one that an owner was deleted twice.
    EXPECT_EQ(deleted, 2);
}
