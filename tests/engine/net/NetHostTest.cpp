// The datagram host: the bytes of its datagrams, the handshake with its refusals and names, what a
// client takes as an answer, reading normal datagrams (senders, ports, duplicates, damage), resends on
// request, disconnections and time-outs, and the bounds that drop a misbehaving peer.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetHarness.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::findLine;
using testsupport::makeHost;
using testsupport::NetTestEngine;
using testsupport::NetTestGroup;
using testsupport::RecordingHost;

std::string hex(const std::string& bytes, size_t count = std::string::npos)
{
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < count; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        out += b;
    }
    return out;
}

std::string bytesOf(const Packet& p)
{
    return std::string(reinterpret_cast<const char*>(p.data()), static_cast<size_t>(p.getLength()));
}

// A normal datagram taken apart.
struct Normal {
    uint32_t hostId = 0;
    int32_t sequence = 0;
    bool bMore = false;
    int32_t ack = 0;
    std::vector<int32_t> requests;
    std::vector<std::string> blocks;
    bool bCrcOk = true;
};

Normal parseNormal(const std::string& bytes)
{
    Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
    Normal n;
    p.doInt32(n.hostId);
    p.doVarUInt(n.sequence);
    p.doBool(n.bMore);
    p.doVarUInt(n.ack);
    while (p.remaining() > 0 && !p.hasReadError()) {
        uint8_t bit = 0;
        p.doBit(bit, 0);
        if (bit) {
            int32_t length = 0;
            uint32_t crc = 0;
            p.doVarUInt(length);
            p.doInt32(crc);
            std::string block(static_cast<size_t>(std::max(length, 0)), '\0');
            p.doBytes(block.data(), length);
            Packet check(0, block.data(), length);
            n.bCrcOk = n.bCrcOk && check.calcCRC32() == crc;
            n.blocks.push_back(block);
        } else {
            int32_t m = 0;
            p.doVarUInt(m);
            n.requests.push_back(m);
        }
    }
    EXPECT_FALSE(p.hasReadError());
    return n;
}

// Writes datagrams field by field.
struct Datagram {
    Packet p{PACKET_NETWORK, 4096};
    Datagram& u32(uint32_t v)
    {
        p.doInt32(v);
        return *this;
    }
    Datagram& var(uint32_t v)
    {
        p.doVarUInt(v);
        return *this;
    }
    Datagram& bit(bool v)
    {
        p.doBool(v);
        return *this;
    }
    Datagram& str(const UString& s)
    {
        UString t = s;
        p.doUString(t);
        return *this;
    }
    Datagram& f32(double v)
    {
        p.doFloat32(v);
        return *this;
    }
    Datagram& raw(const std::string& s)
    {
        p.doBytes(const_cast<char*>(s.data()), static_cast<int32_t>(s.size()));
        return *this;
    }
    // A block entry with its length and CRC.
    Datagram& block(const std::string& s)
    {
        bit(true).var(static_cast<uint32_t>(s.size()));
        Packet b(0, s.data(), static_cast<int32_t>(s.size()));
        return u32(b.calcCRC32()).raw(s);
    }
    Datagram& connect(const UString& product, double version, const UString& name)
    {
        return u32(NetHost::MARKER).u32(NetHost::CONNECT_REQUEST).str(product).f32(version).str(name);
    }
    Datagram& accept(uint32_t serverId, uint32_t clientId, double version = 0.01, const UString& product = u"KZ5")
    {
        return u32(NetHost::MARKER).u32(NetHost::ACCEPT).str(product).f32(version).u32(serverId).u32(clientId);
    }
};

class NetHostTest : public ::testing::Test
{
protected:
    NetHostTest() : engine("nethost") {}

    // An endpoint that stands for a remote peer: sends crafted datagrams, collects answers.
    std::unique_ptr<NetConnection> peer()
    {
        return std::make_unique<NetConnection>(NetAddress(NetAddress::LOCALHOST, 0));
    }

    static void send(NetConnection& from, Datagram& d, const NetAddress& to) { from.sendRaw(d.p, to); }

