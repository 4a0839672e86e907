// The datagram host against a hostile machine on the same network: connect requests that never
// answer their challenge hold no slot, tokens are bound to the requester's address and port,
// nothing answers a sender that is no one endpoint, the host's own player keeps its slot, a peer's
// key from another port acts for nobody, a disconnect notify without its link's own key ends
// nothing, and a flood of refused datagrams writes a few log lines a second. Floods of requests are
// in NetHostFloodTest.cpp. Everything runs on real datagrams, over the emulated local network and
// over loopback sockets.
#include "engine/net/NetHost.h"

#include "engine/net/AnswerShares.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::NetTestEngine;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

using NetHostHostileTest = testsupport::NetHostFixture;

// Over the emulated local network and over real loopback sockets.
class NetHostHostileLinkTest : public ::testing::TestWithParam<bool>
{
protected:
    NetHostHostileLinkTest() : engine("nethostile", GetParam()) {}
    NetTestEngine engine;

    std::unique_ptr<NetConnection> peer()
    {
        return std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
    }
    static void drain(NetConnection& c)
    {
        while (Packet* p = c.receive())
            if (p != &c.receivePacket) delete p;
    }
};

TEST_F(NetHostHostileTest, ChallengeAndTokenBytes)
{
    auto server = makeHost(true, u"S", 4);
    auto requester = peer();
    Datagram d;
    d.connect(u"KZ5", 0.01, u"Bob").token(0);
    send(*requester, d, server->connection->address);
    server->service();
    auto got = drain(*requester);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), static_cast<size_t>(NetHost::CHALLENGE_SIZE));
    EXPECT_EQ(hex(got[0], 8), "FB FC FD FE 04 00 00 00");
    const uint64_t token = challengeToken(got[0]);
    const auto window = static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW));
    EXPECT_EQ(token, NetHost::connectToken(requester->address, window));
    EXPECT_EQ(server->getNumNodes(), 0);
    EXPECT_EQ(server->challengesSent, 1);

    // A client takes a challenge that carries back the proof of its request, and asks again at once
    // with the token after the name, then its proof.
    auto client = makeHost(false, u"Bob", 1);
    auto sniffer = peer();
    client->sendConnectRequest(sniffer->address);
    got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    const uint64_t proof = requestProof(got[0]);
    const auto proofWindow = static_cast<int64_t>(std::floor(engine.now() / NetHost::PROOF_WINDOW));
    EXPECT_EQ(proof, client->proofFor(sniffer->address, proofWindow));
    Datagram challenge;
    challenge.challenge(0x0123456789ABCDEFull, proof);
    send(*sniffer, challenge, client->connection->address);
    client->service();
    got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0], 28), "FB FC FD FE 00 00 00 00 03 EC FD 92 0A D7 23 3C 03 E5 C8 C5 EF CD AB 89 67 45 23 01");
    EXPECT_EQ(requestProof(got[0]), proof);
    // The same challenge again is not answered again; the next request a second later carries it.
    send(*sniffer, challenge, client->connection->address);
    client->service();
    EXPECT_TRUE(drain(*sniffer).empty());
    // A challenge from a stranger, one without the proof, and one cut short change nothing the
    // client knows of its server: its next request carries the token that came with the proof.
    auto stranger = peer();
    Datagram other;
    other.challenge(7, proof);
    send(*stranger, other, client->connection->address);
    Datagram unproven;
    unproven.challenge(9, proof ^ 1);
    send(*sniffer, unproven, client->connection->address);
    Datagram cut;
    cut.u32(NetHost::MARKER).u32(NetHost::CHALLENGE).u32(5);
    send(*sniffer, cut, client->connection->address);
    client->service();
    EXPECT_EQ(client->tokenFor(sniffer->address), 0x0123456789ABCDEFull);
    EXPECT_TRUE(drain(*sniffer).empty()) << "nothing unproven is answered";
    client->sendConnectRequest(sniffer->address);
    got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0], 28), "FB FC FD FE 00 00 00 00 03 EC FD 92 0A D7 23 3C 03 E5 C8 C5 EF CD AB 89 67 45 23 01");
    EXPECT_EQ(client->malformedDatagrams, 1);
}

