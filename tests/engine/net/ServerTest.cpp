// A server and its clients in one process over the emulated local network, as a solo or LAN game
// runs them: joining, shared ids and random draws, calls in both directions with their access
// rules, and what ends a client.
#include "engine/net/Server.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

#include "support/NetHarness.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <functional>

using namespace testsupport;

namespace
{

size_t countMatching(const std::vector<std::string>& lines, const std::string& needle)
{
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(needle) != std::string::npos; }));
}

struct ServerTest : ::testing::Test {
    ServerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), game(engine) {}
    PlayerRecord* ownRecord(NetRole& role, Client& client) { return worldOf(role)->playerOf(client.hostUID); }
    NetTestEngine engine;
    LocalGame game;
};

TEST_F(ServerTest, JoiningClientRebuildsTheWorldAndFinishesItOnce)
{
    gameRandom.seed(7);
    game.asServer([&] {
        worldOf(*game.server)->spawnShards(4);
        worldOf(*game.server)->shards()[2]->netDelete();
        auto* announced = new Shard; // made outside a body: SPAWNOBJ, then linked
        announced->luck = 31;
        game.server->registerObject(announced, 0);
        worldOf(*game.server)->netAddChild(announced);
    });
    game.frame();
    Client& client = game.addClient();
    EXPECT_EQ(client.root, nullptr);
    ASSERT_TRUE(game.connectAll());
    game.frame();
    expectSameWorld(*game.server, client);
    EXPECT_EQ(client.root->getClass(), TestWorld::staticClass());
    EXPECT_EQ(client.root->parent, &client);
    for (Shard* s : worldOf(client)->shards())
        EXPECT_EQ(s->postReplicateTrees, 1);
    EXPECT_EQ(worldOf(client)->postReplicateTrees, 1);
    EXPECT_NE(ownRecord(client, client), nullptr);

    // Later data changes the world without finishing it again.
    game.asServer([&] { worldOf(*game.server)->spawnShards(2); });
    game.frame();
    game.frame();
    expectSameWorld(*game.server, client);
    for (Shard* s : worldOf(client)->shards())
        EXPECT_LE(s->postReplicateTrees, 1);

    const std::vector<std::string> lines = engine.logLines();
    ASSERT_EQ(countMatching(lines, "Server::onConnect(): Sending initial client state: "), 1u);
}

TEST_F(ServerTest, EveryPeerDrawsTheSameNumbersAndGivesTheSameIds)
{
    Client& first = game.addClient();
    Client& second = game.addClient();
    ASSERT_TRUE(game.connectAll());
    game.frame();
    game.asServer([&] {
        RPCSeedRandom(game.server->root, 0xBADC0DEu).call();
        worldOf(*game.server)->spawnShards(3);
        worldOf(*game.server)->spawnShards(2);
    });
    game.frame();
    game.frame();
    ASSERT_EQ(worldOf(*game.server)->shards().size(), 5u);
    expectSameWorld(*game.server, first);
    expectSameWorld(*game.server, second);
    NetRandom reference;
    reference.seed(0xBADC0DEu);
    EXPECT_EQ(worldOf(first)->shards()[0]->luck, reference.next() % 1000000u);
    EXPECT_EQ(worldOf(first)->bodyRuns, 2);
    // Only the outer calls travelled; the nested tree changes were made by each peer.
    EXPECT_EQ(game.server->rpcCountsLast[RPCZeqBaseAddChild::staticClass()->index], 0);
}

TEST_F(ServerTest, NetworkDeleteRemovesTheObjectFromEveryPeer)
{
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    game.asServer([&] { worldOf(*game.server)->spawnShards(3); });
    game.frame();
    game.frame();
    const int32_t doomed = worldOf(*game.server)->shards()[1]->objectUID;
    ASSERT_NE(client.lookupObject(doomed), nullptr);
    game.asServer([&] { worldOf(*game.server)->shards()[1]->netDelete(); });
    EXPECT_EQ(game.server->lookupObject(doomed), nullptr);
    game.frame();
    game.frame();
    EXPECT_EQ(client.lookupObject(doomed), nullptr);
    expectSameWorld(*game.server, client);
}