    static std::vector<std::string> drain(NetConnection& c)
    {
        std::vector<std::string> out;
        while (Packet* p = c.receive()) {
            out.push_back(bytesOf(*p));
            if (p != &c.receivePacket) delete p;
        }
        return out;
    }

    // A server node that sends to `to`, as if `to` had connected.
    static Node* nodeFor(RecordingHost& host, const NetAddress& to, const UString& name = u"Peer")
    {
        Packet request(PACKET_NETWORK, 0);
        request.address = to;
        return host.createNode(request, name);
    }

    // The refusal text of a special datagram, or "" when it is none.
    static std::string refusalText(const std::string& bytes)
    {
        Packet p(PACKET_NETWORK, bytes.data(), static_cast<int32_t>(bytes.size()));
        uint32_t marker = 0, type = 0;
        p.doInt32(marker);
        p.doInt32(type);
        if (marker != NetHost::MARKER || type != NetHost::REFUSAL) return "";
        UString t;
        p.doUString(t);
        return N(t);
    }

    NetTestEngine engine;
};

TEST_F(NetHostTest, AnEmptyMessageIsOneTwelveByteDatagram)
{
    auto host = makeHost(true, u"S", 4);
    host->hostUID = 0x11223344;
    auto sniffer = peer();
    Node* node = nodeFor(*host, sniffer->address);
    Packet empty(PACKET_NETWORK, 0);
    host->sendPacket(empty, node);
    auto got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hex(got[0]), "44 33 22 11 01 02 00 00 00 00 00 00");
    EXPECT_EQ(node->sequenceOut, 1);
    EXPECT_EQ(node->countUnacked(), 1);
}

