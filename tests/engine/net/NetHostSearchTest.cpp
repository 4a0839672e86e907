// A newcomer that searches the local network by broadcast joins the real game whatever a stranger
// who sees its broadcasts forges: accepts, challenges and refusals in the game's name, requests
// that make the game itself broadcast challenges at the newcomer's port, floods of challenges from
// many addresses that nobody holds, accepts of another game, and a program that answers only
// broadcasts. Frames and ticks run as the roles' do, on the emulated local network: the host takes
// in every frame and is serviced every third, and the newcomer asks four times a second, as a
// client does, until it is let in.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/NetSecret.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
constexpr uint16_t NEWCOMER_PORT = 6000;
// The network is 10.20.0.0/15; the host's, its player's, the newcomer's and the rogues' addresses
// are resolved there, and 10.21.0.0/16 holds the forgers' addresses, which nobody holds: what is sent
// to them waits in the sender's buffer.
constexpr uint32_t HOST_ADDRESS = testsupport::LAN_HOST;
constexpr uint32_t PLAYER_ADDRESS = testsupport::LAN_PLAYER;
constexpr uint32_t NEWCOMER_ADDRESS = testsupport::LAN_NEWCOMER;
constexpr uint32_t ROGUE_ADDRESS = 0x0A140004u;
constexpr uint32_t ROGUES = 4;
// Seconds for which a busy network drops what the newcomer sends the game: the newcomer asks several
// times, and the stranger answers each, before the game's answers come, as on a real network.
constexpr double BUSY_SECONDS = 1.5;
constexpr uint32_t NETWORK_MASK = 0xFFFE0000u;
constexpr uint32_t FORGED_RANGE = 0x0A150000u;
// The newcomer's send buffer: a copy that answered every forged challenge would fill it within a
// tenth of a second, and every later send, its requests to the game among them, would fail.
constexpr int32_t SEND_BUFFER = 4096;
// What the newcomer sends an address that never answered it with its proof at most: one request a
// round.
constexpr double ASKS_A_SECOND = 1.0 / ASK_EVERY;

// The emulated network, whose machines all see the network alike (the host, its player, the newcomer
// and the rogues know each other's addresses; nobody holds the forgers'). The list of interfaces is
// the host's: the newcomer is another machine to it.
void useNewcomersNetwork(testsupport::NetTestEngine& engine)
{
    engine.network().setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                       {HOST_ADDRESS, NETWORK_MASK}};
    });
    engine.network().setNeighbourLister([] {
        return std::vector<uint32_t>{HOST_ADDRESS,      PLAYER_ADDRESS,    NEWCOMER_ADDRESS, ROGUE_ADDRESS,
                                     ROGUE_ADDRESS + 1, ROGUE_ADDRESS + 2, ROGUE_ADDRESS + 3};
    });
}

// An endpoint of the emulated network at `address`.
std::unique_ptr<NetConnection> endpointAt(const NetAddress& address)
{
    auto c = std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
    c->address = address;
    return c;
}

uint64_t key(const NetAddress& a)
{
    return static_cast<uint64_t>(a.hostAddress()) << 16 | a.hostPort();
}

// The token a connect request carries, or ~0 when the datagram is none.
uint64_t requestToken(const std::string& bytes)
{
    if (bytes.size() < 30 || testsupport::hex(bytes, 8) != "FB FC FD FE 00 00 00 00") return ~0ull;
    uint64_t token = 0;
    for (size_t i = 0; i < 8; ++i)
        token |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[bytes.size() - 16 + i])) << (8 * i);
    return token;
}

enum class Stranger {
    ACCEPTS_AS_THE_GAME,      // four accepts with random keys from the game's address per broadcast
    CHALLENGES_AS_THE_GAME,   // two challenges with random tokens from the game's address per broadcast
    REQUESTS_AS_THE_NEWCOMER, // two requests by broadcast from each of two unused addresses, the newcomer's port
    FORGERS,                  // challenges from many unused addresses, all the while
    REFUSALS_AS_THE_GAME,     // a refusal from the game's address per broadcast
    OTHER_GAMES_ACCEPTS,      // a challenge, then a thousand accepts of another game, from one address
    BROADCAST_ROGUE,          // a program that challenges every broadcast, with a new token, and nothing else
};

