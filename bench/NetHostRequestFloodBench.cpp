// The datagram host under floods of connect requests, in real time on the system's sockets: a
// server and one client play a game's traffic (each takes in its datagrams every frame at 60 frames
// a second, is serviced every network tick of 50 ms and sends its peer a 64-byte message each tick)
// for 15 s without a flood and then 15 s under one, in one run; in each half a newcomer asks to
// join four times a second, as the game's client does, from 2 s into the half until it is accepted. The
// kinds of flood (the first argument), at the second argument's rate (0: as fast as one thread
// sends):
//   0  requests without a token from one socket;
//   1  the same from 65,536 addresses of 127.100.0.0/16, more than any table of the host holds (all
//      of 127.0.0.0/8 is this machine's, so the host takes them for programs beside it);
//   2  the same from 65,534 addresses of 198.18.0.0/16, only where the machine's loopback device
//      holds that network (a private network namespace's, with 198.18.0.1/15), else skipped: the
//      system delivers all of it to this machine, and the host takes them for programs beside it
//      too, outside 127.0.0.0/8; the newcomer asks from 198.19.0.2 there;
//   3  one socket that earned a token (it asked once and read its challenge) replays it, in a
//      request of an older version, which the host refuses;
//   4  the same with the current version, which the host accepts.
// Counters for each half (`calm_`, `flood_`): the host's frame time from a frame's start to the
// next one's (median and 99th percentile), its own network work in a frame, the game's messages
// that reached each end a second, the newcomer's seconds from its first request to the accept
// (-1: not accepted within the half) and the datagrams the host read a second; and `p99_ratio` (the
// flood's frame p99 over the calm one's), `flood_read_share` (what the host read of what the flood
// sent), what the flood sent and the host sent back to its port a second, the challenges, the requests
// left unanswered and the datagrams that found no place to wait for the service, a second, and
// whether the link lived. Run it on two cores, as a player's machine has:
//
//     taskset -c 0,1 build/bin/kz5_bench --benchmark_filter=RequestFlood
//
// docs/PERFORMANCE.md keeps the last figures.
#include "NetFloodStage.h"
#include "platform/UdpSocket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace floodstage;

enum FloodKind : int64_t {
    ONE_SOURCE = 0,
    LOOPBACK_SOURCES = 1,
    LOOPBACK_NETWORK_SOURCES = 2,
    REPLAY_OLDER = 3,
    REPLAY_CURRENT = 4,
};

// The forged sources: `count` addresses (host order) from `first` on.
constexpr uint32_t LOOPBACK_FIRST = 0x7F640000; // 127.100.0.0
constexpr uint32_t LOOPBACK_COUNT = 65536;
constexpr uint32_t LOOPBACK_NETWORK_FIRST = 0xC6120002; // 198.18.0.2
constexpr uint32_t LOOPBACK_NETWORK_COUNT = 65534;
constexpr uint32_t LOOPBACK_NETWORK_NEWCOMER = 0xC6130002; // 198.19.0.2

// Seconds into a half at which the newcomer first asks, and between its requests.
constexpr double NEWCOMER_START = 2.0;
constexpr double NEWCOMER_INTERVAL = 0.25;

