// The datagram host: the bytes of its datagrams and their fragments, reading normal datagrams (senders, ports,
// duplicates, damage), resends on request, disconnections and time-outs, and the bounds that drop a misbehaving peer.
// What it takes in between services and in a frame is in NetHostTakeInTest.cpp.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::findLine;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::NetTestEngine;
using testsupport::NetTestGroup;
using testsupport::Normal;
using testsupport::parseNormal;
using testsupport::RecordingHost;

using NetHostTest = testsupport::NetHostFixture;

// Pins the bytes of a normal datagram without payload: four of localKey, lowest first, the
// sequence 1, one byte of flag bits, the acknowledged sequence 0, the block size 0 and a four-byte
// checksum, which is 0 for no bytes. That makes 4 + 1 + 1 + 1 + 1 + 4 = 12.
TEST_F(NetHostTest, AnEmptyMessageIsOneTwelveByteDatagram)
{
    auto host = makeHost(true, u"S", 4);
    auto sniffer = peer();
    Node* node = nodeFor(*host, sniffer->address);
    node->localKey = 0x11223344;
    Packet empty(PACKET_NETWORK, 0);
    host->sendPacket(empty, node);
    auto got = drain(*sniffer);
    ASSERT_EQ(got.size(), 1u);
    // Single bits share a byte and fill it from the lowest: bit 0 (more fragments follow) is clear
    // and bit 1 (a block follows) is set, hence the 02 after the sequence.
    EXPECT_EQ(hex(got[0]), "44 33 22 11 01 02 00 00 00 00 00 00");
    EXPECT_EQ(node->sequenceOut, 1);
    // Even an empty message takes a sequence number and is kept until the peer acknowledges it,
    // which the sniffer never does.
    EXPECT_EQ(node->countUnacked(), 1);
}

TEST_F(NetHostTest, MessagesAreCutIntoFragmentsOfAtMost512Bytes)
{
    struct Row {
        int32_t size;
        std::vector<size_t> fragments;
    };
    // The sizes fit size / 512 + 1 pieces of size / pieces + 1 bytes, the last taking what is
    // left. So 511 still goes whole, 512 becomes 257 + 255, and 2000 gives 4 pieces: three of 501
    // make 1503, leaving 497.
    const Row rows[] = {
        {1, {1}}, {300, {300}}, {511, {511}}, {512, {257, 255}}, {1024, {342, 342, 340}}, {2000, {501, 501, 501, 497}},
    };
    auto host = makeHost(true, u"S", 4);
    auto sniffer = peer();
    Node* node = nodeFor(*host, sniffer->address);
    // Not reset between rows, because all of them use one node: the six messages make 1 + 1 + 1 +
    // 2 + 3 + 4 = 12 datagrams, numbered 1 to 12 without a gap.
    int32_t sequence = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        std::string text(static_cast<size_t>(row.size), '\0');
        // The byte values repeat only after 256 positions, so pieces that were swapped, shifted or
        // cut short would show in the joined text.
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
            // Every piece but the last says that more follow, which is how the receiver knows
            // where the message ends.
            EXPECT_EQ(n.bMore, i + 1 < got.size());
            ASSERT_EQ(n.blocks.size(), 1u);
            EXPECT_EQ(n.blocks[0].size(), row.fragments[i]);
            EXPECT_TRUE(n.bCrcOk);
            // Whatever surrounds the payload may add 29 bytes at most to the 512 a fragment may
            // carry.
            EXPECT_LE(got[i].size(), 512u + 29u);
            joined += n.blocks[0];
        }
        EXPECT_EQ(joined, text);
    }
}

// No link is made here, yet a playback host reports one node, and isFull() holds that one against
// maxNodes: full at 1, not at 2.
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

