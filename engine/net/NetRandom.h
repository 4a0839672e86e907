// The random generator that peers share: the reference 32-bit Mersenne Twister, one per role,
// seeded identically on every peer by a remote call. Draws are allowed only inside bodies that
// every peer runs, so every peer draws the same numbers in the same order.
//
// Saved form (replays), 2500 bytes, little-endian:
//   offset  size  field
//   0       2496  state words 0 to 623
//   2496    4     index of the next word to temper (624: regenerate first; 625: never seeded)
#pragma once

#include <cstdint>

class NetRandom
{
public:
    static constexpr int N = 624;
    static constexpr int UNSEEDED = 625;

    void seed(uint32_t value);
    // The next tempered word; seeds with 5489 first when never seeded.
    uint32_t next();
    // 0 for n = 0 without drawing, else next() modulo n.
    uint32_t getI(uint32_t n);
    // 0 for range = 0 without drawing, else a number in [0, range) for a positive range.
    float getF(float range);

    uint32_t state[N] = {};
    int32_t index = UNSEEDED;

private:
    // Both executing flags of the current role must be set: the draw is inside a body that every
    // peer runs.
    static void checkSharedScope(const char* prettyFunction);
};
