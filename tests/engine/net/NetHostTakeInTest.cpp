// What the datagram host takes in: between two services only what may open or end a link waits
// (bounded, its drops written once a second) and junk takes no place; a frame's take-in stops at its
// time; and the connection's spare packets serve steady traffic and stay bounded under a flood.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetDatagrams.h"
#include "support/NetHarness.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::Datagram;
using testsupport::hex;
using testsupport::makeHost;
using testsupport::NetTestGroup;
using testsupport::Normal;
using testsupport::RecordingHost;

using NetHostTakeInTest = testsupport::NetHostFixture;

// The non-empty messages a host received, in order.
std::vector<std::string> nonEmptyMessages(const RecordingHost& host)
{
    std::vector<std::string> out;
    for (const auto& m : host.messages)
        if (!m.bytes.empty()) out.push_back(m.bytes);
    return out;
}

// Between two services (every frame of a role) the host empties its socket, and only what may open
// or end a link waits for the next, in a bounded queue: a request with a valid token, a notify with
// the link's key. An open link's datagrams are taken at once (their messages wait), a request
// without a token is challenged at once, and junk of every kind is counted and takes no place, so
// that more junk than the queue holds cannot push out a join or a leave.
TEST_F(NetHostTakeInTest, BetweenServicesOnlyWhatMayOpenOrEndALinkWaitsAndJunkTakesNoPlace)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    auto stranger = peer();
    auto newcomer = peer();
    Node* node = nodeFor(*host, remote->address);
    const uint32_t id = node->nodeUID;
    Datagram data;
    data.u32(node->peerKey).var(1).bit(false).var(0).block("now");
    send(*remote, data, host->connection->address);
    // Junk of four kinds, more than the queue holds.
    const uint32_t junk = uint32_t(HeldDatagrams::MOST) + 12;
    int64_t stray = 0, notifies = 0, unknown = 0;
    for (uint32_t i = 0; i < junk; ++i) {
        Datagram d;
        switch (i % 4) {
        case 0: // a normal datagram with a key no link has
            d.u32(0x12345678u + i).var(1);
            ++stray;
            break;
        case 1: // too short for a key
            d.raw("\x01\x02");
            ++stray;
            break;
        case 2: // a special datagram of no type
            d.u32(NetHost::MARKER).u32(77);
            ++unknown;
            break;
        default: // a notify from nobody's address
            d.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(node->peerKey);
            ++notifies;
            break;
        }
        send(*stranger, d, host->connection->address);
    }
    Datagram request;
    request.connect(u"KZ5", 0.01, u"Late").token(0);
    send(*stranger, request, host->connection->address);
    Datagram valid;
    valid.connect(u"KZ5", 0.01, u"New")
        .token(NetHost::connectToken(newcomer->address,
                                     static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW))));
    send(*newcomer, valid, host->connection->address);
    Datagram notify;
    notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(node->peerKey);
    send(*remote, notify, host->connection->address);

    host->receiveDatagrams();
    // The node is read only while it is there: a notify taken at once would have deleted it.
    ASSERT_NE(host->findNode(id), nullptr) << "the notify waits";
    EXPECT_EQ(node->sequenceIn, 1) << "the open link's datagram was taken";
    EXPECT_TRUE(host->messages.empty()) << "its message waits for the service";
    EXPECT_EQ(drain(*stranger).size(), 1u) << "the request without a token was challenged at once";
    EXPECT_TRUE(drain(*newcomer).empty()) << "the request that may take a slot waits";
    EXPECT_EQ(host->heldDatagramsDropped, 0) << "junk took no place";
    EXPECT_EQ(host->strayDatagrams, stray);
    EXPECT_EQ(host->refusedNotifies, notifies);
    EXPECT_EQ(host->malformedDatagrams, unknown);

    host->service();
    EXPECT_EQ(host->findNode(id), nullptr) << "the notify ended the link";
    EXPECT_EQ(host->linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_LEFT});
    const auto answers = drain(*newcomer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(hex(answers[0], 8), "FB FC FD FE 01 00 00 00") << "the newcomer was accepted";
    EXPECT_TRUE(drain(*stranger).empty());
}

