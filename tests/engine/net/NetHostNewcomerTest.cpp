// A newcomer joins a game under every flood a stranger can send: requests without a token from more
// sources than any table holds, from the newcomer's own address or from a program on the host's
// machine, a token that one sender earned once and replays (a request of another game, of an
// older version or of the current one, whose sender is then a player), and the tokens of many ports
// of many neighbours, each replayed. Frames and ticks run as a role's do (the host takes in every
// frame and is serviced every third), on the emulated local network, with a player in the game all
// the while.
#include "engine/net/NetHost.h"

#include "engine/net/AnswerLimiter.h"
#include "engine/net/AnswerShares.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace net_host_newcomer_test
{

using testsupport::Datagram;
using testsupport::makeHost;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

using NetHostNewcomerTest = testsupport::NetHostFixture;

using testsupport::FRAME;
using testsupport::FRAMES_PER_TICK;
// The host's network, 10.20.0.0/16, and a wide range behind a router, 10.64.0.0/11.
constexpr uint32_t HOST_ADDRESS = testsupport::LAN_HOST;
constexpr uint32_t NETWORK_MASK = testsupport::LAN_MASK;
constexpr uint32_t PLAYER_ADDRESS = testsupport::LAN_PLAYER;
constexpr uint32_t NEWCOMER_ADDRESS = testsupport::LAN_NEWCOMER;
constexpr uint32_t FLOODER_ADDRESS = testsupport::LAN_FLOODER;
constexpr uint32_t ROUTED_RANGE = 0x0A400000u;
constexpr uint32_t ROUTED_SIZE = 1u << 21;
// Addresses of the host's network that no machine holds: answers to them wait in the host's send
// buffer, while the host's machine has resolved the player's and the newcomer's.
constexpr uint32_t UNRESOLVED_RANGE = 0x0A148000u;
constexpr uint32_t UNRESOLVED_SIZE = 1u << 14;
// Neighbours of the host's network that earned tokens, and the ports of each.
constexpr uint32_t TOKEN_RANGE = 0x0A141000u;
constexpr uint32_t TOKEN_ADDRESSES = 40;
constexpr uint32_t TOKEN_PORTS = 8;
// When the newcomer first asks, how often it asks again, and how long the flood lasts.
// The newcomer asks in the frame after a service: its answer to the challenge comes when the flood
// has had a frame to fill what waits for the next service.
constexpr double FIRST_ASK = 31 * FRAME;
constexpr double ASK_EVERY = 1.0;
constexpr double FLOOD_SECONDS = 2.5;

enum class Flood {
    MANY_SOURCES,      // requests without a token, each from another address behind a router
    NEWCOMERS_ADDRESS, // requests without a token forged from the newcomer's address
    THIS_MACHINE,      // requests without a token from a program on the host's machine
    REPLAY,            // one request with the token its sender earned once, sent again and again
    UNRESOLVED,        // requests without a token from neighbours on the host's network that nobody holds
    MANY_TOKENS,       // tokens that many ports of many neighbours earned, each replayed
};

struct FloodRow {
    const char* what;
    Flood kind;
    int perSecond;
    // What the flood's requests ask for.
    const char16_t* product = u"KZ5";
    double version = 0.01;
};

// What the flooder sent and got back, and when the newcomer was accepted.
struct FloodResult {
    int64_t sent = 0;
    int64_t challengesToForged = 0;
    size_t answersToFlooder = 0;
    double accepted = -1.0;
    // When the host heard the newcomer on its new link (the link opened there).
    double opened = -1.0;
    size_t playerHeard = 0;
    int ticks = 0;
    // Take-ins of the host: one a frame.
    int64_t takeIns = 0;
    // Log lines about the flood's requests: one a second of each kind, the rest counted in them.
    int64_t requestLines = 0;
};

class FloodRun
{
public:
    FloodRun(testsupport::NetTestEngine& e, const FloodRow& r) : engine(e), row(r), group(e, 1)
    {
        engine.network().setInterfaceLister([] {
            return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                           {HOST_ADDRESS, NETWORK_MASK}};
        });
        engine.network().setNeighbourLister([] {
            std::vector<uint32_t> resolved{PLAYER_ADDRESS, NEWCOMER_ADDRESS};
            for (uint32_t i = 0; i < TOKEN_ADDRESSES; ++i)
                resolved.push_back(TOKEN_RANGE + i);
            return resolved;
        });
        group.client(0).connection->address = NetAddress(PLAYER_ADDRESS, 5000);
        connected = group.connectAll();
        newcomer = makeHost(false, u"Newcomer", 1);
        newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, 6000);
        // A buffer of 16 KiB: its share for answers holds a few hundred, which the flood's
        // unresolved answers fill within a frame (the emulated network keeps what nobody takes).
        if (row.kind == Flood::UNRESOLVED) group.server().connection->sendBuffer = 16384;
        flooder = std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
        flooder->address =
            row.kind == Flood::THIS_MACHINE ? NetAddress(HOST_ADDRESS, 7000) : NetAddress(FLOODER_ADDRESS, 7000);
    }

    bool connected = false;

    FloodResult run()
    {
        FloodResult out;
        RecordingHost& server = group.server();
        RecordingHost& player = group.client(0);
        const NetAddress to = server.connection->address;
        const int64_t challengesBefore = server.challengesSent;
        const size_t heardBefore = player.messages.size();
        const size_t linesBefore = engine.logLines().size();
        // A replaying sender earns its token first, as any client does.
        uint64_t token = 0;
        if (row.kind == Flood::REPLAY) {
            Datagram first;
            first.connect(row.product, row.version, u"Mallory");
            flooder->sendRaw(first.p, to);
            server.receiveDatagrams();
            for (const std::string& answer : NetHostNewcomerTest::drain(*flooder))
                if (!token) token = NetHostNewcomerTest::challengeToken(answer);
            EXPECT_NE(token, 0u) << "the flooder earned a token";
        }
        double owed = 0.0, nextAsk = FIRST_ASK;
        uint32_t draw = 0x9E3779B9u;
        const int frames = static_cast<int>(FLOOD_SECONDS / FRAME);
        for (int frame = 1; frame <= frames; ++frame) {
            const double t = frame * FRAME;
            // The flood's share of this frame comes first, then whatever the newcomer sends.
            owed += row.perSecond * FRAME;
            for (; owed >= 1.0; owed -= 1.0) {
                const NetAddress own = flooder->address;
                if (row.kind == Flood::MANY_SOURCES) {
                    draw = draw * 1664525u + 1013904223u;
                    flooder->address = NetAddress(ROUTED_RANGE + (draw >> 11) % ROUTED_SIZE, 1024 + (draw & 0x3FF));
                } else if (row.kind == Flood::UNRESOLVED) {
                    draw = draw * 1664525u + 1013904223u;
                    flooder->address =
                        NetAddress(UNRESOLVED_RANGE + (draw >> 11) % UNRESOLVED_SIZE, 1024 + (draw & 0x3FF));
                } else if (row.kind == Flood::MANY_TOKENS) {
                    // Each port of each address earned its own token, as any that receives there can.
                    const auto sender = static_cast<uint32_t>(out.sent % (TOKEN_ADDRESSES * TOKEN_PORTS));
                    flooder->address = NetAddress(TOKEN_RANGE + sender / TOKEN_PORTS, 1024 + sender % TOKEN_PORTS);
                    token = NetHost::connectToken(
                        flooder->address, static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW)));
                } else if (row.kind == Flood::NEWCOMERS_ADDRESS) {
                    flooder->address = NetAddress(NEWCOMER_ADDRESS, 40000 + static_cast<uint16_t>(out.sent % 1000));
                }
                Datagram d;
                d.connect(row.product, row.version, u"Mallory").token(token);
                flooder->sendRaw(d.p, to);
                flooder->address = own;
                ++out.sent;
            }
            if (t >= nextAsk && !newcomer->firstNode()) {
                newcomer->sendConnectRequest(to);
                nextAsk += ASK_EVERY;
            }
            group.frame(frame);
            out.ticks += frame % FRAMES_PER_TICK == 0 ? 1 : 0;
            // The newcomer's ticks fall a frame after the host's, as two machines' ticks fall
            // anywhere: its answer to the challenge comes when the flood has had a frame to fill
            // what waits for the host's next service.
            testsupport::newcomerFrame(*newcomer, frame % FRAMES_PER_TICK == 1);
            ++out.takeIns;
            if (out.accepted < 0.0 && newcomer->firstNode()) out.accepted = t;
            if (out.opened < 0.0 && server.findNodeByAddress(newcomer->connection->address)) out.opened = t;
            out.answersToFlooder += NetHostNewcomerTest::drain(*flooder).size();
        }
        out.challengesToForged = server.challengesSent - challengesBefore;
        out.playerHeard = player.messages.size() - heardBefore;
        const auto lines = engine.logLines();
        out.requestLines =
            std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                          [](const std::string& l) { return l.find("connect request") != std::string::npos; });
        return out;
    }

    testsupport::NetTestEngine& engine;
    const FloodRow& row;
    NetTestGroup group;
    std::unique_ptr<RecordingHost> newcomer;
    std::unique_ptr<NetConnection> flooder;
};

