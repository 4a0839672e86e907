// The game's roles: network ticks by game type, master-server datagrams kept from the host and
// handed to the matchmaking screen, failures reported to it, and which world is drawn.
#include "game/online/MyServer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Crc32.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "game/player/PlayerInfo.h"
#include "platform/KeyCodes.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{

struct RecordingManager : NetManagerLink {
    void onInGameMasterServerPacket(Packet&) override { ++masterPackets; }
    void addMessage(const UString& text) override { messages.push_back(text); }
    int32_t masterPackets = 0;
    std::vector<UString> messages;
};

// Counts how often the world it sits in is drawn.
struct RenderCounter : ZeqBase {
    void render() override { ++renders; }
    int32_t renders = 0;
};

struct MyServerTest : ::testing::Test {
    MyServerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        RuntimeClassManager::getInstance()->sortClasses();
    }
    NetTestEngine engine;
    TestGlobal testGlobal;
    RecordingManager manager;
};

} // namespace

TEST_F(MyServerTest, GamesOnOneMachineTickTheNetworkEveryFrame)
{
    struct Case {
        int32_t type;
        double period;
    };
    for (const Case& c : {Case{NetRole::GAME_LOCAL, 0.001}, Case{NetRole::GAME_LOCAL2, 0.001},
                          Case{NetRole::GAME_LAN, 0.05}, Case{NetRole::GAME_INTERNET, 0.05}}) {
        MyServer server(c.type, 4, nullptr, u"KZ5", 0.01, u"host");
        MyClient client(c.type, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(nullptr);
        EXPECT_DOUBLE_EQ(server.tickPeriod, c.period) << c.type;
        EXPECT_DOUBLE_EQ(client.tickPeriod, c.period) << c.type;
    }
}

TEST_F(MyServerTest, MasterServerDatagramsGoToTheManagerAndNeverToTheHost)
{
    testGlobal.configuration.masterServer.setHostAddress(0x0A000001u);
    testGlobal.configuration.masterServer.setHostPort(27900);
    MyServer server(NetRole::GAME_INTERNET, 4, &manager, u"KZ5", 0.01, u"host");
    MyServer bare(NetRole::GAME_INTERNET, 4, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(nullptr);
    Packet fromMaster(0, "\x01\x02", 2);
    fromMaster.address = testGlobal.configuration.masterServer;
    server.servicePacket(&fromMaster);
    EXPECT_EQ(manager.masterPackets, 1);
    // Without a manager it is dropped: the host would read it as a peer's datagram.
    bare.servicePacket(&fromMaster);
    EXPECT_EQ(manager.masterPackets, 1);

    // Another port of the same machine is an ordinary peer.
    Packet fromPeer(0, "\x01\x02", 2);
    fromPeer.address = testGlobal.configuration.masterServer;
    fromPeer.address.setHostPort(27901);
    EXPECT_FALSE(isFromMasterServer(fromPeer));
    EXPECT_TRUE(isFromMasterServer(fromMaster));

    server.onFailure(u"no route");
    ASSERT_EQ(manager.messages.size(), 1u);
    EXPECT_EQ(manager.messages[0], UString(u"SERVER failure: no route"));
}

TEST_F(MyServerTest, TheServersWorldIsDrawnOnlyWhileF3IsHeldInDebugMode)
{
    HeldKeys keys(engine);
    MyServer server(NetRole::GAME_LOCAL, 4, nullptr, u"KZ5", 0.01, u"host");
    MyClient client(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
    NetRoleBase::setCurrent(nullptr);
    // Each role draws its children: in a game, the world's root object.
    auto* serverWorld = new RenderCounter;
    server.addChild(serverWorld);
    auto* clientWorld = new RenderCounter;
    client.addChild(clientWorld);

    struct Case {
        bool bRelease;
        std::vector<int32_t> held;
        int32_t serverDraws, clientDraws;
    };
    // The client's statistics overlay sits in the middle of the top edge.
    EXPECT_EQ(client.statisticsPosition, V3(0.0f, 240.0f, 0.0f));
    const Case cases[] = {{true, {}, 0, 1},
                          {true, {DIK_F3, DIK_F2}, 0, 1},
                          {false, {}, 0, 1},
                          {false, {DIK_F3}, 1, 1},
                          {false, {DIK_F2}, 0, 0}};
    for (const Case& c : cases) {
        engine.engine->bRelease = c.bRelease;
        keys.next({});
        for (int32_t code : c.held)
            engine.engine->pZeqInput->keyState[code] = 0x80;
        serverWorld->renders = clientWorld->renders = 0;
        server.render();
        client.render();
        NetRoleBase::setCurrent(nullptr);
        EXPECT_EQ(serverWorld->renders, c.serverDraws) << c.bRelease << c.held.size();
        EXPECT_EQ(clientWorld->renders, c.clientDraws) << c.bRelease << c.held.size();
    }
    engine.engine->bRelease = true;
}

// A player of a network game holds every byte the host sent him: the world's state with every
// player's record, the calls, his own link's handshake. None of that lets him end another player's
// link: a disconnect notify forged from that player's address and port, carrying any four bytes of
// it, is refused by the host; so is one forged from the host's address to that player. The player's
// own quit still ends his link at the host at once.
TEST_F(MyServerTest, APlayerWhoHoldsAllHeWasSentCannotEndAnotherPlayersLink)
{
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    PeerGame game(engine, true, options);
    ZeqNetwork& net = engine.network();
    // Every datagram that reaches the joiner is copied on its way.
    std::vector<std::string> received;
    game.beforeJoinerTick = [&] {
        const NetAddress own = game.joiner->connection->address;
        std::vector<std::pair<NetAddress, std::string>> taken;
        SocketAddressIPv4 sender{};
        std::vector<char> buffer(NetConnection::RECEIVE_BUFFER_SIZE);
        int32_t length = 0;
        while (net.receiveEmulatedPacket(sender, buffer.data(), int32_t(buffer.size()), length, own))
            taken.emplace_back(NetAddress(sender), std::string(buffer.data(), size_t(length)));
        for (const auto& [from, bytes] : taken) {
            received.push_back(bytes);
            net.sendEmulatedPacket(bytes.data(), int32_t(bytes.size()), from, own);
        }
    };
    ASSERT_TRUE(game.join());
    game.frames(300);
    PlayerInfo* victim = game.player(Peer::JOINER, Peer::CLIENT);
    ASSERT_NE(victim, nullptr) << "the joiner holds the other player's record";
    EXPECT_EQ(victim->connectionId, game.client->hostUID);

    std::set<uint32_t> candidates;
    const auto takeWords = [&](const std::string& bytes) {
        for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
            uint32_t word = 0;
            std::memcpy(&word, bytes.data() + i, 4);
            candidates.insert(word);
        }
    };
    // A message longer than a fragment comes in several datagrams, so a word of it can lie across
    // two of them: the datagrams' blocks (each datagram ends with one: the CRC-32 of its n bytes, then
    // the n bytes) are joined in the order they came and read as well.
    std::string joined;
    for (const std::string& bytes : received) {
        takeWords(bytes);
        for (size_t start = 4; start < bytes.size(); ++start) {
            uint32_t check = 0;
            std::memcpy(&check, bytes.data() + start - 4, 4);
            if (check == crc32(bytes.data() + start, bytes.size() - start)) {
                joined.append(bytes, start);
                break;
            }
        }
    }
    ASSERT_FALSE(joined.empty());
    takeWords(joined);
    ASSERT_GT(candidates.size(), 1000u);
    ASSERT_EQ(candidates.count(game.client->hostUID), 1u) << "the other player's id is among them";

    const NetAddress host = game.server->connection->address;
    const NetAddress victimAddress = game.client->connection->address;
    size_t sent = 0;
    for (uint32_t word : candidates) {
        for (const auto& [from, to] : {std::pair{victimAddress, host}, std::pair{host, victimAddress}}) {
            Packet notify(PACKET_NETWORK, 16);
            uint32_t marker = NetHost::MARKER, type = NetHost::DISCONNECT_NOTIFY, id = word;
            uint8_t reason = NetHost::NOTIFY_LEFT;
            notify.doInt32(marker);
            notify.doInt32(type);
            notify.doInt32(id);
            notify.doBytes(&reason, 1);
            net.sendEmulatedPacket(notify.data(), notify.getLength(), from, to);
        }
        // No more than the hosts keep from one network tick to the next.
        if (++sent % 40 == 0) game.frame();
    }
    game.frames(60);
    EXPECT_EQ(game.server->refusedNotifies, int64_t(candidates.size()));
    EXPECT_EQ(game.client->refusedNotifies, int64_t(candidates.size()));
    EXPECT_EQ(game.client->quitReason, 0) << "the other player plays on";
    ASSERT_NE(game.server->findNode(game.client->hostUID), nullptr);
    EXPECT_NE(game.player(Peer::SERVER, Peer::CLIENT), nullptr);

    // His own quit ends his link at the host at its next network tick.
    const uint32_t quitter = game.client->hostUID;
    game.client.reset();
    const double quit = engine.now();
    EXPECT_TRUE(game.runUntil([&] { return game.server->findNode(quitter) == nullptr; }, 1.0));
    EXPECT_LE(engine.now() - quit, game.server->tickPeriod + PeerGame::FRAME);
    EXPECT_EQ(game.joiner->quitReason, 0) << "the joiner plays on";
}