struct Row {
    const char* what;
    Stranger stranger;
    int forgers = 0;
    int perSecond = 0;
};

struct SearchResult {
    // Seconds into the search when the newcomer was accepted (below 0: never), and by whom.
    double accepted = -1.0;
    NetAddress acceptedBy;
    // Frames in which the newcomer took a stranger for the game it found.
    int strangerFound = 0;
    // Datagrams the newcomer sent to each address other than the game's and the network's.
    std::map<uint64_t, int64_t> toOthers;
};

// A host with a player in its game on the game's port, a newcomer that searches by broadcast, and a
// stranger who sees each of its broadcasts.
class SearchRun
{
public:
    SearchRun(testsupport::NetTestEngine& e, const Row& row) : engine(e), row(row)
    {
        useNewcomersNetwork(engine);
        group.server().connection->address = game;
        group.client(0).connection->address = NetAddress(PLAYER_ADDRESS, 5000);
        connected = group.connectAll();
        newcomer = makeHost(false, u"Newcomer", 1);
        newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, NEWCOMER_PORT);
        newcomer->connection->sendBuffer = SEND_BUFFER;
        asTheGame = endpointAt(game);
        busyNetwork = endpointAt(NetAddress(ROGUE_ADDRESS - 1, GAME_PORT));
        for (uint32_t i = 0; i < ROGUES; ++i)
            rogues.push_back(endpointAt(NetAddress(ROGUE_ADDRESS + i, GAME_PORT)));
        for (int i = 0; i < std::max(row.forgers, 1); ++i)
            forgers.push_back(endpointAt(NetAddress(FORGED_RANGE + 1 + static_cast<uint32_t>(i), 20000)));
        asTheNewcomer = endpointAt(NetAddress(FORGED_RANGE + 0xFF00, NEWCOMER_PORT));
    }

    SearchResult run(double seconds)
    {
        SearchResult out;
        const NetAddress search(NetAddress::BROADCAST, GAME_PORT);
        double owed = 0.0, nextAsk = 0.0;
        const int frames = static_cast<int>(seconds / FRAME + 0.5);
        for (int frame = 1; frame <= frames; ++frame) {
            const double t = frame * FRAME;
            if (row.stranger == Stranger::FORGERS) {
                for (owed += row.perSecond * FRAME; owed >= 1.0; owed -= 1.0) {
                    Datagram challenge;
                    challenge.challenge(draw() | 1, draw());
                    forgers[static_cast<size_t>(forged++ % forgers.size())]->sendRaw(challenge.p, to());
                }
            }
            afterBroadcast(frame);
            group.frame(frame);
            // As a client's tick: the service, then a request when one is due.
            if (frame % FRAMES_PER_TICK == 1) {
                testsupport::newcomerFrame(*newcomer, true);
                if (!newcomer->firstNode() && t >= nextAsk) {
                    newcomer->sendConnectRequest(search);
                    if (t < BUSY_SECONDS) NetHostSearchTest::drain(*busyNetwork);
                    sawBroadcast(frame);
                    nextAsk = t + ASK_EVERY;
                }
            } else {
                newcomer->receiveDatagrams();
            }
            // A busy network drops what the newcomer sends the game at first.
            if (t < BUSY_SECONDS) NetHostSearchTest::drain(*asTheGame);
            answerAsTheRogue();
            NetAddress found;
            if (!newcomer->firstNode() && newcomer->foundGame(found) && !(found == game)) ++out.strangerFound;
            if (out.accepted < 0.0 && newcomer->firstNode()) {
                out.accepted = t;
                out.acceptedBy = newcomer->firstNode()->address;
            }
            // What went to addresses that nobody holds waits half a second, as datagrams to such
            // addresses wait in the sender's buffer, before it is counted.
            if (frame % 30 == 0 || frame == frames) countOthers(out);
        }
        return out;
    }

    testsupport::NetTestEngine& engine;
    Row row;
    const NetAddress game{HOST_ADDRESS, GAME_PORT};
    NetTestGroup group{engine, 1};
    bool connected = false;
    std::unique_ptr<RecordingHost> newcomer;
    int64_t forged = 0;

