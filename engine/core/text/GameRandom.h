// The program's local random generator: one 32-bit linear congruential state for everything that
// peers need not agree on (effects, first object ids, picking a sound). What peers must agree on
// uses the network role's shared generator instead.
#pragma once

#include <cstdint>

class GameRandom
{
public:
    void seed(uint32_t value) { state = value; }
    // Advances the state (state * 214013 + 2531011, modulo 2^32) and returns state >> 16.
    uint32_t next()
    {
        state = state * 214013u + 2531011u;
        return state >> 16;
    }
    // One draw modulo n; 0 for n = 0 (the draw is still taken).
    uint32_t getI(uint32_t n)
    {
        uint32_t r = next();
        return n ? r % n : 0;
    }
    // One draw as the fraction (state >> 16) / 65536, in [0, 1).
    float getF() { return static_cast<float>(next()) / 65536.0f; }

    uint32_t state = 0;
};

extern GameRandom gameRandom;