TEST_F(NetHostHostileTest, TokensAreBoundToAddressPortAndTime)
{
    auto server = makeHost(true, u"S", 4);
    auto honest = peer();
    auto thief = peer();
    // A token learnt by one port is worth nothing at another: that port is challenged.
    Datagram first;
    first.connect(u"KZ5", 0.01, u"Ann").token(0).token(0);
    send(*honest, first, server->connection->address);
    server->service();
    auto got = drain(*honest);
    ASSERT_EQ(got.size(), 1u);
    const uint64_t token = challengeToken(got[0]);
    Datagram stolen;
    stolen.connect(u"KZ5", 0.01, u"Eve").token(token);
    send(*thief, stolen, server->connection->address);
    server->service();
    got = drain(*thief);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(challengeToken(got[0]), 0u);
    EXPECT_EQ(server->getNumNodes(), 0);

    // Valid in its window and the next; stale after that.
    const auto window = static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW));
    EXPECT_TRUE(NetHost::isValidConnectToken(token, honest->address));
    engine.advance(NetHost::TOKEN_WINDOW);
    EXPECT_TRUE(NetHost::isValidConnectToken(token, honest->address));
    engine.advance(NetHost::TOKEN_WINDOW);
    EXPECT_FALSE(NetHost::isValidConnectToken(token, honest->address));
    EXPECT_FALSE(NetHost::isValidConnectToken(0, honest->address));
    EXPECT_NE(NetHost::connectToken(honest->address, window), NetHost::connectToken(thief->address, window));

    // A stale token is challenged afresh, and the fresh token is taken.
    Datagram late;
    late.connect(u"KZ5", 0.01, u"Ann").token(token);
    send(*honest, late, server->connection->address);
    server->service();
    got = drain(*honest);
    ASSERT_EQ(got.size(), 1u);
    const uint64_t fresh = challengeToken(got[0]);
    ASSERT_NE(fresh, 0u);
    Datagram again;
    again.connect(u"KZ5", 0.01, u"Ann").token(fresh);
    send(*honest, again, server->connection->address);
    server->service();
    got = drain(*honest);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0], 8), "FB FC FD FE 01 00 00 00");
    EXPECT_EQ(server->halfOpenLinks().size(), 1u);

    // A request shorter than a challenge is not answered: the host sends no more than it got.
    Datagram tiny;
    tiny.u32(NetHost::MARKER).u32(NetHost::CONNECT_REQUEST).str(u"").f32(0.01).str(u"");
    send(*thief, tiny, server->connection->address);
    server->service();
    EXPECT_TRUE(drain(*thief).empty());
}

