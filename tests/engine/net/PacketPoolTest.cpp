// The spare packets of a datagram host: a packet given back is handed out again, empty and with a
// clean header, and no more spares are kept than the bound, whatever is given back.
#include "engine/net/PacketPool.h"

#include "support/NetHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(PacketPoolTest, GivenBackPacketsComeAgainEmptyWithACleanHeader)
{
    testsupport::NetTestEngine engine("packetpool");
    PacketPool pool(64, 4);
    Packet* p = pool.take();
    ASSERT_EQ(p->capacity, 64);
    uint8_t bytes[40] = {1, 2, 3};
    p->doBytes(bytes, 40);
    p->rewindToRead();
    uint32_t past = 0;
    p->doBytes(bytes, 40);
    p->doInt32(past);
    ASSERT_TRUE(p->hasReadError());
    p->sequence = 7;
    p->bMoreFragments = true;
    p->time = 3.0;
    p->address.setHostPort(99);
    p->bFromFile = true;
    p->flags = PACKET_OBJECTS;
    pool.give(p);
    EXPECT_EQ(pool.countSpare(), 1);

    Packet* again = pool.take();
    EXPECT_EQ(again, p) << "the spare, not a new packet";
    EXPECT_EQ(pool.countMade(), 1);
    EXPECT_EQ(pool.countSpare(), 0);
    EXPECT_TRUE(again->isWriting());
    EXPECT_EQ(again->getLength(), 0);
    EXPECT_FALSE(again->hasReadError());
    EXPECT_EQ(again->readErrorOffset, -1);
    EXPECT_EQ(again->sequence, -1);
    EXPECT_FALSE(again->bMoreFragments);
    EXPECT_EQ(again->time, 0.0);
    EXPECT_EQ(again->address.hostPort(), 0);
    EXPECT_FALSE(again->bFromFile);
    EXPECT_EQ(again->flags, PACKET_NETWORK);
    EXPECT_EQ(again->sender, nullptr);
    pool.give(again);
}

TEST(PacketPoolTest, KeepsNoMoreSparesThanItsBoundAndNoneOfAnotherCapacity)
{
    testsupport::NetTestEngine engine("packetpool");
    PacketPool pool(64, 4);
    // Packets in a list, as a host's queues hold them: giving one back takes it out.
    ZeqBase queue;
    for (int i = 0; i < 100; ++i)
        queue.addChild(pool.take());
    EXPECT_EQ(pool.countMade(), 100);
    while (auto* p = static_cast<Packet*>(queue.getFirstChild()))
        pool.give(p);
    EXPECT_EQ(pool.countSpare(), 4);
    pool.give(new Packet(PACKET_NETWORK, 65));
    pool.give(nullptr);
    EXPECT_EQ(pool.countSpare(), 4);
    std::vector<Packet*> taken;
    for (int i = 0; i < 6; ++i)
        taken.push_back(pool.take());
    EXPECT_EQ(pool.countMade(), 102) << "four spares, then two new ones";
    for (Packet* p : taken)
        EXPECT_EQ(p->capacity, 64);
    for (Packet* p : taken)
        pool.give(p);
    EXPECT_EQ(pool.countSpare(), 4);
}

} // namespace
