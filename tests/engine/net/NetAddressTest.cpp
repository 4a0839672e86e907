// The address value of networking: the socket address's bytes, its text form and what makes
// two addresses the same endpoint.
#include "engine/net/NetAddress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(NetAddressTest, HoldsTheSocketAddressBytesInNetworkOrder)
{
    NetAddress a(0x7F000001, 23016);
    const uint8_t expected[16] = {0x02, 0x00, 0x59, 0xE8, 0x7F, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t bytes[16];
    std::memcpy(bytes, &a, sizeof bytes);
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    EXPECT_EQ(a.hostAddress(), 0x7F000001u);
    EXPECT_EQ(a.hostPort(), 23016);
}

TEST(NetAddressTest, TextFormShowsOctetsMostSignificantFirstThenThePort)
{
    struct Row {
        uint32_t address;
        uint16_t port;
        const char16_t* text;
    };
    const Row rows[] = {
        {0x7F000001, 23016, u"127.0.0.1:23016"},
        {0x01020304, 5, u"1.2.3.4:5"},
        {0x00000000, 0, u"0.0.0.0:0"},
        {0xFFFFFFFF, 65535, u"255.255.255.255:65535"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NetAddress(row.address, row.port).toString(), row.text);
}

TEST(NetAddressTest, SameEndpointNeedsAddressAndPort)
{
    NetAddress a(0x7F000001, 2);
    SocketAddressIPv4 raw = a;
    raw.zero[3] = 0x55; // filler bytes a peer's stack may leave behind
    EXPECT_TRUE(NetAddress(raw) == a);
    EXPECT_FALSE(NetAddress(0x7F000001, 3) == a);
    EXPECT_FALSE(NetAddress(0x7F000002, 2) == a);
}

TEST(NetAddressTest, TextsGiveHostAndPort)
{
    struct Row {
        const char16_t* text;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"1.2.3.4:5", u"1.2.3.4:5"},
        {u"1.2.3.4", u"1.2.3.4:0"},                // no colon: port 0
        {u"localhost:23016", u"127.0.0.1:23016"},  // no look-up
        {u"LocalHost:1", u"127.0.0.1:1"},          // the system's look-up, which knows it too
        {u"10.0.0.7:70000", u"10.0.0.7:4464"},     // truncated to 16 bits
        {u"10.0.0.7:-1", u"10.0.0.7:65535"},       // as the C library reads a number
        {u"10.0.0.7:23016abc", u"10.0.0.7:23016"}, // the number that begins the text
        {u"10.0.0.7:port", u"10.0.0.7:0"},         // none
        {u"10.0.0.7:1:2", u"10.0.0.7:1"},          // the first colon splits
        // Not found: localhost, and the port is not kept. The empty label makes the look-up fail
        // at once, without asking a name server (which may take seconds to answer or never does).
        {u"no-such..host.invalid:99", u"127.0.0.1:0"},
        {u"", u"127.0.0.1:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(N(row.text));
        NetAddress a{UString(row.text)};
        EXPECT_EQ(a.toString(), row.expected);
        EXPECT_EQ(a.family, 2);
    }
    EXPECT_EQ(NetAddress(80, u"localhost").toString(), u"127.0.0.1:80");
    NetAddress b(0x01020304, 9);
    b.setBoth(7, u"9.8.7.6");
    EXPECT_EQ(b.toString(), u"9.8.7.6:7");
    EXPECT_EQ(static_cast<const void*>(b.getSockAddr()), static_cast<const void*>(&b));
}

TEST(NetAddressTest, ScopeTellsWhereADatagramWouldGo)
{
    struct Row {
        uint32_t address;
        uint16_t port;
        NetAddress::Scope scope;
    };
    const Row rows[] = {
        {0x08080808, 53, NetAddress::SCOPE_PUBLIC},
        {0x01020304, 5, NetAddress::SCOPE_PUBLIC},
        {0x01020304, 0, NetAddress::SCOPE_NONE},
        {0x00000000, 9, NetAddress::SCOPE_NONE},
        {0x00FFFFFF, 9, NetAddress::SCOPE_NONE},
        {0x7F000001, 9, NetAddress::SCOPE_LOOPBACK},
        {0x7FFFFFFF, 9, NetAddress::SCOPE_LOOPBACK},
        {0x0A000001, 9, NetAddress::SCOPE_PRIVATE},
        {0xAC100001, 9, NetAddress::SCOPE_PRIVATE},
        {0xAC1FFFFF, 9, NetAddress::SCOPE_PRIVATE},
        {0xAC200000, 9, NetAddress::SCOPE_PUBLIC},
        {0xAC0FFFFF, 9, NetAddress::SCOPE_PUBLIC},
        {0xC0A80101, 9, NetAddress::SCOPE_PRIVATE},
        {0x64400001, 9, NetAddress::SCOPE_PRIVATE},
        {0x64800000, 9, NetAddress::SCOPE_PUBLIC},
        {0xA9FE0001, 9, NetAddress::SCOPE_PRIVATE},
        {0xC0000201, 9, NetAddress::SCOPE_NONE},
        {0xC6336401, 9, NetAddress::SCOPE_NONE},
        {0xCB007101, 9, NetAddress::SCOPE_NONE},
        {0xC6120001, 9, NetAddress::SCOPE_NONE},
        {0xC6140000, 9, NetAddress::SCOPE_PUBLIC},
        {0xE0000001, 9, NetAddress::SCOPE_NONE},
        {0xEFFFFFFA, 1900, NetAddress::SCOPE_NONE},
        {0xF0000001, 9, NetAddress::SCOPE_NONE},
        {NetAddress::BROADCAST, 23016, NetAddress::SCOPE_NONE},
        {0xDFFFFFFF, 9, NetAddress::SCOPE_PUBLIC},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NetAddress(row.address, row.port).scope(), row.scope)
            << N(NetAddress(row.address, row.port).toString());
}

} // namespace