// Forged senders: an answer to any of them would fail to send, or reach every host of a network.
TEST_F(NetHostHostileTest, NothingAnswersASenderThatIsNoOneEndpoint)
{
    engine.network().setInterfaceLister([] {
        return std::vector<platform::InterfaceAddress>{{NetAddress::LOCALHOST, 0xFF000000u},
                                                       {0x0A4D0001u, 0xFFFFFF00u}};
    });
    // The neighbour's address is resolved: answers to it leave at once.
    engine.network().setNeighbourLister([] { return std::vector<uint32_t>{0x0A4D0002u}; });
    auto server = makeHost(true, u"S", 4);
    auto client = makeHost(false, u"Bob", 1);
    client->sendConnectRequest(NetAddress(NetAddress::BROADCAST, 23016));
    struct Row {
        const char* what;
        NetAddress from;
        bool bAnswered;
    };
    const Row rows[] = {
        {"a neighbour", NetAddress(0x0A4D0002u, 5000), true},
        {"port 0", NetAddress(0x0A4D0002u, 0), false},
        {"the unspecified address", NetAddress(0u, 5000), false},
        {"this network", NetAddress(0x00000007u, 5000), false},
        {"the limited broadcast", NetAddress(NetAddress::BROADCAST, 5000), false},
        {"the network's broadcast", NetAddress(0x0A4D00FFu, 5000), false},
        {"the network's own address", NetAddress(0x0A4D0000u, 5000), false},
        {"a multicast group", NetAddress(0xE0000001u, 5000), false},
        {"another", NetAddress(0xEFFFFFFAu, 1900), false},
    };
    const size_t linesBefore = engine.logLines().size();
    const int perRow = 100;
    int ignored = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto forger = peer();
        forger->address = row.from;
        // Requests to the server, and challenges to a client that looks for its game by broadcast.
        for (int i = 0; i < perRow; ++i) {
            Datagram request;
            request.connect(u"KZ5", 0.01, u"Mallory").token(static_cast<uint64_t>(i) + 1);
            send(*forger, request, server->connection->address);
        }
        Datagram challenge;
        challenge.challenge(0x5EED, 0);
        send(*forger, challenge, client->connection->address);
        server->service();
        client->service();
        // A neighbour's requests are challenged, a few in one take-in; its answer to the client's
        // broadcast only names it, to be asked in the client's next round.
        const size_t answers = drain(*forger).size();
        EXPECT_EQ(answers, row.bAnswered ? size_t(AnswerShares::MAX_ANSWERS_PER_ADDRESS) : 0u);
        if (!row.bAnswered) ignored += perRow;
    }
    EXPECT_EQ(server->notEndpointDatagrams, ignored);
    EXPECT_EQ(client->notEndpointDatagrams, ignored / perRow);
    EXPECT_EQ(server->challengesSent, AnswerShares::MAX_ANSWERS_PER_ADDRESS);
    // A line of each kind for each host (the server's challenges among them); the rest is counted
    // in the summaries once a second.
    const auto lines = engine.logLines();
    EXPECT_LE(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                            [](const std::string& l) { return l.find("NetHost::") != std::string::npos; }),
              5)
        << [&] {
               std::string all;
               for (size_t i = linesBefore; i < lines.size(); ++i)
                   all += lines[i] + "\n";
               return all;
           }();
    engine.advance(1.0);
    server->service();
    bool bSummary = false;
    for (const std::string& line : engine.logLines())
        bSummary = bSummary || line.find("SERVER: " + std::to_string(ignored - 1) +
                                         " more datagrams from no one endpoint held back") != std::string::npos;
    EXPECT_TRUE(bSummary);
}

TEST_F(NetHostHostileTest, ARefusalReachesThePlayerAsPlainTextOnceASecond)
{
    auto client = makeHost(false, u"Bob", 1);
    auto answering = peer();
    client->sendConnectRequest(answering->address);
    const auto asked = drain(*answering);
    ASSERT_EQ(asked.size(), 1u);
    // Whoever answers writes the text: a forged log line, a terminal's escapes, a colour code and
    // a reversal of what follows it.
    Datagram refusal;
    refusal.refusal(u"Full.\r\n\tNetHost(): forged\u001B[2J\u009B5m\u001E{ff0000}\u202Eoh", requestProof(asked[0]));
    send(*answering, refusal, client->connection->address);
    client->service();
    ASSERT_EQ(client->failures.size(), 1u);
    EXPECT_EQ(client->failures[0], "Full.NetHost(): forged[2J5m{ff0000}oh");

    // While it looks for a game by broadcast, a game that it asked straight may refuse it as often
    // as it likes: past the first few the player hears of it once a second, with the count of those
    // held back.
    auto searching = makeHost(false, u"Bob", 1);
    const NetAddress search(NetAddress::BROADCAST, 23016);
    searching->sendConnectRequest(search);
    Datagram challenge;
    challenge.challenge(0x5EA4C4, 0);
    send(*answering, challenge, searching->connection->address);
    searching->service();
    engine.advance(0.25);
    searching->sendConnectRequest(search);
    ASSERT_EQ(drain(*answering).size(), 1u) << "asked straight";
    for (int tick = 0; tick < 40; ++tick) {
        // Each of its answers carries the proof of our latest request there.
        const uint64_t proof = searching->proofFor(
            answering->address, static_cast<int64_t>(std::floor(engine.now() / NetHost::PROOF_WINDOW)));
        for (int i = 0; i < 50; ++i) {
            Datagram spam;
            spam.refusal(formatString(u"refused %d", i), proof);
            send(*answering, spam, searching->connection->address);
        }
        engine.advance(0.05);
        searching->service();
    }
    const size_t burst = NetHost::FAILURE_BURST;
    EXPECT_GE(searching->failures.size(), burst + 1);
    EXPECT_LE(searching->failures.size(), burst + 2);
    EXPECT_EQ(searching->failures[0], "refused 0");
    EXPECT_NE(searching->failures[burst].find(" more like it held back)"), std::string::npos)
        << searching->failures[burst];
}

