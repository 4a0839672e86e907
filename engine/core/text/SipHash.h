// SipHash-2-4: a keyed 64-bit hash for short inputs. It serves where a value must prove that this
// process made it (the connect tokens of the datagram host) without any state being kept: nobody
// without the 128-bit key can compute or forge a hash.
#pragma once

#include <cstddef>
#include <cstdint>

struct SipHashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};

// The hash of `length` bytes; the key's halves are the little-endian reading of its 16 bytes.
uint64_t sipHash24(const SipHashKey& key, const void* data, size_t length);