private:
    NetAddress to() const { return newcomer->connection->address; }
    uint64_t draw()
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    }

    // What a stranger who sees the newcomer's broadcast sends at once: requests by broadcast in the
    // newcomer's name, which reach the game with the broadcast; a challenge and accepts of another
    // game, from one address, for the first.
    void sawBroadcast(int frame)
    {
        ++broadcasts;
        broadcastFrame = frame;
        if (row.stranger == Stranger::REQUESTS_AS_THE_NEWCOMER) {
            // The game answers the first from an address it has not resolved, and broadcasts its
            // challenge of the second on the network, at the newcomer's port.
            for (uint32_t i = 0; i < 4; ++i) {
                asTheNewcomer->address =
                    NetAddress(FORGED_RANGE + 0xF000 + 2 * static_cast<uint32_t>(broadcasts) + i / 2, NEWCOMER_PORT);
                Datagram request;
                request.connect(u"KZ5", 0.01, u"Eve").token(0).token(0);
                asTheNewcomer->sendRaw(request.p, NetAddress(NetAddress::BROADCAST, GAME_PORT));
            }
        } else if (row.stranger == Stranger::OTHER_GAMES_ACCEPTS && broadcasts == 1) {
            Datagram challenge;
            challenge.challenge(0x5EED, 0);
            forgers[0]->sendRaw(challenge.p, to());
        }
    }

    // What it sends in the game's name in the frames after each broadcast, until the game's own
    // answers have come: four accepts, two challenges or a refusal, one a frame.
    void afterBroadcast(int frame)
    {
        const int after = frame - broadcastFrame;
        if (broadcastFrame <= 0 || after < 2 || after > 5) return;
        if (row.stranger == Stranger::ACCEPTS_AS_THE_GAME) {
            Datagram accept;
            accept.accept(static_cast<uint32_t>(draw()), static_cast<uint32_t>(draw()) | 1, 0xC1D, draw());
            asTheGame->sendRaw(accept.p, to());
        } else if (row.stranger == Stranger::CHALLENGES_AS_THE_GAME && after % 2 == 1) {
            Datagram challenge;
            challenge.challenge(draw() | 1, draw());
            asTheGame->sendRaw(challenge.p, to());
        } else if (row.stranger == Stranger::REFUSALS_AS_THE_GAME && after == 5) {
            Datagram refusal;
            refusal.refusal(u"Server is full.", draw());
            asTheGame->sendRaw(refusal.p, to());
        } else if (row.stranger == Stranger::OTHER_GAMES_ACCEPTS && broadcasts == 1 && after == 3) {
            for (int i = 0; i < 1000; ++i) {
                Datagram accept;
                accept.accept(1, 2, 3, draw(), 0.01, u"XYZ");
                forgers[0]->sendRaw(accept.p, to());
            }
        }
    }

    // Each rogue challenges each broadcast, with a new token, and answers nothing else.
    void answerAsTheRogue()
    {
        if (row.stranger != Stranger::BROADCAST_ROGUE) return;
        for (int i = 0; i < broadcasts - rogueAnswered; ++i) {
            for (auto& rogue : rogues) {
                Datagram challenge;
                challenge.challenge(draw() | 1, 0);
                rogue->sendRaw(challenge.p, to());
            }
        }
        rogueAnswered = broadcasts;
    }

    void countOthers(SearchResult& out)
    {
        auto count = [&](NetConnection& c) {
            out.toOthers[key(c.address)] += static_cast<int64_t>(NetHostSearchTest::drain(c).size());
        };
        for (auto& r : rogues)
            count(*r);
        for (auto& f : forgers)
            count(*f);
        // The game's own endpoint stands in the game's name: what reaches it is the game's.
        NetHostSearchTest::drain(*asTheGame);
    }

    uint64_t seed = 0x5DEECE66Dull;
    int broadcasts = 0;
    int broadcastFrame = 0;
    int rogueAnswered = 0;
    std::unique_ptr<NetConnection> asTheGame, busyNetwork, asTheNewcomer;
    std::vector<std::unique_ptr<NetConnection>> rogues;
    std::vector<std::unique_ptr<NetConnection>> forgers;
};

