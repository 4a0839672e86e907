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

using testsupport::FRAME;
using testsupport::FRAMES_PER_TICK;
// Seconds between two requests of a searching client (Client::CONNECT_RETRY_SECONDS).
constexpr double ASK_EVERY = 0.25;
constexpr uint16_t GAME_PORT = 23016;
// The newcomer's machine is on 10.20.0.0/15; the host's and its player's addresses are resolved
// there, and 10.21.0.0/16 holds the forgers' addresses, which nobody holds: what is sent to them
// waits in the sender's buffer.
constexpr uint32_t HOST_ADDRESS = testsupport::LAN_HOST;
constexpr uint32_t PLAYER_ADDRESS = testsupport::LAN_PLAYER;
constexpr uint32_t NEWCOMER_ADDRESS = testsupport::LAN_NEWCOMER;
constexpr uint32_t NETWORK_MASK = 0xFFFE0000u;
constexpr uint32_t FORGED_RANGE = 0x0A150000u;
constexpr int FORGERS = 16;
// The newcomer's send buffer: a copy that answered every forged challenge would fill it within a
// tenth of a second, and every later send, its requests to the game among them, would fail.
constexpr int32_t SEND_BUFFER = 4096;

// The emulated network as the newcomer's machine sees it.
void useNewcomersNetwork(testsupport::NetTestEngine& engine)
{
    engine.network().setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                       {NEWCOMER_ADDRESS, NETWORK_MASK}};
    });
    engine.network().setNeighbourLister([] { return std::vector<uint32_t>{HOST_ADDRESS, PLAYER_ADDRESS}; });
}

// An endpoint of the emulated network at `address`.
std::unique_ptr<NetConnection> endpointAt(const NetAddress& address)
{
    auto c = std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
    c->address = address;
    return c;
}

// The token a connect request carries (its last eight bytes), or ~0 when the datagram is none.
uint64_t requestToken(const std::string& bytes)
{
    if (bytes.size() < 16 || testsupport::hex(bytes, 8) != "FB FC FD FE 00 00 00 00") return ~0ull;
    uint64_t token = 0;
    for (size_t i = 0; i < 8; ++i)
        token |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[bytes.size() - 8 + i])) << (8 * i);
    return token;
}

// A challenge with the token from `from` to `to`.
void sendChallenge(NetConnection& from, uint64_t token, const NetAddress& to)
{
    Datagram d;
    d.u32(NetHost::MARKER).u32(NetHost::CHALLENGE).token(token);
    from.sendRaw(d.p, to);
}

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
        useNewcomersNetwork(engine);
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
            group.frame(frame);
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
            EXPECT_LE(r.toForgers, static_cast<int64_t>(2 * seconds))
                << "a few datagrams a second to the forgers in all";
            EXPECT_GT(search.newcomer->answersFromNonGames, 0) << "the forgers found to be no game";
        }
    }
}

// Only a game that challenged the newcomer may accept or refuse it, and only once the newcomer sent
// it a request with that game's token: an accept or a refusal from anyone else, forged from an
// address that never challenged, changes nothing.
TEST_F(NetHostSearchTest, OnlyAGameAskedWithItsOwnTokenAcceptsOrRefusesASearch)
{
    useNewcomersNetwork(engine);
    Datagram accept;
    accept.accept(0xAAAA, 0xBBBB, 0xC1D);
    Datagram refusal;
    refusal.u32(NetHost::MARKER).u32(NetHost::REFUSAL).str(u"Server is full.");
    const struct {
        const char* what;
        Datagram* answer;
    } rows[] = {{"an accept", &accept}, {"a refusal", &refusal}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The game's endpoint outlives the newcomer, which says goodbye to it as it goes.
        auto game = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
        auto stranger = endpointAt(NetAddress(FORGED_RANGE + 1, GAME_PORT));
        auto newcomer = makeHost(false, u"Newcomer", 1);
        newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, 6000);
        newcomer->sendConnectRequest(NetAddress(NetAddress::BROADCAST, GAME_PORT));
        ASSERT_EQ(drain(*game).size(), 1u) << "the search reaches the game";
        // A stranger answers before the game does, and again after the game's challenge.
        send(*stranger, *row.answer, newcomer->connection->address);
        newcomer->service();
        sendChallenge(*game, 0x1234567890ull, newcomer->connection->address);
        send(*stranger, *row.answer, newcomer->connection->address);
        newcomer->service();
        EXPECT_EQ(newcomer->getNumNodes(), 0);
        EXPECT_TRUE(newcomer->failures.empty());
        EXPECT_EQ(newcomer->refusalsTaken, 0);
        const auto asked = drain(*game);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(requestToken(asked[0]), 0x1234567890ull) << "the game is asked with its token";
        // The game that was asked answers.
        send(*game, *row.answer, newcomer->connection->address);
        newcomer->service();
        if (row.answer == &accept) {
            ASSERT_EQ(newcomer->getNumNodes(), 1);
            EXPECT_EQ(newcomer->firstNode()->address, game->address);
        } else {
            EXPECT_EQ(newcomer->failures, std::vector<std::string>{"Server is full."});
        }
    }
}

