// One of the campaign's busy waves played by a server and several autopiloted clients on the
// emulated local network, in one process: the game starts at the wave, every client joins before
// play, and the run then goes frame by frame in the caller's hands (the bench times each role's
// tick and draws a client; the tests read what crossed the network). More clients may join in the
// middle of play, taking the whole world's state as any joining player does.
#pragma once

#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NetConnection;

namespace testsupport
{

struct BusyWaveOptions {
    int32_t wave = 26;
    int32_t clients = 4;
    // Players the server takes (0: `clients`); room for a client that joins during play.
    int32_t maxClients = 0;
    // Of every connection.
    LinkConditions link;
    // The screen the cameras take their shape from when there is no graphics device.
    int32_t screenWidth = 800;
    int32_t screenHeight = 480;
};

// Traffic of one connection, closed records and the current one added up.
struct Traffic {
    int64_t bytesOut = 0;
    int64_t bytesIn = 0;
    int64_t datagramsOut = 0;
    int64_t datagramsIn = 0;
    int32_t largestOut = 0;
    int32_t largestIn = 0;
    static Traffic of(NetConnection& connection);
    // What was sent and received since `before` (the largest datagrams are those of the whole run).
    Traffic since(const Traffic& before) const;
};

class BusyWave
{
public:
    BusyWave(NetTestEngine& engine, const BusyWaveOptions& options);
    ~BusyWave();
    BusyWave(const BusyWave&) = delete;
    BusyWave& operator=(const BusyWave&) = delete;

    // Connects the clients and runs until every one holds the world and the server plays the
    // wave; false, with the reason in `problem`, when that takes more than `seconds` of game time.
    bool start(double seconds = 120.0);
    // One frame of every role (the caller may also tick them itself, as `PeerGame::frame` does).
    void frame();
    // A client more, connecting now; `joined` tells when it holds the world.
    PeerClient& connect(const std::string& name);
    bool joined(const PeerClient& client) const;
    // The server no longer plays the wave it started at (it ended, or the game was lost).
    bool waveOver() const;
    bool gameLost() const;
    // Every client, in the order they connected.
    std::vector<PeerClient*> clients() const;
    // Objects the server has registered now.
    int32_t objectCount() const;
    // The largest datagram any role's connection sent or received so far.
    int32_t largestDatagram() const;

    NetTestEngine& engine;
    BusyWaveOptions options;
    std::unique_ptr<PeerGame> game;
    std::string problem;

private:
    // A camera takes its shape from the graphics device; without one, from the screen size.
    void prepareViews();
    std::vector<const void*> prepared;
    std::unique_ptr<HeldKeys> keys;
};

} // namespace testsupport