// A forger who completed a handshake of his own, and who sends with the address and port of either
// end of another player's link, cannot end it: a notify must carry the id of its sender on that
// very link, which only the two ends know.
TEST_F(NetHostHostileTest, ANotifyWithoutTheLinksOwnKeyEndsNobodysGame)
{
    NetTestGroup group(engine, 2);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& player = group.client(0);
    RecordingHost& forger = group.client(1);
    // Endpoints of the emulated network that send as the host and as the player.
    auto asHost = peer();
    asHost->address = server.connection->address;
    auto asPlayer = peer();
    asPlayer->address = player.connection->address;
    struct Row {
        const char* what;
        NetConnection* from;
        const RecordingHost* to;
        uint32_t id;
    };
    // Everything the forger knows: its own link's keys, and every player's id in the game.
    const Row rows[] = {
        {"to the player: the host's key with the forger", asHost.get(), &player, forger.firstNode()->peerKey},
        {"to the player: the forger's own key", asHost.get(), &player, forger.firstNode()->localKey},
        {"to the player: the host's own id", asHost.get(), &player, server.hostUID},
        {"to the player: the forger's id", asHost.get(), &player, forger.hostUID},
        {"to the player: the player's own id", asHost.get(), &player, player.hostUID},
        {"to the host: the forger's own key", asPlayer.get(), &server, forger.firstNode()->localKey},
        {"to the host: the host's key with the forger", asPlayer.get(), &server, forger.firstNode()->peerKey},
        {"to the host: the player's id", asPlayer.get(), &server, player.hostUID},
        {"to the host: the forger's id", asPlayer.get(), &server, forger.hostUID},
    };
    int32_t refusedByHost = 0, refusedByPlayer = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string& reason : {std::string(), std::string(1, '\0'), std::string("\x01")}) {
            Datagram notify;
            notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(row.id).raw(reason);
            row.from->sendRaw(notify.p, row.to->connection->address);
            (row.to == &server ? refusedByHost : refusedByPlayer) += 1;
        }
        group.runUntil([] { return false; }, 0.5);
        drain(*asHost);
        drain(*asPlayer);
        EXPECT_NE(player.firstNode(), nullptr);
        EXPECT_NE(server.findNode(player.hostUID), nullptr);
        EXPECT_TRUE(player.disconnected.empty());
        EXPECT_TRUE(server.disconnected.empty());
    }
    EXPECT_EQ(server.refusedNotifies, refusedByHost);
    EXPECT_EQ(player.refusedNotifies, refusedByPlayer);
    EXPECT_EQ(server.getNumNodes(), 2);

    // Many more of them write a line a second.
    const size_t linesBefore = engine.logLines().size();
    for (int tick = 0; tick < 100; ++tick) {
        for (uint32_t i = 0; i < 200; ++i) {
            Datagram notify;
            notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(forger.firstNode()->localKey + 1 + i);
            asPlayer->sendRaw(notify.p, server.connection->address);
        }
        group.tick(0.05);
    }
    EXPECT_EQ(server.refusedNotifies, refusedByHost + 100 * 200);
    EXPECT_NE(server.findNode(player.hostUID), nullptr);
    EXPECT_LE(engine.logLines().size() - linesBefore, 5u * 2u + 4u);

    // The two ends' own keys end the link, each way.
    Datagram fromHost;
    fromHost.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(player.firstNode()->peerKey);
    asHost->sendRaw(fromHost.p, player.connection->address);
    player.service();
    EXPECT_EQ(player.linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_LEFT});
    Datagram fromForger;
    fromForger.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(forger.firstNode()->localKey).raw("\x01");
    forger.connection->sendRaw(fromForger.p, server.connection->address);
    server.service();
    EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_DROPPED});
    EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client2"});
}

