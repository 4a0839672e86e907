// The role tests' world.
#include "support/TestWorld.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport
{

// The calls, known to the tests by their class names.
class RPCTestWorldSpawnShards : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The second flag has every peer run the body; the third, false here, bars clients from
    // sending the call.
    RPCTestWorldSpawnShards(ZeqBase* world = nullptr, int32_t shardCount = 0)
        : RPC(true, true, false, world), count(shardCount)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<TestWorld>(packet);
        packet.doVarInt(count);
    }
    // Runs the local_ body on this peer's own world; spawnShards would issue the call again.
    void execute() override { static_cast<TestWorld*>(target)->local_spawnShards(count); }
    int32_t count;
};

class RPCTestWorldAddPlayer : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTestWorldAddPlayer(ZeqBase* world = nullptr, uint32_t id = 0) : RPC(true, true, false, world), connectionId(id)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<TestWorld>(packet);
        packet.doInt32(connectionId);
    }
    void execute() override { static_cast<TestWorld*>(target)->local_addPlayer(connectionId); }
    uint32_t connectionId;
};

class RPCPlayerRecordSetInput : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Flags the other way round from a score award: the body runs on the server only, and a client
    // may send it.
    RPCPlayerRecordSetInput(ZeqBase* record = nullptr, int32_t v = 0) : RPC(true, false, true, record), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerRecord>(packet);
        packet.doVarInt(value);
    }
    void execute() override
    {
        auto* record = static_cast<PlayerRecord*>(target);
        record->input = value;
        // Counts the runs of the body, so that a repeat with an unchanged value still shows.
        ++record->inputCalls;
    }
    int32_t value;
};

class RPCPlayerRecordAddScore : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerRecordAddScore(ZeqBase* record = nullptr, int32_t p = 0) : RPC(true, true, false, record), points(p) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerRecord>(packet);
        packet.doVarInt(points);
    }
    // A relative change: peers agree afterwards only if they held the same score before. A record
    // at 30 goes to 35 on every peer for an award of 5.
    void execute() override { static_cast<PlayerRecord*>(target)->score += points; }
    int32_t points;
};

class RPCPlayerRecordSetColour : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Both flags are set: a client may send it, and every peer then runs the body.
    RPCPlayerRecordSetColour(ZeqBase* record = nullptr, uint32_t c = 0) : RPC(true, true, true, record), colour(c) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerRecord>(packet);
        packet.doInt32(colour);
    }
    void execute() override { static_cast<PlayerRecord*>(target)->colour = colour; }
    uint32_t colour;
};

class RPCPlayerRecordSay : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerRecordSay(ZeqBase* record = nullptr, const UString& text = u"")
        : RPC(true, false, true, record), line(text)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerRecord>(packet);
        // The limit is part of the wire format, so both ends must be built with the same MAX_CHAT.
        packet.doUString(line, PlayerRecord::MAX_CHAT);
    }
    void execute() override { static_cast<PlayerRecord*>(target)->lastLine = line; }
    UString line;
};

ZEQ_REGISTER_CLASS(Shard, ZeqBase);
ZEQ_REGISTER_CLASS(PlayerRecord, ZeqBase);
ZEQ_REGISTER_CLASS(TestWorld, NetRoleState);
ZEQ_REGISTER_CLASS(RPCTestWorldSpawnShards, RPC);
ZEQ_REGISTER_CLASS(RPCTestWorldAddPlayer, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerRecordSetInput, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerRecordAddScore, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerRecordSetColour, RPC);
ZEQ_REGISTER_CLASS(RPCPlayerRecordSay, RPC);

// A client that joins later never ran the body that drew `luck`, so the value has to travel in the
// snapshot.
void Shard::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doVarUInt(luck);
}

// The order of the fields is the format. `inputCalls` and `lastLine` stay out: they record what
// ran on one peer.
void PlayerRecord::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doInt32(connectionId);
    packet.doVarInt(score);
    packet.doVarInt(input);
    packet.doInt32(colour);
}

void PlayerRecord::setInput(int32_t value)
{
    // Nothing is written here: the field changes only where the call's body runs, so a client's
    // own copy keeps its old input.
    RPCPlayerRecordSetInput(this, value).call();
}

void PlayerRecord::addScore(int32_t points)
{
    RPCPlayerRecordAddScore(this, points).call();
}

void PlayerRecord::setColour(uint32_t value)
{
    RPCPlayerRecordSetColour(this, value).call();
}

void PlayerRecord::say(const UString& line)
{
    RPCPlayerRecordSay(this, line).call();
}

