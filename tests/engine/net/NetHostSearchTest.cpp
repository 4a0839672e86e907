// A newcomer that searches the local network by broadcast joins the real game whatever answers a
// stranger forges: floods of challenges from addresses that nobody holds (as a machine that sees the
// search's broadcast can send from the moment the newcomer's port opens), at every phase of the
// newcomer's ticks against the host's. Frames and ticks run as the roles' do, on the emulated local
// network: the host takes in every frame and is serviced every third, and the newcomer asks four
// times a second, as a client does, until it is let in.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace net_host_search_test
{

using testsupport::Datagram;
using testsupport::makeHost;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

using NetHostSearchTest = testsupport::NetHostFixture;

constexpr double FRAME = 1.0 / 60.0;
constexpr int FRAMES_PER_TICK = 3;
// Seconds between two requests of a searching client (Client::CONNECT_RETRY_SECONDS).
constexpr double ASK_EVERY = 0.25;
constexpr uint16_t GAME_PORT = 23016;
// The newcomer's machine is on 10.20.0.0/15; the host's and its player's addresses are resolved
// there, and 10.21.0.0/16 holds the forgers' addresses, which nobody holds: what is sent to them
// waits in the sender's buffer.
constexpr uint32_t HOST_ADDRESS = 0x0A140001u;
constexpr uint32_t PLAYER_ADDRESS = 0x0A140002u;
constexpr uint32_t NEWCOMER_ADDRESS = 0x0A140003u;
constexpr uint32_t NETWORK_MASK = 0xFFFE0000u;
constexpr uint32_t FORGED_RANGE = 0x0A150000u;
constexpr int FORGERS = 16;
// The newcomer's send buffer: a copy that answered every forged challenge would fill it within a
// tenth of a second, and every later send, its requests to the game among them, would fail.
constexpr int32_t SEND_BUFFER = 4096;

struct SearchResult {
    // Seconds into the search when the newcomer was accepted (below 0: never), by whom, and how
    // many requests it had sent by then.
    double accepted = -1.0;
    NetAddress acceptedBy;
    int asks = 0;
    int64_t forgedChallenges = 0;
    // Datagrams the newcomer sent to the forgers' addresses, most to one of them, and in all.
    int64_t toForgers = 0;
    int64_t mostToOneForger = 0;
};

// A host with a player in its game on the game's port, a newcomer that searches by broadcast, and
// forgers that send the newcomer challenges with random tokens from the start.
class SearchRun
{
public:
    // `phase`: the frame of each three in which the newcomer is serviced (the host is in the third).
    SearchRun(testsupport::NetTestEngine& e, int perSecond, int phase) : engine(e), rate(perSecond), phase(phase)
    {
        engine.network().setInterfaceLister([] {
            return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                           {NEWCOMER_ADDRESS, NETWORK_MASK}};
        });
        engine.network().setNeighbourLister([] { return std::vector<uint32_t>{HOST_ADDRESS, PLAYER_ADDRESS}; });
        group.server().connection->address = NetAddress(HOST_ADDRESS, GAME_PORT);
        group.client(0).connection->address = NetAddress(PLAYER_ADDRESS, 5000);
        connected = group.connectAll();
        newcomer = makeHost(false, u"Newcomer", 1);
        newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, 6000);
        newcomer->connection->sendBuffer = SEND_BUFFER;
        for (int i = 0; i < FORGERS; ++i) {
            forgers.push_back(std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0)));
            forgers.back()->address = NetAddress(FORGED_RANGE + 1 + static_cast<uint32_t>(i), 20000);
            received.push_back(0);
        }
    }

    SearchResult run(double seconds)
    {
        SearchResult out;
        const NetAddress search(NetAddress::BROADCAST, GAME_PORT);
        double owed = 0.0, nextAsk = 0.0;
        uint32_t draw = 0x2545F491u;
        const int frames = static_cast<int>(seconds / FRAME + 0.5);
        for (int frame = 1; frame <= frames; ++frame) {
            const double t = frame * FRAME;
            owed += rate * FRAME;
            for (; owed >= 1.0; owed -= 1.0) {
                draw = draw * 1664525u + 1013904223u;
                Datagram challenge;
                challenge.u32(NetHost::MARKER).u32(NetHost::CHALLENGE).u32(draw).u32(draw ^ 0x9E3779B9u);
                forgers[static_cast<size_t>(out.forgedChallenges % FORGERS)]->sendRaw(challenge.p,
                                                                                      newcomer->connection->address);
                ++out.forgedChallenges;
            }
            if (frame % FRAMES_PER_TICK == 0) {
                group.tick(FRAME);
            } else {
                engine.advance(FRAME);
                group.server().receiveDatagrams();
                group.client(0).receiveDatagrams();
            }
            // As a client's tick: the service, then a request when one is due.
            if (frame % FRAMES_PER_TICK == phase) {
                newcomer->service();
                if (!newcomer->firstNode() && t >= nextAsk) {
                    newcomer->sendConnectRequest(search);
                    ++out.asks;
                    nextAsk = t + ASK_EVERY;
                }
            } else {
                newcomer->receiveDatagrams();
            }
            if (out.accepted < 0.0 && newcomer->firstNode()) {
                out.accepted = t;
                out.acceptedBy = newcomer->firstNode()->address;
            }
            // What went to the forgers waits half a second, as answers to addresses that nobody
            // holds wait in the sender's buffer, before it is counted.
            if (frame % 30 == 0 || frame == frames) countForged();
        }
        for (int64_t n : received) {
            out.toForgers += n;
            out.mostToOneForger = std::max(out.mostToOneForger, n);
        }
        return out;
    }

    testsupport::NetTestEngine& engine;
    int rate;
    int phase;
    NetTestGroup group{engine, 1};
    bool connected = false;
    std::unique_ptr<RecordingHost> newcomer;
    std::vector<std::unique_ptr<NetConnection>> forgers;
    std::vector<int64_t> received;

private:
    void countForged()
    {
        for (size_t i = 0; i < forgers.size(); ++i)
            received[i] += static_cast<int64_t>(NetHostSearchTest::drain(*forgers[i]).size());
    }
};

// Forged challenges fill whatever waits between two services of the newcomer with their own, and
// each asks for a request to an address that nobody holds: the real game's challenge and accept
// must still find a place, and the newcomer's sends room in its buffer, at every rate and phase.
TEST_F(NetHostSearchTest, TheRealGameLetsTheNewcomerInWhateverChallengesAreForged)
{
    for (int rate : {5000, 10000, 20000}) {
        for (int phase = 0; phase < FRAMES_PER_TICK; ++phase) {
            SCOPED_TRACE(testing::Message() << rate << " forged challenges a second, newcomer in phase " << phase);
            SearchRun search(engine, rate, phase);
            ASSERT_TRUE(search.connected);
            const double seconds = 3.0;
            const SearchResult r = search.run(seconds);
            EXPECT_GE(r.accepted, 0.0) << "accepted";
            EXPECT_EQ(r.acceptedBy, NetAddress(HOST_ADDRESS, GAME_PORT)) << "by the real game";
            EXPECT_LE(r.asks, 3) << "within a few of its requests";
            EXPECT_GT(r.forgedChallenges, static_cast<int64_t>(rate * (seconds - 0.1)));
            EXPECT_EQ(search.newcomer->connection->failedSends, 0);
            EXPECT_LE(r.mostToOneForger,
                      static_cast<int64_t>(NetHost::ANSWER_BURST + NetHost::ANSWERS_PER_SECOND * seconds))
                << "a few requests a second to one forger at most";
        }
    }
}

} // namespace net_host_search_test