// Each game that answers a search keeps its own token: a stranger's challenge replaces none of
// them. The newcomer asks each game straight with its own token, and the network with none.
TEST_F(NetHostSearchTest, EachGameKeepsItsOwnTokenAndABroadcastCarriesNone)
{
    useNewcomersNetwork(engine);
    auto newcomer = makeHost(false, u"Newcomer", 1);
    newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, 6000);
    auto game = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
    auto stranger = endpointAt(NetAddress(FORGED_RANGE + 1, GAME_PORT));
    const NetAddress search(NetAddress::BROADCAST, GAME_PORT);
    newcomer->sendConnectRequest(search);
    auto heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(requestToken(heard[0]), 0u);
    sendChallenge(*game, 0x6A3E, newcomer->connection->address);
    newcomer->service();
    heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(requestToken(heard[0]), 0x6A3Eu);
    // A stranger's challenge is answered with its own token, and changes nothing for the game.
    sendChallenge(*stranger, 0xF0F0F0F0F0ull, newcomer->connection->address);
    newcomer->service();
    auto toStranger = drain(*stranger);
    ASSERT_EQ(toStranger.size(), 1u);
    EXPECT_EQ(requestToken(toStranger[0]), 0xF0F0F0F0F0ull);
    // The next request of the search: straight to each game with its own token, then to the
    // network with none (which reaches the game on its port too).
    engine.advance(0.25);
    newcomer->sendConnectRequest(search);
    heard = drain(*game);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(requestToken(heard[0]), 0x6A3Eu) << "straight to the game";
    EXPECT_EQ(requestToken(heard[1]), 0u) << "the broadcast";
}

// Who answers a search as a game does: a game challenges each request of ours that lacks its fresh
// token, once, and answers one that carries it with an accept or a refusal, never another challenge.
// A sender that floods challenges, or challenges the requests that carried its own fresh token, is
// no game: its answers are dropped at once, counted and written once a second, it is asked no more,
// and the search names it as no game, never as the game it found. A game that hears only requests
// without its token (a network that drops the others), or whose challenges come twice, stays one.
TEST_F(NetHostSearchTest, ASenderThatChallengesAsNoGameDoesIsDroppedAtOnce)
{
    enum Sender { FLOODS, CHALLENGES_EVERY_REQUEST, GAME_THAT_HEARS_NO_TOKEN, GAME_WHOSE_CHALLENGES_COME_TWICE };
    const struct {
        const char* what;
        Sender sender;
    } rows[] = {
        {"twenty challenges for each request", FLOODS},
        {"a challenge with a new token for every request, its own token's too", CHALLENGES_EVERY_REQUEST},
        {"a game that hears only the requests without its token", GAME_THAT_HEARS_NO_TOKEN},
        {"a game whose every challenge the network delivers twice", GAME_WHOSE_CHALLENGES_COME_TWICE},
    };
    useNewcomersNetwork(engine);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto sender = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
        auto newcomer = makeHost(false, u"Newcomer", 1);
        newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, 6000);
        const size_t linesBefore = engine.logLines().size();
        uint64_t draw = 0x5DEECE66Dull;
        int64_t askedWithToken = 0;
        const double seconds = 3.0;
        for (double t = 0.0; t < seconds; t += ASK_EVERY) {
            newcomer->sendConnectRequest(NetAddress(NetAddress::BROADCAST, GAME_PORT));
            for (const std::string& request : drain(*sender)) {
                const uint64_t token = requestToken(request);
                ASSERT_NE(token, ~0ull);
                askedWithToken += token != 0;
                const bool bGame =
                    row.sender == GAME_THAT_HEARS_NO_TOKEN || row.sender == GAME_WHOSE_CHALLENGES_COME_TWICE;
                if (bGame && token != 0) continue;
                const int answers = row.sender == FLOODS ? 20 : row.sender == GAME_WHOSE_CHALLENGES_COME_TWICE ? 2 : 1;
                for (int i = 0; i < answers; ++i) {
                    draw = draw * 6364136223846793005ull + 1442695040888963407ull;
                    const uint64_t answer = bGame ? 0x6A3E : draw | 1;
                    sendChallenge(*sender, answer, newcomer->connection->address);
                }
            }
            // Some of the answers come between two services, the rest in the next.
            newcomer->receiveDatagrams();
            engine.advance(ASK_EVERY);
            newcomer->service();
        }
        NetAddress found;
        const auto lines = engine.logLines();
        const auto noGameLines =
            std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                          [](const std::string& l) { return l.find("no game") != std::string::npos; });
        if (row.sender == GAME_THAT_HEARS_NO_TOKEN || row.sender == GAME_WHOSE_CHALLENGES_COME_TWICE) {
            ASSERT_TRUE(newcomer->foundGame(found));
            EXPECT_EQ(found, sender->address);
            EXPECT_FALSE(newcomer->foundNonGame(found));
            EXPECT_EQ(newcomer->answersFromNonGames, 0);
            EXPECT_EQ(noGameLines, 0);
            EXPECT_GE(askedWithToken, static_cast<int64_t>(seconds / ASK_EVERY) - 2)
                << "asked straight at every request";
        } else {
            EXPECT_FALSE(newcomer->foundGame(found)) << N(found.toString());
            ASSERT_TRUE(newcomer->foundNonGame(found));
            EXPECT_EQ(found, sender->address);
            EXPECT_GT(newcomer->answersFromNonGames, 0);
            EXPECT_GE(noGameLines, 1);
            EXPECT_LE(noGameLines, static_cast<std::ptrdiff_t>(seconds) + 2) << "a line a second at most";
            EXPECT_LE(askedWithToken, 3) << "asked no more once found out";
        }
    }
}

} // namespace net_host_search_test