void TestWorld::spawnShards(int32_t count)
{
    RPCTestWorldSpawnShards(this, count).call();
}

// The body each peer runs for spawnShards. No id or luck is sent with the call, so peers agree
// only if they start from the same nextObjectUID and generator state and run the same bodies in
// the same order.
void TestWorld::local_spawnShards(int32_t count)
{
    ++bodyRuns;
    for (int32_t i = 0; i < count; ++i) {
        auto* shard = new Shard;
        THEROLE->registerObject(shard, 0);
        // One draw per shard. A further draw on one peer alone would put all later luck out of
        // step with the others.
        shard->luck = THEROLE->netRandom.getI(1000000);
        netAddChild(shard); // nested: every peer makes it itself
    }
}

// Like the shards, the record is numbered by each peer itself; only the connection id comes with
// the call.
void TestWorld::local_addPlayer(uint32_t connectionId)
{
    auto* record = new PlayerRecord;
    THEROLE->registerObject(record, 0);
    record->connectionId = connectionId;
    netAddChild(record);
}

void TestWorld::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    // Last, so that a joining client numbers on where the server is.
    uint32_t next = static_cast<uint32_t>(THEROLE->nextObjectUID);
    // When writing, `next` goes out and is stored back unchanged; when reading, it is replaced by
    // the server's number, which the last line takes over.
    packet.doVarUInt(next);
    THEROLE->nextObjectUID = static_cast<int32_t>(next);
}

void TestWorld::server_playerConnected(Node* peer)
{
    // The seed is drawn once on the server and sent as a value, so the newcomer and the older
    // peers go on from the same generator state.
    RPCSeedRandom(this, gameRandom.next()).call();
    RPCTestWorldAddPlayer(this, peer ? peer->nodeUID : 0u).call();
}

// Only calls on a player record are checked: the sender must exist and have the record's
// connection id. Connection 7 may set the input of record 7, but not that of record 9.
bool TestWorld::server_acceptsCall(const RPC& call, Node* sender)
{
    if (auto* record = dynamic_cast<PlayerRecord*>(call.target))
        return sender && record->connectionId == sender->nodeUID;
    return true;
}

std::vector<Shard*> TestWorld::shards() const
{
    std::vector<Shard*> result;
    // Walks the direct children only, in list order. The static cast relies on every child being a
    // ZeqBase; the dynamic cast then picks the shards. The tree keeps ownership of what is
    // returned.
    for (BasicLink* c = firstChild; c; c = c->next)
        if (auto* s = dynamic_cast<Shard*>(static_cast<ZeqBase*>(c))) result.push_back(s);
    return result;
}

std::vector<PlayerRecord*> TestWorld::players() const
{
    std::vector<PlayerRecord*> result;
    for (BasicLink* c = firstChild; c; c = c->next)
        if (auto* p = dynamic_cast<PlayerRecord*>(static_cast<ZeqBase*>(c))) result.push_back(p);
    return result;
}

// Null when no record has the id, for instance before the call that adds the player has run on
// this peer.
PlayerRecord* TestWorld::playerOf(uint32_t connectionId) const
{
    for (PlayerRecord* p : players())
        if (p->connectionId == connectionId) return p;
    return nullptr;
}

TestWorld* worldOf(const NetRole& role)
{
    // Unchecked: the role's root must be a TestWorld, or null, which stays null.
    return static_cast<TestWorld*>(role.root);
}

void expectSameWorld(const NetRole& a, const NetRole& b)
{
    // Equal sizes, together with every id of `a` being found in `b`, mean that both hold the same
    // set of ids. A failed ASSERT leaves the function at once, so the later checks can rely on it.
    ASSERT_EQ(a.objectMap.size(), b.objectMap.size());
    for (const auto& [id, o] : a.objectMap) {
        ZeqBase* other = b.lookupObject(id);
        ASSERT_NE(other, nullptr) << id;
        EXPECT_EQ(o->getClass(), other->getClass()) << id;
        ZeqBase* parent = o->getParent();
        ZeqBase* otherParent = other->getParent();
        // Pointers differ between roles, so a parent is matched either as the role itself or by
        // its id.
        if (parent == &a) {
            EXPECT_EQ(otherParent, &b) << id;
        } else if (!parent) {
            // Registered but kept outside the tree by its owner.
            EXPECT_EQ(otherParent, nullptr) << id;
        } else {
            ASSERT_NE(otherParent, nullptr) << id;
            EXPECT_EQ(parent->objectUID, otherParent->objectUID) << id;
        }
        if (auto* s = dynamic_cast<Shard*>(o)) {
            EXPECT_EQ(s->luck, static_cast<Shard*>(other)->luck) << id;
        }
        // The input is not compared: its call runs on the server alone, so a client's copy may
        // rightly lag behind.
        if (auto* p = dynamic_cast<PlayerRecord*>(o)) {
            auto* q = static_cast<PlayerRecord*>(other);
            EXPECT_EQ(p->connectionId, q->connectionId) << id;
            EXPECT_EQ(p->score, q->score) << id;
            EXPECT_EQ(p->colour, q->colour) << id;
        }
    }
    EXPECT_EQ(a.nextObjectUID, b.nextObjectUID);
}