// Whatever the stranger forges, the newcomer joins the real game within a few of its requests,
// takes no refusal, holds no link of the stranger's, keeps its send buffer for the game, and sends
// each address that never answered it with its proof one request a round at most.
TEST_F(NetHostSearchTest, TheRealGameLetsTheNewcomerInWhateverAStrangerWhoSeesItsBroadcastsForges)
{
    const Row rows[] = {
        {"forged accepts in the game's name", Stranger::ACCEPTS_AS_THE_GAME},
        {"forged challenges in the game's name", Stranger::CHALLENGES_AS_THE_GAME},
        {"requests that make the game broadcast challenges at the newcomer's port", Stranger::REQUESTS_AS_THE_NEWCOMER},
        {"challenges from 16 addresses at 5,000 a second", Stranger::FORGERS, 16, 5000},
        {"challenges from 16 addresses at 20,000 a second", Stranger::FORGERS, 16, 20000},
        {"challenges from 64 addresses at 5,000 a second", Stranger::FORGERS, 64, 5000},
        {"challenges from 64 addresses at 20,000 a second", Stranger::FORGERS, 64, 20000},
        {"challenges from 256 addresses at 5,000 a second", Stranger::FORGERS, 256, 5000},
        {"challenges from 256 addresses at 20,000 a second", Stranger::FORGERS, 256, 20000},
        {"forged refusals in the game's name", Stranger::REFUSALS_AS_THE_GAME},
        {"a challenge and a thousand accepts of another game", Stranger::OTHER_GAMES_ACCEPTS},
        {"four programs that challenge only broadcasts", Stranger::BROADCAST_ROGUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SearchRun search(engine, row);
        ASSERT_TRUE(search.connected);
        const double seconds = 5.0;
        const SearchResult r = search.run(seconds);
        // Once the game hears a broadcast, its answer names it, and every address that answers every
        // round is asked within a round for each 32 of them; the game lets the newcomer in at once.
        const int rounds = (row.forgers + 1 + 31) / 32;
        const double within = BUSY_SECONDS + (rounds + 1) * ASK_EVERY + 0.1;
        EXPECT_GE(r.accepted, 0.0) << "accepted";
        EXPECT_LE(r.accepted, within);
        EXPECT_EQ(r.acceptedBy, search.game) << "by the real game";
        EXPECT_EQ(r.strangerFound, 0) << "never a stranger taken for the game";
        EXPECT_EQ(search.newcomer->failures, std::vector<std::string>{});
        EXPECT_EQ(search.newcomer->refusalsTaken, 0);
        EXPECT_EQ(search.newcomer->connection->failedSends, 0);
        for (const auto& [address, count] : r.toOthers)
            EXPECT_LE(count, static_cast<int64_t>(ASKS_A_SECOND * seconds) + 1) << std::hex << address;
        if (row.stranger == Stranger::FORGERS) {
            EXPECT_GT(search.forged, static_cast<int64_t>(row.perSecond * (seconds - 0.1)));
        }
        // The game's own link is the newcomer's: the host holds it open and talks on it.
        EXPECT_EQ(search.group.server().getNumNodes(), 2);
    }
}

// An answer counts only from the address a request went to straight and with that request's proof:
// the search's broadcast carries none, so an answer to it only names an address to ask. A challenge,
// an accept or a refusal with another proof, or from anywhere else, changes nothing and is answered
// with nothing; the proof of one address is no proof for another.
TEST_F(NetHostSearchTest, OnlyAnAnswerWithTheProofOfARequestSentThereCounts)
{
    useNewcomersNetwork(engine);
    auto newcomer = makeHost(false, u"Newcomer", 1);
    newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, NEWCOMER_PORT);
    auto game = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
    auto other = endpointAt(NetAddress(PLAYER_ADDRESS, GAME_PORT));
    const NetAddress search(NetAddress::BROADCAST, GAME_PORT);
    newcomer->sendConnectRequest(search);
    auto heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(requestToken(heard[0]), 0u);
    EXPECT_EQ(requestProof(heard[0]), 0u) << "a broadcast carries no proof";
    // The game answers the broadcast: that only names the game, which is asked straight in the next
    // round with the token of that answer and a proof.
    Datagram hint;
    hint.challenge(0x6A3E, 0);
    send(*game, hint, newcomer->connection->address);
    newcomer->service();
    EXPECT_TRUE(drain(*game).empty());
    NetAddress found;
    EXPECT_FALSE(newcomer->foundGame(found));
    EXPECT_EQ(newcomer->tokenFor(game->address), 0u);
    engine.advance(ASK_EVERY);
    newcomer->sendConnectRequest(search);
    heard = drain(*game);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(requestToken(heard[0]), 0x6A3Eu);
    const uint64_t proof = requestProof(heard[0]);
    EXPECT_NE(proof, 0u) << "asked straight";
    EXPECT_EQ(requestProof(heard[1]), 0u) << "then the broadcast";
    // Answers with another proof, or with the game's proof from another address, count for nothing.
    Datagram wrong, elsewhere, wrongAccept, wrongRefusal;
    wrong.challenge(0xBAD, proof ^ 0x10);
    elsewhere.challenge(0xBAD, proof);
    wrongAccept.accept(0xAAAA, 0xBBBB, 0xC1D, proof + 1);
    wrongRefusal.refusal(u"Server is full.", 0);
    send(*game, wrong, newcomer->connection->address);
    send(*other, elsewhere, newcomer->connection->address);
    send(*game, wrongAccept, newcomer->connection->address);
    send(*game, wrongRefusal, newcomer->connection->address);
    newcomer->service();
    EXPECT_FALSE(newcomer->foundGame(found));
    EXPECT_EQ(newcomer->firstNode(), nullptr);
    EXPECT_TRUE(newcomer->failures.empty());
    EXPECT_EQ(newcomer->unprovenAnswers, 2) << "the accept and the refusal";
    EXPECT_TRUE(drain(*game).empty()) << "nothing unproven is answered";
    // The game's challenge with the proof finds it, and is answered at once with its token.
    Datagram proven;
    proven.challenge(0x6A3F, proof);
    send(*game, proven, newcomer->connection->address);
    newcomer->service();
    ASSERT_TRUE(newcomer->foundGame(found));
    EXPECT_EQ(found, game->address);
    heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(requestToken(heard[0]), 0x6A3Fu);
    EXPECT_EQ(requestProof(heard[0]), proof);
    // A forged challenge in the game's name changes neither its token nor its place.
    send(*game, wrong, newcomer->connection->address);
    newcomer->service();
    EXPECT_EQ(newcomer->tokenFor(game->address), 0x6A3Fu);
    // The game's challenge by broadcast carries its token's tag under the proof: it counts, and the
    // tag seen there proves no other token.
    Datagram tagged, copiedTag;
    tagged.challenge(0x6A40, tokenTag(proof, 0x6A40));
    copiedTag.challenge(0x6A41, tokenTag(proof, 0x6A40));
    send(*game, tagged, newcomer->connection->address);
    newcomer->service();
    EXPECT_EQ(newcomer->tokenFor(game->address), 0x6A40u);
    send(*game, copiedTag, newcomer->connection->address);
    newcomer->service();
    EXPECT_EQ(newcomer->tokenFor(game->address), 0x6A40u);
    drain(*game);
    // Its accept, with the proof, lets the newcomer in.
    Datagram accept;
    accept.accept(0xAAAA, 0xBBBB, 0xC1D, proof);
    send(*game, accept, newcomer->connection->address);
    newcomer->service();
    ASSERT_NE(newcomer->firstNode(), nullptr) << "it took the accept";
    EXPECT_EQ(newcomer->firstNode()->address, game->address);
}