TEST_F(NetHostTest, ShortOrUnknownDatagramsAreIgnoredAndCounted)
{
    auto server = makeHost(true, u"S", 4);
    auto requester = peer();
    // The explicit lengths matter: these literals contain zero bytes, and a string built without a
    // length would stop at the first one.
    const std::vector<std::string> junk = {
        "",
        "\xFB\xFC\xFD",
        std::string("\xFB\xFC\xFD\xFE", 4),
        std::string("\xFB\xFC\xFD\xFE\x04\x00\x00\x00", 8),
        std::string("\xFB\xFC\xFD\xFE\x00\x00", 6),
        std::string("\xFB\xFC\xFD\xFE\x00\x00\x00\x00\x05KZ", 11),
        std::string("\xFB\xFC\xFD\xFE\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\x01", 14),
        std::string("\xFB\xFC\xFD\xFE\x09\x00\x00\x00", 8),
        std::string("\xFB\xFC\xFD\xFE\xFF\xFF\xFF\xFF\x01\x02", 10),
    };
    for (const std::string& bytes : junk) {
        Datagram d;
        d.raw(bytes);
        send(*requester, d, server->connection->address);
    }
    server->service();
    EXPECT_EQ(server->getNumNodes(), 0);
    EXPECT_TRUE(drain(*requester).empty());
    // Six here and two strays account for eight of the nine. The eight-byte datagram of type 4 is
    // in neither count, and like the others it gets no answer and makes no node.
    EXPECT_EQ(server->malformedDatagrams, 6)
        << "the marker alone, a cut type, the truncated string, the over-long number and two unknown types";
    EXPECT_EQ(server->strayDatagrams, 2) << "the two too short for a key";
}

TEST_F(NetHostTest, NormalDatagramsAreTakenOnlyFromTheirNodesAddressAndPort)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    // A datagram coming in carries the key the node holds as peerKey, while one going out carries
    // localKey, so every datagram forged or sent for the peer below starts with this value.
    const uint32_t id = node->peerKey;

    // Right id, another machine: ignored.
    Datagram other;
    other.u32(id).var(1).bit(false).var(0).block("x");
    other.p.address = NetAddress(0x7F000002, remote->address.hostPort());
    Packet& p = other.p;
    p.rewindToRead();
    host->servicePacket(&p);
    EXPECT_EQ(node->sequenceIn, 0);

    // Right machine, another port: ignored and counted; the node stays where it connected from.
    auto moved = peer();
    Datagram d0;
    // Both forgeries use sequence 1, the one the host expects next. Had either been taken, the
    // genuine "first" below would be old and ignored.
    d0.u32(id).var(1).bit(false).var(0).block("forged");
    send(*moved, d0, host->connection->address);
    host->service();
    EXPECT_EQ(node->sequenceIn, 0);
    EXPECT_EQ(node->address.hostPort(), remote->address.hostPort());
    EXPECT_EQ(host->foreignDatagrams, 2);
    EXPECT_TRUE(host->messages.empty());

    // Its own address and port: taken.
    Datagram d1;
    d1.u32(id).var(1).bit(false).var(0).block("first");
    send(*remote, d1, host->connection->address);
    host->service();
    EXPECT_EQ(node->sequenceIn, 1);
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].bytes, "first");
    EXPECT_EQ(host->messages[0].fromUID, node->nodeUID);

    // A sequence that is not new is ignored, its ack included.
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    Datagram again;
    // The ack of 1 names the datagram the host has just sent. That one staying unacknowledged
    // shows that a repeated sequence is thrown away before its ack has any effect.
    again.u32(id).var(1).bit(false).var(1).block("dup");
    send(*remote, again, host->connection->address);
    host->service();
    EXPECT_EQ(node->countUnacked(), 1);
    EXPECT_EQ(host->messages.size(), 1u);

    // An unknown id: ignored without reply.
    drain(*remote);
    Datagram stranger;
    // Sequence 2 is the next one due, so only the key can be the reason for ignoring this
    // datagram. The socket was drained first so that a reply would stand out.
    stranger.u32(id + 1).var(2).bit(false).var(0).block("who");
    send(*remote, stranger, host->connection->address);
    host->service();
    EXPECT_EQ(host->messages.size(), 1u);
    EXPECT_TRUE(drain(*remote).empty());
    EXPECT_EQ(host->foreignDatagrams, 2) << "an unknown id is nobody's";
}

