// CRC-32 through zlib, which computes exactly this checksum.
#include "engine/core/stream/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

uint32_t crc32(const void* data, size_t count, uint32_t previous)
{
    const auto* p = static_cast<const Bytef*>(data);
    uLong c = previous;
    // zlib takes at most a uInt of bytes per call.
    while (count > 0) {
        size_t chunk = std::min<size_t>(count, std::numeric_limits<uInt>::max());
        c = ::crc32(c, p, static_cast<uInt>(chunk));
        p += chunk;
        count -= chunk;
    }
    return static_cast<uint32_t>(c);
}
