// The shared random generator.
#include "engine/net/NetRandom.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/system/ErrorManager.h"

#include <cmath>

void NetRandom::seed(uint32_t value)
{
    state[0] = value;
    for (int i = 1; i < N; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Marks all words as used, so the first next() regenerates the state before it gives a number.
    index = N;
}

uint32_t NetRandom::next()
{
    // Tested before the check against N, which 625 would also pass, regenerating a state that was
    // never seeded.
    if (index == UNSEEDED) seed(5489u);
    if (index >= N) {
        constexpr int M = 397;
        // Works in place, so the order matters: from i = 227 on, (i + M) % N wraps to words
        // already renewed in this pass.
        for (int i = 0; i < N; ++i) {
            uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % N] & 0x7fffffffu);
            state[i] = state[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index = 0;
    }
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

void NetRandom::checkSharedScope(const char* prettyFunction)
{
    NetRoleBase* role = NetRoleBase::current();
    if (!role || !(role->bExecutesOnServer && role->bExecutesOnClient)) {
        zeqAssertFailed("THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient", prettyFunction, __FILE__, __LINE__);
    }
}

uint32_t NetRandom::getI(uint32_t n)
{
    checkSharedScope(__PRETTY_FUNCTION__);
    // Peers must pass the same n: one that passes 0 draws nothing and falls out of step with the
    // others.
    if (n == 0) return 0;
    return next() % n;
}

float NetRandom::getF(float range)
{
    checkSharedScope(__PRETTY_FUNCTION__);
    if (range == 0.0f) return 0.0f;
    double x = static_cast<double>(next()) * static_cast<double>(range) / 4294967295.0;
    // The greatest word makes x equal to range; fmod folds that to 0.
    return static_cast<float>(std::fmod(x, static_cast<double>(range)));
}