TEST_F(ServerTest, ClientCallsRunWhereTheirFlagsSay)
{
    Client& sender = game.addClient();
    Client& other = game.addClient();
    ASSERT_TRUE(game.connectAll());
    game.frame();
    game.asClient(sender, [&] {
        ownRecord(sender, sender)->setInput(9);          // the server runs it
        ownRecord(sender, sender)->setColour(0xFF00FFu); // every peer, sent by the client
    });
    EXPECT_EQ(ownRecord(sender, sender)->inputCalls, 0);
    EXPECT_EQ(ownRecord(sender, sender)->colour, 0xFF00FFu); // already ran on the sender
    game.frame();
    game.frame();
    PlayerRecord* onServer = ownRecord(*game.server, sender);
    EXPECT_EQ(onServer->input, 9);
    EXPECT_EQ(onServer->inputCalls, 1);
    EXPECT_EQ(onServer->colour, 0xFF00FFu);
    game.asClient(sender, [&] { ownRecord(sender, sender)->say(u"%s%n%x: 40 characters are allowed here."); });
    game.frame();
    game.frame();
    EXPECT_EQ(onServer->lastLine, u"%s%n%x: 40 characters are allowed here.");
    // Not passed on to the other clients.
    EXPECT_EQ(ownRecord(other, sender)->inputCalls, 0);
    EXPECT_EQ(ownRecord(other, sender)->colour, 0u);
    EXPECT_EQ(game.server->getNumNodes(), 2);

    // Server to clients: a score award runs everywhere; a client cannot make it itself.
    game.asServer([&] { ownRecord(*game.server, sender)->addScore(250); });
    game.frame();
    game.frame();
    EXPECT_EQ(ownRecord(sender, sender)->score, 250);
    EXPECT_EQ(ownRecord(other, sender)->score, 250);
    NetRoleBase::setCurrent(&sender);
    EXPECT_FATAL(ownRecord(sender, sender)->addScore(1),
                 "Can't call 'PlayerRecord::RPCPlayerRecordAddScore' client-side.");
    NetRoleBase::setCurrent(nullptr);
}

