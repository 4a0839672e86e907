// The datagram host under a flood, in real time on the system's loopback sockets: a server and one
// client play a game's traffic (each takes in its datagrams every frame at 60 frames a second, is
// serviced every network tick of 50 ms and sends its peer a 64-byte message each tick) while a
// thread floods the server's port with random 16-byte datagrams from an ordinary socket at the
// given rate (0: as fast as it can). Counters: the flood sent and the datagrams the server read a
// second, the share of the flood the system dropped before the server read it, the messages that
// reached each end a second, the server's main-thread CPU, its socket's receive buffer, and
// whether the link lived through the flood (`link_survived`, 1 or 0). The reference is the same
// game with no flood. Run it on two cores, as a player's machine has:
//
//     taskset -c 0,1 build/bin/kz5_bench --benchmark_filter=Flood
//
// docs/PERFORMANCE.md keeps the last figures.
#include "bench/NetFloodStage.h"
#include "platform/UdpSocket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace
{

using namespace floodstage;

constexpr int32_t FLOOD_BYTES = 16;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sends random datagrams to the port at `rate` a second (0: unthrottled) until told to stop.
class Flooder
{
public:
    Flooder(const NetAddress& target, double rate) : to(target), perSecond(rate)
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
            if (aheadOfPace(start, done, perSecond)) continue;
            for (int i = 0; i < 64; ++i) {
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
    platform::UdpSocket socket;
    std::atomic<bool> bStop{false};
    std::atomic<int64_t> count{0};
    std::thread thread;
};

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
    writeGameMessage(message);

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

// How fast the server takes in what waits on its socket: the buffer is filled with small random
// datagrams while nothing reads, then emptied by receiveDatagrams, timed.
// What BM_NetHostReadRate fills the socket with: random 16-byte datagrams, or the game's first
// connect request (28 bytes: "Bob", version 0.01) without a token, or with the token its sender
// earned (the host holds one for the service and drops the rest), or with that token and an older
// version, or with a token that claims to have come by broadcast and a proof (36 bytes), each
// request's own, which the host checks against every public token it could have made.
enum ReadKind : int64_t {
    READ_JUNK = 0,
    READ_REQUEST = 1,
    READ_TOKEN = 2,
    READ_TOKEN_OLDER = 3,
    READ_BROADCAST_TOKEN = 4
};

constexpr uint8_t FIRST_REQUEST[] = {0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEC,
                                     0xFD, 0x92, 0x0A, 0xD7, 0x23, 0x3C, 0x03, 0xE5, 0xC8, 0xC5};

void BM_NetHostReadRate(benchmark::State& state)
{
    RealTimeEngine world;
    auto server = makeHost(true);
    platform::UdpSocket sender;
    if (!server->connection || sender.open() != 0 || sender.setNonBlocking() != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const int32_t batch = static_cast<int32_t>(state.range(0));
    const auto kind = static_cast<ReadKind>(state.range(1));
    std::vector<uint8_t> bytes(FLOOD_BYTES);
    if (kind != READ_JUNK) {
        bytes.assign(std::begin(FIRST_REQUEST), std::end(FIRST_REQUEST));
        bytes.resize(bytes.size() + (kind == READ_BROADCAST_TOKEN ? 16 : 8), 0);
    }
    if (kind == READ_TOKEN || kind == READ_TOKEN_OLDER) {
        // The sender earns its token as anyone who receives at its address can.
        sender.sendTo(bytes.data(), static_cast<int32_t>(bytes.size()), server->connection->address.getSockAddr());
        server->receiveDatagrams();
        uint8_t challenge[64], from[16];
        int32_t length = 0;
        // The marker, the type, the token and the proof carried back.
        if (sender.receiveFrom(challenge, sizeof challenge, length, from) != 0 || length != 24) {
            state.SkipWithError("no challenge");
            return;
        }
        std::memcpy(bytes.data() + bytes.size() - 8, challenge + 8, 8);
        if (kind == READ_TOKEN_OLDER) {
            const float older = 0.009f;
            std::memcpy(bytes.data() + 12, &older, sizeof older);
        }
    }
    int64_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < batch; ++i) {
            if (kind == READ_JUNK) std::memcpy(bytes.data(), &i, sizeof i);
            if (kind == READ_BROADCAST_TOKEN) {
                // A token with its lowest bit set, and a proof, that no window's hash makes.
                const uint64_t token = (uint64_t(0x5EED) << 48 | static_cast<uint32_t>(i)) << 1 | 1, proof = i + 1u;
                std::memcpy(bytes.data() + bytes.size() - 16, &token, 8);
                std::memcpy(bytes.data() + bytes.size() - 8, &proof, 8);
            }
            sender.sendTo(bytes.data(), static_cast<int32_t>(bytes.size()), server->connection->address.getSockAddr());
        }
        const int64_t before = datagramsIn(*server->connection);
        state.ResumeTiming();
        server->receiveDatagrams();
        state.PauseTiming();
        read += datagramsIn(*server->connection) - before;
        // What the host answered, and what waits for the service, go before the next batch.
        uint8_t answer[2048], from[16];
        int32_t length = 0;
        while (sender.receiveFrom(answer, sizeof answer, length, from) == 0) {
        }
        server->service();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(read);
    state.counters["read_per_batch"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NetHostReadRate)
    ->ArgNames({"batch", "kind"})
    ->ArgsProduct({{4096}, {READ_JUNK, READ_REQUEST, READ_TOKEN, READ_TOKEN_OLDER, READ_BROADCAST_TOKEN}});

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