// To be called before the host starts. On failure the host is left as it was.
bool openConnection(NetHost& host, const LinkConditions& conditions)
{
    NetConnection* connection = NetConnection::open(NetAddress(NetAddress::LOCALHOST, 0));
    if (!connection) return false;
    connection->simulatedLoss = conditions.loss;
    connection->simulatedDuplication = conditions.duplication;
    connection->simulatedLag = conditions.lag;
    connection->simulatedLagSpread = conditions.lagSpread;
    host.connection = connection;
    host.ownsConnection = true;
    return true;
}

LocalGame::LocalGame(NetTestEngine& e, double tickPeriod, int32_t maxNodes) : engine(e)
{
    RuntimeClassManager::getInstance()->sortClasses();
    server = std::make_unique<TestServer>(tickPeriod, maxNodes);
    // No role stays current between steps; asServer and asClient set one just for the code they
    // run.
    NetRoleBase::setCurrent(nullptr);
    openConnection(*server);
    server->start();
}

LocalGame::~LocalGame()
{
    NetRoleBase::setCurrent(nullptr);
    // Popping from the back fixes the order: the newest client goes first, and the server outlives
    // them all.
    while (!clients.empty())
        clients.pop_back();
    server.reset();
}

Client& LocalGame::addClient(double tickPeriod)
{
    auto client = std::make_unique<Client>(NetRole::GAME_LAN, u"KZ5", 0.01, u"guest", tickPeriod);
    NetRoleBase::setCurrent(nullptr);
    openConnection(*client);
    // Takes the address from the server's open connection, since the port was not known
    // beforehand.
    client->start(server->connection->address);
    clients.push_back(std::move(client));
    // The client is held by pointer, so the reference stays good when the vector grows, until
    // removeClient or the end of the game.
    return *clients.back();
}

void LocalGame::frame(double dt)
{
    // The clock moves first, so that the server and all clients tick with the same `now`.
    engine.frame(dt);
    const double now = engine.now();
    if (server) server->tick(now, dt);
    for (auto& client : clients)
        if (client) client->tick(now, dt);
}

// Tests before each frame and once more after the last, so a condition met in the final frame
// still counts. The defaults give about 200 frames; with 0 seconds it tests once and runs none.
bool LocalGame::runUntil(const std::function<bool()>& done, double seconds, double dt)
{
    for (double t = 0.0; t < seconds; t += dt) {
        if (done()) return true;
        frame(dt);
    }
    return done();
}

bool LocalGame::connectAll()
{
    return runUntil([this] {
        // The server's count alone is not enough: a client it already knows may still wait for its
        // snapshot. Without clients this holds once the server has no nodes.
        if (server->getNumNodes() != static_cast<int32_t>(clients.size())) return false;
        for (auto& client : clients)
            if (!client->firstNode() || client->bAwaitingInitialState) return false;
        return true;
    });
}

void LocalGame::asServer(const std::function<void()>& code)
{
    NetRoleBase::setCurrent(server.get());
    code();
    // Leaves no role current rather than restoring the earlier one, so these calls should not be
    // nested.
    NetRoleBase::setCurrent(nullptr);
}

void LocalGame::asClient(Client& client, const std::function<void()>& code)
{
    NetRoleBase::setCurrent(&client);
    code();
    NetRoleBase::setCurrent(nullptr);
}

void LocalGame::removeClient(Client& client)
{
    NetRoleBase::setCurrent(nullptr);
    // Destroys the client while its slot is still in place, then drops the empty slot. The
    // caller's reference is dead afterwards.
    for (auto& c : clients)
        if (c.get() == &client) c.reset();
    clients.erase(std::remove(clients.begin(), clients.end(), nullptr), clients.end());
}

} // namespace testsupport
