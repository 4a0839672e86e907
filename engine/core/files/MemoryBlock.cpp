// Owned byte blocks and their text decoding.
#include "engine/core/files/MemoryBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Keeps one malloc'd run of bytes that grows by appending, is replaced by allocating, or passes to
// another block by a move. The three fields change together: an empty block has a null pointer and
// zero size and capacity, which is also how a moved-from block is left. Decoding picks the
// encoding from the leading mark and leaves the bytes as they are.
MemoryBlock::MemoryBlock(const void* bytes, int32_t length)
{
    append(bytes, length);
}

MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0))
{
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept
{
    // A block moved onto itself would otherwise free the very bytes it is to keep.
    if (this != &other) {
        std::free(data);
        data = std::exchange(other.data, nullptr);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

MemoryBlock::~MemoryBlock()
{
    std::free(data);
}

void MemoryBlock::clear()
{
    std::free(data);
    data = nullptr;
    size = 0;
    capacity = 0;
}

void MemoryBlock::allocate(int32_t n)
{
    // The old contents go first, so they are lost even when the allocation throws; n of 0 or less
    // just leaves the block empty.
    clear();
    if (n <= 0) return;
    data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
    if (!data) throw std::bad_alloc();
    size = n;
    capacity = n;
}

void MemoryBlock::append(const void* bytes, int32_t n)
{
    if (n <= 0 || !bytes) return;
    // Compared by subtraction, because size + n could itself overflow.
    if (n > INT32_MAX - size) throw std::bad_alloc();
    int32_t needed = size + n;
    if (needed > capacity) {
        int64_t grown = static_cast<int64_t>(capacity) * 2;
        // Doubles when that is enough, else takes the exact need: at capacity 100 and size 90, 20
        // more bytes give capacity 200, while 500 more give 590.
        int32_t newCapacity = grown >= needed && grown <= INT32_MAX ? static_cast<int32_t>(grown) : needed;
        auto* bigger = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(newCapacity)));
        // A failed realloc leaves the old run valid, so data is replaced only after this check.
        if (!bigger) throw std::bad_alloc();
        data = bigger;
        capacity = newCapacity;
    }
    std::memcpy(data + size, bytes, static_cast<size_t>(n));
    size = needed;
}

UString MemoryBlock::decodeText() const
{
    if (!data || size <= 0) return UString();
    const auto* bytes = reinterpret_cast<const char*>(data);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return utf8ToWide(std::string_view(bytes + 3, static_cast<size_t>(size - 3)));
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        UString text;
        // An odd last byte is dropped: 7 bytes hold the mark and 2 units.
        int32_t units = (size - 2) / 2;
        text.reserve(static_cast<size_t>(units));
        for (int32_t i = 0; i < units; ++i) {
            UChar c = static_cast<UChar>(data[2 + i * 2] | (data[3 + i * 2] << 8));
            if (c == 0) break;
            text.push_back(c);
        }
        // Half a surrogate pair is no character: it reads as U+FFFD, as broken UTF-8 does, so that
        // whatever was read is written again as it was read.
        for (size_t i = 0; i < text.size(); ++i) {
            // D83D DE00 is a pair and both units are skipped; D83D 0041 becomes FFFD 0041.
            const bool bFirst = text[i] >= 0xD800 && text[i] < 0xDC00;
            const bool bPaired = bFirst && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
            if (bPaired)
                ++i;
            else if (text[i] >= 0xD800 && text[i] < 0xE000)
                text[i] = 0xFFFD;
        }
        return text;
    }
    return utf8ToWide(std::string_view(bytes, static_cast<size_t>(size)));
}
