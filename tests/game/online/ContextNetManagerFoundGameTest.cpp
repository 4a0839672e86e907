// Local-network searches that find a game through a busy network, which drops much of what the
// newcomer sends: the newcomer asks again soon enough to get in before it would give up.
#include "game/online/ContextNetManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/net/NetConnection.h"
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

TEST_F(ContextNetManagerTest, LocalNetworkSearchGetsInThoughMostOfItsRequestsAreLost)
{
    FoundGame game;
    if (!game.isOpen()) GTEST_SKIP() << "the game's port is in use on this machine";
    // A flood at the host's machine drops three of every four datagrams the newcomer sends.
    game.reaches = [&](const Packet&) { return game.sent % 4 == 0; };
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    const double start = ContextNetManager::now();
    ASSERT_TRUE(runUntil(
        [&] {
            game.step();
            return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT || screen->hostAttempts > 0;
        },
        6000));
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

} // namespace
