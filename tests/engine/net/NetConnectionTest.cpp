// The UDP endpoint: emulated and real loopback exchanges, datagrams read off the socket in batches
// (whole, in order, with sender and destination) and sent in batches from a bounded queue, binding
// and its failures, the traffic records per second and their history, the traffic graph, and the
// poor-network simulation.
#include "engine/net/NetConnection.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/graphics/Vertex.h"
#include "engine/net/ZeqNetwork.h"
#include "support/NetHarness.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using testsupport::findLine;
using testsupport::NetTestEngine;

void sendText(NetConnection& from, const std::string& text, const NetAddress& to)
{
    Packet p(PACKET_NETWORK, static_cast<int32_t>(text.size()));
    p.doBytes(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()));
    from.sendRaw(p, to);
}

std::string textOf(const Packet* p)
{
    return p ? std::string(reinterpret_cast<const char*>(p->data()), static_cast<size_t>(p->getLength())) : "-";
}

TEST(NetConnectionTest, EmulatedEndpointsOnLocalhostGetPortsOneAndTwoAndExchangeWithoutASocket)
{
    NetTestEngine engine("connection-emulated");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 23016));
    NetConnection b(NetAddress(u"localhost:999"));
    EXPECT_TRUE(a.bEmulated);
    EXPECT_FALSE(a.socket.isOpen()) << "no socket behind an emulated endpoint";
    EXPECT_EQ(a.address.toString(), u"127.0.0.1:1");
    EXPECT_EQ(b.address.toString(), u"127.0.0.1:2");
    EXPECT_EQ(engine.network().nextEmulatedPort, 3);

    engine.advance(0.25);
    sendText(a, "ping", b.address);
    Packet* got = b.receive();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, &b.receivePacket);
    EXPECT_EQ(textOf(got), "ping");
    EXPECT_EQ(NetAddress(got->address).toString(), u"127.0.0.1:1");
    EXPECT_DOUBLE_EQ(got->time, engine.now());
    EXPECT_EQ(b.receive(), nullptr);
    EXPECT_EQ(a.receive(), nullptr);

    // The received packet reads afresh each time, whatever the last reader left.
    got->setReadError();
    sendText(a, "again", b.address);
    got = b.receive();
    ASSERT_NE(got, nullptr);
    EXPECT_FALSE(got->hasReadError());
    EXPECT_EQ(got->remaining(), 5);

    auto lines = engine.logLines();
    EXPECT_GE(findLine(lines, "NetConnection::NetConnection(): Creating emulated localhost connection: 127.0.0.1:1."),
              0);
    EXPECT_GE(findLine(lines, "NetConnection::NetConnection(): Done."), 0);
}

TEST(NetConnectionTest, AnyAddressIsNeverEmulatedAndRealLoopbackSocketsExchange)
{
    NetTestEngine engine("connection-any");
    NetConnection any(NetAddress(0u, 0));
    EXPECT_FALSE(any.bEmulated);
    ASSERT_TRUE(any.isOpen());
    EXPECT_NE(any.address.hostPort(), 0) << "port 0 becomes the port the system chose";
}

TEST(NetConnectionTest, WithoutEmulationLoopbackUsesRealSockets)
{
    NetTestEngine engine("connection-real", false);
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(a.isOpen());
    ASSERT_TRUE(b.isOpen());
    EXPECT_FALSE(a.bEmulated);
    EXPECT_NE(a.address.hostPort(), 0);
    EXPECT_NE(a.address.hostPort(), b.address.hostPort());
    sendText(a, "over the wire", b.address);
    Packet* got = nullptr;
    for (int i = 0; i < 200 && !got; ++i) {
        got = b.receive();
        if (!got) usleep(1000);
    }
    EXPECT_EQ(textOf(got), "over the wire");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(NetAddress(got->address) == a.address);
    EXPECT_EQ(engine.network().emulatedQueueLength(), 0u);

    auto lines = engine.logLines();
    int binding = findLine(lines, "NetConnection::NetConnection(): Binding to address: 127.0.0.1:0.");
    ASSERT_GE(binding, 0);
    EXPECT_EQ(lines[binding + 1], "NetConnection::NetConnection(): Bound to address: " + N(a.address.toString()) + ".");
}

