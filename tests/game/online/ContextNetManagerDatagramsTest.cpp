// The matchmaking screen's datagrams in the real game: internet matchmaking against a small master
// server run by the test on a UDP socket of its own (its replies built from the datagram layouts;
// what the screen sends is checked byte for byte), with the matches that reach a running game.
#include "game/online/ContextNetManager.h"

#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"
#include "game/frontend/gui/MenuItem.h"
#include "support/TestSupport.h"
#include "tests/game/online/ContextNetManagerFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{

using netmanagertest::ContextNetManagerTest;

using Bytes = std::vector<uint8_t>;

// The master server's stand-in: a real socket on the loopback address's side of 0.0.0.0.
struct MasterDouble {
    MasterDouble() : connection(NetAddress(0u, 0)) {}
    NetAddress address() const { return NetAddress(NetAddress::LOCALHOST, connection.address.hostPort()); }
    // Every datagram waiting, as bytes, with the sender's port.
    std::vector<Bytes> take()
    {
        std::vector<Bytes> out;
        while (Packet* p = connection.receiveRaw()) {
            out.emplace_back(p->data(), p->data() + p->getLength());
            from = NetAddress(p->address);
        }
        return out;
    }
    void send(Packet& p, uint16_t port) { connection.sendRaw(p, NetAddress(NetAddress::LOCALHOST, port)); }
    NetConnection connection;
    NetAddress from;
};

void writeRegistered(Packet& p, double interval)
{
    int32_t type = ContextNetManager::MASTER_REGISTERED;
    p.doVarInt(type);
    p.doFloat32(interval);
}

void writeMatch(Packet& p, bool bHost, NetAddress partner, V3 location)
{
    int32_t type = ContextNetManager::MASTER_MATCH;
    p.doVarInt(type);
    p.doBool(bHost);
    p.doAddress(partner);
    p.doVector3Float16(location);
}

using ContextNetManagerDatagramsTest = ContextNetManagerTest;

TEST_F(ContextNetManagerDatagramsTest, UnansweredRegistrationIsTriedThreeTimesThenStops)
{
    MasterDouble master;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    EXPECT_EQ(screen->state, ContextNetManager::STATE_REGISTERING);
    std::vector<Bytes> heartbeats;
    ASSERT_TRUE(runUntil(
        [&] {
            for (Bytes& b : master.take())
                heartbeats.push_back(b);
            return screen->state == ContextNetManager::STATE_STOPPED;
        },
        1500));
    for (Bytes& b : master.take())
        heartbeats.push_back(b);
    // Three registration heartbeats, then the leave notice of the reset.
    ASSERT_EQ(heartbeats.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const Bytes& h = heartbeats[size_t(i)];
        ASSERT_GE(h.size(), 11u);
        EXPECT_EQ(Bytes(h.begin(), h.begin() + 5), (Bytes{0xFB, 0xFC, 0xFD, 0xFE, 0x01}));
        EXPECT_EQ(h[9], 0x02) << "flag byte: reply requested";
        EXPECT_EQ(h[10], 0x00) << "language";
    }
    EXPECT_EQ(heartbeats[3], (Bytes{0xFB, 0xFC, 0xFD, 0xFE, 0x04}));
    // The rest of a heartbeat, in the order the master server reads it.
    Packet h(PACKET_NETWORK, heartbeats[0].data(), int32_t(heartbeats[0].size()));
    uint32_t marker = 0, id = 0;
    int32_t type = 0, range = -1, players = -1, maxPlayers = -1;
    bool bHosting = true, bReply = false, bDoNotMatch = true, bFriends = true;
    uint8_t language = 0xFF;
    UString tag, text(u"x");
    double version = 0.0;
    V3 location;
    h.doInt32(marker);
    h.doVarInt(type);
    h.doInt32(id);
    h.doBool(bHosting);
    h.doBool(bReply);
    h.doBool(bDoNotMatch);
    h.doBytes(&language, 1);
    h.doUString(tag);
    h.doFloat32(version);
    h.doBool(bFriends);
    h.doVector3Float16(location);
    h.doVarInt(range);
    h.doVarInt(players);
    h.doVarInt(maxPlayers);
    h.doUString(text);
    ASSERT_FALSE(h.hasReadError());
    EXPECT_EQ(h.remaining(), 0);
    EXPECT_FALSE(bHosting || bDoNotMatch || bFriends);
    EXPECT_TRUE(bReply);
    EXPECT_EQ(tag, UString(u"KZ5"));
    EXPECT_FLOAT_EQ(float(version), 0.01f);
    EXPECT_FLOAT_EQ(location.z, -1.0f);
    EXPECT_EQ(range, 2);
    EXPECT_EQ(players, 0);
    EXPECT_EQ(maxPlayers, 4);
    EXPECT_TRUE(text.empty());
    expectInOrder({"> Registering...", "> Attempt 1: No response.", "> Attempt 2: No response.",
                   "> Attempt 3: No response.", "> Try running the network wizard again.", "> Stop."});
    EXPECT_FALSE(screen->tryAgainButton->bHidden);
    EXPECT_TRUE(isOpen(screen));
}