TEST_F(NetHostTest, DamagedBlocksAreDroppedAndTheGapIsRequested)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    const uint32_t id = node->peerKey;

    Datagram corrupt;
    // The block is spelled out by hand (flag, size, checksum, bytes) because block() writes a
    // matching size and checksum. Here the checksum is wrong; the next one claims 50 bytes and
    // holds 5; the third is complete but one byte over the 512 allowed.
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
    // Only three of the four bad datagrams count as malformed; the wrong checksum also has its own
    // warning in the log, checked below.
    EXPECT_EQ(host->malformedDatagrams, 3);
    EXPECT_EQ(node->sequenceIn, 0);
    // Sequence 4 is sound but cannot be delivered before 1 to 3, so it is held and sequenceIn
    // stays at 0.
    EXPECT_EQ(node->countArrived(), 1);
    EXPECT_GE(findLine(engine.logLines(),
                       "NetHost::serviceInPacketNormal(): WARNING: received corrupt packet contents (from=127.0.0.1:2, "
                       "sequence=1)"),
              0);

    // The next message asks for every gap, the lowest first.
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    auto sent = drain(*remote);
    ASSERT_EQ(sent.size(), 1u);
    Normal n = parseNormal(sent[0]);
    // The gap runs from sequenceIn + 1 = 1 up to just below the held 4. A damaged datagram must
    // not be noted as received, or its number would be missing here and never be sent again.
    EXPECT_EQ(n.requests, (std::vector<int32_t>{1, 2, 3}));
    // Offset 5 is the byte after the four of the key and the one of the sequence; its bit 0, more
    // fragments, is clear as well.
    EXPECT_EQ(hex(sent[0].substr(5, 1)), "10") << "request bits 1-3 clear, block bit 4 set";
}

TEST_F(NetHostTest, ResendsOnRequestOnlyAfterOnePointOneRoundTrips)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    drain(*remote);
    // The threshold is 1.1 times this value, 0.275 s, and the steps of the clock below are chosen
    // around it: 0.2 s is too early, 0.3 s is late enough.
    ASSERT_DOUBLE_EQ(node->ping, 0.25);

    // Sends one resend request and returns how many datagrams the host answers with. Each needs a
    // fresh sequence or it would be ignored as old, and it acknowledges 0 so that the host still
    // holds datagram 1 to send again.
    auto request = [&](int32_t sequence) {
        Datagram d;
        d.u32(node->peerKey)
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
    // Every request read is counted, also the three that led to no resend.
    EXPECT_EQ(host->connection->getStats()->resendRequests, 4);

    // A datagram packed with requests is read no further than a few of them.
    Datagram packed;
    packed.u32(node->peerKey).var(static_cast<uint32_t>(node->sequenceIn + 1)).bit(false).var(0);
    // This writes MAX_REQUESTS + 1 requests, one more than the host reads. They name sequence 7,
    // which was never sent, so none causes a resend.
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

    // A notify with a link's own key from another machine is ignored.
    Datagram notify;
    // The client's localKey is the key the server expects from it, so the address alone makes this
    // notify foreign.
    notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(group.client(0).firstNode()->localKey);
    notify.p.address = NetAddress(0x0A000001, 5);
    notify.p.rewindToRead();
    server.servicePacket(&notify.p);
    EXPECT_EQ(server.getNumNodes(), 2);
    EXPECT_EQ(server.foreignDatagrams, 1);
    EXPECT_GE(
        findLine(engine.logLines(), "NetHost::serviceInPacketSpecial(): Ignored a DISCONNECT notify from 10.0.0.1:5"),
        0);

    // A client that goes silent is dropped after ten seconds of nothing heard, unannounced.
    RecordingHost& quiet = group.client(1);
    // Kept as a number because the server deletes the node when the link ends; looking it up by id
    // stays valid afterwards.
    const uint32_t quietId = quiet.hostUID;
    quiet.bSilent = true;
    const double silentFrom = engine.now();
    group.runUntil([&] { return server.findNode(quietId) == nullptr; }, 15.0);
    EXPECT_EQ(server.findNode(quietId), nullptr);
    // The margin covers the steps of the clock and the time between the last datagram heard and
    // the moment the client was silenced.
    EXPECT_NEAR(engine.now() - silentFrom, 10.0, 0.2);
    EXPECT_EQ(server.disconnected, std::vector<std::string>{"Client2"});
    EXPECT_EQ(server.linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
    EXPECT_EQ(server.getNumNodes(), 1);
    EXPECT_EQ(findLine(engine.logLines(), "NetHost::serviceInPacketSpecial(): CLIENT: New DISCONNECT notify"), -1)
        << "nobody told the silent client";
}

// A peer whose datagrams keep coming is heard, though the one its messages wait for is lost again
// and again: the time-out counts from the last datagram that proves the link, not from the last
// one delivered in order. Once nothing comes, the link ends ten seconds later.
TEST_F(NetHostTest, APeerIsHeardByEveryDatagramOfItsLinkNotOnlyThoseInOrder)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address);
    const double start = engine.now();
    // At one datagram every 0.05 s, 15 s bring about 300, all held behind the missing 1. That must
    // stay within Node::MAX_AHEAD, or the peer would be dropped for being too far ahead.
    uint32_t sequence = 2; // 1 never arrives
    while (engine.now() - start < 15.0) {
        Datagram d;
        d.u32(node->peerKey).var(sequence++).bit(false).var(0).block("waits");
        send(*remote, d, host->connection->address);
        engine.advance(0.05);
        host->service();
        // Stops the test before node is used again once the link has ended and the node is gone.
        ASSERT_EQ(host->getNumNodes(), 1) << "ended after " << engine.now() - start << " s";
        // Clears whatever the host sent in this turn, so that the message sent after the loop is
        // the only datagram left to examine.
        drain(*remote);
    }
    EXPECT_EQ(node->sequenceIn, 0);
    EXPECT_TRUE(host->messages.empty());
    host->sendPacket(Packet(PACKET_NETWORK, 0), node);
    auto asked = drain(*remote);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(parseNormal(asked[0]).requests, std::vector<int32_t>{1}) << "the missing one is asked for";

    const double quiet = engine.now();
    // The limit of 15 s turns a time-out that never comes into a failure instead of an endless
    // loop.
    while (host->getNumNodes() > 0 && engine.now() - quiet < 15.0) {
        engine.advance(0.05);
        host->service();
    }
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_NEAR(engine.now() - quiet, 10.0, 0.1);
    EXPECT_EQ(host->linkEnds, std::vector<int32_t>{NetHost::LINK_LOST});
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
    // One entry each, although a host that goes away sends its notify several times: the repeats
    // must not report the end of the link again.
    EXPECT_EQ(a.disconnected, std::vector<std::string>{"ServerPlayer"});
    EXPECT_EQ(b.disconnected, std::vector<std::string>{"ServerPlayer"});
    EXPECT_EQ(a.linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_LEFT}) << "the server's game ended";
    EXPECT_EQ(b.linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_LEFT});
    EXPECT_EQ(a.getNumNodes(), 0);
    EXPECT_EQ(b.getNumNodes(), 0);
}

