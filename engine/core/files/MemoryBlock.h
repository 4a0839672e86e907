// An owned run of bytes with its length: whole files, HTTP request and reply bodies. Its
// bytes decode as text in UTF-8 (with or without a byte-order mark) or UTF-16LE (FF FE).
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>

class MemoryBlock
{
public:
    MemoryBlock() = default;
    MemoryBlock(const void* bytes, int32_t length);
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    ~MemoryBlock();

    // Appends n bytes; the block keeps spare room so that a body growing chunk by chunk is
    // not copied again for every chunk.
    void append(const void* bytes, int32_t n);
    // Replaces the contents with n bytes of undefined value, for a reader to fill.
    void allocate(int32_t n);
    void clear();
    // The bytes as text: UTF-16LE after FF FE (up to a zero unit), else UTF-8 (after EF BB BF when
    // present). Broken UTF-8 and half surrogate pairs read as U+FFFD.
    UString decodeText() const;

    uint8_t* data = nullptr; // null while empty
    int32_t size = 0;

private:
    int32_t capacity = 0;
};
