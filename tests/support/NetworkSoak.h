// The long hostile run of a network game: one server and several clients on the emulated local
// network, every link losing, duplicating and delaying datagrams, every ship flown by the
// autopilot through the campaign's waves. One client joins late, in the middle of the first
// wave's play; another leaves in the middle of the second and comes back a few seconds later.
// The server marks checkpoints in its command stream (when a wave starts, and every so many of
// its ticks): each peer takes the digest of its world where the mark reaches it, so every peer
// holding that checkpoint must hold the same digest. At the end every peer's score table and kill
// counts must equal the server's.
#pragma once

#include "support/NetHarness.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

struct SoakOptions {
    // The waves played: the game starts at `firstWave` and the run ends once `lastWave` has ended
    // (or the campaign is won).
    int32_t firstWave = 0;
    int32_t lastWave = 2;
    // Of every connection: lag from 200 to 1000 ms.
    LinkConditions link{0.25, 0.25, 0.2, 0.8};
    int32_t clients = 4;
    // A checkpoint every this many server ticks, besides one at each wave's start.
    int32_t checkpointTicks = 100;
    // The last client joins this long into the first wave's play.
    double lateJoinAfter = 8.0;
    // The client before it leaves this long into the next wave's play and comes back this long
    // after leaving.
    double leaveAfter = 5.0;
    double rejoinAfter = 5.0;
    // The planted fault: when this wave (>= 0) is in play, this client draws one shared number more
    // than the others.
    int32_t plantWave = -1;
    int32_t plantClient = 0;
    // Keeps the pilots in the game (0: off): when a player on the server is down to this many lives
    // and not out, the server gives it `refillLivesTo` through the lives call every peer runs, as
    // an extra life is given; so the run can see the waves that pilots flying on a late view do not
    // survive, and every peer holds the same lives.
    int32_t refillLivesAt = 0;
    int32_t refillLivesTo = 5;
    // Seconds of play after which the server ends each wave, as the autoplay does after 180 s
    // (0: only the autoplay's limit); in the first wave, not before the late joiner is in.
    double endWavesAfter = 0.0;
    // Game time the run may take at most.
    double maxSeconds = 1200.0;
    // Stops at the first checkpoint that differs.
    bool bStopAtMismatch = false;
    // A line for each wave that ends (for a long run's progress).
    std::function<void(const std::string&)> progress;
};

struct SoakResult {
    // Waves that ended while the run watched, and the last wave the server reached.
    int32_t wavesEnded = 0;
    int32_t lastWave = -1;
    // Checkpoints taken by the server, and peers' digests compared with the server's.
    int32_t checkpoints = 0;
    int32_t comparisons = 0;
    // Each checkpoint at which a peer differed: which checkpoint, in which wave, the peer and its
    // first difference.
    std::vector<std::string> mismatches;
    // The checkpoint of the first mismatch (0: none), and the last checkpoint the planted client
    // had reached when it drew its extra number (-1: nothing planted).
    int32_t firstMismatch = 0;
    int32_t plantedAfter = -1;
    // Checkpoints the late joiner compared after joining, and the rejoiner after rejoining.
    int32_t lateJoinerCompared = 0;
    int32_t rejoinerCompared = 0;
    // What kept the run from its course (a client that could not join, the game lost, time out).
    std::vector<std::string> problems;
    // Lives the server gave (`refillLivesAt`), in calls.
    int32_t livesRefilled = 0;
    // Clients that lost their server and connected again.
    std::vector<std::string> reconnects;
    // Score tables and kill counts of the peers that differ from the server's at the end.
    std::vector<std::string> endDifferences;
    // Bytes each client's connection sent and received (the leaving client's two connections
    // added up), in the order the clients first connected.
    std::vector<int64_t> clientBytes;
    double gameSeconds = 0.0;
    // The run ended because the campaign's last wave ended: the game was won.
    bool bCampaignWon = false;
    // A summary line: waves, checkpoints, mismatches, traffic per client.
    std::string summary() const;
};

// Runs the soak on the engine (a TestGlobal must exist; its switches are set to autoplay).
SoakResult runNetworkSoak(NetTestEngine& engine, const SoakOptions& options);

} // namespace testsupport
