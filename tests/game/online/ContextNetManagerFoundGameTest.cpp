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
// the newcomer sends it: the port is held by a relay that passes them on to the host, which has a
// port of its own on this machine, and passes the host's answers back to the newcomer.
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
    // What waits at the relay goes on, then the host serves.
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
                relay->sendRaw(*datagram, hostAddress);
            } else {
                ++dropped;
            }
        }
        host.service();
    }

    std::unique_ptr<NetConnection> relay;
    NetHost host{NetRole::GAME_LAN, true, u"KZ5", NETWORK_VERSION, u"Host"};
    NetAddress hostAddress, newcomer;
    std::function<bool(const Packet&)> reaches = [](const Packet&) { return true; };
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

// Whether a connect request carries a token: its last eight bytes, 0 until the host sent one.
bool carriesToken(const Packet& request)
{
    const int32_t length = request.getLength();
    if (length < 16) return false;
    uint8_t any = 0;
    for (int32_t i = length - 8; i < length; ++i)
        any |= request.data()[i];
    return any != 0;
}

// Whether a game of another machine answered the search (a copy on the same network): the test
// needs the answers of the game it made, on this machine, alone.
bool anotherMachineAnswered(const ContextNetManager& screen)
{
    const NetHost* client = screen.client;
    if (!client) return false;
    const Node* server = client->firstNode();
    if (!server && client->heldToken == 0) return false;
    return !ZeqNetwork::isThisMachine(server ? server->address : client->heldTokenFrom, ZeqNetwork::engineInterfaces());
}

TEST_F(ContextNetManagerFoundGameTest, LocalNetworkSearchGetsInThoughMostOfItsRequestsAreLost)
{
    FoundGame game;
    if (!game.isOpen()) GTEST_SKIP() << "the game's port is in use on this machine";
    // A flood at the host's machine drops three of every four datagrams the newcomer sends.
    game.reaches = [&](const Packet&) { return game.sent % 4 == 0; };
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

// The game answers every request without a token with a challenge, and hears none that carries one
// until `heardAfter` seconds into the search (never when negative); a full game refuses then.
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
        game.reaches = [&](const Packet& datagram) {
            return !carriesToken(datagram) ||
                   (row.heardAfter >= 0.0 && ContextNetManager::now() - start >= row.heardAfter);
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

// Something on the game's port that answers every request with a challenge, each with a new token,
// and never lets anyone in, is no game: the search does not wait for it past its own time, and says
// what answered as it hosts its own game.
TEST_F(ContextNetManagerFoundGameTest, LocalNetworkSearchAnsweredOnlyByChallengesHostsAfterItsUsualWait)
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
                Packet challenge(PACKET_NETWORK);
                uint32_t marker = NetHost::MARKER, type = NetHost::CHALLENGE;
                draw = draw * 1664525u + 1013904223u;
                uint32_t low = draw | 1u, high = draw ^ 0xA5A5A5A5u;
                challenge.doInt32(marker);
                challenge.doInt32(type);
                challenge.doInt32(low);
                challenge.doInt32(high);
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
    // Named by where it answered from, on the game's port.
    expectInOrder({"> Waiting for our local client to connect...",
                   ":23016 answered our search but is not a game; hosting a new one"},
                  int(logFrom));
    EXPECT_TRUE(has("> something at "));
    EXPECT_FALSE(has("> A game answered at "));
    EXPECT_FALSE(has("> No replies. Creating server..."));
    EXPECT_FALSE(has("did not accept us in time"));
    screen->bDone = true;
    frames(2);
}

} // namespace