TEST_F(ContextNetManagerDatagramsTest, OnlyTheMasterServerIsHeardAndAHostSendsItsHeartbeats)
{
    MasterDouble master;
    MasterDouble stranger;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    std::vector<Bytes> sent = master.take();
    ASSERT_EQ(sent.size(), 1u);
    // The registration id goes out as it is, after the marker and the type.
    uint32_t id = 0;
    std::memcpy(&id, sent[0].data() + 5, 4);
    EXPECT_EQ(id, screen->registrationId);
    const uint16_t screenPort = master.from.hostPort();

    // The right reply from the wrong port is never read.
    Packet fake(PACKET_NETWORK);
    writeRegistered(fake, 30.0);
    stranger.send(fake, screenPort);
    frames(3);
    EXPECT_EQ(screen->state, ContextNetManager::STATE_REGISTERING);

    Packet reply(PACKET_NETWORK);
    writeRegistered(reply, 30.0);
    master.send(reply, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_WAITINGFORMATCH; }, 50));
    EXPECT_DOUBLE_EQ(screen->heartbeatInterval, 30.0);

    // No match in 10 s: the player may host anyway, which makes this computer the host.
    ASSERT_TRUE(runUntil([&] { return !screen->startAnywayButton->bHidden; }, 1200));
    expectInOrder({"> Successful registration!", "> Waiting for match...", "> No suitable games found.",
                   "> You can either wait here for another player,", "> or start playing anyway and be joined later."});
    EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITINGFORMATCH);
    screen->startAnywayButton->clicked = true;
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }, 600));
    EXPECT_TRUE(screen->bHostLocally);
    master.take();

    // Once its own client is in, the host tells the master server about its game: hosting only.
    std::vector<Bytes> hosting;
    ASSERT_TRUE(runUntil(
        [&] {
            hosting = master.take();
            return !hosting.empty();
        },
        300));
    ASSERT_GE(hosting[0].size(), 10u);
    EXPECT_EQ(Bytes(hosting[0].begin(), hosting[0].begin() + 5), (Bytes{0xFB, 0xFC, 0xFD, 0xFE, 0x01}));
    EXPECT_EQ(hosting[0][9], 0x01);

    // A match sent to the running game makes the host probe the new partner.
    Packet match(PACKET_NETWORK);
    int32_t type = ContextNetManager::MASTER_MATCH;
    match.doVarInt(type);
    bool bHost = true;
    match.doBool(bHost);
    NetAddress partner = stranger.address();
    match.doAddress(partner);
    V3 location(0.0f, 0.0f, -1.0f);
    match.doVector3Float16(location);
    master.send(match, screenPort);
    std::vector<Bytes> probes;
    ASSERT_TRUE(runUntil(
        [&] {
            probes = stranger.take();
            return !probes.empty();
        },
        100));
    EXPECT_EQ(probes[0], (Bytes{0xFB, 0xFC, 0xFD, 0xFE}));
    expectInOrder({"ContextNetManager::onInGameMasterServerPacket(): Got in-game packet",
                   "ContextNetManager::sendProbe(): Sent probe to " + wideToUtf8(partner.toString()) + "."});
    EXPECT_NEAR(screen->nextHeartbeatTime, ContextNetManager::now() + 5.0, 0.5);

    // Closing the screen tells the master server that this game is gone.
    master.take();
    screen->bDone = true;
    frames(3);
    std::vector<Bytes> last = master.take();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), (Bytes{0xFB, 0xFC, 0xFD, 0xFE, 0x04}));
}