TEST_F(NetHostTest, MessagesAreCutIntoFragmentsOfAtMost512Bytes)
{
    struct Row {
        int32_t size;
        std::vector<size_t> fragments;
    };
    const Row rows[] = {
        {1, {1}}, {300, {300}}, {511, {511}}, {512, {257, 255}}, {1024, {342, 342, 340}}, {2000, {501, 501, 501, 497}},
    };
    auto host = makeHost(true, u"S", 4);
    auto sniffer = peer();
    Node* node = nodeFor(*host, sniffer->address);
    int32_t sequence = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        std::string text(static_cast<size_t>(row.size), '\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>(i * 7 + row.size);
        Packet message(PACKET_NETWORK, row.size);
        message.doBytes(text.data(), row.size);
        host->sendPacket(message, node);
        auto got = drain(*sniffer);
        ASSERT_EQ(got.size(), row.fragments.size());
        std::string joined;
        for (size_t i = 0; i < got.size(); ++i) {
            Normal n = parseNormal(got[i]);
            EXPECT_EQ(n.sequence, ++sequence);
            EXPECT_EQ(n.bMore, i + 1 < got.size());
            ASSERT_EQ(n.blocks.size(), 1u);
            EXPECT_EQ(n.blocks[0].size(), row.fragments[i]);
            EXPECT_TRUE(n.bCrcOk);
            EXPECT_LE(got[i].size(), 512u + 29u);
            joined += n.blocks[0];
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(NetHostTest, ConnectRequestBytesAndAnInProcessHandshake)
{
    auto sniffer = peer();
    auto client = makeHost(false, u"Bob", 1);
    client->sendConnectRequest(sniffer->address);
    auto got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    // Marker, type 0, "KZ5" (3 bytes, each XOR the string mask), 0.01 as float32, "Bob".
    EXPECT_EQ(hex(got[0]), "FB FC FD FE 00 00 00 00 03 EC FD 92 0A D7 23 3C 03 E5 C8 C5");

    NetTestGroup group(engine, 2);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    for (int i = 0; i < 2; ++i) {
        RecordingHost& c = group.client(i);
        Node* serverNode = c.firstNode();
        Node* clientNode = server.findNode(c.hostUID);
        ASSERT_NE(clientNode, nullptr);
        EXPECT_EQ(serverNode->nodeUID, server.hostUID);
        EXPECT_EQ(serverNode->name, u"ServerPlayer");
        EXPECT_EQ(clientNode->name, formatString(u"Client%d", i + 1));
        EXPECT_EQ(c.connected, std::vector<std::string>{"ServerPlayer"});
    }
    EXPECT_EQ(server.connected, (std::vector<std::string>{"Client1", "Client2"}));
    EXPECT_EQ(server.flushes, 2) << "before each new node";

    NetTestGroup::queue(group.client(1), group.client(1).firstNode(), "hello server");
    NetTestGroup::queue(server, server.findNode(group.client(0).hostUID), "hello one");
    // Every tick carries a message, mostly empty; find the ones with text.
    auto texts = [](const RecordingHost& h) {
        std::vector<std::string> out;
        for (const auto& m : h.messages)
            if (!m.bytes.empty()) out.push_back(m.bytes);
        return out;
    };
    group.runUntil([&] { return texts(server).size() == 1 && texts(group.client(0)).size() == 1; }, 2.0);
    EXPECT_EQ(texts(server), std::vector<std::string>{"hello server"});
    EXPECT_EQ(texts(group.client(0)), std::vector<std::string>{"hello one"});
    EXPECT_TRUE(texts(group.client(1)).empty());

    auto lines = engine.logLines();
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   New Connect attempt from 127.0.0.1:"), 0);
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   Accepting connection..."), 0);
    EXPECT_GE(findLine(lines, "     C  NetHost::serviceInPacketSpecial |   Connection acccepted by 127.0.0.1:"), 0);
    EXPECT_GE(findLine(lines, "NetHost::NetHost(): Creating SERVER host..."), 0);
    EXPECT_GE(findLine(lines, "NetHost::NetHost(): Creating CLIENT host..."), 0);
}

TEST_F(NetHostTest, NodeNamesAreMadeUnique)
{
    auto host = makeHost(true, u"S", 64);
    std::vector<UString> names;
    for (int i = 0; i < 17; ++i)
        names.push_back(
            nodeFor(*host, NetAddress(NetAddress::LOCALHOST, static_cast<uint16_t>(100 + i)), u"Bob")->name);
    EXPECT_EQ(names[0], u"Bob");
    EXPECT_EQ(names[1], u"Bob-1");
    EXPECT_EQ(names[2], u"Bob-2");
    EXPECT_EQ(names[15], u"Bob-15");
    EXPECT_EQ(names[16], u"Bob-15") << "all sixteen taken: the last candidate anyway";
    EXPECT_EQ(nodeFor(*host, NetAddress(NetAddress::LOCALHOST, 200), u"")->name, u"Anonymous");
    EXPECT_EQ(nodeFor(*host, NetAddress(NetAddress::LOCALHOST, 201), u"bob")->name, u"bob") << "case counts";
}

TEST_F(NetHostTest, APlaybackHostCountsOneNode)
{
    NetHost playback(NetHost::GAME_PLAYBACK, false, u"KZ5", 0.01, u"Viewer");
    EXPECT_EQ(playback.getNumNodes(), 1);
    playback.maxNodes = 1;
    EXPECT_TRUE(playback.isFull());
    playback.maxNodes = 2;
    EXPECT_FALSE(playback.isFull());
    EXPECT_TRUE(playback.isClient());
}

TEST_F(NetHostTest, ServerAnswersConnectRequestsByTheRules)
{
    struct Row {
        const char* what;
        UString product;
        double version;
        UString name;
        const char* answer; // refusal text; "accept"; "" for no answer
        int32_t malformed;
    };
    const Row rows[] = {
        {"same version", u"KZ5", 0.01, u"Ann", "accept", 0},
        {"newer version", u"KZ5 deluxe", 2.0, u"Ann", "accept", 0},
        {"within 0.001", u"KZ5", 0.0095, u"Ann", "accept", 0},
        {"too old", u"KZ5", 0.0085, u"Ann", "You need at least version 0.01 of the game (you have 0.01).", 0},
        {"other game", u"KZ4", 0.01, u"Ann", "Incompatible game.", 0},
        {"product too long", UString(33, u'K'), 0.01, u"Ann", "", 1},
        {"name too long", u"KZ5", 0.01, UString(17, u'a'), "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = makeHost(true, u"S", 4);
        auto requester = peer();
        Datagram d;
        d.connect(row.product, row.version, row.name);
        send(*requester, d, server->connection->address);
        server->service();
        auto answers = drain(*requester);
        EXPECT_EQ(server->malformedDatagrams, row.malformed);
        if (std::string(row.answer) == "accept") {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(hex(answers[0], 8), "FB FC FD FE 01 00 00 00");
            EXPECT_EQ(server->getNumNodes(), 1);
            EXPECT_EQ(server->connected.size(), 1u);
        } else if (*row.answer) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(refusalText(answers[0]), row.answer);
            EXPECT_EQ(server->getNumNodes(), 0);
        } else {
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(server->getNumNodes(), 0);
        }
    }
}

TEST_F(NetHostTest, FullServersRefuseAndKnownAddressesGetNoSecondAccept)
{
    auto server = makeHost(true, u"S", 1);
    auto first = peer();
    auto second = peer();
    Datagram d;
    d.connect(u"KZ5", 0.01, u"Ann");
    send(*first, d, server->connection->address);
    server->service();
    EXPECT_EQ(drain(*first).size(), 1u);

    send(*first, d, server->connection->address);
    server->service();
    EXPECT_TRUE(drain(*first).empty()) << "already has a node";

    send(*second, d, server->connection->address);
    server->service();
    auto answers = drain(*second);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(refusalText(answers[0]), "Server is full.");
    EXPECT_EQ(server->getNumNodes(), 1);
    auto lines = engine.logLines();
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   127.0.0.1:2 already exists"), 0);
    EXPECT_GE(findLine(lines, "S       NetHost::serviceInPacketSpecial |   Sending FULL to 127.0.0.1:3"), 0);
}

TEST_F(NetHostTest, ClientTakesAnswersOnlyFromItsServerWhileItHasNone)
{
    auto client = makeHost(false, u"Me", 1);
    auto server = peer();
    auto stranger = peer();
    Datagram refusal;
    refusal.u32(NetHost::MARKER).u32(NetHost::REFUSAL).str(u"go away %s%n");

    // Before any request: nobody is the server.
    Datagram a0;
    a0.accept(0xAAAA, 0xBBBB);
    send(*server, a0, client->connection->address);
    client->service();
    EXPECT_EQ(client->getNumNodes(), 0);

    client->sendConnectRequest(server->address);
    drain(*server);
    Datagram a1;
    a1.accept(0xAAAA, 0xBBBB);
    send(*stranger, a1, client->connection->address);
    send(*stranger, refusal, client->connection->address);
    client->service();
    EXPECT_EQ(client->getNumNodes(), 0);
    EXPECT_TRUE(client->failures.empty());

    // A refusal from the server is passed on as literal text, at most 256 characters of it.
    send(*server, refusal, client->connection->address);
    Datagram longRefusal;
    longRefusal.u32(NetHost::MARKER).u32(NetHost::REFUSAL).str(UString(600, u'r'));
    send(*server, longRefusal, client->connection->address);
    client->service();
    ASSERT_EQ(client->failures.size(), 2u);
    EXPECT_EQ(client->failures[0], "go away %s%n");
    EXPECT_EQ(client->failures[1], std::string(256, 'r'));

    // An accept naming the marker as our id would turn our datagrams into handshakes.
    Datagram bad;
    bad.accept(0xAAAA, NetHost::MARKER);
    send(*server, bad, client->connection->address);
    client->service();
    EXPECT_EQ(client->getNumNodes(), 0);
    EXPECT_EQ(client->malformedDatagrams, 1);

    Datagram a2;
    a2.accept(0xAAAA, 0xBBBB);
    send(*server, a2, client->connection->address);
    client->service();
    ASSERT_EQ(client->getNumNodes(), 1);
    EXPECT_EQ(client->hostUID, 0xBBBBu);
    EXPECT_EQ(client->firstNode()->nodeUID, 0xAAAAu);

    // With its server, later answers change nothing.
    Datagram a3;
    a3.accept(0xCCCC, 0xDDDD);
    send(*server, a3, client->connection->address);
    send(*server, refusal, client->connection->address);
    client->service();
    EXPECT_EQ(client->hostUID, 0xBBBBu);
    EXPECT_EQ(client->failures.size(), 2u);

    // A server ignores accepts and refusals altogether.
    auto host = makeHost(true, u"S", 4);
    Datagram a4;
    a4.accept(1, 2);
    send(*server, a4, host->connection->address);
    send(*server, refusal, host->connection->address);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_TRUE(host->failures.empty());
}

TEST_F(NetHostTest, ClientChecksTheServersGameAndVersion)
{
    struct Row {
        const char* what;
        UString product;
        double version;
        const char* failure;
        const char* sent;
    };
    const Row rows[] = {
        {"incompatible", u"XYZ", 0.01, "", "Incompatible game."},
        {"too old", u"KZ5", 0.008, "Server must be at least version 0.01 of the game (it's 0.01).", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto client = makeHost(false, u"Me", 1);
        auto server = peer();
        client->sendConnectRequest(server->address);
        drain(*server);
        Datagram a;
        a.accept(1, 2, row.version, row.product);
        send(*server, a, client->connection->address);
        client->service();
        EXPECT_EQ(client->getNumNodes(), 0);
        auto sent = drain(*server);
        if (*row.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(refusalText(sent[0]), row.sent);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(client->failures, *row.failure ? std::vector<std::string>{row.failure} : std::vector<std::string>{});
    }
}

TEST_F(NetHostTest, ShortOrUnknownDatagramsAreIgnored)
{
    auto server = makeHost(true, u"S", 4);
    auto requester = peer();
    const std::vector<std::string> junk = {
        "",
        "\xFB\xFC\xFD",
        std::string("\xFB\xFC\xFD\xFE", 4),
        std::string("\xFB\xFC\xFD\xFE\x04\x00\x00\x00", 8),
        std::string("\xFB\xFC\xFD\xFE\x00\x00", 6),
        std::string("\xFB\xFC\xFD\xFE\x00\x00\x00\x00\x05KZ", 11),
        std::string("\xFB\xFC\xFD\xFE\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\x01", 14),
    };
    for (const std::string& bytes : junk) {
        Datagram d;
        d.raw(bytes);
        send(*requester, d, server->connection->address);
    }
    server->service();
    EXPECT_EQ(server->getNumNodes(), 0);
    EXPECT_TRUE(drain(*requester).empty());
    EXPECT_EQ(server->malformedDatagrams, 2) << "the truncated string and the over-long number";
}

TEST_F(NetHostTest, NormalDatagramsAreTakenOnlyFromTheirNodesMachine)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    const uint32_t id = node->nodeUID;

    // Right id, another machine: ignored.
    Datagram other;
    other.u32(id).var(1).bit(false).var(0).block("x");
    other.p.address = NetAddress(0x7F000002, remote->address.hostPort());
    Packet& p = other.p;
    p.rewindToRead();
    host->servicePacket(&p);
    EXPECT_EQ(node->sequenceIn, 0);

    // Right machine, new port: taken, and the node follows the port.
    auto moved = peer();
    Datagram d1;
    d1.u32(id).var(1).bit(false).var(0).block("first");
    send(*moved, d1, host->connection->address);
    host->service();
    EXPECT_EQ(node->sequenceIn, 1);
    EXPECT_EQ(node->address.hostPort(), moved->address.hostPort());
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].bytes, "first");
    EXPECT_EQ(host->messages[0].fromUID, id);

    // A sequence that is not new is ignored, its ack included.
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    Datagram again;
    again.u32(id).var(1).bit(false).var(1).block("dup");
    send(*moved, again, host->connection->address);
    host->service();
    EXPECT_EQ(node->countUnacked(), 1);
    EXPECT_EQ(host->messages.size(), 1u);

    // An unknown id: ignored without reply.
    drain(*moved);
    Datagram stranger;
    stranger.u32(id + 1).var(2).bit(false).var(0).block("who");
    send(*moved, stranger, host->connection->address);
    host->service();
    EXPECT_EQ(host->messages.size(), 1u);
    EXPECT_TRUE(drain(*moved).empty());
}

TEST_F(NetHostTest, DamagedBlocksAreDroppedAndTheGapIsRequested)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    const uint32_t id = node->nodeUID;

    Datagram corrupt;
    corrupt.u32(id).var(1).bit(false).var(0).bit(true).var(3).u32(0x12345678).raw("abc");
    Datagram truncated;
    truncated.u32(id).var(2).bit(false).var(0).bit(true).var(50).u32(0).raw("short");
    Datagram tooLong;
    tooLong.u32(id).var(3).bit(false).var(0).bit(true).var(513).u32(0).raw(std::string(513, 'z'));
    Datagram headerOnly;
    headerOnly.u32(id).raw("\x84");
    Datagram good;
    good.u32(id).var(4).bit(false).var(0).block("four");
    for (Datagram* d : {&corrupt, &truncated, &tooLong, &headerOnly, &good})
        send(*remote, *d, host->connection->address);
    host->service();
    EXPECT_EQ(host->malformedDatagrams, 3);
    EXPECT_EQ(node->sequenceIn, 0);
    EXPECT_EQ(node->countArrived(), 1);
    EXPECT_GE(findLine(engine.logLines(),
                       "NetHost::serviceInPacketNormal(): WARNING: received corrupt packet contents (from=127.0.0.1:2, "
                       "sequence=1)"),
              0);

    // The next message asks for the first gap.
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    auto sent = drain(*remote);
    ASSERT_EQ(sent.size(), 1u);
    Normal n = parseNormal(sent[0]);
    EXPECT_EQ(n.requests, std::vector<int32_t>{1});
    EXPECT_EQ(hex(sent[0].substr(5, 1)), "04") << "request bit 1 clear, block bit 2 set";
}

TEST_F(NetHostTest, ResendsOnRequestOnlyAfterOnePointOneRoundTrips)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    drain(*remote);
    ASSERT_DOUBLE_EQ(node->ping, 0.25);

    auto request = [&](int32_t sequence) {
        Datagram d;
        d.u32(node->nodeUID)
            .var(static_cast<uint32_t>(node->sequenceIn + 1))
            .bit(false)
            .var(0)
            .bit(false)
            .var(static_cast<uint32_t>(sequence));
        d.block("");
        send(*remote, d, host->connection->address);
        host->service();
        return drain(*remote).size();
    };
    engine.advance(0.2);
    EXPECT_EQ(request(1), 0u) << "sent 0.2 s ago, threshold 0.275 s";
    engine.advance(0.1);
    EXPECT_EQ(request(1), 1u);
    EXPECT_EQ(host->connection->getStats()->resends, 1);
    EXPECT_EQ(request(1), 0u) << "just sent again";
    EXPECT_EQ(request(7), 0u) << "never sent";
    EXPECT_EQ(host->connection->getStats()->resendRequests, 4);

    // A datagram packed with requests is read no further than a few of them.
    Datagram packed;
    packed.u32(node->nodeUID).var(static_cast<uint32_t>(node->sequenceIn + 1)).bit(false).var(0);
    for (int i = 0; i <= NetHost::MAX_REQUESTS; ++i)
        packed.bit(false).var(7);
    send(*remote, packed, host->connection->address);
    host->service();
    EXPECT_EQ(host->malformedDatagrams, 1);
    EXPECT_EQ(host->connection->getStats()->resendRequests, 4 + NetHost::MAX_REQUESTS);
}

