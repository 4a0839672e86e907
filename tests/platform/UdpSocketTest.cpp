// Datagram sockets on the system's calls: error numbers in Winsock's numbering and in the system's
// words, a socket set up as the network layer sets it up, a port in use, an empty receive, batch
// reads and sends (each datagram's sender, length and destination, a broadcast's among them in a
// private network namespace), the send buffer and its queue (also with datagrams waiting for a
// neighbour's address, in a private namespace where the system allows one), and host look-up.
#include "platform/UdpSocket.h"

#include "PrivateNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace
{

using namespace platform;
using privatenetwork::RouteSocket;
using privatenetwork::runInPrivateNetwork;

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

TEST(UdpSocketTest, ErrorNumbersTakeWinsockCodes)
{
    struct Row {
        int errnoValue;
        int32_t code;
    };
    const Row rows[] = {
        {EAGAIN, 10035},   {EWOULDBLOCK, 10035}, {EADDRINUSE, 10048},   {ECONNRESET, 10054},      {EACCES, 10013},
        {EMSGSIZE, 10040}, {ENOTSOCK, 10038},    {EHOSTUNREACH, 10065}, {ENOENT, 20000 + ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errnoValue);
        EXPECT_EQ(socketErrorCode(row.errnoValue), row.code);
    }
}

// What a player reads: the system's own words, whichever number of a shared code is asked for.
TEST(UdpSocketTest, CodesReadInTheSystemsWords)
{
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {10048, "Address already in use"},
        {10013, "Permission denied"},
        {10035, "Resource temporarily unavailable"},
        {20000 + ENOENT, "No such file or directory"},
        {12345, "socket error 12345"},
        {20000, "socket error 20000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(socketErrorText(row.code), row.text);
    }
}

TEST(UdpSocketTest, SetUpBindSendReceiveAndAPortInUse)
{
    UdpSocket a, b;
    ASSERT_EQ(a.open(), 0);
    EXPECT_EQ(a.setNonBlocking(), 0);
    EXPECT_EQ(a.setReceiveBufferSize(0x40000), 0);
    EXPECT_EQ(a.setBroadcast(true), 0);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(a.bind(&any), 0);
    sockaddr_in bound{};
    ASSERT_EQ(a.localAddress(&bound), 0);
    EXPECT_NE(bound.sin_port, 0);

    char buffer[64];
    int32_t length = -1;
    sockaddr_in from{};
    EXPECT_EQ(a.receiveFrom(buffer, sizeof buffer, length, &from), SOCKET_WOULD_BLOCK) << "nothing waiting";

    ASSERT_EQ(b.open(), 0);
    EXPECT_EQ(b.bind(&bound), 10048) << "in use";
    sockaddr_in other = loopback(0);
    ASSERT_EQ(b.bind(&other), 0);
    EXPECT_EQ(b.sendTo("abc", 3, &bound), 0);
    int32_t code = SOCKET_WOULD_BLOCK;
    for (int i = 0; i < 100 && code == SOCKET_WOULD_BLOCK; ++i)
        code = a.receiveFrom(buffer, sizeof buffer, length, &from);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    sockaddr_in bBound{};
    b.localAddress(&bBound);
    EXPECT_EQ(from.sin_port, bBound.sin_port);

    a.close();
    EXPECT_FALSE(a.isOpen());
}

// A datagram sent from another of this machine's addresses (any of 127.0.0.0/8 is) arrives from
// that address and the socket's port; one not this machine's is refused.
TEST(UdpSocketTest, SendsFromAChosenAddressOfThisMachine)
{
    UdpSocket a, b;
    ASSERT_EQ(a.open(), 0);
    ASSERT_EQ(a.setNonBlocking(), 0);
    sockaddr_in bound = loopback(0);
    ASSERT_EQ(a.bind(&bound), 0);
    ASSERT_EQ(a.localAddress(&bound), 0);
    ASSERT_EQ(b.open(), 0);
    sockaddr_in bBound = loopback(0);
    bBound.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(b.bind(&bBound), 0);
    ASSERT_EQ(b.localAddress(&bBound), 0);

    const uint32_t sources[] = {0x7F090807, 0x7F000001, 0x7F64FFFE};
    for (const uint32_t source : sources) {
        SCOPED_TRACE(source);
        ASSERT_EQ(b.sendToFrom("xyz", 3, &bound, htonl(source)), 0);
        char buffer[16];
        int32_t length = -1;
        sockaddr_in from{};
        int32_t code = SOCKET_WOULD_BLOCK;
        for (int i = 0; i < 100 && code == SOCKET_WOULD_BLOCK; ++i)
            code = a.receiveFrom(buffer, sizeof buffer, length, &from);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(length, 3);
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), source);
        EXPECT_EQ(from.sin_port, bBound.sin_port);
    }
    // 198.51.100.0/24 is kept for documentation: no machine holds it.
    EXPECT_NE(b.sendToFrom("xyz", 3, &bound, htonl(0xC6336401)), 0);
}