TEST_P(NetHostHostileLinkTest, ForgedRequestsHoldNoSlotAndTheHostsPlayerKeepsIts)
{
    // The host's own player is client 0, which joins last as it does in a game; clients 1 and 2
    // are honest peers.
    NetTestGroup group(engine, 3, 4);
    RecordingHost& server = group.server();
    server.reserveLocalSlot();
    server.setLocalPlayerAddress(NetAddress(NetAddress::LOCALHOST, group.client(0).connection->address.hostPort()));
    for (int i = 0; i < 3; ++i)
        group.client(i).bSilent = true;
    // Four requests from four ports that never answer their challenge, sent again and again.
    std::vector<std::unique_ptr<NetConnection>> forgers;
    for (int i = 0; i < 4; ++i)
        forgers.push_back(peer());
    for (int round = 0; round < 5; ++round) {
        for (auto& f : forgers) {
            Datagram d;
            d.connect(u"KZ5", 0.01, u"Mallory").token(0x1111 * static_cast<uint64_t>(round + 1));
            f->sendRaw(d.p, server.connection->address);
        }
        group.tick();
    }
    EXPECT_EQ(server.getNumNodes(), 0);
    // Each port of this machine has a challenge a second.
    EXPECT_EQ(server.challengesSent, 4);
    for (auto& f : forgers)
        drain(*f);

    // The honest peers join; one more peer that answers its challenge finds no slot left, since
    // the last is the host's player's.
    group.client(1).bSilent = false;
    group.client(2).bSilent = false;
    ASSERT_TRUE(group.runUntil([&] { return server.getNumNodes() == 2; }, 5.0));
    auto extra = makeHost(false, u"Extra", 1);
    auto late = makeHost(false, u"Late", 1);
    extra->sendConnectRequest(server.connection->address);
    group.runUntil(
        [&] {
            extra->service();
            return extra->firstNode() != nullptr;
        },
        5.0);
    ASSERT_NE(extra->firstNode(), nullptr);
    // Its first datagram shows the server that it holds the accept.
    Packet hello(PACKET_NETWORK, 8);
    extra->sendPacket(hello, extra->firstNode());
    late->sendConnectRequest(server.connection->address);
    group.runUntil(
        [&] {
            late->service();
            return !late->failures.empty();
        },
        5.0);
    EXPECT_EQ(late->failures, std::vector<std::string>{"Server is full."});

    // The host's player always has its slot.
    group.client(0).bSilent = false;
    ASSERT_TRUE(group.runUntil([&] { return group.client(0).getNumNodes() == 1; }, 5.0));
    EXPECT_EQ(server.getNumNodes(), 4);
    EXPECT_TRUE(group.runUntil([&] { return server.connected.size() == 4; }, 5.0));
    EXPECT_EQ(server.connected, (std::vector<std::string>{"Client2", "Client3", "Extra", "Client1"}));
}

TEST_P(NetHostHostileLinkTest, LocalSlotWaitsForTheHostsPlayer)
{
    NetTestGroup group(engine, 2, 2);
    RecordingHost& server = group.server();
    server.reserveLocalSlot();
    // The remote player comes first and takes the one free slot; the host's player joins after.
    group.client(0).bSilent = true;
    ASSERT_TRUE(group.runUntil([&] { return group.client(1).getNumNodes() == 1; }, 5.0));
    EXPECT_FALSE(server.hasRoomFor(group.client(0).connection->address)) << "whose address is not known yet";
    server.setLocalPlayerAddress(NetAddress(NetAddress::LOCALHOST, group.client(0).connection->address.hostPort()));
    group.client(0).bSilent = false;
    ASSERT_TRUE(group.connectAll());
    EXPECT_EQ(server.getNumNodes(), 2);
}

