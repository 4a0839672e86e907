// The datagram host under a flood, in real time on the system's loopback sockets: a server and one
// client play a game's traffic (each takes in its datagrams every frame at 60 frames a second, is
// serviced every network tick of 50 ms and sends its peer a 64-byte message each tick) while a
// thread floods the server's port with random 16-byte datagrams from an ordinary socket at the
// given rate (0: as fast as it can). Counters: the flood sent and the datagrams the server read a
// second, the share of the flood the system dropped before the server read it, the messages that
// reached each end a second, the server's main-thread CPU, its socket's receive buffer, and
// whether the link lived through the flood (`link_survived`, 1 or 0). The reference is the same
// game with no flood. `BM_NetHostRequestFlood` floods with connect requests without a token, each of
// which asks for a challenge, and times the host's frames (median and 99th percentile) beside the
// same game without a flood in the same run. Run it on two cores, as a player's machine has:
//
//     taskset -c 0,1 build/bin/kz5_bench --benchmark_filter=Flood
//
// docs/PERFORMANCE.md keeps the last figures.
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "engine/runtime/Zeq.h"
#include "platform/UdpSocket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr double FRAME = 1.0 / 60.0;
constexpr double TICK = 0.05;
constexpr double FLOOD_SECONDS = 15.0;
constexpr int32_t MESSAGE_BYTES = 64;
constexpr int32_t FLOOD_BYTES = 16;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A host whose messages are counted as they arrive.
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

// A bare engine on the system's clock whose network service gives 127.0.0.1 real sockets.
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

std::unique_ptr<CountingHost> makeHost(bool isServer)
{
    auto host = std::make_unique<CountingHost>(2, isServer, u"KZ5", 0.01, u"bench");
    host->connection = NetConnection::open(NetAddress(NetAddress::LOCALHOST, 0));
    host->ownsConnection = true;
    host->maxNodes = isServer ? 4 : 1;
    if (isServer) host->hostUID = Node::drawUID();
    return host;
}

// The first connect request of "Bob" with version 0.01 and no token: each one needs a challenge.
constexpr uint8_t REQUEST[] = {0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEC, 0xFD, 0x92, 0x0A, 0xD7,
                               0x23, 0x3C, 0x03, 0xE5, 0xC8, 0xC5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Sends random datagrams (or connect requests) to the port at `rate` a second (0: unthrottled)
// until told to stop.
class Flooder
{
public:
    Flooder(const NetAddress& target, double rate, bool bRequests = false)
        : to(target), perSecond(rate), bRequestFlood(bRequests)
    {
        socket.open();
        if (perSecond >= 0.0) thread = std::thread([this] { run(); });
    }
    ~Flooder()
    {
        bStop = true;
        if (thread.joinable()) thread.join();
    }
    int64_t sent() const { return count.load(); }

private:
    void run()
    {
        uint64_t x = 0x9E3779B97F4A7C15ull;
        uint8_t bytes[FLOOD_BYTES];
        const Clock::time_point start = Clock::now();
        int64_t done = 0;
        while (!bStop) {
            if (perSecond > 0.0) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                if (static_cast<double>(done) >= elapsed * perSecond) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
            }
            for (int i = 0; i < 64; ++i) {
                if (bRequestFlood) {
                    if (socket.sendTo(REQUEST, sizeof REQUEST, to.getSockAddr()) == 0) ++done;
                    continue;
                }
                for (int k = 0; k < FLOOD_BYTES; k += 8) {
                    x ^= x << 13;
                    x ^= x >> 7;
                    x ^= x << 17;
                    std::memcpy(bytes + k, &x, 8);
                }
                if (socket.sendTo(bytes, FLOOD_BYTES, to.getSockAddr()) == 0) ++done;
            }
            count.store(done);
        }
    }
    NetAddress to;
    double perSecond;
    bool bRequestFlood;
    platform::UdpSocket socket;
    std::atomic<bool> bStop{false};
    std::atomic<int64_t> count{0};
    std::thread thread;
};