// The send buffer: granted at least as asked, and its queue read, none while nothing waits (a sent
// datagram to loopback leaves the buffer at once); a closed socket knows nothing.
TEST(UdpSocketTest, SendBufferAndItsQueue)
{
    UdpSocket a, b;
    EXPECT_EQ(a.queuedSendBytes(), -1) << "closed";
    ASSERT_EQ(a.open(), 0);
    EXPECT_EQ(a.setSendBufferSize(0x10000), 0);
    EXPECT_GE(a.sendBufferSize(), 0x10000);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(a.bind(&any), 0);
    EXPECT_EQ(a.queuedSendBytes(), 0);
    ASSERT_EQ(b.open(), 0);
    sockaddr_in other = loopback(0);
    ASSERT_EQ(b.bind(&other), 0);
    ASSERT_EQ(b.localAddress(&other), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.sendTo("abcdefgh", 8, &other), 0);
    EXPECT_EQ(a.queuedSendBytes(), 0) << "passed on at once";
}

// A socket bound to 127.0.0.1 at a port the system chooses, non-blocking; its address in `bound`.
void openOnLoopback(UdpSocket& s, sockaddr_in& bound)
{
    ASSERT_EQ(s.open(), 0);
    ASSERT_EQ(s.setNonBlocking(), 0);
    bound = loopback(0);
    ASSERT_EQ(s.bind(&bound), 0);
    ASSERT_EQ(s.localAddress(&bound), 0);
}

// What a batch read found, one datagram a line: its sender's port, destination and bytes.
struct Read {
    uint16_t port;
    uint32_t destination;
    bool bTruncated;
    std::string bytes;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r)
{
    return out << "{port " << r.port << ", to " << std::hex << r.destination << std::dec
               << (r.bTruncated ? ", truncated" : "") << ", \"" << r.bytes << "\"}";
}

// Reads in batches of `count` until nothing waits (a datagram to loopback is there as soon as its
// send returns); the batch sizes seen go to `batches`.
std::vector<Read> readAll(UdpSocket& s, int32_t slotBytes, int32_t count, std::vector<int32_t>* batches = nullptr)
{
    std::vector<uint8_t> slots(static_cast<size_t>(slotBytes) * static_cast<size_t>(count));
    std::vector<ReceivedDatagram> got(static_cast<size_t>(count));
    std::vector<Read> reads;
    for (;;) {
        int32_t received = -1;
        EXPECT_EQ(s.receiveBatch(slots.data(), slotBytes, got.data(), count, received), 0);
        if (received <= 0) break;
        if (batches) batches->push_back(received);
        for (int32_t i = 0; i < received; ++i) {
            sockaddr_in from;
            std::memcpy(&from, got[i].sender, sizeof from);
            EXPECT_EQ(from.sin_family, AF_INET);
            const char* at = reinterpret_cast<const char*>(slots.data()) + static_cast<size_t>(i) * slotBytes;
            reads.push_back(Read{ntohs(from.sin_port), ntohl(got[i].destination), got[i].bTruncated,
                                 std::string(at, static_cast<size_t>(got[i].length))});
        }
    }
    return reads;
}