TEST_P(NetHostHostileLinkTest, ALinksKeyFromAnotherPortActsForNobody)
{
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& client = group.client(0);
    Node* node = server.findNode(client.hostUID);
    ASSERT_NE(node, nullptr);
    const NetAddress clientAddress = node->address;
    // Even one who knew the link's key could not act for the player from elsewhere.
    const uint32_t key = node->peerKey;
    auto forger = peer();

    // A disconnect notify with the player's key, from another port of the same machine.
    Datagram notify;
    notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(key);
    forger->sendRaw(notify.p, server.connection->address);
    // Datagrams with the player's key and sequences far ahead, which once moved the player's port.
    for (int i = 0; i < 28; ++i) {
        Datagram d;
        d.u32(key).var(1000 + static_cast<uint32_t>(i)).bit(false).var(0).block("forged");
        forger->sendRaw(d.p, server.connection->address);
    }
    const size_t heard = client.messages.size();
    group.runUntil([] { return false; }, 1.0);
    node = server.findNode(client.hostUID);
    ASSERT_NE(node, nullptr) << "the player stays";
    EXPECT_TRUE(node->address == clientAddress);
    EXPECT_EQ(server.foreignDatagrams, 29);
    EXPECT_TRUE(server.disconnected.empty());
    EXPECT_GT(client.messages.size(), heard + 10) << "the host's messages still reach the player";
    for (const auto& m : server.messages)
        EXPECT_NE(m.bytes, "forged");
    drain(*forger);

    // From its own port, the same notify ends the link.
    Datagram own;
    own.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(key);
    client.connection->sendRaw(own.p, server.connection->address);
    server.service();
    EXPECT_EQ(server.findNode(client.hostUID), nullptr);
}

TEST_P(NetHostHostileLinkTest, AFloodOfRefusedDatagramsWritesAFewLinesASecond)
{
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& client = group.client(0);
    auto forger = peer();
    const size_t linesBefore = engine.logLines().size();
    const uint32_t id = client.hostUID;
    const uint32_t key = server.findNode(id)->peerKey;
    // 20,000 datagrams a second for 20 seconds: requests without a token, foreign notifies and
    // datagrams with the player's key, unknown keys and garbage, in turn.
    const double seconds = 20.0, dt = 0.05;
    const int perTick = 1000;
    size_t heard = client.messages.size();
    for (double t = 0.0; t < seconds; t += dt) {
        for (int i = 0; i < perTick; ++i) {
            Datagram d;
            switch (i % 5) {
            case 0:
                d.connect(u"KZ5", 0.01, u"Mallory").token(static_cast<uint64_t>(i) + 1);
                break;
            case 1:
                d.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(key);
                break;
            case 2:
                d.u32(key).var(static_cast<uint32_t>(i) + 5).bit(false).var(0).block("forged");
                break;
            case 3:
                d.u32(NetHost::MARKER).u32(NetHost::CONNECT_REQUEST).u32(0xFFFFFFFF);
                break;
            default:
                d.u32(0x12345678).var(1);
                break;
            }
            forger->sendRaw(d.p, server.connection->address);
        }
        group.tick(dt);
        drain(*forger);
    }
    ASSERT_NE(server.findNode(id), nullptr) << "the game goes on";
    EXPECT_GT(client.messages.size(), heard + 300);
    EXPECT_GT(server.foreignDatagrams, 1000);
    EXPECT_GT(server.malformedDatagrams, 1000);
    const size_t added = engine.logLines().size() - linesBefore;
    // Each kind of line at most once a second (challenges, requests over the handshake budget,
    // notifies from a foreign address, datagrams with a peer's key from a foreign address,
    // malformed datagrams, datagrams of no link), and their summaries.
    EXPECT_LE(added, static_cast<size_t>(6 * seconds + 10)) << added << " lines";
}

INSTANTIATE_TEST_SUITE_P(Links, NetHostHostileLinkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Emulated" : "Loopback");
                         });

} // namespace