// A server and a client on loopback sockets, linked; false (the run skipped, saying why) where
// either has no socket or the link was not made.
bool makeLink(benchmark::State& state, CountingHost& server, CountingHost& client)
{
    if (!server.connection || !client.connection) {
        state.SkipWithError("no loopback socket");
        return false;
    }
    const Packet empty(PACKET_NETWORK, 0);
    client.sendConnectRequest(server.connection->address);
    for (int i = 0; i < 100 && !(server.firstNode() && !server.firstNode()->bHalfOpen); ++i) {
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

// Every datagram the connection took in so far (the current second's record first: reading it may
// close it into the total).
int64_t datagramsIn(NetConnection& c)
{
    const int64_t current = c.getStats()->packetsIn;
    return c.statsTotal.packetsIn + current;
}

// One run: the link is made, the flood runs for FLOOD_SECONDS (none for a rate below 0) while the
// game's traffic goes on, and the counters are set.
void floodRun(benchmark::State& state, double rate, int32_t receiveBuffer)
{
    RealTimeEngine world;
    auto server = makeHost(true);
    auto client = makeHost(false);
    if (receiveBuffer > 0 && server->connection) server->connection->socket.setReceiveBufferSize(receiveBuffer);
    if (!makeLink(state, *server, *client)) return;
    Packet message(PACKET_NETWORK, MESSAGE_BYTES);
    std::vector<uint8_t> payload(MESSAGE_BYTES, 0x5A);
    message.doBytes(payload.data(), MESSAGE_BYTES);

    const int64_t readBefore = datagramsIn(*server->connection);
    const double cpuBefore = threadCpuSeconds();
    int64_t serverHeard = 0, clientHeard = 0, lastServerHeard = 0, lastClientHeard = 0;
    double lastHeardAt = 0.0;
    int64_t flooded = 0;
    {
        Flooder flood(server->connection->address, rate < 0.0 ? -1.0 : rate);
        const Clock::time_point start = Clock::now();
        double nextTick = 0.0;
        for (int frame = 0;; ++frame) {
            const double t = frame * FRAME;
            if (t >= FLOOD_SECONDS) break;
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t)));
            server->receiveDatagrams();
            client->receiveDatagrams();
            if (t >= nextTick) {
                nextTick += TICK;
                server->service();
                client->service();
                if (Node* n = server->firstNode()) server->sendPacket(message, n);
                if (Node* n = client->firstNode()) client->sendPacket(message, n);
            }
            if (server->messages > lastServerHeard && client->messages > lastClientHeard) lastHeardAt = t;
            lastServerHeard = server->messages;
            lastClientHeard = client->messages;
        }
        flooded = flood.sent();
        serverHeard = server->messages;
        clientHeard = client->messages;
    }
    const double cpu = threadCpuSeconds() - cpuBefore;
    const int64_t read = datagramsIn(*server->connection) - readBefore;
    // Alive at the end, and both ends still hearing each other's messages in the last two seconds.
    const bool bSurvived = server->firstNode() && client->firstNode() && lastHeardAt > FLOOD_SECONDS - 2.0;
    state.counters["flood_sent_per_s"] = static_cast<double>(flooded) / FLOOD_SECONDS;
    state.counters["host_read_per_s"] = static_cast<double>(read) / FLOOD_SECONDS;
    state.counters["flood_dropped_share"] =
        flooded > 0 ? std::max(0.0, 1.0 - static_cast<double>(read) / static_cast<double>(flooded)) : 0.0;
    state.counters["to_server_msgs_per_s"] = static_cast<double>(serverHeard) / FLOOD_SECONDS;
    state.counters["to_client_msgs_per_s"] = static_cast<double>(clientHeard) / FLOOD_SECONDS;
    state.counters["host_cpu_share"] = cpu / FLOOD_SECONDS;
    state.counters["receive_buffer_bytes"] = server->connection->socket.receiveBufferSize();
    state.counters["link_survived"] = bSurvived ? 1.0 : 0.0;
}