// Datagrams from two senders read in batches of three: in the order sent, each with its sender,
// its length (an empty one too) and the address it was sent to; one longer than a slot comes cut
// to the slot and says so. A socket that did not ask for destinations reads them as 0.
TEST(UdpSocketTest, BatchReadTakesDatagramsInOrderWithSendersLengthsAndDestinations)
{
    UdpSocket receiver, plain, first, second;
    sockaddr_in to{}, plainTo{}, firstAt{}, secondAt{};
    openOnLoopback(receiver, to);
    openOnLoopback(plain, plainTo);
    openOnLoopback(first, firstAt);
    openOnLoopback(second, secondAt);
    ASSERT_EQ(receiver.setReceiveDestination(true), 0);
    const uint16_t one = ntohs(firstAt.sin_port), two = ntohs(secondAt.sin_port);

    struct Row {
        UdpSocket* from;
        std::string bytes;
        Read expected;
    };
    const std::string longer(40, 'L');
    const Row rows[] = {
        {&first, "alpha", {one, 0x7F000001u, false, "alpha"}},
        {&second, "b", {two, 0x7F000001u, false, "b"}},
        {&first, "", {one, 0x7F000001u, false, ""}},
        {&second, longer, {two, 0x7F000001u, true, longer.substr(0, 16)}},
        {&first, "exactly sixteen!", {one, 0x7F000001u, false, "exactly sixteen!"}},
        {&second, "last", {two, 0x7F000001u, false, "last"}},
        {&first, "seventh", {one, 0x7F000001u, false, "seventh"}},
    };
    std::vector<Read> expected;
    for (const Row& row : rows) {
        ASSERT_EQ(row.from->sendTo(row.bytes.data(), static_cast<int32_t>(row.bytes.size()), &to), 0);
        ASSERT_EQ(first.sendTo(row.bytes.data(), static_cast<int32_t>(row.bytes.size()), &plainTo), 0);
        expected.push_back(row.expected);
    }
    std::vector<int32_t> batches;
    EXPECT_EQ(readAll(receiver, 16, 3, &batches), expected);
    EXPECT_EQ(batches, (std::vector<int32_t>{3, 3, 1}));

    const std::vector<Read> plainReads = readAll(plain, 64, UdpSocket::MAX_BATCH);
    ASSERT_EQ(plainReads.size(), std::size(rows));
    for (size_t i = 0; i < plainReads.size(); ++i) {
        EXPECT_EQ(plainReads[i].destination, 0u) << i;
        EXPECT_EQ(plainReads[i].bytes, rows[i].bytes) << i;
        EXPECT_FALSE(plainReads[i].bTruncated) << i;
    }

    int32_t received = -1;
    ReceivedDatagram none[1];
    uint8_t slot[8];
    EXPECT_EQ(receiver.receiveBatch(slot, sizeof slot, none, 1, received), 0) << "nothing waits";
    EXPECT_EQ(received, 0);
}

