// Table-driven CRC-32; the table is built once, at first use.
#include "engine/core/stream/Crc32.h"

#include <array>

namespace
{
const std::array<uint32_t, 256>& crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}
} // namespace

uint32_t crc32(const void* data, size_t count, uint32_t previous)
{
    const auto& table = crcTable();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = ~previous;
    for (size_t i = 0; i < count; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
