// Fuzz target "servercommands": the input is what clients send a server. The first byte of each
// message picks which of two connected clients sent it, the next its length, the rest is the
// command stream. The server must take only calls a client may make on what that client may call,
// drop every other sender with its data, and stay whole: no crash, no leak, a registry that matches
// its objects, and never more peers than it had.
#include "FuzzTarget.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Node.h"
#include "engine/net/Server.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// A player's record, with a call only the server runs and one every peer runs, both of which a
// client may send.
class FuzzRecord : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    uint32_t connectionId = 0;
    int32_t input = 0;
    uint32_t colour = 0;
};

class RPCFuzzRecordInput : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFuzzRecordInput(ZeqBase* record = nullptr, int32_t v = 0) : RPC(true, false, true, record), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<FuzzRecord>(packet);
        packet.doVarInt(value);
    }
    void execute() override { static_cast<FuzzRecord*>(target)->input = value; }
    int32_t value;
};

class RPCFuzzRecordColour : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFuzzRecordColour(ZeqBase* record = nullptr, uint32_t c = 0) : RPC(true, true, true, record), colour(c) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<FuzzRecord>(packet);
        packet.doInt32(colour);
    }
    void execute() override
    {
        auto* record = static_cast<FuzzRecord*>(target);
        record->colour = colour;
        // A body that runs on clients too may change the tree; every peer makes this itself.
        if (colour == 0xDEADu) record->netSetState(3);
    }
    uint32_t colour;
};

class FuzzWorld : public NetRoleState
{
    ZEQ_DECLARE_CLASS();

public:
    bool server_acceptsCall(const RPC& call, Node* sender) override
    {
        auto* record = dynamic_cast<FuzzRecord*>(call.target);
        return record && sender && record->connectionId == sender->nodeUID;
    }
};

ZEQ_REGISTER_CLASS(FuzzRecord, ZeqBase);
ZEQ_REGISTER_CLASS(RPCFuzzRecordInput, RPC);
ZEQ_REGISTER_CLASS(RPCFuzzRecordColour, RPC);
ZEQ_REGISTER_CLASS(FuzzWorld, NetRoleState);

class FuzzServer : public Server
{
public:
    FuzzServer() : Server(NetRole::GAME_LAN, 2, u"KZ5", 0.01, u"fuzz", 0.05) {}
    NetRoleState* createRootObject() override { return new FuzzWorld; }
};

// Record ids the server gives, in order: the records of the two clients.
constexpr int32_t FIRST_RECORD = 2;

// A started server with two clients, each with its record. Made once and reused by every input
// that leaves it whole, since a role holds two stream buffers of 256 KiB that would otherwise be
// allocated and cleared for every input.
struct World {
    World()
    {
        NetRoleBase::setCurrent(&server);
        server.nextObjectUID = FIRST_RECORD;
        // Registered as Server::start would, without the connection a started server needs.
        server.registerObject(server.createRootObject(), 1);
        for (int i = 0; i < 2; ++i) {
            peers[i] = new Node(&server);
            server.nodes.addChild(peers[i]);
            records[i] = new FuzzRecord;
            server.registerObject(records[i], 0);
            records[i]->connectionId = peers[i]->nodeUID;
            server.root->addChild(records[i]);
        }
        NetRoleBase::setCurrent(nullptr);
        objects = server.objectMap.size();
    }
    bool isConnected(const Node* peer) const
    {
        for (BasicLink* it = server.nodes.firstChild; it; it = it->next)
            if (it == peer) return true;
        return false;
    }
    // Whether the last input left nothing but what startInput puts back (a client dropped for
    // what it sent is gone with its node; a new one takes its place).
    bool isWhole() const { return server.quitReason == 0 && server.objectMap.size() == objects; }
    // The state the world was built in: fresh peers (no sequence numbers, nothing unacknowledged),
    // records as made, and the role's clock at its start.
    void startInput()
    {
        NetRoleBase::setCurrent(&server);
        for (int i = 0; i < 2; ++i) {
            if (isConnected(peers[i])) {
                server.nodes.removeChild(peers[i]);
                delete peers[i];
            }
            peers[i] = new Node(&server);
            server.nodes.addChild(peers[i]);
            FuzzRecord* record = records[i];
            record->connectionId = peers[i]->nodeUID;
            record->input = 0;
            record->colour = 0;
            record->state = 0;
            record->stateGoto = 0;
        }
        server.netTime = 0.0;
        server.nextNetTick = 0.0;
        server.netTickCount = 0;
        server.refusedMessages = 0;
        NetRoleBase::setCurrent(nullptr);
    }
    FuzzServer server;
    Node* peers[2] = {};
    FuzzRecord* records[2] = {};
    size_t objects = 0;
};

