// The keyed hash of connect tokens, against the reference vectors of SipHash-2-4 (key 00..0F,
// messages 00, 00 01, 00 01 02, ...).
#include "engine/core/text/SipHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Hashes prefixes of one counting message under a fixed key and compares them with published
// values. The lengths sit around the 8-byte words SipHash reads: 7 and 15 leave seven bytes over,
// 8 and 16 leave none, and 0 has no message byte at all.
TEST(SipHashTest, MatchesTheReferenceVectors)
{
    uint8_t keyBytes[16];
    for (int i = 0; i < 16; ++i)
        keyBytes[i] = static_cast<uint8_t>(i);
    SipHashKey key;
    // The copy takes the bytes in the machine's own order, so on a little-endian machine k0
    // becomes 0x0706050403020100.
    std::memcpy(&key.k0, keyBytes, 8);
    std::memcpy(&key.k1, keyBytes + 8, 8);
    uint8_t message[64];
    for (int i = 0; i < 64; ++i)
        message[i] = static_cast<uint8_t>(i);
    struct Row {
        size_t length;
        uint64_t hash;
    };
    const Row rows[] = {
        {0, 0x726fdb47dd0e0e31ull},  {1, 0x74f839c593dc67fdull},  {7, 0xab0200f58b01d137ull},
        {8, 0x93f5f5799a932462ull},  {15, 0xa129ca6149be45e5ull}, {16, 0x3f2acc7f57c29bdbull},
        {63, 0x958a324ceb064572ull},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sipHash24(key, message, row.length), row.hash) << row.length << " bytes";
    SipHashKey other = key;
    // One flipped bit in the second half of the key must be enough to change the hash.
    other.k1 ^= 1;
    EXPECT_NE(sipHash24(other, message, 15), sipHash24(key, message, 15)) << "another key, another hash";
}