// Each flood, at a rate that spent the answers a newcomer needs while they had an allowance: the
// newcomer asking once a second is accepted within a few ticks of its first request, the player
// keeps its link and hears the host's messages, and the host answers the flood at most once per
// request (each answer no larger than the request).
TEST_F(NetHostNewcomerTest, ANewcomerJoinsWithinAFewTicksWhateverAStrangerSends)
{
    const FloodRow rows[] = {
        {"requests without a token from more sources than any table holds", Flood::MANY_SOURCES, 20000},
        {"requests without a token forged from the newcomer's address", Flood::NEWCOMERS_ADDRESS, 100},
        {"requests without a token from a program on the host's machine", Flood::THIS_MACHINE, 20000},
        {"a token replayed with another game's request", Flood::REPLAY, 20000, u"Other"},
        {"a token replayed with an older version's request", Flood::REPLAY, 20000, u"KZ5", 0.009},
        {"a token replayed with the current version's request", Flood::REPLAY, 20000},
        {"requests without a token from neighbours that nobody holds", Flood::UNRESOLVED, 20000},
        {"tokens that eight ports of each of forty neighbours earned, replayed with another game's request",
         Flood::MANY_TOKENS, 20000, u"Other"},
    };
    for (const FloodRow& row : rows) {
        SCOPED_TRACE(row.what);
        FloodRun flood(engine, row);
        ASSERT_TRUE(flood.connected);
        const FloodResult r = flood.run();
        EXPECT_GE(r.accepted, FIRST_ASK);
        EXPECT_LE(r.accepted, FIRST_ASK + 10 * FRAMES_PER_TICK * FRAME) << "accepted within ten ticks of asking";
        EXPECT_GE(r.opened, r.accepted);
        EXPECT_LE(r.opened, r.accepted + 3 * FRAMES_PER_TICK * FRAME) << "its link opens at the host's next ticks";
        RecordingHost& server = flood.group.server();
        RecordingHost& player = flood.group.client(0);
        EXPECT_NE(server.findNode(player.hostUID), nullptr) << "the player keeps its link";
        EXPECT_GE(r.playerHeard, static_cast<size_t>(r.ticks * 9 / 10)) << "the host's messages reach its player";
        EXPECT_EQ(server.connection->failedSends, 0);
        // At most one challenge a request, the newcomer's two among them; from behind a router a
        // few a take-in, so that the host reads on.
        EXPECT_LE(r.challengesToForged, r.sent + 2);
        if (row.kind == Flood::MANY_SOURCES) {
            EXPECT_LE(r.challengesToForged, int64_t(AnswerShares::MAX_ROUTED_CHALLENGES_PER_TAKE_IN) * r.takeIns + 2);
            EXPECT_GT(r.challengesToForged, 0);
        }
        EXPECT_LE(static_cast<int64_t>(r.answersToFlooder), r.sent);
        // A sender that proved its address and port gets a few answers a second, whatever it sends.
        if (row.kind == Flood::REPLAY) {
            EXPECT_LE(r.answersToFlooder,
                      static_cast<size_t>(AnswerLimiter::BURST + AnswerLimiter::RATE * FLOOD_SECONDS) + 1);
        }
        // A line a second of each kind (challenged, withheld) at most.
        EXPECT_LE(r.requestLines, 2 * (static_cast<int64_t>(std::ceil(FLOOD_SECONDS)) + 1));
    }
}

} // namespace net_host_newcomer_test