TEST_F(ContextNetManagerDatagramsTest, InGameMatchesWriteALineASecondAndProbeOnlyWhereAPartnerCanBe)
{
    MasterDouble master;
    MasterDouble partner;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    ASSERT_NE(screen->endpoint, nullptr);
    master.take();
    const size_t linesBefore = engine->logLines().size();
    const int32_t sentBefore = screen->endpoint->getStats()->packetsOut;
    auto deliver = [&](const NetAddress& to) {
        Packet match(PACKET_NETWORK);
        writeMatch(match, true, to, V3(0.0f, 0.0f, -1.0f));
        match.rewindToRead();
        screen->onInGameMasterServerPacket(match);
    };

    // A thousand matches in one moment, each naming a place no partner of a master server on this
    // machine can be: a broadcast, a multicast group, nobody, another network, no port.
    const NetAddress nowhere[] = {NetAddress(NetAddress::BROADCAST, 23016), NetAddress(0xE0000001u, 23016),
                                  NetAddress(0u, 23016), NetAddress(0x0A000002u, 23016),
                                  NetAddress(NetAddress::LOCALHOST, 0)};
    for (int i = 0; i < 1000; ++i)
        deliver(nowhere[i % 5]);
    EXPECT_EQ(screen->endpoint->getStats()->packetsOut, sentBefore) << "no probe went out";
    // A partner on the master server's own machine is probed, once for its match.
    deliver(partner.address());
    EXPECT_EQ(screen->endpoint->getStats()->packetsOut, sentBefore + 1);
    std::vector<Bytes> probes;
    ASSERT_TRUE(runUntil(
        [&] {
            auto got = partner.take();
            probes.insert(probes.end(), got.begin(), got.end());
            return !probes.empty();
        },
        100));
    EXPECT_EQ(probes, std::vector<Bytes>{(Bytes{0xFB, 0xFC, 0xFD, 0xFE})});

    // One line of each kind; the rest is counted once their second is over.
    const auto lines = engine->logLines();
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("ContextNetManager::onInGameMasterServerPacket(): Got in-game packet"), 1);
    EXPECT_EQ(count("No probe to 255.255.255.255:23016: no partner's address."), 1);
    EXPECT_EQ(count("No probe to "), 1);
    EXPECT_EQ(count("Sent probe to " + wideToUtf8(partner.address().toString()) + "."), 1);
    const double then = ContextNetManager::now();
    ASSERT_TRUE(runUntil([&] { return ContextNetManager::now() > then + 1.1; }));
    EXPECT_TRUE(has("1000 more lines about in-game master-server datagrams held back in the last second."));
    EXPECT_TRUE(has("999 more lines about refused probes held back in the last second."));
}