// What the endpoint serves, one datagram a line: its sender's port, destination and bytes.
struct Arrival {
    uint16_t port;
    uint32_t destination;
    std::string bytes;
    bool operator==(const Arrival&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Arrival& a)
{
    return out << "{port " << a.port << ", to " << std::hex << a.destination << std::dec << ", " << a.bytes.size()
               << " bytes \"" << a.bytes.substr(0, 12) << "\"}";
}

// Everything waiting (a datagram to loopback is there once its send returns), `most` at most.
std::vector<Arrival> receiveAll(NetConnection& c, size_t most = SIZE_MAX)
{
    std::vector<Arrival> got;
    while (got.size() < most) {
        const Packet* p = c.receiveRaw();
        if (!p) break;
        EXPECT_EQ(p, &c.receivePacket);
        got.push_back(Arrival{NetAddress(p->address).hostPort(), p->destination, textOf(p)});
    }
    return got;
}

// Datagrams from two endpoints, more than one batch of them, some sent to another loopback address
// of the endpoint bound to every address: each served whole (one of nearly the largest size too),
// in the order sent, with its sender and the address it was sent to, and counted once. A caller
// that takes part of a batch and comes back after more have arrived finds the rest first.
TEST(NetConnectionTest, BatchedReadsServeWholeDatagramsInOrderWithSenderAndDestination)
{
    NetTestEngine engine("connection-batches", false);
    NetConnection receiver(NetAddress(0u, 0));
    NetConnection first(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection second(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(receiver.isOpen() && first.isOpen() && second.isOpen());
    const uint16_t port = receiver.address.hostPort();
    const uint32_t other = 0x7F050607u;

    std::vector<Arrival> sent;
    int32_t payload = 0;
    auto send = [&](NetConnection& from, uint32_t to, const std::string& text) {
        sendText(from, text, NetAddress(to, port));
        sent.push_back(Arrival{from.address.hostPort(), to, text});
        payload += static_cast<int32_t>(text.size());
    };
    const int32_t count = NetConnection::RECEIVE_BATCH + NetConnection::RECEIVE_BATCH / 2;
    for (int32_t i = 0; i < count; ++i) {
        const std::string text = i == 5 ? std::string(65000, 'w') : "datagram " + std::to_string(i);
        send(i % 3 ? first : second, i % 4 ? NetAddress::LOCALHOST : other, text);
    }
    std::vector<Arrival> got = receiveAll(receiver, 10);
    // More arrive behind the part of the batch still waiting.
    for (int32_t i = 0; i < 5; ++i)
        send(second, NetAddress::LOCALHOST, "later " + std::to_string(i));
    const std::vector<Arrival> rest = receiveAll(receiver);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, sent);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_EQ(receiver.getStats()->packetsIn, static_cast<int32_t>(sent.size()));
    EXPECT_EQ(receiver.getStats()->payloadIn, payload);
    EXPECT_EQ(receiver.getStats()->largestIn, 65000);
    EXPECT_EQ(receiver.receiveRaw(), nullptr);
}

// On the emulated network the destination is the address the datagram was sent to; a copy that the
// lag simulation holds back keeps it.
TEST(NetConnectionTest, EmulatedDatagramsCarryTheAddressTheyWereSentTo)
{
    NetTestEngine engine("connection-emulated-destination");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(b.bEmulated);
    sendText(a, "direct", b.address);
    Packet* got = b.receive();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->destination, NetAddress::LOCALHOST);

    b.simulatedLag = 0.1;
    sendText(a, "held back", b.address);
    EXPECT_EQ(b.receive(), nullptr);
    engine.advance(0.2);
    got = b.receive();
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got, &b.receivePacket);
    EXPECT_EQ(textOf(got), "held back");
    EXPECT_EQ(got->destination, NetAddress::LOCALHOST);
    delete got;
}

void sendTextSoon(NetConnection& from, const std::string& text, const NetAddress& to)
{
    Packet p(PACKET_NETWORK, static_cast<int32_t>(text.size()));
    p.doBytes(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()));
    from.sendSoon(p, to);
}

