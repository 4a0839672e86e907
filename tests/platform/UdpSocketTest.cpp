// Datagram sockets on the system's calls: error numbers in Winsock's numbering and in the system's
// words, a socket set up as the network layer sets it up, a port in use, an empty receive, the send
// buffer and its queue, and host look-up.
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>

namespace
{

using namespace platform;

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