// Early in a window of the newcomer's proofs, it asks the game straight and takes the game's challenge
// by broadcast, whose token opens only a request with that request's proof: the proof.
uint64_t takePublicToken(RecordingHost& newcomer, NetConnection& game, testsupport::NetTestEngine& engine,
                         uint64_t token)
{
    const double start = (std::floor(engine.now() / NetHost::PROOF_WINDOW) + 1.0) * NetHost::PROOF_WINDOW + 0.1;
    engine.advance(start - engine.now());
    newcomer.sendConnectRequest(game.address);
    const auto heard = NetHostSearchTest::drain(game);
    EXPECT_EQ(heard.size(), 1u);
    const uint64_t proof = heard.empty() ? 0 : NetHostSearchTest::requestProof(heard[0]);
    Datagram tagged;
    tagged.challenge(token, tokenTag(proof, token));
    NetHostSearchTest::send(game, tagged, newcomer.connection->address);
    newcomer.service();
    return proof;
}

// A public token opens only a request with the proof its challenge's tag was made under: the
// client asks the game with that proof again while it is one of its own (this window's or the last),
// into the next window, and with this window's once it is not.
TEST_F(NetHostSearchTest, APublicTokenGoesWithTheProofItsChallengeAnswered)
{
    useNewcomersNetwork(engine);
    auto newcomer = makeHost(false, u"Newcomer", 1);
    newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, NEWCOMER_PORT);
    auto game = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
    const uint64_t proof = takePublicToken(*newcomer, *game, engine, 0x6A41);
    auto heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u) << "the new token is answered at once";
    EXPECT_EQ(requestToken(heard[0]), 0x6A41u);
    EXPECT_EQ(requestProof(heard[0]), proof);
    struct Step {
        const char* what;
        double seconds;
        bool bKeptProof;
    };
    const Step steps[] = {
        {"in the next window, the token's proof", NetHost::PROOF_WINDOW, true},
        {"two windows on, this window's proof", NetHost::PROOF_WINDOW, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        engine.advance(s.seconds);
        newcomer->sendConnectRequest(game->address);
        heard = drain(*game);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(requestToken(heard[0]), 0x6A41u);
        const int64_t window = static_cast<int64_t>(std::floor(engine.now() / NetHost::PROOF_WINDOW));
        EXPECT_EQ(requestProof(heard[0]), s.bKeptProof ? proof : newcomer->proofFor(game->address, window));
        EXPECT_NE(proof, newcomer->proofFor(game->address, window));
    }
}