// Queued datagrams go when flushed, or when the queue is full (never holding more than its bound),
// all in the order queued; each is counted as a send, and one the system refuses (to port 0) is a
// failed send with the usual warning, and those after it still arrive.
TEST(NetConnectionTest, QueuedSendsArriveInOrderAndAreCountedAsSends)
{
    NetTestEngine engine("connection-queued", false);
    NetConnection sender(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection receiver(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(sender.isOpen() && receiver.isOpen());
    const size_t logBefore = engine.logLines().size();
    const int32_t count = NetConnection::MAX_QUEUED_SENDS + 40;
    const int32_t refused = NetConnection::MAX_QUEUED_SENDS + 3;
    std::vector<std::string> expected;
    int32_t payload = 0, most = 0;
    for (int32_t i = 0; i < count; ++i) {
        const std::string text = std::string(static_cast<size_t>(i % 7), '.') + "answer " + std::to_string(i);
        sendTextSoon(sender, text, i == refused ? NetAddress(NetAddress::LOCALHOST, 0) : receiver.address);
        EXPECT_LE(sender.countQueued(), NetConnection::MAX_QUEUED_SENDS);
        if (i != refused) expected.push_back(text);
        payload += static_cast<int32_t>(text.size());
        most = std::max(most, static_cast<int32_t>(text.size()));
    }
    std::vector<std::string> got;
    for (const Arrival& a : receiveAll(receiver))
        got.push_back(a.bytes);
    EXPECT_EQ(got.size(), static_cast<size_t>(NetConnection::MAX_QUEUED_SENDS)) << "sent when the queue filled";
    EXPECT_EQ(sender.countQueued(), count - NetConnection::MAX_QUEUED_SENDS);
    sender.flushQueued();
    EXPECT_EQ(sender.countQueued(), 0);
    for (const Arrival& a : receiveAll(receiver)) {
        EXPECT_EQ(a.port, sender.address.hostPort());
        got.push_back(a.bytes);
    }
    EXPECT_EQ(got, expected);

    const NetStats* out = sender.getStats();
    EXPECT_EQ(out->packetsOut, count);
    EXPECT_EQ(out->payloadOut, payload);
    EXPECT_EQ(out->bytesOut, payload + count * NetStats::HEADER_BYTES);
    EXPECT_EQ(out->largestOut, most);
    EXPECT_EQ(sender.failedSends, 1);
    const auto lines = engine.logLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(logBefore), lines.end()),
              std::vector<std::string>{"NetConnection::flushQueued(): WARNING: sendto() failed with error WSAEINVAL."});
}

// A closed endpoint's queued datagrams fail as its direct sends do; on the emulated network a
// queued datagram goes at once.
TEST(NetConnectionTest, QueuedSendsOfAClosedEndpointFailAndEmulatedOnesGoAtOnce)
{
    NetTestEngine engine("connection-queued-closed");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(a.bEmulated);
    sendTextSoon(a, "now", b.address);
    EXPECT_EQ(a.countQueued(), 0);
    EXPECT_EQ(textOf(b.receive()), "now");

    NetConnection closed(NetAddress(0u, 0));
    ASSERT_TRUE(closed.isOpen());
    closed.socket.close();
    sendTextSoon(closed, "lost", b.address);
    sendTextSoon(closed, "lost too", b.address);
    closed.flushQueued();
    EXPECT_EQ(closed.failedSends, 2);
    EXPECT_EQ(closed.getStats()->packetsOut, 2);
    EXPECT_GE(
        findLine(engine.logLines(), "NetConnection::flushQueued(): WARNING: sendto() failed with error WSAENOTSOCK."),
        0);
}

TEST(NetConnectionTest, APortInUseIsAFailureTheCallerReceives)
{
    NetTestEngine engine("connection-inuse", false);
    NetConnection first(NetAddress(NetAddress::LOCALHOST, 0));
    ASSERT_TRUE(first.isOpen());
    NetConnection second(first.address);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.failure, u"WSAEADDRINUSE");
    EXPECT_EQ(second.failureCode, 10048);

    UString reason;
    int32_t code = 0;
    EXPECT_EQ(NetConnection::open(first.address, &reason, &code), nullptr);
    EXPECT_EQ(reason, u"WSAEADDRINUSE");
    EXPECT_EQ(code, 10048);
    EXPECT_EQ(ZeqNetwork::getSocketErrorText(code), u"Address already in use") << "as a player reads it";
    EXPECT_GE(findLine(engine.logLines(), "NetConnection::NetConnection(): ERROR: "
                                          "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr) failed with error "
                                          "WSAEADDRINUSE."),
              0);

    // Sending through a closed endpoint is a warning and still counts.
    sendText(second, "lost", first.address);
    EXPECT_EQ(second.getStats()->packetsOut, 1);
    EXPECT_EQ(second.getStats()->bytesOut, 4 + 28);
    EXPECT_EQ(second.receive(), nullptr);
    EXPECT_GE(findLine(engine.logLines(), "NetConnection::sendRaw(): WARNING: sendto() failed with error WSAENOTSOCK."),
              0);
}

