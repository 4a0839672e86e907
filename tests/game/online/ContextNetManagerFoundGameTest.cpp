// Local-network searches that find a game through a busy network, which drops much of what the
// newcomer sends: the newcomer asks again soon enough to get in before it would give up, keeps
// asking a game that answered it for a bounded time before it hosts one of its own, and says what
// happened when it gives up.
#include "game/online/ContextNetManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/TestSupport.h"
#include "tests/game/online/ContextNetManagerFixture.h"

#include <functional>
#include <memory>
#include <string>

using namespace testsupport;

namespace
{

using netmanagertest::ContextNetManagerTest;

// A game on the network's port whose host hears only what `reaches` lets through of the datagrams
// the newcomer sends it, each as `passOn` leaves it: the port is held by a relay that passes them on
// to the host, which has a port of its own on this machine, and passes the host's answers back to
// the newcomer.
class FoundGame
{
public:
    FoundGame()
    {
        relay.reset(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
        host.connection = NetConnection::open(NetAddress(0u, 0));
        host.ownsConnection = true;
        host.maxNodes = 4;
        if (host.connection) hostAddress = NetAddress(NetAddress::LOCALHOST, host.connection->address.hostPort());
    }
    bool isOpen() const { return relay && host.connection; }
    // What waits at the relay goes on, then the host serves and speaks.
    void step()
    {
        while (Packet* datagram = relay->receiveRaw()) {
            const NetAddress from(datagram->address);
            if (from == hostAddress) {
                relay->sendRaw(*datagram, newcomer);
                continue;
            }
            newcomer = from;
            ++sent;
            if (reaches(*datagram)) {
                passOn(*datagram);
                relay->sendRaw(*datagram, hostAddress);
            } else {
                ++dropped;
            }
        }
        host.service();
        // It speaks on each link once a step, as a role does every tick: a newcomer is in once it hears
        // the game on its link.
        host.sendPacketToAll(Packet(PACKET_NETWORK, 0));
    }

    std::unique_ptr<NetConnection> relay;
    NetHost host{NetRole::GAME_LAN, true, u"KZ5", NETWORK_VERSION, u"Host"};
    NetAddress hostAddress, newcomer;
    std::function<bool(const Packet&)> reaches = [](const Packet&) { return true; };
    std::function<void(Packet&)> passOn = [](Packet&) {};
    int sent = 0;
    int dropped = 0;
};

class ContextNetManagerFoundGameTest : public ContextNetManagerTest
{
protected:
    // Frames, the game serving in each, until the search is over: the newcomer plays in a game, or
    // hosts one of its own.
    bool runSearch(FoundGame& game, ContextNetManager* screen, int frames)
    {
        return runUntil(
            [&] {
                game.step();
                return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT || screen->hostAttempts > 0;
            },
            frames);
    }
};

// A connect request's token goes as 0, the token of no game: the eight bytes before its proof.
void dropToken(Packet& request)
{
    const int32_t length = request.getLength();
    if (length < 24 || NetAddress(request.address).hostPort() == 0) return;
    for (int32_t i = length - 16; i < length - 8; ++i)
        request.data()[i] = 0;
}

// Whether a game of another machine answered the search (a copy on the same network): the test
// needs the answers of the game it made, on this machine, alone.
bool anotherMachineAnswered(const ContextNetManager& screen)
{
    const NetHost* client = screen.client;
    if (!client) return false;
    const Node* server = client->firstNode();
    NetAddress found;
    if (!server && !client->foundGame(found)) return false;
    return !ZeqNetwork::isThisMachine(server ? server->address : found, ZeqNetwork::engineInterfaces());
}

TEST_F(ContextNetManagerFoundGameTest, LocalNetworkSearchGetsInThoughMostOfItsRequestsAreLost)
{
    FoundGame game;
    if (!game.isOpen()) GTEST_SKIP() << "the game's port is in use on this machine";
    // A flood at the host's machine drops three of every four datagrams the newcomer sends.
    uint32_t draw = 0x2545F491u;
    game.reaches = [&](const Packet&) {
        draw = draw * 1664525u + 1013904223u;
        return (draw >> 30) == 0;
    };
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    const double start = ContextNetManager::now();
    ASSERT_TRUE(runSearch(game, screen, 6000));
    if (anotherMachineAnswered(*screen)) GTEST_SKIP() << "another game on this network answered the search";
    // In before the time a search waits for an answer, and never a game of its own.
    EXPECT_EQ(screen->hostAttempts, 0);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_PLAYING);
    EXPECT_LT(ContextNetManager::now() - start, 4.0);
    EXPECT_GE(game.dropped, 3);
    EXPECT_EQ(game.host.getNumNodes(), 1);
    EXPECT_FALSE(has("> No replies. Creating server..."));
    screen->bDone = true;
    frames(2);
}

// The game hears every request, but each without its token until `heardAfter` seconds into the
// search (never when negative): it answers each with a challenge, which carries the proof of the
// request, until then; a full game refuses then.
TEST_F(ContextNetManagerFoundGameTest, LocalNetworkSearchKeepsAskingAGameThatAnsweredItForABoundedTime)
{
    struct Row {
        const char* what;
        double heardAfter;
        bool bFull;
        // Seconds into the search when it joins (bJoins) or hosts its own game.
        bool bJoins;
        double endsAfter;
        // What it says as it hosts, or as it plays.
        const char* lastWords;
    };
    const Row rows[] = {
        {"a game that lets it in after 8 s", 8.0, false, true, 8.0, "> Play!"},
        {"a full game that refuses it after 8 s", 8.0, true, false, 8.0,
         "> the game on the network is full; hosting a new one"},
        {"a game that never lets it in", -1.0, false, false, ContextNetManager::FOUND_GAME_SECONDS,
         "> the game on the network did not accept us in time; hosting a new one"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FoundGame game;
        if (!game.isOpen()) GTEST_SKIP() << "the game's port is in use on this machine";
        if (row.bFull) game.host.maxNodes = 0;
        double start = 0.0;
        game.passOn = [&](Packet& datagram) {
            if (row.heardAfter < 0.0 || ContextNetManager::now() - start < row.heardAfter) dropToken(datagram);
        };
        const size_t logFrom = engine->logLines().size();
        ContextNetManager* screen = open(NetRole::GAME_LAN);
        start = screen->searchStartTime;
        ASSERT_TRUE(runSearch(game, screen, 20000));
        if (anotherMachineAnswered(*screen)) GTEST_SKIP() << "another game on this network answered the search";
        const double ended = ContextNetManager::now() - start;
        EXPECT_EQ(screen->state == ContextNetManager::STATE_PLAYING, row.bJoins);
        EXPECT_EQ(screen->hostAttempts, row.bJoins ? 0 : 1);
        EXPECT_GE(ended, row.endsAfter);
        EXPECT_LT(ended, row.endsAfter + 1.0);
        // It asked that game alone once the search's first wait was over.
        expectInOrder({"> Waiting for our local client to connect...", "> A game answered at "}, int(logFrom));
        EXPECT_TRUE(screen->bAskingFoundGame);
        ASSERT_NE(screen->client, nullptr);
        EXPECT_FALSE(screen->client->serverAddress.isBroadcast());
        EXPECT_EQ(screen->client->serverAddress.hostPort(), ContextNetManager::LAN_PORT);
        // Never that nobody replied: the game it found answered.
        expectInOrder({"> A game answered at ", row.lastWords}, int(logFrom));
        EXPECT_FALSE(has("> No replies. Creating server..."));
        screen->bDone = true;
        frames(2);
    }
}

// Something on the game's port that answers every broadcast of the search with a challenge, each
// with a new token, and nothing else (so that no answer of its carries the proof of a request), is
// no game: the search does not wait for it past its own time, and hosts its own game as when
// nobody answered.
TEST_F(ContextNetManagerFoundGameTest, LocalNetworkSearchAnsweredOnlyWithoutItsProofHostsAfterItsUsualWait)
{
    std::unique_ptr<NetConnection> challenger(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
    if (!challenger) GTEST_SKIP() << "the game's port is in use on this machine";
    const size_t logFrom = engine->logLines().size();
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    const double start = screen->searchStartTime;
    uint32_t draw = 0x1234567u;
    int challenges = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            while (Packet* request = challenger->receiveRaw()) {
                if (!ZeqNetwork::isBroadcastOrMulticast(NetAddress(request->destination, 0),
                                                        ZeqNetwork::engineInterfaces()))
                    continue;
                Packet challenge(PACKET_NETWORK);
                uint32_t marker = NetHost::MARKER, type = NetHost::CHALLENGE;
                draw = draw * 1664525u + 1013904223u;
                uint32_t words[4] = {draw | 1u, draw ^ 0xA5A5A5A5u, draw * 3u, draw ^ 0x5A5A5A5Au};
                challenge.doInt32(marker);
                challenge.doInt32(type);
                for (uint32_t& w : words)
                    challenge.doInt32(w);
                challenger->sendRaw(challenge, NetAddress(request->address));
                ++challenges;
            }
            return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT || screen->hostAttempts > 0;
        },
        20000));
    if (anotherMachineAnswered(*screen)) GTEST_SKIP() << "another game on this network answered the search";
    const double ended = ContextNetManager::now() - start;
    EXPECT_GE(challenges, 3);
    EXPECT_EQ(screen->hostAttempts, 1);
    EXPECT_NE(screen->state, ContextNetManager::STATE_PLAYING);
    EXPECT_GE(ended, 5.0);
    EXPECT_LT(ended, 6.0) << "the search's own wait, not a found game's";
    expectInOrder({"> Waiting for our local client to connect...", "> No replies. Creating server..."}, int(logFrom));
    EXPECT_FALSE(has("> A game answered at "));
    EXPECT_FALSE(has("did not accept us in time"));
    screen->bDone = true;
    frames(2);
}

} // namespace