// Every request has a whole window of the client's proofs for its answer to come back: a token's
// kept proof goes out only while it is of this window or the last, and an answer with it is taken a
// window longer, so that the accept to a request sent in the last moments of its proof's second
// window lets the client in, after the window has turned.
TEST_F(NetHostSearchTest, TheAnswerToARequestSentInItsProofsLastMomentsCountsAfterTheWindowTurns)
{
    useNewcomersNetwork(engine);
    auto newcomer = makeHost(false, u"Newcomer", 1);
    newcomer->connection->address = NetAddress(NEWCOMER_ADDRESS, NEWCOMER_PORT);
    auto game = endpointAt(NetAddress(HOST_ADDRESS, GAME_PORT));
    const uint64_t proof = takePublicToken(*newcomer, *game, engine, 0x6A41);
    drain(*game);
    // The last moments of the next window: the token goes with its proof once more.
    engine.advance(2.0 * NetHost::PROOF_WINDOW - 0.2);
    newcomer->sendConnectRequest(game->address);
    const auto heard = drain(*game);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(requestToken(heard[0]), 0x6A41u);
    ASSERT_EQ(requestProof(heard[0]), proof);
    // Its accept comes back once the window has turned.
    engine.advance(0.2);
    Datagram accept;
    accept.accept(0xAAAA, 0xBBBB, 0xC1D, proof);
    send(*game, accept, newcomer->connection->address);
    newcomer->service();
    EXPECT_EQ(newcomer->unprovenAnswers, 0);
    ASSERT_NE(newcomer->firstNode(), nullptr) << "it took the accept";
    EXPECT_EQ(newcomer->firstNode()->address, game->address);
}

} // namespace net_host_search_test