TEST_F(NetHostTest, DisconnectionsAndTimeOuts)
{
    NetTestGroup group(engine, 2);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();

    // A notify with a known id from another machine is ignored.
    Datagram notify;
    notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(group.client(0).hostUID);
    notify.p.address = NetAddress(0x0A000001, 5);
    notify.p.rewindToRead();
    server.servicePacket(&notify.p);
    EXPECT_EQ(server.getNumNodes(), 2);
    EXPECT_GE(
        findLine(engine.logLines(), "NetHost::serviceInPacketSpecial(): SERVER: New DISCONNECT notify from 10.0.0.1:5"),
        0);

    // A client that goes silent is dropped after ten seconds of nothing in order, unannounced.
    RecordingHost& quiet = group.client(1);
    const uint32_t quietId = quiet.hostUID;
    quiet.bSilent = true;
    const double silentFrom = engine.now();
    group.runUntil([&] { return server.findNode(quietId) == nullptr; }, 15.0);
    EXPECT_EQ(server.findNode(quietId), nullptr);
    EXPECT_NEAR(engine.now() - silentFrom, 10.0, 0.2);
    EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client2"});
    EXPECT_EQ(server.getNumNodes(), 1);
    EXPECT_EQ(findLine(engine.logLines(), "NetHost::serviceInPacketSpecial(): CLIENT: New DISCONNECT notify"), -1)
        << "nobody told the silent client";
}

