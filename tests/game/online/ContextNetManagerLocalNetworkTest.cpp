// Local-network games on the matchmaking screen: a search that finds nobody hosts on the game's
// port, the host's own player plays on whatever arrives there and is told who left, a copy of
// another network version is refused, the settings' poor network reaches every endpoint, and a
// search that finds the port taken or is refused says so as it goes on.
#include "game/online/ContextNetManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ProgressBar.h"
#include "support/TestSupport.h"
#include "tests/game/online/ContextNetManagerFixture.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace testsupport;

namespace
{

using netmanagertest::ContextNetManagerTest;

} // namespace

namespace
{

using ContextNetManagerLocalNetworkTest = ContextNetManagerTest;

TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkGameWithNobodyThereHostsOnTheGamePort)
{
    global->configuration.maxPlayers = 2;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    EXPECT_TRUE(screen->matchAddress.isBroadcast());
    EXPECT_EQ(screen->matchAddress.hostPort(), ContextNetManager::LAN_PORT);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    expectInOrder({"> Waiting for our local client to connect...", "> No replies. Creating server...",
                   "> Waiting for remote client..."});
    ASSERT_NE(screen->server, nullptr);
    EXPECT_EQ(screen->server->connection->address.hostPort(), ContextNetManager::LAN_PORT);
    EXPECT_EQ(screen->server->connection, screen->endpoint);
    EXPECT_EQ(screen->server->maxNodes, 4);
    EXPECT_EQ(screen->client, nullptr);
    EXPECT_TRUE(screen->bHostLocally);
    // The host waits without limit and may search again as a client.
    frames(2);
    EXPECT_EQ(screen->countdown, 0.0);
    EXPECT_TRUE(screen->countdownBar->bHidden);
    EXPECT_FALSE(screen->tryAgainButton->bHidden);
    screen->tryAgainButton->clicked = true;
    frame();
    EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    EXPECT_EQ(screen->server, nullptr);
    EXPECT_FALSE(screen->bHostLocally);
}

// The host's own player joins through the emulated local network, not through the game's port:
// whatever arrives there, even a flood that drowns every datagram of the other players, never comes
// between the host and its own player, who plays on while the others' links time out and is told
// who left.
TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkHostsOwnPlayerPlaysOnWhateverArrivesAtTheGamePort)
{
    global->configuration.maxPlayers = 2;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    // Another machine's player, on a socket of the system's, joins first.
    NetHost remote(NetRole::GAME_LAN, false, u"KZ5", NETWORK_VERSION, u"Remote");
    remote.connection = NetConnection::open(NetAddress(0u, 0));
    ASSERT_NE(remote.connection, nullptr);
    remote.ownsConnection = true;
    remote.maxNodes = 1;
    const NetAddress gamePort(NetAddress::LOCALHOST, ContextNetManager::LAN_PORT);
    int frameCount = 0;
    auto remoteFrame = [&] {
        remote.service();
        if (Node* node = remote.firstNode()) {
            remote.sendPacket(Packet(PACKET_NETWORK, 0), node);
        } else if (frameCount % 60 == 0) {
            remote.sendConnectRequest(gamePort);
        }
        ++frameCount;
        frame();
    };
    for (int i = 0; i < 1200 && !(screen->state == ContextNetManager::STATE_PLAYING && screen->client &&
                                  screen->client->getNumNodes() > 0 && screen->server->getNumNodes() == 2);
         ++i)
        remoteFrame();
    ASSERT_EQ(screen->state, ContextNetManager::STATE_PLAYING);
    ASSERT_NE(screen->client, nullptr);
    ASSERT_EQ(screen->server->getNumNodes(), 2);
    EXPECT_NE(screen->server->localConnection, nullptr);
    EXPECT_TRUE(screen->client->connection->bEmulated);
    Node* own = screen->server->findNode(screen->client->hostUID);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(screen->server->linkConnection(own), screen->server->localConnection);

    // Nothing that reaches the game's port gets through any more.
    screen->server->connection->simulatedLoss = 1.0;
    const double drowned = NetHost::engineTime(), timeout = screen->server->timeout;
    while (NetHost::engineTime() - drowned < timeout + 2.0 && screen->state == ContextNetManager::STATE_PLAYING)
        remoteFrame();
    ASSERT_EQ(screen->state, ContextNetManager::STATE_PLAYING) << "the game goes on";
    ASSERT_NE(screen->client, nullptr);
    EXPECT_EQ(screen->client->quitReason, 0) << "the host's own player plays on";
    EXPECT_NE(screen->server->findNode(screen->client->hostUID), nullptr);
    EXPECT_EQ(screen->server->getNumNodes(), 1) << "the other player's link timed out";
    // The host's own player is told who went, on the HUD's tip line.
    frames(5);
    auto* ownGame = dynamic_cast<MyRootObject*>(screen->client->root);
    ASSERT_TRUE(ownGame && ownGame->gameController);
    const GameController::HudMessage* tip = ownGame->gameController->hudMessage(GameController::MESSENGER_TIPS);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(wideToUtf8(tip->text), "Player 'Remote' has left the game.");
    EXPECT_GT(tip->timeLeft, 0.0);
    EXPECT_GT(screen->server->connection->getStats()->packetsLost + screen->server->connection->statsTotal.packetsLost,
              100);
    screen->bDone = true;
    frames(2);
}