// The first connect request of "Bob" with version 0.01 and no token (NetHost.h has the layout): the
// version at VERSION_AT, the token at TOKEN_AT. A challenge is the marker, its type (4), the token
// and the proof of the request it answers, 24 bytes.
constexpr uint8_t REQUEST[] = {0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEC, 0xFD, 0x92, 0x0A, 0xD7,
                               0x23, 0x3C, 0x03, 0xE5, 0xC8, 0xC5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr size_t VERSION_AT = 12;
constexpr size_t TOKEN_AT = 20;
constexpr uint8_t CHALLENGE_HEAD[] = {0xFB, 0xFC, 0xFD, 0xFE, 0x04, 0x00, 0x00, 0x00};
constexpr int32_t CHALLENGE_BYTES = 24;
// The older version a replayed request may carry, as it travels (float32, little-endian: x86).
constexpr float OLDER_VERSION = 0.009f;

// Sends connect requests of a kind to the port at `rate` a second (0: unthrottled; below 0: none)
// until told to stop, and reads what comes back to its port: a challenge there renews the token a
// replaying flooder sends back.
class RequestFlooder
{
public:
    RequestFlooder(const NetAddress& target, double rate, FloodKind floodKind)
        : to(target), perSecond(rate), kind(floodKind)
    {
        std::memcpy(request, REQUEST, sizeof request);
        if (kind == REPLAY_OLDER) std::memcpy(request + VERSION_AT, &OLDER_VERSION, sizeof OLDER_VERSION);
        if (perSecond >= 0.0 && socket.open() == 0 && socket.setNonBlocking() == 0)
            thread = std::thread([this] { run(); });
    }
    ~RequestFlooder()
    {
        bStop = true;
        if (thread.joinable()) thread.join();
    }
    int64_t sent() const { return count.load(); }
    int64_t answers() const { return answered.load(); }

private:
    bool replays() const { return kind == REPLAY_OLDER || kind == REPLAY_CURRENT; }

    // Takes in what waits on the socket; true when a challenge came.
    bool readAnswers()
    {
        uint8_t buffer[1024];
        uint8_t from[16];
        int32_t length = 0;
        bool bChallenged = false;
        for (int i = 0; i < 1024 && socket.receiveFrom(buffer, sizeof buffer, length, from) == 0; ++i) {
            answered.fetch_add(1, std::memory_order_relaxed);
            if (length != CHALLENGE_BYTES || std::memcmp(buffer, CHALLENGE_HEAD, sizeof CHALLENGE_HEAD) != 0) continue;
            bChallenged = true;
            if (replays()) std::memcpy(request + TOKEN_AT, buffer + sizeof CHALLENGE_HEAD, 8);
        }
        return bChallenged;
    }

    void run()
    {
        // A replaying flooder earns its token first, as anyone who receives at its address can.
        while (replays() && !bStop) {
            socket.sendTo(REQUEST, sizeof REQUEST, to.getSockAddr());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (readAnswers()) break;
        }
        const Clock::time_point start = Clock::now();
        int64_t done = 0;
        uint32_t next = 0;
        while (!bStop) {
            if (aheadOfPace(start, done, perSecond)) continue;
            for (int i = 0; i < 64; ++i) {
                int32_t code = 0;
                if (kind == LOOPBACK_SOURCES || kind == LOOPBACK_NETWORK_SOURCES) {
                    const bool bLoopback = kind == LOOPBACK_SOURCES;
                    const uint32_t source = (bLoopback ? LOOPBACK_FIRST : LOOPBACK_NETWORK_FIRST) + next;
                    next = (next + 1) % (bLoopback ? LOOPBACK_COUNT : LOOPBACK_NETWORK_COUNT);
                    code = socket.sendToFrom(request, sizeof request, to.getSockAddr(), htonlOf(source));
                } else {
                    code = socket.sendTo(request, sizeof request, to.getSockAddr());
                }
                if (code == 0) ++done;
            }
            readAnswers();
            count.store(done);
        }
    }

    // Host order to network order, without the system's headers.
    static uint32_t htonlOf(uint32_t a)
    {
        const uint8_t bytes[4] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16),
                                  static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)};
        uint32_t out = 0;
        std::memcpy(&out, bytes, sizeof out);
        return out;
    }

    NetAddress to;
    double perSecond;
    FloodKind kind;
    uint8_t request[sizeof REQUEST];
    platform::UdpSocket socket;
    std::atomic<bool> bStop{false};
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> answered{0};
    std::thread thread;
};

// A copy of the game that asks the server to take it four times a second until it is accepted.
class Newcomer
{
public:
    explicit Newcomer(uint32_t address) : host(makeHost(false, address)) {}
    ~Newcomer()
    {
        if (host) host->disconnectAll();
    }
    bool isOpen() const { return host && host->connection; }
    // One frame at `t` seconds into the half.
    void frame(double t, bool bTick, const NetAddress& server)
    {
        if (!isOpen()) return;
        host->receiveDatagrams();
        if (bTick) host->service();
        if (acceptedAt >= 0.0) return;
        if (host->firstNode()) {
            acceptedAt = t;
            return;
        }
        if (t >= nextAsk) {
            if (firstAsk < 0.0) firstAsk = t;
            nextAsk = t + NEWCOMER_INTERVAL;
            host->sendConnectRequest(server);
        }
    }
    // Seconds from the first request to the accept; -1 when not accepted.
    double secondsToAccept() const { return acceptedAt >= 0.0 ? acceptedAt - firstAsk : -1.0; }

private:
    std::unique_ptr<CountingHost> host;
    double nextAsk = NEWCOMER_START;
    double firstAsk = -1.0;
    double acceptedAt = -1.0;
};

// One half: the host's frames (the time between the starts of two frames as the game's frame
// limiter keeps them, 60 a second unless a frame's work runs longer, and the work of the host's
// network in each: taking in its datagrams every frame, servicing and sending every tick), the
// game's messages each way, the newcomer's wait and what the flood sent and got back.
struct Half {
    std::vector<double> periods;
    std::vector<double> work;
    int64_t toClient = 0;
    int64_t toServer = 0;
    double newcomerSeconds = -1.0;
    int64_t flooded = 0;
    // Datagrams the host took in.
    int64_t read = 0;
    int64_t answers = 0;
};

