// SecureInt: the plain value never sits in memory, and it travels as a plain signed varint.
#include "engine/core/text/SecureInt.h"

#include "engine/core/stream/Packet.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SecureIntTest, HoldsTheValueMaskedAndRemasksOnChange)
{
    SecureInt a(1234567);
    uint32_t words[2];
    std::memcpy(words, &a, sizeof(words));
    EXPECT_EQ(a.get(), 1234567);
    EXPECT_EQ(words[0] ^ words[1], 1234567u);
    EXPECT_NE(words[0], 1234567u);
    a.add(-1234568);
    EXPECT_EQ(a.get(), -1);
    uint32_t after[2];
    std::memcpy(after, &a, sizeof(after));
    EXPECT_NE(after[1], words[1]);

    SecureInt top(0x7FFFFFFF);
    top.add(1); // wraps instead of overflowing
    EXPECT_EQ(top.get(), static_cast<int32_t>(0x80000000u));
}

TEST(SecureIntTest, TravelsAsSignedVarInt)
{
    Packet p(0, 16);
    SecureInt lives(-100);
    lives.netSerialize(p);
    ASSERT_EQ(p.getLength(), 2);
    EXPECT_EQ(p.data()[0], 0xE4);
    EXPECT_EQ(p.data()[1], 0x01);
    p.rewindToRead();
    SecureInt back;
    back.netSerialize(p);
    EXPECT_EQ(back.get(), -100);
}
