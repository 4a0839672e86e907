// SipHash-2-4: two compression rounds per 8-byte word, four finalization rounds.
#include "engine/core/text/SipHash.h"

namespace
{

// Hashes a byte run under a 128-bit key: the key is mixed into four state words, compress folds in
// the input eight bytes at a time, a last word carries the leftover bytes and the length, and four
// closing rounds stir the state before it is XORed down to 64 bits.
inline uint64_t rotl(uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

struct State {
    uint64_t v0, v1, v2, v3;
    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void compress(uint64_t m)
    {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

inline uint64_t readLittleEndian(const uint8_t* p, size_t n)
{
    uint64_t w = 0;
    for (size_t i = 0; i < n; ++i)
        w |= static_cast<uint64_t>(p[i]) << (8 * i);
    return w;
}

} // namespace

uint64_t sipHash24(const SipHashKey& key, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    State s{0x736f6d6570736575ull ^ key.k0, 0x646f72616e646f6dull ^ key.k1, 0x6c7967656e657261ull ^ key.k0,
            0x7465646279746573ull ^ key.k1};
    const size_t whole = length - length % 8;
    for (size_t i = 0; i < whole; i += 8)
        s.compress(readLittleEndian(bytes + i, 8));
    // This word is folded in even when no bytes are left over. For length 11, bytes 8 to 10 fill
    // its low three bytes and 0x0B its top one.
    s.compress(readLittleEndian(bytes + whole, length - whole) | static_cast<uint64_t>(length & 0xFF) << 56);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