// What waits for the service is bounded, and no sender takes the places of others: a valid token
// earns its address and port one place however often it is sent, one address a few places for its
// ports, all senders together HeldDatagrams::MOST; a link's own notify waits whatever fills the
// queue. The datagrams dropped are counted and written in one line a second.
TEST_F(NetHostTakeInTest, WhatWaitsForTheServiceIsBoundedAndALinksNotifyAlwaysWaits)
{
    auto host = makeHost(true, u"S", 4);
    auto remote = peer();
    auto forger = peer();
    Node* node = nodeFor(*host, remote->address);
    const int64_t window = static_cast<int64_t>(std::floor(engine.now() / NetHost::TOKEN_WINDOW));
    const auto sendRequest = [&](const NetAddress& from) {
        Datagram d;
        d.connect(u"KZ5", 0.01, u"Late").token(NetHost::connectToken(from, window));
        const NetAddress own = forger->address;
        forger->address = from;
        send(*forger, d, host->connection->address);
        forger->address = own;
    };
    int64_t dropped = 0;
    // One sender replaying its token.
    for (int i = 0; i < 100; ++i)
        sendRequest(NetAddress(0x0A000001u, 1000));
    dropped += 99;
    // One address's ports.
    const int ports = HeldDatagrams::MAX_REQUESTS_PER_ADDRESS + 4;
    for (int i = 0; i < ports; ++i)
        sendRequest(NetAddress(0x0A000002u, static_cast<uint16_t>(2000 + i)));
    dropped += 4;
    // Senders of an address each, more than the queue has places left.
    const int many = static_cast<int>(HeldDatagrams::MOST);
    for (int i = 0; i < many; ++i)
        sendRequest(NetAddress(0x0A010001u + static_cast<uint32_t>(i), 3000));
    dropped += 1 + HeldDatagrams::MAX_REQUESTS_PER_ADDRESS;
    // The link's notify, many times over.
    const int extra = 50;
    for (int i = 0; i < extra; ++i) {
        Datagram notify;
        notify.u32(NetHost::MARKER).u32(NetHost::DISCONNECT_NOTIFY).u32(node->peerKey);
        send(*remote, notify, host->connection->address);
    }
    dropped += extra - 1;
    const size_t linesBefore = engine.logLines().size();
    host->receiveDatagrams();
    EXPECT_EQ(host->heldDatagramsDropped, dropped);
    const auto lines = engine.logLines();
    const auto dropLines = [&](size_t from, const std::vector<std::string>& all) {
        std::vector<std::string> found;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].find("no place to wait for the service") != std::string::npos) found.push_back(all[i]);
        return found;
    };
    ASSERT_EQ(dropLines(linesBefore, lines).size(), 1u);
    EXPECT_NE(dropLines(linesBefore, lines)[0].find("A datagram from 10.0.0.1:1000"), std::string::npos);

    engine.advance(1.0);
    host->service();
    const auto after = dropLines(lines.size(), engine.logLines());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].find(std::to_string(dropped - 1) + " more datagrams that found no place"), std::string::npos)
        << after[0];
    EXPECT_EQ(host->linkEnds, std::vector<int32_t>{NetHost::LINK_PEER_LEFT}) << "the notify ended the link";
}

