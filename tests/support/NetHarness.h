// The network tests' world: a bare engine with a log, settings, a hand-moved clock, the network
// service and the text table (NetTestEngine); datagram hosts that record what reaches their hooks
// (RecordingHost); and a server with several clients, each on its own connection of the emulated
// local network (or of real loopback sockets), under chosen loss, duplication, lag and lag spread,
// ticked together the way roles tick (NetTestGroup). Every host sends each of its peers one message
// per network tick, empty when the test queued nothing, so acknowledgements, gap requests and
// time-outs ride on a steady flow as they do in a game.
#pragma once

#include "engine/core/system/TimeKeeper.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetHost.h"
#include "engine/runtime/Zeq.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NetConnection;
class ZeqNetwork;

namespace testsupport
{

// Time that moves only when the test says so.
class ManualClock : public TimeSource
{
public:
    int64_t nanoseconds = 0;
    // Nanoseconds the clock moves on by each time it is read: work that takes time.
    int64_t stepPerRead = 0;
    int64_t counter() override
    {
        const int64_t now = nanoseconds;
        nanoseconds += stepPerRead;
        return now;
    }
    uint32_t milliseconds() override { return static_cast<uint32_t>(nanoseconds / 1000000); }
    void sleepMilliseconds(int64_t ms) override { nanoseconds += ms * 1000000; }
    void sleepFor(double seconds) override { advance(seconds); }
    void advance(double seconds) { nanoseconds += static_cast<int64_t>(seconds * 1e9 + 0.5); }
};

// A role's pace: FRAMES_PER_TICK frames of FRAME seconds to a network tick.
inline constexpr double FRAME = 1.0 / 60.0;
inline constexpr int FRAMES_PER_TICK = 3;
// The local network of the flood tests: the host at 10.20.0.1 on 10.20.0.0/16, its player at .2, a
// newcomer at .3 and a flooder at .9.
inline constexpr uint32_t LAN_HOST = 0x0A140001u;
inline constexpr uint32_t LAN_MASK = 0xFFFF0000u;
inline constexpr uint32_t LAN_PLAYER = 0x0A140002u;
inline constexpr uint32_t LAN_NEWCOMER = 0x0A140003u;
inline constexpr uint32_t LAN_FLOODER = 0x0A140009u;

class NetTestEngine
{
public:
    // `emulate`: the setting bEmulateLocalhost.
    explicit NetTestEngine(const std::string& name, bool emulate = true);
    ~NetTestEngine();
    NetTestEngine(const NetTestEngine&) = delete;
    NetTestEngine& operator=(const NetTestEngine&) = delete;

    void advance(double seconds) { clock.advance(seconds); }
    // One engine frame of `seconds`: the clock moves and the engine's frame timer with it, which
    // is the frame time network roles run on.
    void frame(double seconds);
    double now() const;
    ZeqNetwork& network() const;
    // The log's entries without their time stamps.
    std::vector<std::string> logLines() const;

    ManualClock clock;
    std::unique_ptr<Zeq> engine;
    std::string logPath;
};

// The input service on the test engine, with keys set by hand as one input frame leaves them.
struct HeldKeys {
    explicit HeldKeys(NetTestEngine& e);
    ~HeldKeys();
    // The next input frame: what was down stays in the previous state.
    void next(std::initializer_list<int32_t> down, int32_t modifiers = 0);
    NetTestEngine& engine;
};

// One complete message as a host delivered it.
struct ReceivedMessage {
    uint32_t fromUID = 0;
    std::string bytes;
};

class RecordingHost : public NetHost
{
public:
    RecordingHost(bool isServer, const UString& name, int32_t maxNodes);
    ~RecordingHost() override;

    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    void onMessage(Packet& message) override;
    void onFailure(UString text) override;
    void flush() override { ++flushes; }

    std::vector<std::string> connected;    // node names, in order
    std::vector<std::string> disconnected; // node names, in order
    std::vector<int32_t> linkEnds;         // how each of those links ended (NetHost::LinkEnd)
    std::vector<ReceivedMessage> messages;
    std::vector<std::string> failures;
    int32_t flushes = 0;
    // A silent host is neither serviced nor sends while its group ticks: a peer that went away
    // without a word.
    bool bSilent = false;
    // Called for each message after it is recorded (a test may disconnect its sender there).
    std::function<void(RecordingHost&, Packet&)> onEachMessage;
    // Messages waiting to go out, per peer id; one leaves per peer per tick.
    std::map<uint32_t, std::deque<std::string>> outbox;
};

// Poor-network settings of every connection of a group.
struct LinkConditions {
    double loss = 0.0;
    double duplication = 0.0;
    double lag = 0.0;
    double lagSpread = 0.0;
};

// A host on a fresh connection at 127.0.0.1 (an emulated port, or a real one that the system
// chooses), owning it; null when the connection cannot be opened.
std::unique_ptr<RecordingHost> makeHost(bool isServer, const UString& name, int32_t maxNodes,
                                        const LinkConditions& conditions = {});

// A newcomer's frame at a role's pace: its service in its tick's frame (and once accepted it then
// speaks on its link, as a role does), its take-in in the others.
void newcomerFrame(RecordingHost& newcomer, bool bTick);

class NetTestGroup
{
public:
    NetTestGroup(NetTestEngine& engine, int clients, int32_t serverMaxNodes = 4, LinkConditions conditions = {});
    ~NetTestGroup();

    RecordingHost& server() const { return *hosts[0]; } // not after destroying it
    RecordingHost& client(int i) const { return *hosts[static_cast<size_t>(i) + 1]; }
    int clientCount() const { return static_cast<int>(hosts.size()) - 1; }
    const std::vector<std::unique_ptr<RecordingHost>>& all() const { return hosts; }

    // Clients without a server ask it once a second; ticks until every client has its server and
    // the server has them all, or `seconds` pass. True when all are connected.
    bool connectAll(double seconds = 20.0);
    // One network tick: the clock moves by dt, every host services its connection, then sends
    // each of its peers the next queued message or an empty one.
    void tick(double dt = 0.05);
    // Frame `frame` (from 1) at a role's pace: a network tick every FRAMES_PER_TICK-th frame, and
    // in the others the clock moves a FRAME and every host takes in what waits for it.
    void frame(int frame);
    // Ticks until `done` or `seconds` pass; the value of `done` at the end.
    bool runUntil(const std::function<bool()>& done, double seconds, double dt = 0.05);
    // Destroys one host now (it tells its peers); the group ticks on without it.
    void destroy(const RecordingHost& host);
    // Queues a message from a host to one of its peers (by the peer's node).
    static void queue(RecordingHost& from, const Node* to, std::string bytes);

    NetTestEngine& engine;
    double sinceRequest = 1.0;
    // Called in each tick just before a host services its connection: a test may take datagrams
    // for that host off the emulated network there.
    std::function<void(RecordingHost&)> beforeService;

private:
    std::vector<std::unique_ptr<RecordingHost>> hosts;
};

} // namespace testsupport