void BM_NetHostFlood(benchmark::State& state)
{
    for (auto _ : state)
        floodRun(state, static_cast<double>(state.range(0)), static_cast<int32_t>(state.range(1)));
}
// Datagrams a second (0: as fast as one sending thread can), and the bytes asked for the server's
// receive buffer (0: the game's own; 212992: what a process may have on a system left as Debian
// sets it, net.core.rmem_max, where it may not go past that).
BENCHMARK(BM_NetHostFlood)
    ->ArgsProduct({{20000, 100000, 200000, 0}, {0, 212992}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_ReferenceNoFlood(benchmark::State& state)
{
    for (auto _ : state)
        floodRun(state, -1.0, 0);
}
BENCHMARK(BM_ReferenceNoFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The value at the share `q` (0 to 1) of the sorted samples.
double quantile(std::vector<double> samples, double q)
{
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t i = std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
    return samples[i];
}

// The host's frames while it plays: the time between the starts of two frames as the game's frame
// limiter keeps them (60 a second unless a frame's work runs longer), and the work of the host's
// network in each frame (taking in its datagrams every frame, servicing and sending every tick).
struct FrameTimes {
    std::vector<double> periods;
    std::vector<double> work;
    int64_t toClient = 0;
};

// Plays `seconds` of the game between the linked server and client, each frame paced from the
// start of the one before; a flood of connect requests at `rate` a second runs meanwhile when the
// rate is at least 0 (0: as fast as the thread sends).
FrameTimes playFrames(CountingHost& server, CountingHost& client, double seconds, double rate, int64_t& flooded)
{
    FrameTimes out;
    Packet message(PACKET_NETWORK, MESSAGE_BYTES);
    std::vector<uint8_t> payload(MESSAGE_BYTES, 0x5A);
    message.doBytes(payload.data(), MESSAGE_BYTES);
    const int64_t heardBefore = client.messages;
    Flooder flood(server.connection->address, rate, true);
    const Clock::time_point start = Clock::now();
    Clock::time_point frameStart = start, nextTick = start;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FRAME));
    const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(TICK));
    while (frameStart - start < std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {
        const Clock::time_point workStart = Clock::now();
        // As a role does: a service on a network tick's frame, and taking in alone on the others.
        const bool bTick = workStart >= nextTick;
        if (bTick) {
            nextTick += tick;
            server.service();
            if (Node* n = server.firstNode()) server.sendPacket(message, n);
        } else {
            server.receiveDatagrams();
        }
        out.work.push_back(std::chrono::duration<double>(Clock::now() - workStart).count());
        // The client, on its own machine in a game, is not timed.
        if (bTick) {
            client.service();
            if (Node* n = client.firstNode()) client.sendPacket(message, n);
        } else {
            client.receiveDatagrams();
        }
        const Clock::time_point next = std::max(frameStart + frame, Clock::now());
        std::this_thread::sleep_until(next);
        const Clock::time_point now = Clock::now();
        out.periods.push_back(std::chrono::duration<double>(now - frameStart).count());
        frameStart = now;
    }
    flooded = flood.sent();
    out.toClient = client.messages - heardBefore;
    return out;
}

// A flood of connect requests that each need a challenge, from one ordinary socket, beside the same
// game without a flood in one run: the host's frame time (median and 99th percentile) and its
// network work a frame, each way, with the challenges it sent and what it left unanswered.
void BM_NetHostRequestFlood(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    for (auto _ : state) {
        RealTimeEngine world;
        auto server = makeHost(true);
        auto client = makeHost(false);
        if (!makeLink(state, *server, *client)) return;
        int64_t none = 0, flooded = 0;
        const FrameTimes calm = playFrames(*server, *client, FLOOD_SECONDS, -1.0, none);
        const int64_t challengesBefore = server->challengesSent;
        const int64_t overBefore = server->repliesOverBudget;
        const FrameTimes flood = playFrames(*server, *client, FLOOD_SECONDS, rate, flooded);
        const double ms = 1000.0;
        state.counters["calm_frame_ms_med"] = quantile(calm.periods, 0.5) * ms;
        state.counters["calm_frame_ms_p99"] = quantile(calm.periods, 0.99) * ms;
        state.counters["flood_frame_ms_med"] = quantile(flood.periods, 0.5) * ms;
        state.counters["flood_frame_ms_p99"] = quantile(flood.periods, 0.99) * ms;
        state.counters["p99_ratio"] = quantile(flood.periods, 0.99) / std::max(quantile(calm.periods, 0.99), 1e-9);
        state.counters["calm_net_ms_med"] = quantile(calm.work, 0.5) * ms;
        state.counters["calm_net_ms_p99"] = quantile(calm.work, 0.99) * ms;
        state.counters["flood_net_ms_med"] = quantile(flood.work, 0.5) * ms;
        state.counters["flood_net_ms_p99"] = quantile(flood.work, 0.99) * ms;
        state.counters["flood_sent_per_s"] = static_cast<double>(flooded) / FLOOD_SECONDS;
        state.counters["challenges_per_s"] =
            static_cast<double>(server->challengesSent - challengesBefore) / FLOOD_SECONDS;
        state.counters["over_budget_per_s"] =
            static_cast<double>(server->repliesOverBudget - overBefore) / FLOOD_SECONDS;
        state.counters["calm_to_client_msgs_per_s"] = static_cast<double>(calm.toClient) / FLOOD_SECONDS;
        state.counters["flood_to_client_msgs_per_s"] = static_cast<double>(flood.toClient) / FLOOD_SECONDS;
        state.counters["link_survived"] = server->firstNode() && client->firstNode() ? 1.0 : 0.0;
    }
}
// Requests a second (0: as fast as one sending thread can).
BENCHMARK(BM_NetHostRequestFlood)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// How fast the server takes in what waits on its socket: the buffer is filled with small random
// datagrams while nothing reads, then emptied by receiveDatagrams, timed.
void BM_NetHostReadRate(benchmark::State& state)
{
    RealTimeEngine world;
    auto server = makeHost(true);
    platform::UdpSocket sender;
    if (!server->connection || sender.open() != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const int32_t batch = static_cast<int32_t>(state.range(0));
    uint8_t bytes[FLOOD_BYTES] = {};
    int64_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < batch; ++i) {
            std::memcpy(bytes, &i, sizeof i);
            sender.sendTo(bytes, FLOOD_BYTES, server->connection->address.getSockAddr());
        }
        const int64_t before = datagramsIn(*server->connection);
        state.ResumeTiming();
        server->receiveDatagrams();
        state.PauseTiming();
        read += datagramsIn(*server->connection) - before;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(read);
    state.counters["read_per_batch"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NetHostReadRate)->Arg(4096);

// The reference: the same datagrams read straight off the socket into a buffer, nothing else.
void BM_ReferenceSocketRead(benchmark::State& state)
{
    platform::UdpSocket receiver, sender;
    uint8_t any[16] = {};
    any[0] = 2; // AF_INET, port 0, 127.0.0.1 below
    any[4] = 127;
    any[7] = 1;
    if (receiver.open() != 0 || receiver.setNonBlocking() != 0 ||
        receiver.setReceiveBufferSize(NetConnection::SOCKET_RECEIVE_BUFFER) != 0 || receiver.bind(any) != 0 ||
        receiver.localAddress(any) != 0 || sender.open() != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const int32_t batch = static_cast<int32_t>(state.range(0));
    uint8_t bytes[FLOOD_BYTES] = {};
    std::vector<uint8_t> buffer(NetConnection::RECEIVE_BUFFER_SIZE);
    int64_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < batch; ++i)
            sender.sendTo(bytes, FLOOD_BYTES, any);
        state.ResumeTiming();
        uint8_t from[16];
        int32_t length = 0;
        while (receiver.receiveFrom(buffer.data(), int32_t(buffer.size()), length, from) == 0)
            ++read;
    }
    state.SetItemsProcessed(read);
}
BENCHMARK(BM_ReferenceSocketRead)->Arg(4096);

} // namespace