// Plays `seconds` of the game between the linked server and client, each frame paced from the start
// of the one before, with a newcomer from `newcomerAddress` and a flood of the kind at `rate` (none
// below 0).
Half playHalf(CountingHost& server, CountingHost& client, double seconds, double rate, FloodKind kind,
              uint32_t newcomerAddress)
{
    Half out;
    Packet message(PACKET_NETWORK, MESSAGE_BYTES);
    writeGameMessage(message);
    const int64_t clientHeard = client.messages, serverHeard = server.messages;
    const int64_t readBefore = datagramsIn(*server.connection);
    Newcomer newcomer(newcomerAddress);
    RequestFlooder flood(server.connection->address, rate, kind);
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
        // The client and the newcomer, each on its own machine in a game, are not timed.
        if (bTick) {
            client.service();
            if (Node* n = client.firstNode()) client.sendPacket(message, n);
        } else {
            client.receiveDatagrams();
        }
        newcomer.frame(std::chrono::duration<double>(Clock::now() - start).count(), bTick, server.connection->address);
        const Clock::time_point next = std::max(frameStart + frame, Clock::now());
        std::this_thread::sleep_until(next);
        const Clock::time_point now = Clock::now();
        out.periods.push_back(std::chrono::duration<double>(now - frameStart).count());
        frameStart = now;
    }
    out.flooded = flood.sent();
    out.read = datagramsIn(*server.connection) - readBefore;
    out.answers = flood.answers();
    out.toClient = client.messages - clientHeard;
    out.toServer = server.messages - serverHeard;
    out.newcomerSeconds = newcomer.secondsToAccept();
    return out;
}

// Whether the loopback device holds the sources' network: a socket binds to an address of it.
bool holdsLoopbackNetwork()
{
    platform::UdpSocket probe;
    const NetAddress address(LOOPBACK_NETWORK_FIRST, 0);
    return probe.open() == 0 && probe.bind(address.getSockAddr()) == 0;
}

void BM_NetHostRequestFlood(benchmark::State& state)
{
    const auto kind = static_cast<FloodKind>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    if (kind == LOOPBACK_NETWORK_SOURCES && !holdsLoopbackNetwork()) {
        state.SkipWithError("198.18.0.0/15 is not this machine's: run it in a private network namespace whose "
                            "loopback device holds 198.18.0.1/15");
        return;
    }
    const uint32_t newcomerAddress =
        kind == LOOPBACK_NETWORK_SOURCES ? LOOPBACK_NETWORK_NEWCOMER : NetAddress::LOCALHOST;
    for (auto _ : state) {
        RealTimeEngine world;
        auto server = makeHost(true);
        auto client = makeHost(false);
        if (!makeLink(state, *server, *client)) return;
        const Half calm = playHalf(*server, *client, FLOOD_SECONDS, -1.0, kind, newcomerAddress);
        const int64_t challengesBefore = server->challengesSent;
        const int64_t overBefore = server->repliesOverBudget;
        const int64_t withheldBefore = server->repliesWithheld;
        const int64_t heldDroppedBefore = server->heldDatagramsDropped;
        const Half flood = playHalf(*server, *client, FLOOD_SECONDS, rate, kind, newcomerAddress);
        const double ms = 1000.0;
        const auto perSecond = [](int64_t n) { return static_cast<double>(n) / FLOOD_SECONDS; };
        const auto report = [&](const std::string& p, const Half& half) {
            state.counters[p + "frame_ms_med"] = quantile(half.periods, 0.5) * ms;
            state.counters[p + "frame_ms_p99"] = quantile(half.periods, 0.99) * ms;
            state.counters[p + "net_ms_med"] = quantile(half.work, 0.5) * ms;
            state.counters[p + "net_ms_p99"] = quantile(half.work, 0.99) * ms;
            state.counters[p + "to_client_msgs_per_s"] = perSecond(half.toClient);
            state.counters[p + "to_server_msgs_per_s"] = perSecond(half.toServer);
            state.counters[p + "newcomer_accept_s"] = half.newcomerSeconds;
            state.counters[p + "host_read_per_s"] = perSecond(half.read);
        };
        report("calm_", calm);
        report("flood_", flood);
        state.counters["p99_ratio"] = quantile(flood.periods, 0.99) / std::max(quantile(calm.periods, 0.99), 1e-9);
        state.counters["flood_sent_per_s"] = perSecond(flood.flooded);
        // What the host read beside the game's own traffic, over what the flood sent.
        state.counters["flood_read_share"] =
            flood.flooded > 0
                ? std::min(1.0, static_cast<double>(flood.read - calm.read) / static_cast<double>(flood.flooded))
                : 0.0;
        state.counters["to_flooder_per_s"] = perSecond(flood.answers);
        state.counters["challenges_per_s"] = perSecond(server->challengesSent - challengesBefore);
        state.counters["over_budget_per_s"] = perSecond(server->repliesOverBudget - overBefore);
        state.counters["withheld_per_s"] = perSecond(server->repliesWithheld - withheldBefore);
        state.counters["held_dropped_per_s"] = perSecond(server->heldDatagramsDropped - heldDroppedBefore);
        state.counters["link_survived"] = server->firstNode() && client->firstNode() ? 1.0 : 0.0;
    }
}
// The kind of flood, and requests a second (0: as fast as one sending thread can).
BENCHMARK(BM_NetHostRequestFlood)
    ->ArgNames({"kind", "rate"})
    ->ArgsProduct({{ONE_SOURCE, LOOPBACK_SOURCES, LOOPBACK_NETWORK_SOURCES, REPLAY_OLDER, REPLAY_CURRENT},
                   {20000, 100000, 200000, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