TEST_F(NetHostTest, DestroyingAServerTellsEveryClient)
{
    NetTestGroup group(engine, 2);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& a = group.client(0);
    RecordingHost& b = group.client(1);
    group.destroy(group.server());
    a.service();
    b.service();
    EXPECT_EQ(a.disconnected, std::vector<std::string>{"ServerPlayer"});
    EXPECT_EQ(b.disconnected, std::vector<std::string>{"ServerPlayer"});
    EXPECT_EQ(a.getNumNodes(), 0);
    EXPECT_EQ(b.getNumNodes(), 0);
}

TEST_F(NetHostTest, PeersPastTheirBoundsAreDroppedWithOneLogLine)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address, u"Greedy");
    Datagram ahead;
    ahead.u32(node->nodeUID).var(Node::MAX_AHEAD + 1).bit(false).var(0).block("far");
    send(*remote, ahead, host->connection->address);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_EQ(host->disconnected, std::vector<std::string>{"Greedy"});
    auto sent = drain(*remote);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0], 8), "FB FC FD FE 03 00 00 00") << "the peer is told";
    auto lines = engine.logLines();
    int dropped = findLine(lines, "NetHost::dropPeer(): Dropping 127.0.0.1:2 (Greedy): data too far ahead.");
    EXPECT_GE(dropped, 0);
    EXPECT_EQ(findLine(lines, "NetHost::dropPeer()", dropped + 1), -1);

    // A peer that never acknowledges: dropped once its backlog passes the bound.
    Node* deaf = nodeFor(*host, remote->address, u"Deaf");
    for (int i = 0; i <= Node::MAX_UNACKED; ++i)
        host->sendPacket(Packet(PACKET_NETWORK, 0), deaf);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_GE(findLine(engine.logLines(), "NetHost::dropPeer(): Dropping 127.0.0.1:2 (Deaf): too much unacknowledged "
                                          "data."),
              0);
}

TEST(NetHostRealSocketTest, TheHandshakeAndAMessageCrossRealLoopbackSockets)
{
    NetTestEngine engine("nethost-real", false);
    NetTestGroup group(engine, 1);
    ASSERT_FALSE(group.server().connection->bEmulated);
    ASSERT_TRUE(group.connectAll(5.0));
    RecordingHost& client = group.client(0);
    EXPECT_EQ(client.firstNode()->nodeUID, group.server().hostUID);
    NetTestGroup::queue(group.server(), group.server().firstNode(), "through the kernel");
    EXPECT_TRUE(group.runUntil(
        [&] {
            for (const auto& m : client.messages)
                if (m.bytes == "through the kernel") return true;
            return false;
        },
        5.0));
    EXPECT_EQ(engine.network().emulatedQueueLength(), 0u);
}

} // namespace