// A copy of the build before the answers carried the requester's proof asks to join: the host
// refuses it with a line that names both versions, and a copy of this build joins.
TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkHostRefusesACopyOfAnotherNetworkVersionNamingBoth)
{
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    const NetAddress gamePort(NetAddress::LOCALHOST, ContextNetManager::LAN_PORT);
    struct Row {
        const char* what;
        double version;
        std::string refusal;
    };
    const Row rows[] = {
        {"the build before", 0.03, "You need at least version 0.04 of the game (you have 0.03)."},
        {"this build", NETWORK_VERSION, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetHost remote(NetRole::GAME_LAN, false, u"KZ5", row.version, u"Remote");
        remote.connection = NetConnection::open(NetAddress(0u, 0));
        ASSERT_NE(remote.connection, nullptr);
        remote.ownsConnection = true;
        remote.maxNodes = 1;
        for (int i = 0; i < 600 && !remote.firstNode() && remote.refusalsTaken == 0; ++i) {
            remote.service();
            if (i % 60 == 0) remote.sendConnectRequest(gamePort);
            frame();
        }
        EXPECT_EQ(N(remote.lastRefusal), row.refusal);
        EXPECT_EQ(remote.firstNode() != nullptr, row.refusal.empty());
    }
    screen->bDone = true;
    frames(2);
}

} // namespace

namespace
{

TEST_F(ContextNetManagerLocalNetworkTest, TheSettingsPoorNetworkIsOnEveryEndpointOfALocalNetworkGame)
{
    global->configuration.simulatedLossPercent = 25;
    global->configuration.simulatedDuplicationPercent = 30;
    global->configuration.simulatedLagMs = 200;
    global->configuration.simulatedLagSpreadMs = 800;
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    auto expectPoor = [](const NetConnection* c) {
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->simulatedLoss, 0.25);
        EXPECT_DOUBLE_EQ(c->simulatedDuplication, 0.30);
        EXPECT_DOUBLE_EQ(c->simulatedLag, 0.2);
        EXPECT_DOUBLE_EQ(c->simulatedLagSpread, 0.8);
    };
    expectPoor(screen->endpoint);
    EXPECT_TRUE(has("Simulating a poor network on port "));
    EXPECT_TRUE(has(": 25% lost, 30% duplicated, lag 200 to 1000 ms."));
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 700));
    if (screen->state != ContextNetManager::STATE_WAITINGFORREMOTE)
        GTEST_SKIP() << "another game answers or holds the game's port on this machine";
    expectPoor(screen->server->connection);
}

TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkSearchThatFindsThePortTakenSearchesOnBeforeItGivesUp)
{
    // Something that is no game holds the port: every try to host finds it taken.
    std::unique_ptr<NetConnection> holder(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
    if (!holder) GTEST_SKIP() << "the game's port is in use on this machine";
    ContextNetManager* screen = open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    // A client whose link ended before play (a game that refused it at once) asks no more.
    screen->client->quitReason = NetRole::QUIT_DISCONNECTED;
    MyClient* searching = nullptr;
    for (int32_t tries = 1; tries < ContextNetManager::MAX_HOST_ATTEMPTS; ++tries) {
        SCOPED_TRACE(tries);
        ASSERT_TRUE(runUntil([&] { return screen->hostAttempts == tries; }, 1500));
        // A client goes on asking (a fresh one for the client that asked no more), for a while
        // drawn anew each time.
        EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
        ASSERT_NE(screen->client, nullptr);
        EXPECT_EQ(screen->client->quitReason, 0);
        EXPECT_EQ(screen->client->connection, screen->endpoint);
        if (tries == 1) searching = screen->client;
        EXPECT_EQ(screen->client, searching);
        EXPECT_EQ(screen->server, nullptr);
        EXPECT_FALSE(screen->bHostLocally);
        EXPECT_GE(screen->countdownTotal, ContextNetManager::RETRY_SEARCH_SECONDS);
        EXPECT_LT(screen->countdownTotal,
                  ContextNetManager::RETRY_SEARCH_SECONDS + ContextNetManager::RETRY_SEARCH_SPREAD);
        EXPECT_DOUBLE_EQ(screen->countdown, screen->countdownTotal);
        // It asks in the next frame: the port's holder has most likely just started hosting.
        while (holder->receiveRaw()) {
        }
        frame();
        EXPECT_TRUE(waitUntil([&] { return holder->receiveRaw() != nullptr; }, std::chrono::milliseconds(500)));
    }
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_STOPPED; }, 1500));
    const std::string taken = "> Another game took port 23016 first; looking for it...";
    expectInOrder({"> Waiting for our local client to connect...", "> No replies. Creating server...", taken,
                   "> No replies. Creating server...", taken, "> No replies. Creating server...",
                   "> Could not open network port 23016: Address already in use", "> Stop."});
    // The log keeps the error's name.
    EXPECT_TRUE(has("Port 23016 is in use (WSAEADDRINUSE): searching again for "));
    EXPECT_FALSE(screen->tryAgainButton->bHidden);

    // Freed while the search goes on: the next try hosts there.
    screen->tryAgainButton->clicked = true;
    frame();
    EXPECT_EQ(screen->hostAttempts, 0);
    ASSERT_TRUE(runUntil([&] { return screen->hostAttempts == 1; }, 1500));
    holder.reset();
    ASSERT_TRUE(runUntil([&] { return screen->state != ContextNetManager::STATE_WAITLOCALCONNECT; }, 1000));
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITINGFORREMOTE);
    ASSERT_NE(screen->server, nullptr);
    EXPECT_EQ(screen->server->connection->address.hostPort(), ContextNetManager::LAN_PORT);
    EXPECT_EQ(screen->client, nullptr);
    EXPECT_TRUE(screen->bHostLocally);
}

} // namespace

namespace
{

// A search that found a game, which refused it, tells the player so as it hosts a game of its own:
// that the game is full when it had no room for him, that it would not take him otherwise. The
// refusing game holds the port and answers as a game does, each answer with the proof of the
// request it answers: every request it hears without its token with a challenge, every one with it
// with `reason`.
void expectRefusedSearchSays(ContextNetManagerTest& test, const char16_t* reason, const char* lastWords)
{
    std::unique_ptr<NetConnection> refusingGame(NetConnection::open(NetAddress(0u, ContextNetManager::LAN_PORT)));
    if (!refusingGame) GTEST_SKIP() << "the game's port is in use on this machine";
    ContextNetManager* screen = test.open(NetRole::GAME_LAN);
    ASSERT_EQ(screen->state, ContextNetManager::STATE_WAITLOCALCONNECT);
    int refusals = 0;
    ASSERT_TRUE(test.runUntil(
        [&] {
            while (Packet* request = refusingGame->receiveRaw()) {
                // The token and the proof are the request's last sixteen bytes; the token is 0 until
                // the game sent one.
                const int32_t length = request->getLength();
                bool bToken = false;
                for (int32_t i = std::max(0, length - 16); i < length - 8; ++i)
                    bToken = bToken || request->data()[i] != 0;
                Packet answer(PACKET_NETWORK);
                uint32_t marker = NetHost::MARKER, type = bToken ? NetHost::REFUSAL : NetHost::CHALLENGE;
                answer.doInt32(marker);
                answer.doInt32(type);
                if (bToken) {
                    UString text = reason;
                    answer.doUString(text);
                    ++refusals;
                } else {
                    uint32_t low = 0x70CE4, high = 0;
                    answer.doInt32(low);
                    answer.doInt32(high);
                }
                answer.doBytes(request->data() + std::max(0, length - 8), 8);
                refusingGame->sendRaw(answer, NetAddress(request->address));
            }
            return screen->hostAttempts == 1;
        },
        1500));
    EXPECT_GE(refusals, 3);
    test.expectInOrder({"> Waiting for our local client to connect...", "CLIENT failure: " + N(reason), lastWords});
    EXPECT_FALSE(test.has("> No replies. Creating server..."));
}

TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkSearchRefusedByAFullGameSaysSoAsItHostsANewOne)
{
    expectRefusedSearchSays(*this, u"Server is full.", "> the game on the network is full; hosting a new one");
}

TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkSearchRefusedForTheAddresssCapSaysTheGameIsFull)
{
    expectRefusedSearchSays(*this, NetHost::ADDRESS_TAKEN_TEXT, "> the game on the network is full; hosting a new one");
}

TEST_F(ContextNetManagerLocalNetworkTest, LocalNetworkSearchRefusedForItsVersionSaysTheGameWouldNotTakeIt)
{
    expectRefusedSearchSays(*this, u"Server must be at least version 9.00 of the game (it's 0.01).",
                            "> the game on the network would not take us; hosting a new one");
}

} // namespace
