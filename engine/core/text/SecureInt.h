// A counter that is never held as its plain value in memory (scores, lives, medals), so that a
// memory editor cannot find and change it. Two 32-bit words: the masked value and the mask; any
// pair of words reads back, so the words may be stored and loaded as they are.
#pragma once

#include <cstdint>

class Packet;

class SecureInt
{
public:
    SecureInt(int32_t value = 0) { set(value); }

    int32_t get() const { return static_cast<int32_t>(masked ^ mask); }
    // Every change takes a fresh mask.
    void set(int32_t value);
    // Wraps around like a 32-bit unsigned sum rather than overflowing.
    void add(int32_t n) { set(static_cast<int32_t>(static_cast<uint32_t>(get()) + static_cast<uint32_t>(n))); }
    // The plain value as a signed variable-length integer; a reader masks it again.
    void netSerialize(Packet& packet);

    operator int32_t() const { return get(); }
    SecureInt& operator=(int32_t value)
    {
        set(value);
        return *this;
    }

private:
    uint32_t masked = 0;
    uint32_t mask = 0;
};
static_assert(sizeof(SecureInt) == 8);
