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

} // namespace