// Whoever makes this endpoint answer an address no datagram can go to makes every send fail: the
// log hears of it once a second, with the count of those held back.
TEST(NetConnectionTest, AFailingSendIsAWarningOnceASecond)
{
    NetTestEngine engine("connection-send-failure");
    NetConnection any(NetAddress(0u, 0));
    ASSERT_TRUE(any.isOpen());
    const size_t before = engine.logLines().size();
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < 1000; ++i) {
            sendText(any, "challenge", NetAddress(NetAddress::LOCALHOST, 0));
            engine.advance(0.0005);
        }
        any.flushFailureLines();
        engine.advance(0.6);
    }
    any.flushFailureLines();
    const auto lines = engine.logLines();
    const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
    const std::string warning = "NetConnection::sendRaw(): WARNING: sendto() failed with error WSAEINVAL.";
    EXPECT_EQ(added, (std::vector<std::string>{
                         warning, warning + " (999 more like it held back)", warning + " (999 more like it held back)",
                         "NetConnection::flushFailureLines(): 999 more failed sends held back in the "
                         "last second."}))
        << added.size() << " lines";
}

TEST(NetConnectionTest, CountsTrafficWithTwentyEightBytesOfHeaderPerDatagram)
{
    NetTestEngine engine("connection-count");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));
    sendText(a, "12345", b.address);
    sendText(a, "", b.address);
    EXPECT_NE(b.receive(), nullptr);
    EXPECT_NE(b.receive(), nullptr);
    const NetStats* out = a.getStats();
    EXPECT_EQ(out->packetsOut, 2);
    EXPECT_EQ(out->payloadOut, 5);
    EXPECT_EQ(out->bytesOut, 5 + 56);
    const NetStats* in = b.getStats();
    EXPECT_EQ(in->packetsIn, 2);
    EXPECT_EQ(in->payloadIn, 5);
    EXPECT_EQ(in->bytesIn, 5 + 56);
}

TEST(NetConnectionTest, KeepsTheLargestDatagramEachWayPerRecordAndInTheTotal)
{
    NetTestEngine engine("connection-largest");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));
    // Per second: the datagrams sent, and the largest payload each way that second.
    struct Second {
        std::vector<size_t> sizes;
        int32_t largest;
    };
    const Second seconds[] = {{{40, 700, 12}, 700}, {{300, 5}, 300}, {{}, 0}, {{1200}, 1200}};
    // Records open now; each second's datagrams go half a second into its record.
    a.getStats();
    b.getStats();
    engine.advance(0.5);
    for (const Second& second : seconds) {
        for (size_t size : second.sizes) {
            sendText(a, std::string(size, 'x'), b.address);
            ASSERT_NE(b.receive(), nullptr);
        }
        EXPECT_EQ(a.getStats()->largestOut, second.largest);
        EXPECT_EQ(b.getStats()->largestIn, second.largest);
        EXPECT_EQ(a.getStats()->largestIn, 0);
        engine.advance(1.0);
    }
    // The closed records' sum keeps the largest of them, not their sum.
    a.getStats();
    b.getStats();
    EXPECT_EQ(a.statsTotal.largestOut, 1200);
    EXPECT_EQ(b.statsTotal.largestIn, 1200);
    EXPECT_EQ(a.statsTotal.payloadOut, 40 + 700 + 12 + 300 + 5 + 1200);
    a.statsTotal.clear();
    EXPECT_EQ(a.statsTotal.largestOut, 0);
}

TEST(NetConnectionTest, RecordsArePerSecondContiguousAndKeptForTheWindow)
{
    NetTestEngine engine("connection-stats");
    NetConnection c(NetAddress(NetAddress::LOCALHOST, 0));
    engine.advance(2.0);
    NetStats* first = c.getStats();
    const double start = first->startTime;
    EXPECT_NEAR(start, 2.0, 0.01);
    EXPECT_DOUBLE_EQ(first->endTime, start + 1.0);
    EXPECT_EQ(c.getStats(), first) << "same second";
    first->packetsIn = 7;

    // Five quiet seconds later, each call closes one record and opens the next.
    engine.advance(5.5);
    for (int i = 1; i <= 5; ++i) {
        NetStats* s = c.getStats();
        EXPECT_DOUBLE_EQ(s->startTime, start + i);
        EXPECT_EQ(c.countHistory(), i + 1);
    }
    EXPECT_EQ(c.statsTotal.packetsIn, 7) << "the closed first record was added once";
    EXPECT_DOUBLE_EQ(c.getStats()->startTime, start + 5.0);

    // Long quiet: the history never keeps a record begun more than the window before the newest
    // one's end, though only one old record goes per call.
    engine.advance(30.0);
    for (int i = 0; i < 40; ++i) {
        NetStats* s = c.getStats();
        EXPECT_LE(c.countHistory(), 11);
        if (i >= 20) {
            EXPECT_GE(c.firstStats()->startTime, s->endTime - c.statsWindow - 1.0);
        }
    }
    EXPECT_EQ(c.countHistory(), 10) << "settled at ten records";
}