// A flood faster than the host reads does not hold its frame: one take-in stops once it has run for
// MAX_RECEIVE_SECONDS and leaves the rest on the socket for the next.
TEST_F(NetHostTakeInTest, ATakeInStopsAtItsTimeAndLeavesTheRestForTheNext)
{
    auto host = makeHost(true, u"S", 4);
    auto stranger = peer();
    const int64_t sent = 2000;
    for (int64_t i = 0; i < sent; ++i) {
        Datagram d;
        d.u32(0x12345678u + uint32_t(i)).var(1);
        send(*stranger, d, host->connection->address);
    }
    // Every read of the clock takes 10 microseconds: reading costs time.
    engine.clock.stepPerRead = 10000;
    int calls = 0;
    double longest = 0.0;
    while (host->strayDatagrams < sent && calls < 1000) {
        const double start = engine.now();
        host->receiveDatagrams();
        longest = std::max(longest, engine.now() - start);
        ++calls;
    }
    engine.clock.stepPerRead = 0;
    EXPECT_EQ(host->strayDatagrams, sent) << "each was taken in by a later call";
    EXPECT_GT(calls, 2);
    EXPECT_LT(longest, NetHost::MAX_RECEIVE_SECONDS * 1.5) << "no call ran much past its time";
}

TEST_F(NetHostTakeInTest, SteadyTrafficTakesEveryPacketFromTheConnectionsSpares)
{
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& client = group.client(0);
    // One fragment and several, each size after a larger one, so that a spare that kept anything
    // of its last datagram would show it.
    const size_t sizes[] = {1500, 3, 511, 700, 40, 2048, 1};
    std::vector<std::string> sent;
    auto exchange = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            std::string text(sizes[static_cast<size_t>(i) % std::size(sizes)], '\0');
            for (size_t k = 0; k < text.size(); ++k)
                text[k] = static_cast<char>('a' + (i * 7 + static_cast<int>(k)) % 26);
            NetTestGroup::queue(server, server.firstNode(), text);
            NetTestGroup::queue(client, client.firstNode(), text);
            sent.push_back(text);
            group.tick();
        }
    };
    // Each tick the server sends before the client does, so what the client sent last arrives in
    // the next tick.
    exchange(0, 70);
    group.tick();
    auto made = [&] {
        return std::vector<int64_t>{
            server.connection->packets.countMade(), server.connection->messagePackets.countMade(),
            client.connection->packets.countMade(), client.connection->messagePackets.countMade()};
    };
    const std::vector<int64_t> warm = made();
    server.messages.clear();
    client.messages.clear();
    sent.clear();
    exchange(70, 700);
    group.tick();
    EXPECT_EQ(made(), warm) << "no packet made once the traffic is steady";
    // Every message arrived whole and in order.
    EXPECT_EQ(nonEmptyMessages(client), sent);
    EXPECT_EQ(nonEmptyMessages(server), sent);
}

TEST_F(NetHostTakeInTest, AFloodLeavesNoMoreSparePacketsThanTheBound)
{
    NetTestGroup group(engine, 1);
    ASSERT_TRUE(group.connectAll());
    RecordingHost& server = group.server();
    RecordingHost& client = group.client(0);
    client.messages.clear();
    Node* toClient = server.firstNode();
    const int flood = 5 * NetConnection::MAX_SPARE_PACKETS;
    Packet small(PACKET_NETWORK, 5);
    small.doBytes(const_cast<char*>("flood"), 5);
    for (int i = 0; i < flood; ++i)
        server.sendPacket(small, toClient);
    ASSERT_GE(toClient->countUnacked(), flood);

    // Every datagram is a packet held at once until its message is delivered.
    client.service();
    EXPECT_EQ(nonEmptyMessages(client), std::vector<std::string>(static_cast<size_t>(flood), "flood"));
    EXPECT_EQ(client.connection->packets.countSpare(), NetConnection::MAX_SPARE_PACKETS);

    // The acknowledgement frees every datagram the server kept for a resend at once.
    client.sendPacket(Packet(PACKET_NETWORK, 0), client.firstNode());
    server.service();
    EXPECT_EQ(toClient->countUnacked(), 0);
    EXPECT_EQ(server.connection->packets.countSpare(), NetConnection::MAX_SPARE_PACKETS);
}

} // namespace
