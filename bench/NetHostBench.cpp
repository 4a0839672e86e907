// The datagram host over the emulated network: what a message costs on the wire beside its payload
// (bytes per message including 28 bytes of IP and UDP header per datagram, and their ratio to the
// payload), how many messages a second pass from a server to a client that answers each with an
// empty message, as roles do every network tick, and how many packets the two hosts make for each
// once the traffic runs (none while their connections' spares suffice). The reference does the
// plainest equivalent transport: each payload copied into a queued byte vector and out again.
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "engine/runtime/Zeq.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{

class ManualClock : public TimeSource
{
public:
    int64_t nanoseconds = 0;
    int64_t counter() override { return nanoseconds; }
    uint32_t milliseconds() override { return static_cast<uint32_t>(nanoseconds / 1000000); }
    void sleepMilliseconds(int64_t ms) override { nanoseconds += ms * 1000000; }
    void sleepFor(double seconds) override { nanoseconds += static_cast<int64_t>(seconds * 1e9); }
};

// A bare engine with a clock and the network service, and a server with one connected client.
struct Link {
    Link()
    {
        engine = std::make_unique<Zeq>(Zeq::Bare{});
        engine->pTimeKeeper = new TimeKeeper(clock);
        engine->pZeqNetwork = new ZeqNetwork(config);
        server = makeHost(true, 1);
        client = makeHost(false, 1);
        // Request, challenge, request with the token, accept; the client's first datagram then
        // opens the server's side of the link.
        client->sendConnectRequest(server->connection->address);
        const Packet empty(PACKET_NETWORK, 0);
        for (int i = 0; i < 8 && !server->firstNode(); ++i) {
            server->service();
            client->service();
            if (Node* node = client->firstNode()) client->sendPacket(empty, node);
        }
        toClient = server->firstNode();
        toServer = client->firstNode();
    }
    ~Link()
    {
        server.reset();
        client.reset();
        delete engine->pZeqNetwork;
        engine->pZeqNetwork = nullptr;
        delete engine->pTimeKeeper;
        engine->pTimeKeeper = nullptr;
        engine.reset();
    }
    static std::unique_ptr<NetHost> makeHost(bool isServer, int32_t maxNodes)
    {
        auto host = std::make_unique<NetHost>(0, isServer, u"KZ5", 0.01, u"bench");
        host->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
        host->ownsConnection = true;
        host->maxNodes = maxNodes;
        if (isServer) host->hostUID = Node::drawUID();
        return host;
    }
    // One network tick each way: the message to the client, an empty answer back.
    void exchange(const Packet& message, const Packet& empty)
    {
        clock.nanoseconds += 1000000;
        server->sendPacket(message, toClient);
        client->service();
        client->sendPacket(empty, toServer);
        server->service();
    }

    ManualClock clock;
    MemoryIniFile config;
    std::unique_ptr<Zeq> engine;
    std::unique_ptr<NetHost> server;
    std::unique_ptr<NetHost> client;
    Node* toClient = nullptr;
    Node* toServer = nullptr;
};

void BM_NetHostMessage(benchmark::State& state)
{
    const int32_t payload = static_cast<int32_t>(state.range(0));
    Link link;
    Packet message(PACKET_NETWORK, payload);
    std::vector<uint8_t> bytes(static_cast<size_t>(payload), 0x5A);
    message.doBytes(bytes.data(), payload);
    Packet empty(PACKET_NETWORK, 0);
    NetConnection& c = *link.server->connection;
    // Closed records plus the current one: every byte sent so far.
    auto sentBytes = [&c] { return static_cast<int64_t>(c.getStats()->bytesOut) + c.statsTotal.bytesOut; };
    // Packets made by both hosts: for datagrams and for messages joined from several fragments.
    auto packetsMade = [&link] {
        int64_t made = 0;
        for (NetHost* host : {link.server.get(), link.client.get()})
            made += host->connection->packets.countMade() + host->connection->messagePackets.countMade();
        return made;
    };
    // A few exchanges first, so that the spares are there before the count starts.
    for (int i = 0; i < 8; ++i)
        link.exchange(message, empty);
    const int64_t before = sentBytes();
    const int64_t madeBefore = packetsMade();
    int64_t messages = 0;
    for (auto _ : state) {
        link.exchange(message, empty);
        ++messages;
    }
    const int64_t bytesOut = sentBytes() - before;
    const double wire = messages ? static_cast<double>(bytesOut) / static_cast<double>(messages) : 0.0;
    state.counters["payload"] = payload;
    state.counters["wireBytesPerMessage"] = wire;
    state.counters["overheadRatio"] = payload ? wire / payload : 0.0;
    state.counters["packetsMadePerMessage"] =
        messages ? static_cast<double>(packetsMade() - madeBefore) / static_cast<double>(messages) : 0.0;
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(messages * payload);
}
BENCHMARK(BM_NetHostMessage)->Arg(0)->Arg(8)->Arg(32)->Arg(128)->Arg(512)->Arg(2048);

void BM_ReferenceQueuedCopy(benchmark::State& state)
{
    const size_t payload = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> bytes(payload, 0x5A);
    std::deque<std::vector<uint8_t>> queue;
    std::vector<uint8_t> received(payload + 1);
    int64_t messages = 0;
    for (auto _ : state) {
        queue.emplace_back(bytes.begin(), bytes.end());
        std::vector<uint8_t> datagram = std::move(queue.front());
        queue.pop_front();
        if (!datagram.empty()) std::memcpy(received.data(), datagram.data(), datagram.size());
        benchmark::DoNotOptimize(received.data());
        ++messages;
    }
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(messages * static_cast<int64_t>(payload));
}
BENCHMARK(BM_ReferenceQueuedCopy)->Arg(0)->Arg(8)->Arg(32)->Arg(128)->Arg(512)->Arg(2048);

} // namespace