TEST(NetConnectionTest, GraphScalesToItsLargestValueAndNeedsTwoRecords)
{
    NetTestEngine engine("connection-graph");
    NetConnection c(NetAddress(NetAddress::LOCALHOST, 0));
    std::vector<Vertex> strip;
    float maxValue = 0.0f;
    c.getStats()->bytesIn = 100;
    EXPECT_FALSE(c.buildStatsGraph(&NetStats::bytesIn, 0, 100, 40, 0, strip, maxValue));
    EXPECT_TRUE(strip.empty());

    engine.advance(1.5);
    c.getStats()->bytesIn = 50;
    engine.advance(1.0);
    c.getStats();
    ASSERT_TRUE(c.buildStatsGraph(&NetStats::bytesIn, 10, 100, 50, 0, strip, maxValue));
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_FLOAT_EQ(maxValue, 100.0f);
    EXPECT_FLOAT_EQ(strip[0].x, 10.0f);
    EXPECT_FLOAT_EQ(strip[1].x, 30.0f);
    EXPECT_FLOAT_EQ(strip[2].x, 50.0f);
    EXPECT_FLOAT_EQ(strip[0].y, 80.0f) << "100 of a scale of 125";
    EXPECT_FLOAT_EQ(strip[1].y, 40.0f);
    EXPECT_FLOAT_EQ(strip[2].y, 0.0f);
    EXPECT_EQ(strip[0].color, 0xFFFFFF00u);

    ASSERT_TRUE(c.buildStatsGraph(&NetStats::resends, 0, 1, 1, 0, strip, maxValue));
    EXPECT_FLOAT_EQ(maxValue * 1.25f, 0.00125f) << "all zero";
}

TEST(NetConnectionTest, LossDropsLagHoldsBackAndSpreadReorders)
{
    NetTestEngine engine("connection-simulation");
    NetConnection a(NetAddress(NetAddress::LOCALHOST, 0));
    NetConnection b(NetAddress(NetAddress::LOCALHOST, 0));

    // One draw per datagram even with the simulation off.
    gameRandom.seed(42);
    sendText(a, "x", b.address);
    EXPECT_NE(b.receive(), nullptr);
    EXPECT_EQ(gameRandom.state, 42u * 214013u + 2531011u);

    b.simulatedLoss = 1.0;
    sendText(a, "lost", b.address);
    EXPECT_EQ(b.receive(), nullptr);
    EXPECT_EQ(b.getStats()->packetsLost, 1);

    // A lost datagram does not hold back the ones behind it. Pick a generator state whose next
    // draw loses a datagram at a loss of 0.5 and whose draw after that keeps one.
    b.simulatedLoss = 0.5;
    uint32_t seed = 0;
    for (;; ++seed) {
        GameRandom r;
        r.seed(seed);
        if (r.getF() < 0.5f && r.getF() >= 0.5f) break;
    }
    gameRandom.seed(seed);
    sendText(a, "dropped", b.address);
    sendText(a, "kept", b.address);
    EXPECT_EQ(textOf(b.receive()), "kept");
    EXPECT_EQ(b.getStats()->packetsLost, 2);
    b.simulatedLoss = 0.0;

    b.simulatedLag = 0.2;
    b.simulatedLagSpread = 0.1;
    for (int i = 0; i < 20; ++i)
        sendText(a, std::to_string(i), b.address);
    EXPECT_EQ(b.receive(), nullptr) << "not due yet";
    EXPECT_EQ(b.countSimulated(), 20);
    engine.advance(0.19);
    EXPECT_EQ(b.receive(), nullptr);
    std::vector<std::string> order;
    for (int step = 0; step < 12; ++step) {
        engine.advance(0.01);
        while (Packet* p = b.receive()) {
            order.push_back(textOf(p));
            EXPECT_NE(p, &b.receivePacket);
            delete p;
        }
    }
    EXPECT_EQ(order.size(), 20u);
    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i)
        sent.push_back(std::to_string(i));
    EXPECT_NE(order, sent) << "the spread reorders";
    std::sort(order.begin(), order.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(order, sent);

    // Duplication: every datagram twice.
    b.simulatedLag = b.simulatedLagSpread = 0.0;
    b.simulatedDuplication = 1.0;
    sendText(a, "twice", b.address);
    EXPECT_EQ(textOf(b.receive()), "twice");
    Packet* copy = b.receive();
    EXPECT_EQ(textOf(copy), "twice");
    delete copy;
    EXPECT_EQ(b.receive(), nullptr);
}

} // namespace
