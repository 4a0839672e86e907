// MD5 digests (RFC 1321): they seal checked blobs and saved games and sign the network
// wizard's connection test. Only integrity against accidents, not a defence against forgery.
#pragma once

#include <cstddef>
#include <cstdint>

class Md5
{
public:
    Md5();
    void update(const void* bytes, long length);
    // Pads, writes the 16-byte digest and leaves the context spent.
    void final(uint8_t digest[16]);

    uint32_t bitCountLow = 0;
    uint32_t bitCountHigh = 0;
    uint32_t state[4];
    uint8_t buffer[64];

private:
    void transform(const uint8_t block[64]);
};

void md5Digest(const void* bytes, long length, uint8_t digest[16]);
// The MD5 of the key's 4 little-endian bytes followed by the buffer, as one message.
void md5DigestPrefixed(uint32_t key, const void* bytes, long length, uint8_t digest[16]);
bool md5Equal(const uint8_t a[16], const uint8_t b[16]);