TEST_F(ContextNetManagerDatagramsTest, AMatchNamesThePartnerAndAPortInUseCanBeRetried)
{
    MasterDouble master;
    MasterDouble partnerSocket;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    master.take();
    const uint16_t screenPort = master.from.hostPort();
    Packet reply(PACKET_NETWORK);
    writeRegistered(reply, 600.0);
    master.send(reply, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_WAITINGFORMATCH; }, 50));

    // The partner hosts: this side probes it and waits for its game.
    Packet match(PACKET_NETWORK);
    int32_t type = ContextNetManager::MASTER_MATCH;
    match.doVarInt(type);
    bool bHost = false;
    match.doBool(bHost);
    NetAddress partner(0x0A000001u, 27900);
    match.doAddress(partner);
    V3 location(1.0f, 0.0f, 0.0f);
    match.doVector3Float16(location);
    master.send(match, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_REMOTEHOST; }, 50));
    EXPECT_EQ(screen->matchAddress.toString(), UString(u"10.0.0.1:27900"));
    EXPECT_FLOAT_EQ(screen->partnerLocation.x, 1.0f);
    expectInOrder({"> Matched with: 10.0.0.1:27900", "Sent probe to 10.0.0.1:27900.", "> Game is hosted remotely."});
    screen->cancelButton->clicked = true;
    frames(2);
    ASSERT_FALSE(isOpen(screen));

    // The configured port is taken: the screen says so and offers another try.
    global->configuration.serverPort = partnerSocket.connection.address.hostPort();
    screen = open(NetRole::GAME_INTERNET);
    EXPECT_EQ(screen->state, ContextNetManager::STATE_STOPPED);
    EXPECT_FALSE(screen->tryAgainButton->bHidden);
    expectInOrder({"> Could not open network port " + std::to_string(global->configuration.serverPort) +
                       ": Address already in use",
                   "> Stop."});
    global->configuration.serverPort = 0;
    screen->tryAgainButton->clicked = true;
    frame();
    EXPECT_EQ(screen->state, ContextNetManager::STATE_REGISTERING);
}

} // namespace

namespace
{

// On a machine of the network 10.77.0.0/24, whatever the master server's kind of network.
TEST_F(ContextNetManagerDatagramsTest, AMatchNeverAimsTheGameAtAWholeNetwork)
{
    Zeq::get()->pZeqNetwork->setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                       {0x0A4D0001u, 0xFFFFFF00u}};
    });
    const NetAddress localMaster(0x0A4D0001u, 27900), internetMaster(0x08080808u, 27900);
    struct Row {
        const char* what;
        NetAddress partner;
        bool bProbed; // with the master server on the local network, and on the internet
        bool bProbedFromInternet;
    };
    const Row rows[] = {
        {"a neighbour", NetAddress(0x0A4D0007u, 23016), true, false},
        {"a host of the internet", NetAddress(0x08080404u, 23016), true, true},
        {"the network's broadcast address", NetAddress(0x0A4D00FFu, 23016), false, false},
        {"the network's own address", NetAddress(0x0A4D0000u, 23016), false, false},
        {"the limited broadcast", NetAddress(NetAddress::BROADCAST, 23016), false, false},
        {"a multicast group", NetAddress(0xE0000001u, 23016), false, false},
        {"a neighbour without a port", NetAddress(0x0A4D0007u, 0), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ContextNetManager::mayProbe(row.partner, localMaster), row.bProbed);
        EXPECT_EQ(ContextNetManager::mayProbe(row.partner, internetMaster), row.bProbedFromInternet);
    }

    // A match before play that names a broadcast address is not taken: nobody is probed and the
    // screen waits on for a match it can take.
    MasterDouble master;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    master.take();
    const uint16_t screenPort = master.from.hostPort();
    Packet registered(PACKET_NETWORK);
    writeRegistered(registered, 600.0);
    master.send(registered, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_WAITINGFORMATCH; }, 50));
    const int32_t sentBefore = screen->endpoint->getStats()->packetsOut;
    for (const NetAddress& nowhere : {NetAddress(0x0A4D00FFu, 23016), NetAddress(NetAddress::BROADCAST, 23016)}) {
        Packet match(PACKET_NETWORK);
        writeMatch(match, false, nowhere, V3(1.0f, 0.0f, 0.0f));
        master.send(match, screenPort);
        frames(5);
    }
    EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITINGFORMATCH);
    EXPECT_EQ(screen->endpoint->getStats()->packetsOut, sentBefore) << "no probe went out";
    EXPECT_TRUE(has("No probe to 10.77.0.255:23016: no partner's address."));
    EXPECT_FALSE(has("Matched with"));
    Packet match(PACKET_NETWORK);
    writeMatch(match, false, NetAddress(0x0A4D0007u, 23016), V3(1.0f, 0.0f, 0.0f));
    master.send(match, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_REMOTEHOST; }, 50));
    expectInOrder({"> Matched with: 10.77.0.7:23016", "Sent probe to 10.77.0.7:23016."});
}

