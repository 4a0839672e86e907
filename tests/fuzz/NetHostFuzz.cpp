// Fuzz target "nethost": datagrams from anywhere reach a server host and a client host that are
// connected to each other over the emulated network. The input is a little program: each step
// either delivers a datagram made of input bytes (from a chosen sender, optionally opened with an
// id the host knows so that it reaches the sequenced path), moves the clock and lets both hosts
// service their connections, or has the hosts send messages of their own. Whatever arrives, no host
// may crash, read outside a datagram, or hold more than its bounds allow.
#include "FuzzTarget.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace
{

enum Op : uint8_t { DATAGRAM_TO_SERVER, DATAGRAM_TO_CLIENT, SERVICE, SEND, OPS };

class ManualClock : public TimeSource
{
public:
    int64_t nanoseconds = 0;
    int64_t counter() override { return nanoseconds; }
    uint32_t milliseconds() override { return static_cast<uint32_t>(nanoseconds / 1000000); }
    void sleepMilliseconds(int64_t ms) override { nanoseconds += ms * 1000000; }
    void sleepFor(double seconds) override { nanoseconds += static_cast<int64_t>(seconds * 1e9); }
};

// A bare engine with a clock and the network service, and the two hosts' endpoints: made once and
// reused by every input, since each endpoint holds a receive buffer of 256 KiB that would
// otherwise be allocated and cleared for every input.
struct Engine {
    Engine()
    {
        engine = std::make_unique<ZeqServices>();
        engine->pTimeKeeper = new TimeKeeper(clock);
        engine->pZeqNetwork = new ZeqNetwork(config);
        fresh = KeeperState::of(*engine->pTimeKeeper);
        startedAt = clock.nanoseconds;
    }
    ~Engine()
    {
        delete engine->pZeqNetwork;
        engine->pZeqNetwork = nullptr;
        delete engine->pTimeKeeper;
        engine->pTimeKeeper = nullptr;
        engine.reset();
    }
    // What a time keeper holds just after it starts on a clock at 0. Each input starts the keeper
    // again from it: a new keeper would write its start-up lines to the log for every input.
    struct KeeperState {
        int64_t qpcBase;
        double secondsPerCount;
        double discardStart;
        double discardedTime;
        double lastPhysicalTime;
        double absoluteTimeOrigin;
        bool bCalibrated;
        static KeeperState of(const TimeKeeper& k)
        {
            return {k.qpcBase,          k.secondsPerCount,    k.discardStart, k.discardedTime,
                    k.lastPhysicalTime, k.absoluteTimeOrigin, k.bCalibrated};
        }
        void restore(TimeKeeper& k) const
        {
            k.qpcBase = qpcBase;
            k.secondsPerCount = secondsPerCount;
            k.discardStart = discardStart;
            k.discardedTime = discardedTime;
            k.lastPhysicalTime = lastPhysicalTime;
            k.absoluteTimeOrigin = absoluteTimeOrigin;
            k.bCalibrated = bCalibrated;
        }
    };
    ManualClock clock;
    KeeperState fresh{};
    // The clock when the keeper had started: the constructor waits on it twice.
    int64_t startedAt = 0;
    MemoryIniFile config;
    std::unique_ptr<ZeqServices> engine;
    NetConnection* endpoints[2] = {};

    // Ages out every datagram in the emulated network. Also at the end of each input, once its
    // hosts are gone: libFuzzer takes an input that leaves more allocated than it found for a
    // leak and runs it again with a full leak check.
    void dropDatagrams()
    {
        clock.nanoseconds += static_cast<int64_t>((ZeqNetwork::EMULATED_EXPIRY + 1.0) * 1e9);
        SocketAddressIPv4 sender;
        uint8_t byte = 0;
        int32_t length = 0;
        engine->pZeqNetwork->receiveEmulatedPacket(sender, &byte, 1, length, NetAddress(0, 0));
    }
    // The message of a SEND step, written again for each.
    Packet message{PACKET_NETWORK, 4096};

    // The state of a fresh engine: nothing waiting on the endpoints or in the emulated network, no
    // traffic counted, and a clock started again at 0 (the engine's clock never goes back, so the
    // old one would stand still at the last input's time). What the last input sent to anyone,
    // the strangers included, is aged out first: it would never expire on the new clock, and the
    // queue, full, would be searched whole for every datagram received.
    void startInput()
    {
        dropDatagrams();
        clock.nanoseconds = startedAt;
        fresh.restore(*engine->pTimeKeeper);
        for (NetConnection*& c : endpoints) {
            if (!c) c = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
            c->inQsimulated.deleteChildren();
            c->statsHistory.deleteChildren();
            c->statsTotal.clear();
        }
    }
    // Once the input's hosts are gone: what the endpoints counted goes with the input, so that it
    // frees what it allocated (see dropDatagrams).
    void endInput()
    {
        dropDatagrams();
        for (NetConnection* c : endpoints)
            c->statsHistory.deleteChildren();
    }
};

Engine& engine()
{
    // Kept to the end of the process.
    static Engine* e = new Engine;
    return *e;
}

// A new host in the slot; the slots are the same for every input, so that a host is made in place.
NetHost& makeHost(std::optional<NetHost>& slot, bool isServer, int32_t maxNodes)
{
    NetHost& host = slot.emplace(0, isServer, u"KZ5", 0.01, isServer ? u"server" : u"client");
    host.connection = engine().endpoints[isServer ? 0 : 1];
    host.ownsConnection = false;
    host.maxNodes = maxNodes;
    if (isServer) host.hostUID = Node::drawUID();
    return host;
}

// The bytes 0, 1, 2, ... (mod 256), as many as a message of the SEND step takes.
std::array<uint8_t, 4096>& counting()
{
    static std::array<uint8_t, 4096> bytes = [] {
        std::array<uint8_t, 4096> b{};
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i);
        return b;
    }();
    return bytes;
}