TEST_F(ServerTest, ClientThatBreaksTheRulesIsDroppedAndTheGameGoesOn)
{
    struct Row {
        const char* what;
        std::function<void(Client& cheat, Client& honest)> send;
        const char* logged;
    };
    const Row rows[] = {
        {"a server-only call",
         [](Client& cheat, Client&) {
             RPC* award = RuntimeClassManager::getInstance()->findClassName(u"RPCPlayerRecordAddScore")->create<RPC>();
             award->target = worldOf(cheat)->playerOf(cheat.hostUID);
             cheat.sendRPC(*award); // past the stub, which would refuse
             delete award;
         },
         "'RPCPlayerRecordAddScore' may not be called by a client"},
        {"a call on another player's record",
         [](Client& cheat, Client& honest) { worldOf(cheat)->playerOf(honest.hostUID)->setInput(5); },
         "'RPCPlayerRecordSetInput' on object"},
        {"a chat line longer than a call may carry",
         [](Client& cheat, Client&) { worldOf(cheat)->playerOf(cheat.hostUID)->say(UString(41, u'a')); },
         "the arguments of 'RPCPlayerRecordSay' cannot be read"},
        {"an object of its own", [](Client& cheat, Client&) { cheat.writeSpawn(cheat.root); },
         "command 0 from a client"},
        {"bytes that are no command",
         [](Client& cheat, Client&) {
             uint32_t junk = 0xFFFFFFFFu;
             cheat.commandStream.doInt32(junk);
         },
         "Dropped data from"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetTestEngine e(std::string("server-drop-") + std::to_string(&row - rows));
        LocalGame g(e);
        Client& cheat = g.addClient();
        Client& honest = g.addClient();
        ASSERT_TRUE(g.connectAll());
        g.frame();
        const int32_t honestScore = worldOf(*g.server)->playerOf(honest.hostUID)->score;
        g.asClient(cheat, [&] { row.send(cheat, honest); });
        ASSERT_TRUE(g.runUntil([&] { return cheat.quitReason != 0; }, 2.0));
        EXPECT_EQ(cheat.quitReason, NetRole::QUIT_DISCONNECTED);
        EXPECT_EQ(g.server->getNumNodes(), 1);
        EXPECT_EQ(worldOf(*g.server)->disconnections, 1);
        EXPECT_EQ(worldOf(*g.server)->playerOf(honest.hostUID)->input, 0);
        EXPECT_EQ(worldOf(*g.server)->playerOf(honest.hostUID)->score, honestScore);
        EXPECT_EQ(worldOf(*g.server)->playerOf(cheat.hostUID)->score, 0);
        EXPECT_EQ(g.server->quitReason, 0);
        // The server and the other client keep playing.
        g.asServer([&] { worldOf(*g.server)->spawnShards(2); });
        g.frame();
        g.frame();
        EXPECT_EQ(honest.quitReason, 0);
        EXPECT_EQ(worldOf(honest)->shards().size(), 2u);
        const std::vector<std::string> lines = e.logLines();
        EXPECT_EQ(countMatching(lines, "Dropped data from"), 1u);
        EXPECT_EQ(countMatching(lines, row.logged), 1u);
    }
}

TEST_F(ServerTest, ServerThatSendsUnusableDataEndsTheClient)
{
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    game.frame();
    Packet junk(PACKET_NETWORK);
    uint8_t code = NetRole::COPYOBJ;
    junk.doBits(code, 2);
    uint32_t missing = 9999;
    junk.doVarUInt(missing);
    game.server->sendPacket(junk, game.server->firstNode());
    ASSERT_TRUE(game.runUntil([&] { return client.quitReason != 0; }, 2.0));
    EXPECT_EQ(client.quitReason, NetRole::QUIT_DISCONNECTED);
    EXPECT_EQ(client.getQuitText(), u"Disconnected from server.");
    EXPECT_EQ(client.firstNode(), nullptr);
    // The server hears of it and goes on.
    ASSERT_TRUE(game.runUntil([&] { return game.server->getNumNodes() == 0; }, 2.0));
    EXPECT_EQ(worldOf(*game.server)->disconnections, 1);
    EXPECT_EQ(countMatching(engine.logLines(), "COPYOBJ of object 9999, which is not here"), 1u);
}

// How the server went away decides what the client's player reads.
TEST(ServerEndTest, TheClientSaysWhetherTheHostEndedTheGameDroppedItOrWasLost)
{
    struct Row {
        const char* what;
        std::function<void(LocalGame&, std::unique_ptr<TestServer>&)> end;
        int32_t quitReason;
        const char16_t* text;
    };
    const Row rows[] = {
        {"the server's game ends", [](LocalGame& g, auto&) { g.server.reset(); }, NetRole::QUIT_HOST_ENDED,
         u"The host ended the game."},
        {"an older server's notify, the id alone",
         [](LocalGame& g, auto&) {
             Packet notify(PACKET_NETWORK);
             uint32_t marker = NetHost::MARKER, type = NetHost::DISCONNECT_NOTIFY, id = g.server->firstNode()->localKey;
             notify.doInt32(marker);
             notify.doInt32(type);
             notify.doInt32(id);
             g.server->connection->sendRaw(notify, g.server->firstNode()->address);
         },
         NetRole::QUIT_HOST_ENDED, u"The host ended the game."},
        {"the server drops the client",
         [](LocalGame& g, auto&) { g.asServer([&] { g.server->disconnectNode(g.server->firstNode(), true); }); },
         NetRole::QUIT_DISCONNECTED, u"Disconnected from server."},
        {"the server falls silent", [](LocalGame& g, auto& vanished) { vanished = std::move(g.server); },
         NetRole::QUIT_CONNECTION_LOST, u"Connection to the host lost: no answer for 10 seconds."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NetTestEngine engine(std::string("server-end-") + std::to_string(&row - rows));
        LocalGame game(engine);
        Client& client = game.addClient();
        ASSERT_TRUE(game.connectAll());
        game.frame();
        std::unique_ptr<TestServer> vanished;
        const double from = engine.now();
        row.end(game, vanished);
        ASSERT_TRUE(game.runUntil([&] { return client.quitReason != 0; }, 15.0));
        EXPECT_EQ(client.quitReason, row.quitReason);
        EXPECT_EQ(client.getQuitText(), UString(row.text));
        EXPECT_EQ(client.firstNode(), nullptr);
        // Told at once, or after the time-out when nothing more comes.
        EXPECT_NEAR(engine.now() - from, row.quitReason == NetRole::QUIT_CONNECTION_LOST ? client.timeout : 0.0, 0.2);
        // A later end of the link does not change what the player was told.
        game.runUntil([] { return false; }, 1.0);
        EXPECT_EQ(client.quitReason, row.quitReason);
    }
}

// A step of the process's own that holds every role longer than the time-out (a level built on a
// busy machine) is no silence of the peers: the game goes on after it. A peer that really falls
// silent afterwards is still lost after the time-out.
TEST_F(ServerTest, ALongStepOfOurOwnLosesNoPeerButSilenceAfterItStillDoes)
{
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    game.frame();
    game.asServer([&] { worldOf(*game.server)->spawnShards(2); });
    // The server's call is sent, then nothing runs for longer than both time-outs.
    game.frame();
    engine.advance(std::max(client.timeout, Node::UNACKED_TIMEOUT) + 5.0);
    game.runUntil([] { return false; }, 2.0);
    EXPECT_EQ(client.quitReason, 0);
    ASSERT_NE(client.firstNode(), nullptr);
    EXPECT_EQ(game.server->getNumNodes(), 1);
    game.asServer([&] { worldOf(*game.server)->spawnShards(1); });
    game.frame();
    game.frame();
    ASSERT_EQ(worldOf(*game.server)->shards().size(), 3u);
    expectSameWorld(*game.server, client);

    const double from = engine.now();
    std::unique_ptr<TestServer> vanished = std::move(game.server);
    ASSERT_TRUE(game.runUntil([&] { return client.quitReason != 0; }, 15.0));
    EXPECT_EQ(client.quitReason, NetRole::QUIT_CONNECTION_LOST);
    EXPECT_NEAR(engine.now() - from, client.timeout, 0.2);
}

// A newcomer whose requests a busy network drops in part must not wait a second for each try.
TEST_F(ServerTest, ClientAsksFourTimesASecondUntilAccepted)
{
    // A client whose server does not answer: what reaches the server's address is counted.
    std::unique_ptr<NetConnection> listener(NetConnection::open(NetAddress(NetAddress::LOCALHOST, 0)));
    ASSERT_NE(listener, nullptr);
    const NetAddress silent = listener->address;
    auto client = std::make_unique<Client>(NetRole::GAME_LAN, u"KZ5", 0.01, u"guest", 0.05);
    NetRoleBase::setCurrent(nullptr);
    EXPECT_FATAL(client->start(silent), "connection!=NULL");
    ASSERT_TRUE(openConnection(*client));
    client->start(silent);
    std::vector<double> requestTimes;
    for (int i = 0; i < 50; ++i) { // 2.5 s
        engine.frame(0.05);
        client->tick(engine.now(), 0.05);
        while (listener->receiveRaw())
            requestTimes.push_back(engine.now());
    }
    // On the first tick, then every quarter of a second, on the first tick after it is due.
    ASSERT_GE(requestTimes.size(), 9u);
    for (size_t i = 1; i < requestTimes.size(); ++i) {
        EXPECT_GE(requestTimes[i] - requestTimes[i - 1], Client::CONNECT_RETRY_SECONDS - 1e-9) << i;
        EXPECT_LE(requestTimes[i] - requestTimes[i - 1], Client::CONNECT_RETRY_SECONDS + 0.05 + 1e-9) << i;
    }
    EXPECT_EQ(countMatching(engine.logLines(), "Client::start |   Connecting to " + wideToUtf8(silent.toString())), 1u);

    // Once accepted no request goes, even when the server is later lost.
    Client& joined = game.addClient();
    ASSERT_TRUE(game.connectAll());
    const NetAddress serverAddress = game.server->connection->address;
    game.server.reset();
    engine.network().nextEmulatedPort = serverAddress.hostPort(); // a listener where it was
    std::unique_ptr<NetConnection> where(NetConnection::open(serverAddress));
    ASSERT_NE(where, nullptr);
    ASSERT_TRUE(game.runUntil([&] { return joined.quitReason != 0; }, 12.0));
    EXPECT_EQ(joined.quitReason, NetRole::QUIT_HOST_ENDED);
    while (where->receiveRaw()) {
    }
    game.runUntil([] { return false; }, 3.0);
    EXPECT_EQ(where->receiveRaw(), nullptr);
}

TEST_F(ServerTest, ServerIdIsNeverTheMarker)
{
    // Seeds whose first two draws make the marker: the server draws again.
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        gameRandom.seed(seed);
        TestServer server;
        NetRoleBase::setCurrent(nullptr);
        EXPECT_NE(server.hostUID, NetHost::MARKER);
    }
}

} // namespace

