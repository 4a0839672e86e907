// MD5 as RFC 1321 defines it: 64-byte blocks, four rounds, little-endian words.
#include "engine/core/text/Md5.h"

#include <cstring>

namespace
{

// Computes 16-byte MD5 digests over data that may arrive in pieces. update() counts the bits,
// gathers bytes in a 64-byte buffer and passes full blocks to transform(), which folds them into
// the four state words. final() sends padding and length through update() as well, then writes the
// state out. The bit count also tells how full the buffer is, so the two must stay in step. An
// object serves one message, as final() does not reset it.
constexpr uint32_t SINES[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int SHIFTS[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

// n must lie in 1 to 31, since a shift by 32 is undefined; SHIFTS holds 4 to 23.
uint32_t rotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

Md5::Md5()
{
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    std::memset(buffer, 0, sizeof buffer);
}

void Md5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    // Built byte by byte, so host byte order and alignment do not matter: 01 02 03 04 gives
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each round mixes with its own function and visits all 16 words once in its own order;
        // the second starts with words 1, 6, 11.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Computed before the rotation of the variables because it needs the old a and b. Sums
        // wrap modulo 2^32.
        uint32_t next = b + rotateLeft(a + f + SINES[i] + x[g], SHIFTS[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the earlier state chains the blocks, so their order matters.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5::update(const void* bytes, long length)
{
    if (length < 1 || !bytes) return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    size_t n = static_cast<size_t>(length);
    // Bytes already buffered, taken before the count grows: after 70 bytes, 70 & 63 = 6.
    size_t used = (bitCountLow >> 3) & 63;
    uint64_t bits = (static_cast<uint64_t>(bitCountHigh) << 32 | bitCountLow) + (static_cast<uint64_t>(n) << 3);
    bitCountLow = static_cast<uint32_t>(bits);
    bitCountHigh = static_cast<uint32_t>(bits >> 32);
    if (used) {
        size_t room = 64 - used;
        // Filling the buffer exactly goes on to transform(), so it is never left full. With 60
        // bytes held and 10 arriving, 4 complete the block and 6 are kept.
        if (n < room) {
            std::memcpy(buffer + used, in, n);
            return;
        }
        std::memcpy(buffer + used, in, room);
        transform(buffer);
        in += room;
        n -= room;
    }
    for (; n >= 64; n -= 64, in += 64)
        transform(in);
    std::memcpy(buffer, in, n);
}

void Md5::final(uint8_t digest[16])
{
    // The length is saved first because update() counts the padding too.
    uint8_t length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<uint8_t>(bitCountLow >> (8 * i));
        length[4 + i] = static_cast<uint8_t>(bitCountHigh >> (8 * i));
    }
    size_t used = (bitCountLow >> 3) & 63;
    static const uint8_t PADDING[64] = {0x80};
    // Pads to 56 bytes modulo 64, leaving room for the length: 3 bytes used need 53, 55 need 1,
    // and 56 need a full 64.
    update(PADDING, static_cast<long>(used < 56 ? 56 - used : 120 - used));
    // These 8 bytes complete the last block, so update() transforms it before the state is read.
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<uint8_t>(state[i] >> (8 * j));
}

// A null pointer or a length below 1 gives the digest of the empty message.
void md5Digest(const void* bytes, long length, uint8_t digest[16])
{
    Md5 md5;
    md5.update(bytes, length);
    md5.final(digest);
}

// Equals the digest of the key's four bytes, lowest first, followed by the data. The fixed order
// gives the same result on every host.
void md5DigestPrefixed(uint32_t key, const void* bytes, long length, uint8_t digest[16])
{
    uint8_t prefix[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                         static_cast<uint8_t>(key >> 24)};
    Md5 md5;
    md5.update(prefix, 4);
    md5.update(bytes, length);
    md5.final(digest);
}

bool md5Equal(const uint8_t a[16], const uint8_t b[16])
{
    return std::memcmp(a, b, 16) == 0;
}