void fail(const char* what)
{
    std::fprintf(stderr, "nethost fuzz: %s\n", what);
    std::abort();
}

void checkBounds(const NetHost& host, size_t steps)
{
    for (BasicLink* it = host.nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (n->countArrived() > Node::MAX_AHEAD) fail("held fragments past the bound");
        if (n->countContiguous() > Node::MAX_AHEAD) fail("fragments of one message past the bound");
        if (static_cast<size_t>(n->countUnacked()) > Node::MAX_UNACKED + 4 * steps + 8)
            fail("unacknowledged datagrams past the bound");
    }
    if (host.getNumNodes() > host.maxNodes + 1) fail("more nodes than allowed");
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Up to n of the next bytes, as many as there are; `taken` receives the count.
    const uint8_t* take(size_t n, size_t& taken)
    {
        taken = std::min(n, size - at);
        const uint8_t* from = data + at;
        at += taken;
        return from;
    }
};

void runNetHost(const uint8_t* data, size_t size)
{
    const NetAddress strangers[] = {NetAddress(NetAddress::LOCALHOST, 77), NetAddress(0x0A000001, 23016),
                                    NetAddress(0xFFFFFFFF, 23016)};
    Engine& e = engine();
    e.startInput();
    static std::optional<NetHost> serverSlot, clientSlot;
    NetHost* server = &makeHost(serverSlot, true, 2);
    NetHost* client = &makeHost(clientSlot, false, 1);
    const NetAddress serverAddress = server->connection->address;
    const NetAddress clientAddress = client->connection->address;

    client->sendConnectRequest(serverAddress);
    server->service();
    client->service();

    Reader in{data, size};
    size_t steps = 0;
    while (!in.done() && steps < 2000) {
        ++steps;
        const uint8_t op = in.byte();
        switch (op % OPS) {
        case DATAGRAM_TO_SERVER:
        case DATAGRAM_TO_CLIENT: {
            NetHost& target = op % OPS == DATAGRAM_TO_SERVER ? *server : *client;
            const uint8_t how = in.byte();
            size_t length = in.byte();
            if (how & 0x80) length = length * 8 + in.byte();
            Packet p(PACKET_NETWORK, static_cast<int32_t>(length + 4));
            // Open with an id the target knows (or the marker) so that the input reaches past the
            // first field more often.
            if (how & 0x40) {
                Node* known = target.firstNode();
                uint32_t id = (how & 0x20) || !known ? NetHost::MARKER : known->peerKey;
                p.doInt32(id);
            }
            // In one piece: the datagram is what the input holds, as a socket hands it over.
            size_t taken = 0;
            const uint8_t* body = in.take(length, taken);
            p.doBytes(const_cast<uint8_t*>(body), static_cast<int32_t>(taken));
            p.rewindToRead();
            switch (how & 3) {
            case 0:
                p.address = &target == server ? clientAddress : serverAddress;
                break;
            default:
                p.address = strangers[(how & 3) - 1];
                break;
            }
            p.time = ZeqNetwork::engineTime();
            target.servicePacket(&p);
            break;
        }
        case SERVICE:
            e.clock.nanoseconds += static_cast<int64_t>(in.byte()) * 50000000;
            server->service();
            client->service();
            if (!client->firstNode() && (op & 0x10)) client->sendConnectRequest(serverAddress);
            break;
        case SEND: {
            Packet& message = e.message;
            message.resetToWrite();
            const int32_t length = static_cast<int32_t>(in.byte()) * 16;
            message.doBytes(counting().data(), length);
            server->sendPacketToAll(message);
            client->sendPacketToAll(message);
            break;
        }
        default:
            break;
        }
        checkBounds(*server, steps);
        checkBounds(*client, steps);
    }
    server->service();
    client->service();
    if (server->inQready.firstChild || client->inQready.firstChild) fail("messages left undelivered");
    serverSlot.reset();
    clientSlot.reset();
    e.endInput();
}

std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

void seedNetHost(std::vector<fuzz::Input>& seeds)
{
    // Steady traffic: messages both ways, serviced.
    seeds.push_back(bytes({SEND, 3, SERVICE, 1, SEND, 40, SERVICE, 1, SEND, 0, SERVICE, 2}));
    // A normal datagram from the known peer: sequence 1, bit byte (block), ack 0, block of 2 bytes.
    seeds.push_back(bytes({DATAGRAM_TO_SERVER,
                           0x40,
                           10,
                           0x01,
                           0x02,
                           0x00,
                           0x02,
                           0x00,
                           0x00,
                           0x00,
                           0x00,
                           'h',
                           'i',
                           SERVICE,
                           1,
                           DATAGRAM_TO_CLIENT,
                           0x40,
                           12,
                           0x03,
                           0x05,
                           0x00,
                           0x07,
                           0x02,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           SERVICE,
                           3}));
    // Handshake datagrams: a connect request and a refusal, each after the marker.
    seeds.push_back(bytes(
        {DATAGRAM_TO_SERVER, 0x61, 13, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEC, 0xFD, 0x92,    0x0A, 0xD7, 0x23, 0x3C, 0x00,
         DATAGRAM_TO_CLIENT, 0x60, 7,  0x02, 0x00, 0x00, 0x00, 0x02, 0xC3, 0xC3, SERVICE, 1}));
    // Silence long enough for the time-out, then a new request.
    seeds.push_back(bytes({SERVICE, 255, SERVICE | 0x10, 1, SERVICE, 1, SEND, 1, SERVICE, 1}));
}

} // namespace

KZ5_FUZZ_TARGET(nethost, seedNetHost, runNetHost);