TEST_F(ContextNetManagerDatagramsTest, RepliesCountOnlyInTheirOwnStateAndAHostWaitsFiveSeconds)
{
    MasterDouble master;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    master.take();
    const uint16_t screenPort = master.from.hostPort();

    // A match before the registration is accepted is dropped.
    Packet early(PACKET_NETWORK);
    writeMatch(early, true, NetAddress(0x0A000002u, 1000), V3(0.0f, 0.0f, -1.0f));
    master.send(early, screenPort);
    frames(3);
    EXPECT_EQ(screen->state, ContextNetManager::STATE_REGISTERING);
    Packet reply(PACKET_NETWORK);
    writeRegistered(reply, 600.0);
    master.send(reply, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_WAITINGFORMATCH; }, 50));
    // So is a late error once waiting for a match.
    Packet error(PACKET_NETWORK);
    int32_t type = ContextNetManager::MASTER_ERROR;
    error.doVarInt(type);
    UString text(u"late");
    error.doUString(text);
    master.send(error, screenPort);
    frames(3);
    EXPECT_EQ(screen->state, ContextNetManager::STATE_WAITINGFORMATCH);

    // This computer is named host: it starts its server on the registered endpoint and waits for
    // the partner's client for 5 s.
    Packet match(PACKET_NETWORK);
    writeMatch(match, true, NetAddress(0x0A000002u, 1000), V3(0.0f, 0.0f, -1.0f));
    master.send(match, screenPort);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_WAITINGFORREMOTE; }, 50));
    ASSERT_NE(screen->server, nullptr);
    EXPECT_EQ(screen->server->connection, screen->endpoint);
    EXPECT_DOUBLE_EQ(screen->countdownTotal, 5.0);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_STOPPED; }, 700));
    expectInOrder({"> Matched with: 10.0.0.2:1000", "> Game will be hosted on this computer.",
                   "> Waiting for remote client...", "> Stop."});
    EXPECT_FALSE(has("> Received error: late"));
    EXPECT_EQ(screen->server, nullptr);
}

TEST_F(ContextNetManagerDatagramsTest, AnErrorReplyStopsAndNotMatchingHostsAtOnce)
{
    MasterDouble master;
    global->configuration.masterServer = master.address();
    ContextNetManager* screen = open(NetRole::GAME_INTERNET);
    master.take();
    Packet error(PACKET_NETWORK);
    int32_t type = ContextNetManager::MASTER_ERROR;
    error.doVarInt(type);
    UString text(u"Version %s too old <b>");
    error.doUString(text);
    master.send(error, master.from.hostPort());
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_STOPPED; }, 50));
    expectInOrder({"> Received error: Version %s too old <b>", "> Stop."});
    // The stop told the master server once; closing the screen tells it nothing more.
    screen->bDone = true;
    frames(2);
    std::vector<Bytes> leaving = master.take();
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0], (Bytes{0xFB, 0xFC, 0xFD, 0xFE, 0x04}));

    // Without matching, a registered computer hosts at once and tells the master server so.
    screen = open(NetRole::GAME_INTERNET, true, true);
    std::vector<Bytes> sent = master.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], 0x02 | 0x04 | 0x08) << "reply requested, do not match, friends";
    Packet reply(PACKET_NETWORK);
    writeRegistered(reply, 600.0);
    master.send(reply, master.from.hostPort());
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }, 600));
    EXPECT_TRUE(screen->bHostLocally);
    EXPECT_EQ(findLine(engine->logLines(), "ContextNetManager::onStateChange(): State=2"), -1);
    std::vector<Bytes> hosting;
    ASSERT_TRUE(runUntil(
        [&] {
            hosting = master.take();
            return !hosting.empty();
        },
        300));
    EXPECT_EQ(hosting[0][9], 0x01 | 0x04 | 0x08);
}

} // namespace
