// What the flood benchmarks of the datagram host share: a bare engine on the system's clock whose
// network gives real sockets, hosts that count the game's messages as they arrive, a server and a
// client linked on them, and the frame's pace.
#pragma once

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "engine/runtime/Zeq.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace floodstage
{

using Clock = std::chrono::steady_clock;

// Whether a sender that has sent `done` datagrams since `start` is ahead of `perSecond` (0: no
// pace); it then waits a moment before it looks again.
inline bool aheadOfPace(Clock::time_point start, int64_t done, double perSecond)
{
    if (perSecond <= 0.0) return false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (static_cast<double>(done) < elapsed * perSecond) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

inline constexpr double FRAME = 1.0 / 60.0;
inline constexpr double TICK = 0.05;
inline constexpr double FLOOD_SECONDS = 15.0;
// The game's message each end sends the other every tick.
inline constexpr int32_t MESSAGE_BYTES = 64;

// A host whose messages of the game are counted as they arrive.
class CountingHost : public NetHost
{
public:
    using NetHost::NetHost;
    void onMessage(Packet& message) override
    {
        if (message.getLength() == MESSAGE_BYTES) ++messages;
    }
    int64_t messages = 0;
};

// A bare engine on the system's clock whose network service gives real sockets.
struct RealTimeEngine {
    RealTimeEngine()
    {
        config.setBool(u"ZeqNetwork", u"bEmulateLocalhost", false);
        engine = std::make_unique<Zeq>(Zeq::Bare{});
        engine->pTimeKeeper = new TimeKeeper();
        engine->pZeqNetwork = new ZeqNetwork(config);
    }
    ~RealTimeEngine()
    {
        delete engine->pZeqNetwork;
        engine->pZeqNetwork = nullptr;
        delete engine->pTimeKeeper;
        engine->pTimeKeeper = nullptr;
        engine.reset();
    }
    MemoryIniFile config;
    std::unique_ptr<Zeq> engine;
};

// The game's version in these benchmarks.
inline constexpr double VERSION = 0.01;

// A server (room for four) or a client with VERSION, on a socket of the address (host order)
// with a port the system chooses.
inline std::unique_ptr<CountingHost> makeHost(bool isServer, uint32_t address = NetAddress::LOCALHOST)
{
    auto host = std::make_unique<CountingHost>(2, isServer, u"KZ5", VERSION, u"bench");
    host->connection = NetConnection::open(NetAddress(address, 0));
    host->ownsConnection = true;
    host->maxNodes = isServer ? 4 : 1;
    if (isServer) host->hostUID = Node::drawUID();
    return host;
}

// A server and a client linked; false (the run skipped, saying why) where either has no socket or
// the link was not made.
inline bool makeLink(benchmark::State& state, CountingHost& server, CountingHost& client)
{
    if (!server.connection || !client.connection) {
        state.SkipWithError("no loopback socket");
        return false;
    }
    const Packet empty(PACKET_NETWORK, 0);
    client.sendConnectRequest(server.connection->address);
    for (int i = 0; i < 100 && !server.firstNode(); ++i) {
        server.service();
        client.service();
        if (Node* node = client.firstNode()) client.sendPacket(empty, node);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!server.firstNode() || !client.firstNode()) {
        state.SkipWithError("the link was not made");
        return false;
    }
    return true;
}

// The game's message of MESSAGE_BYTES.
inline void writeGameMessage(Packet& message)
{
    std::vector<uint8_t> payload(MESSAGE_BYTES, 0x5A);
    message.doBytes(payload.data(), MESSAGE_BYTES);
}

// Every datagram the connection took in so far (the current second's record first: reading it may
// close it into the total).
inline int64_t datagramsIn(NetConnection& c)
{
    const int64_t current = c.getStats()->packetsIn;
    return c.statsTotal.packetsIn + current;
}

// The value at the share `q` (0 to 1) of the sorted samples.
inline double quantile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t i = std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
    return samples[i];
}

} // namespace floodstage