// The world every input runs on; built anew only after an input that ended the server or changed
// the registry (which the checks below report as a finding anyway).
World& sharedWorld()
{
    static World* world = nullptr;
    if (world && !world->isWhole()) {
        delete world;
        world = nullptr;
    }
    if (!world) world = new World;
    world->startInput();
    return *world;
}

void check(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "servercommands: %s\n", what);
    std::abort();
}

std::vector<uint8_t> message(uint8_t sender, const Packet& p)
{
    std::vector<uint8_t> bytes = {sender, static_cast<uint8_t>(p.getLength())};
    bytes.insert(bytes.end(), p.data(), p.data() + p.getLength());
    return bytes;
}

// A call as a client writes it.
template <class Call> std::vector<uint8_t> callFrom(uint8_t sender, int32_t targetId, int32_t argument)
{
    Packet p(PACKET_NETWORK, 64);
    uint8_t code = NetRole::COMMAND_RPC;
    p.doBits(code, 2);
    ClassRecord* record = Call::staticClass();
    p.doClassID(record);
    uint32_t id = static_cast<uint32_t>(targetId);
    p.doVarUInt(id);
    if (std::is_same_v<Call, RPCFuzzRecordInput>) {
        p.doVarInt(argument);
    } else {
        uint32_t colour = static_cast<uint32_t>(argument);
        p.doInt32(colour);
    }
    return message(sender, p);
}

void seedServerCommands(std::vector<fuzz::Input>& seeds)
{
    RuntimeClassManager::getInstance()->sortClasses();
    // Each client on its own record, then on the other's.
    std::vector<uint8_t> own = callFrom<RPCFuzzRecordInput>(0, FIRST_RECORD, 7);
    std::vector<uint8_t> more = callFrom<RPCFuzzRecordColour>(1, FIRST_RECORD + 1, 0xDEAD);
    own.insert(own.end(), more.begin(), more.end());
    seeds.push_back(own);
    seeds.push_back(callFrom<RPCFuzzRecordInput>(1, FIRST_RECORD, 5));
    // A call only the server makes.
    Packet p(PACKET_NETWORK, 64);
    uint8_t code = NetRole::COMMAND_RPC;
    p.doBits(code, 2);
    ClassRecord* record = RPCZeqBaseSetState::staticClass();
    p.doClassID(record);
    uint32_t root = 1, state = 4;
    p.doVarUInt(root);
    p.doVarUInt(state);
    seeds.push_back(message(0, p));
}

void runServerCommands(const uint8_t* data, size_t size)
{
    RuntimeClassManager::getInstance()->sortClasses();
    World& world = sharedWorld();
    check(world.server.root->getClass() == FuzzWorld::staticClass(), "the world's root");
    const size_t objects = world.objects;
    size_t at = 0;
    while (at + 2 <= size) {
        Node* sender = world.peers[data[at] & 1];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        if (world.isConnected(sender)) {
            Packet received(PACKET_NETWORK, data + at, static_cast<int32_t>(length));
            received.sender = sender;
            NetRoleBase::setCurrent(&world.server);
            world.server.onMessage(received);
            NetRoleBase::setCurrent(nullptr);
        }
        at += length;
        check(world.server.getNumNodes() <= 2, "more peers than connected");
        check(world.server.objectMap.size() == objects, "a client changed the registry");
        for (const auto& [id, o] : world.server.objectMap)
            check(o->objectUID == id, "registry out of step with its objects");
        check(world.server.quitReason == 0, "a client ended the server");
    }
    world.server.tick(0.0, 0.05);
    NetRoleBase::setCurrent(nullptr);
}

} // namespace

KZ5_FUZZ_TARGET(servercommands, seedServerCommands, runServerCommands);