namespace
{

TEST(ServerOverSocketsTest, ClientJoinsAndCallsOverRealLoopbackSockets)
{
    NetTestEngine engine("server-sockets", false);
    LocalGame game(engine);
    ASSERT_FALSE(game.server->connection->bEmulated);
    game.asServer([&] { worldOf(*game.server)->spawnShards(3); });
    Client& client = game.addClient();
    // Real datagrams arrive when the system delivers them, so the frames go on until they have.
    ASSERT_TRUE(game.connectAll());
    game.asClient(client, [&] { worldOf(client)->playerOf(client.hostUID)->setInput(3); });
    game.asServer([&] { worldOf(*game.server)->spawnShards(2); });
    ASSERT_TRUE(game.runUntil([&] {
        return worldOf(client)->shards().size() == 5u && worldOf(*game.server)->playerOf(client.hostUID)->input == 3;
    }));
    expectSameWorld(*game.server, client);
}

} // namespace

namespace
{

TEST(ClientKeysTest, CtrlAltXAsksForAnEmergencyExitOnceAndF11SpeedsTheClockInDebugMode)
{
    NetTestEngine engine("client-keys");
    HeldKeys keys(engine);
    RuntimeClassManager::getInstance()->sortClasses();
    auto client = std::make_unique<Client>(NetRole::GAME_LAN, u"KZ5", 0.01, u"guest", 0.05);
    NetRoleBase::setCurrent(nullptr);
    std::vector<int32_t> reasons;
    for (int frame = 0; frame < 4; ++frame) {
        keys.next({DIK_X}, MODIFIERS_CTRL_ALT); // held over four frames
        engine.frame(0.05);
        client->tick(engine.now(), 0.05);
        reasons.push_back(client->quitReason);
        client->quitReason = 0;
    }
    EXPECT_EQ(reasons, (std::vector<int32_t>{7, 0, 0, 0}));
    keys.next({DIK_X}, MODIFIERS_CTRL);
    keys.next({DIK_X}, MODIFIERS_CTRL);
    client->tick(engine.now(), 0.05);
    EXPECT_EQ(client->quitReason, 0);

    // The network clock: F11 five times faster and F10 ten times slower, in debug mode only.
    struct Row {
        bool bRelease;
        int32_t key;
        double expected;
    };
    const Row rows[] = {{false, DIK_F11, 0.25}, {false, DIK_F10, 0.005}, {true, DIK_F11, 0.05}, {false, 0, 0.05}};
    for (const Row& row : rows) {
        engine.engine->bRelease = row.bRelease;
        if (row.key) {
            keys.next({row.key});
        } else {
            keys.next({});
        }
        engine.frame(0.05);
        const double before = client->netTime;
        client->tick(engine.now(), 0.05);
        EXPECT_NEAR(client->netTime - before, row.expected, 1e-9) << row.key << " " << row.bRelease;
    }
    engine.engine->bRelease = true;
}

} // namespace