TEST_F(NetHostTest, ADisconnectNotifySaysWhetherTheSendersGameEndsOrItDropsThePeer)
{
    // Sent: a dropped peer hears 01 after the id once; a host that goes away tells its peers 00,
    // NOTIFY_SENDINGS times.
    auto host = makeHost(true, u"S", 4);
    auto sniffer = peer();
    Node* dropped = nodeFor(*host, sniffer->address);
    dropped->localKey = 0x11223344;
    host->disconnectNode(dropped, true);
    // The first node is gone after disconnectNode(), so a second one for the same address gives
    // the destructor a peer to tell. Both use the same key, so the notifies differ only in the
    // last byte.
    nodeFor(*host, sniffer->address)->localKey = 0x11223344;
    host.reset();
    auto sent = drain(*sniffer);
    ASSERT_EQ(sent.size(), 1u + NetHost::NOTIFY_SENDINGS);
    EXPECT_EQ(hex(sent[0]), "FB FC FD FE 03 00 00 00 44 33 22 11 01");
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(hex(sent[i]), "FB FC FD FE 03 00 00 00 44 33 22 11 00");

    // Received: the byte after the id says how the link ended; older peers send the id alone.
    struct Row {
        const char* what;
        std::string reason;
        int32_t linkEnd;
    };
    // Only a missing or zero byte means that the peer left. Any other value is a drop, even an
    // unknown one with another byte behind it, so new reasons do not break this host.
    const Row rows[] = {
        {"the id alone", "", NetHost::LINK_PEER_LEFT},
        {"the sender's game ends", std::string(1, '\0'), NetHost::LINK_PEER_LEFT},
        {"the sender drops this host", "\x01", NetHost::LINK_PEER_DROPPED},
        {"a reason not known here", "\x07\x09", NetHost::LINK_PEER_DROPPED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new client for each row, so that linkEnds holds just the end this row caused.
        auto client = makeHost(false, u"C", 1);
        auto server = peer();
        Node* node = nodeFor(*client, server->address, u"ServerPlayer");
        Datagram notify;
        notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(node->peerKey).raw(row.reason);
        send(*server, notify, client->connection->address);
        client->service();
        EXPECT_EQ(client->firstNode(), nullptr);
        EXPECT_EQ(client->linkEnds, std::vector<int32_t>{row.linkEnd});
        EXPECT_TRUE(drain(*server).empty()) << "a notify is not answered";
    }
}

TEST_F(NetHostTest, PeersPastTheirBoundsAreDroppedWithOneLogLine)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    Node* node = nodeFor(*host, remote->address, u"Greedy");
    Datagram ahead;
    // With nothing received yet, this sequence is one past the furthest the host accepts.
    ahead.u32(node->peerKey).var(Node::MAX_AHEAD + 1).bit(false).var(0).block("far");
    send(*remote, ahead, host->connection->address);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_EQ(host->disconnected, std::vector<std::string>{"Greedy"});
    auto sent = drain(*remote);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(hex(sent[0], 8), "FB FC FD FE 03 00 00 00") << "the peer is told";
    // The reason follows the marker, the type and the key, four bytes each.
    EXPECT_EQ(hex(sent[0].substr(12)), "01") << "that it is dropped";
    EXPECT_EQ(host->linkEnds, std::vector<int32_t>{NetHost::LINK_CLOSED});
    auto lines = engine.logLines();
    int dropped = findLine(lines, "NetHost::dropPeer(): Dropping 127.0.0.1:2 (Greedy): data too far ahead.");
    EXPECT_GE(dropped, 0);
    EXPECT_EQ(findLine(lines, "NetHost::dropPeer()", dropped + 1), -1);

    // A peer that never acknowledges: dropped once its backlog passes the bound.
    Node* deaf = nodeFor(*host, remote->address, u"Deaf");
    // Sends MAX_UNACKED + 1 datagrams, one more than may stay unacknowledged; the peer answers
    // none of them.
    for (int i = 0; i <= Node::MAX_UNACKED; ++i)
        host->sendPacket(Packet(PACKET_NETWORK, 0), deaf);
    host->service();
    EXPECT_EQ(host->getNumNodes(), 0);
    EXPECT_GE(findLine(engine.logLines(), "NetHost::dropPeer(): Dropping 127.0.0.1:2 (Deaf): too much unacknowledged "
                                          "data."),
              0);
    EXPECT_EQ(host->linkEnds, (std::vector<int32_t>{NetHost::LINK_CLOSED, NetHost::LINK_LOST}))
        << "a peer that acknowledges nothing is lost";
}

TEST(NetHostRealSocketTest, TheHandshakeAndAMessageCrossRealLoopbackSockets)
{
    // The false asks for real sockets, so this test builds its own engine instead of using the
    // fixture; the check on bEmulated below makes sure it got them.
    NetTestEngine engine("nethost-real", false);
    NetTestGroup group(engine, 1);
    ASSERT_FALSE(group.server().connection->bEmulated);
    ASSERT_TRUE(group.connectAll(5.0));
    RecordingHost& client = group.client(0);
    // The handshake must leave each side expecting the key that the other writes into its
    // datagrams.
    EXPECT_EQ(client.firstNode()->peerKey, group.server().firstNode()->localKey);
    NetTestGroup::queue(group.server(), group.server().firstNode(), "through the kernel");
    EXPECT_TRUE(group.runUntil(
        [&] {
            // Searched by text, since a host's messages can include empty ones before this one.
            for (const auto& m : client.messages)
                if (m.bytes == "through the kernel") return true;
            return false;
        },
        5.0));
    // Nothing waits in the emulated network, as the traffic went through the system's sockets.
    EXPECT_EQ(engine.network().emulatedQueueLength(), 0u);
}

} // namespace