// A batch send delivers every datagram in order, across the system calls it takes; a datagram the
// system refuses (to port 0, or longer than any datagram may be) is skipped with its error code,
// and those after it still go.
TEST(UdpSocketTest, BatchSendDeliversInOrderAndARefusedDatagramStopsNothing)
{
    UdpSocket sender, receiver;
    sockaddr_in from{}, to{};
    openOnLoopback(sender, from);
    openOnLoopback(receiver, to);
    sockaddr_in portZero = loopback(0);
    const std::vector<uint8_t> tooLong(70000, 0x55);

    constexpr int32_t COUNT = 2 * UdpSocket::MAX_BATCH + 7;
    // Refused ones at the start, at the first call's end and the second's start, and at the end.
    struct Refused {
        int32_t index;
        bool bTooLong;
        int32_t code;
    };
    const Refused refused[] = {{0, false, 10022},
                               {UdpSocket::MAX_BATCH - 1, true, 10040},
                               {UdpSocket::MAX_BATCH, false, 10022},
                               {COUNT - 1, true, 10040}};
    std::vector<std::string> texts;
    std::vector<OutgoingDatagram> datagrams;
    for (int32_t i = 0; i < COUNT; ++i)
        texts.push_back("datagram " + std::to_string(i));
    for (int32_t i = 0; i < COUNT; ++i)
        datagrams.push_back(OutgoingDatagram{texts[i].data(), static_cast<int32_t>(texts[i].size()), &to});
    std::vector<int32_t> expectedCodes(COUNT, 0);
    for (const Refused& r : refused) {
        if (r.bTooLong)
            datagrams[r.index] = OutgoingDatagram{tooLong.data(), static_cast<int32_t>(tooLong.size()), &to};
        else
            datagrams[r.index].to = &portZero;
        expectedCodes[r.index] = r.code;
    }
    std::vector<int32_t> codes(COUNT, -1);
    EXPECT_EQ(sender.sendBatch(datagrams.data(), COUNT, codes.data()), COUNT - int32_t(std::size(refused)));
    EXPECT_EQ(codes, expectedCodes);

    std::vector<std::string> expected;
    for (int32_t i = 0; i < COUNT; ++i)
        if (expectedCodes[i] == 0) expected.push_back(texts[i]);
    std::vector<std::string> got;
    for (const Read& r : readAll(receiver, 64, UdpSocket::MAX_BATCH)) {
        EXPECT_EQ(r.port, ntohs(from.sin_port));
        got.push_back(r.bytes);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(sender.sendBatch(datagrams.data(), 0, codes.data()), 0) << "nothing to send";
}

// The destination tells a broadcast to a network of this machine's from a datagram sent to one of
// its addresses: the host answers a search broadcast and a datagram to it alone differently. Done
// in a private network namespace on a pair of virtual devices (skipped where the system allows
// none), so that no broadcast reaches the machine's own network.
TEST(UdpSocketTest, DestinationTellsABroadcastFromADatagramToThisMachine)
{
    // 198.51.100.0/24 is kept for documentation: no machine anywhere holds it.
    const uint32_t own = 0xC6336401, broadcast = 0xC63364FF;
    std::string skip, failure;
    std::vector<Read> reads;
    uint16_t senderPort = 0;
    const std::string noNamespace = runInPrivateNetwork([&] {
        RouteSocket route;
        if (const int e = route.addVethPair("kz5near", "kz5far")) {
            skip = "no virtual Ethernet pair in a private namespace: " + socketErrorText(socketErrorCode(e));
            return;
        }
        int e = route.setUp("lo", true);
        if (!e) e = route.addAddress("kz5near", own, 24);
        if (!e) e = route.setUp("kz5far", true);
        if (!e) e = route.setUp("kz5near", true);
        if (e) {
            failure = "setting up the devices: " + socketErrorText(socketErrorCode(e));
            return;
        }
        UdpSocket receiver, sender;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (receiver.open() || receiver.setNonBlocking() || receiver.setReceiveDestination(true) ||
            receiver.bind(&any) || receiver.localAddress(&any) || sender.open() || sender.setBroadcast(true)) {
            failure = "no sockets in the namespace";
            return;
        }
        for (const uint32_t to : {0x7F000001u, broadcast, own}) {
            sockaddr_in a = any;
            a.sin_addr.s_addr = htonl(to);
            if (const int32_t code = sender.sendTo("hello", 5, &a)) failure += " send: " + socketErrorText(code);
        }
        sockaddr_in from{};
        sender.localAddress(&from);
        senderPort = ntohs(from.sin_port);
        // The broadcast comes back through the device's own loop, perhaps after the call returned.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (reads.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
            const std::vector<Read> more = readAll(receiver, 16, 4);
            reads.insert(reads.end(), more.begin(), more.end());
            if (reads.size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    if (!noNamespace.empty()) GTEST_SKIP() << noNamespace;
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_EQ(failure, "");
    std::sort(reads.begin(), reads.end(), [](const Read& a, const Read& b) { return a.destination < b.destination; });
    EXPECT_EQ(reads, (std::vector<Read>{{senderPort, 0x7F000001u, false, "hello"},
                                        {senderPort, own, false, "hello"},
                                        {senderPort, broadcast, false, "hello"}}));
}

// A datagram to a neighbour on the link whose address is not yet resolved waits in the sender's
// send buffer, and the queue read sees it there; when the neighbour is given up (here: its link
// goes down) the datagram is dropped and the queue is empty again. Done in a private network
// namespace of a thread of its own, on a pair of virtual devices whose far end answers nobody, so
// that the machine's own network is never touched; skipped where the system allows no namespace
// or no such devices.
TEST(UdpSocketTest, QueueHoldsDatagramsWaitingForANeighboursAddress)
{
    struct Outcome {
        std::string skip;
        std::string failure;
        int32_t idle = -1, waiting = -1, dropped = -1;
    } out;
    const std::string noNamespace = runInPrivateNetwork([&out] {
        RouteSocket route;
        if (const int e = route.addVethPair("kz5near", "kz5far")) {
            out.skip = "no virtual Ethernet pair in a private namespace: " + socketErrorText(socketErrorCode(e));
            return;
        }
        // 198.51.100.0/24 is kept for documentation: no machine anywhere holds it.
        const uint32_t own = 0xC6336401, neighbour = 0xC6336402;
        int e = route.addAddress("kz5near", own, 24);
        if (!e) e = route.setUp("kz5far", true);
        if (!e) e = route.setUp("kz5near", true);
        if (e) {
            out.failure = "setting up the devices: " + socketErrorText(socketErrorCode(e));
            return;
        }
        UdpSocket s;
        if (s.open() != 0 || s.setNonBlocking() != 0) {
            out.failure = "no socket in the namespace";
            return;
        }
        out.idle = s.queuedSendBytes();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        to.sin_addr.s_addr = htonl(neighbour);
        for (int i = 0; i < 4; ++i)
            if (s.sendTo("a datagram that waits", 21, &to) != 0) out.failure = "a send failed";
        out.waiting = s.queuedSendBytes();
        route.setUp("kz5near", false);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((out.dropped = s.queuedSendBytes()) != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    if (!noNamespace.empty()) GTEST_SKIP() << noNamespace;
    if (!out.skip.empty()) GTEST_SKIP() << out.skip;
    ASSERT_EQ(out.failure, "");
    EXPECT_EQ(out.idle, 0);
    EXPECT_GE(out.waiting, 4 * 21) << "four datagrams wait for the neighbour's address, with their bookkeeping";
    EXPECT_EQ(out.dropped, 0) << "dropped with the link";
}

TEST(UdpSocketTest, ResolvesNamesAndDottedNumbers)
{
    uint32_t address = 0;
    ASSERT_TRUE(resolveHostIPv4("1.2.3.4", address));
    EXPECT_EQ(ntohl(address), 0x01020304u);
    ASSERT_TRUE(resolveHostIPv4("localhost", address));
    EXPECT_EQ(ntohl(address), 0x7F000001u);
    // A name the resolver refuses at once (an empty label): no name server is asked, which may
    // take seconds to answer or never does.
    EXPECT_FALSE(resolveHostIPv4("no-such..host.invalid", address));
}

} // namespace
