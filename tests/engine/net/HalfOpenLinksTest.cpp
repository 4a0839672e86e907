// The links a server accepted that nobody opened yet: found by their address, port and endpoint,
// ended in the order they were accepted, and none taking another's place when the table is full.
#include "engine/net/HalfOpenLinks.h"

#include <gtest/gtest.h>

namespace
{

const SipHashKey KEY{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};

NetAddress endpoint(uint32_t i)
{
    return NetAddress(0x0A140000u + (i >> 4), static_cast<uint16_t>(2000 + (i & 15)));
}

TEST(HalfOpenLinksTest, AFullTableTakesNoMoreAndEndsNoneOfItsLinks)
{
    HalfOpenLinks links(KEY);
    auto* const network = reinterpret_cast<NetConnection*>(0x10);
    auto* const own = reinterpret_cast<NetConnection*>(0x20);
    for (uint32_t i = 0; i < HalfOpenLinks::MOST; ++i)
        ASSERT_NE(links.add(endpoint(i), network, 0.001 * i), nullptr) << i;
    EXPECT_EQ(links.size(), HalfOpenLinks::MOST);
    EXPECT_EQ(links.add(endpoint(HalfOpenLinks::MOST), network, 100.0), nullptr) << "full, however late it asks";
    for (uint32_t i = 0; i < HalfOpenLinks::MOST; ++i) {
        const HalfOpenLinks::Link* link = links.find(endpoint(i), network);
        ASSERT_NE(link, nullptr) << i;
        EXPECT_EQ(link->address, endpoint(i));
    }
    // The same address and port on another endpoint is somebody else.
    EXPECT_EQ(links.find(endpoint(0), own), nullptr);
    // One ends: there is room for one more, which ends last.
    links.remove(links.find(endpoint(7), network));
    EXPECT_EQ(links.find(endpoint(7), network), nullptr);
    ASSERT_NE(links.add(endpoint(0), own, 5.0), nullptr);
    EXPECT_EQ(links.add(endpoint(7), network, 5.0), nullptr);
    EXPECT_EQ(links.oldest()->address, endpoint(0));
    EXPECT_EQ(links.oldest()->via, network);
}

TEST(HalfOpenLinksTest, LinksEndInTheOrderTheirTimeToOpenStarted)
{
    HalfOpenLinks links(KEY);
    auto* const via = reinterpret_cast<NetConnection*>(0x10);
    for (uint32_t i = 0; i < 3; ++i)
        links.add(endpoint(i), via, double(i));
    // The first one's time starts again: it ends after the others.
    links.renew(links.find(endpoint(0), via), 10.0);
    for (const uint32_t expected : {1u, 2u, 0u}) {
        HalfOpenLinks::Link* oldest = links.oldest();
        ASSERT_NE(oldest, nullptr);
        EXPECT_EQ(oldest->address, endpoint(expected));
        links.remove(oldest);
    }
    EXPECT_EQ(links.oldest(), nullptr);
    EXPECT_EQ(links.size(), 0u);
}

} // namespace
