// The allowances of answers to unproven connect requests: one per source, one shared.
#include "engine/net/HandshakeBudget.h"

#include <algorithm>

void HandshakeBudget::refill(double& tokens, double& last, double now, double burst, double rate)
{
    // A clock that went back (a restarted engine) refills nothing and starts counting again.
    if (now > last) tokens = std::min(burst, tokens + (now - last) * rate);
    last = now;
}

HandshakeBudget::Source& HandshakeBudget::probe(uint32_t address, int32_t i)
{
    // Fibonacci hashing spreads neighbouring addresses (one subnet) over the table.
    static_assert(SOURCES == 1 << 10, "the hash keeps 10 bits");
    const uint32_t start = (address * 0x9E3779B1u) >> 22;
    return sources[(start + static_cast<uint32_t>(i)) % SOURCES];
}

HandshakeBudget::Source& HandshakeBudget::sourceOf(uint32_t address, double now)
{
    Source* taken = nullptr;
    for (int32_t i = 0; i < PROBES; ++i) {
        Source& s = probe(address, i);
        if (s.bUsed && s.address == address) return s;
        // A free entry first, else the one used longest ago.
        if (!taken || (taken->bUsed && (!s.bUsed || s.last < taken->last))) taken = &s;
    }
    *taken = Source{address, true, SOURCE_BURST, now};
    return *taken;
}

bool HandshakeBudget::admit(uint32_t address, double now, bool bOwnMachine)
{
    if (!bSharedStarted) {
        sharedLast = now;
        bSharedStarted = true;
    }
    refill(sharedTokens, sharedLast, now, SHARED_BURST, SHARED_RATE);
    Source* source = nullptr;
    if (!bOwnMachine) {
        source = &sourceOf(address, now);
        refill(source->tokens, source->last, now, SOURCE_BURST, SOURCE_RATE);
        if (source->tokens < 1.0) return false;
    }
    if (sharedTokens < 1.0) return false;
    sharedTokens -= 1.0;
    if (source) source->tokens -= 1.0;
    return true;
}

void HandshakeBudget::proven(uint32_t address)
{
    for (int32_t i = 0; i < PROBES; ++i) {
        Source& s = probe(address, i);
        if (s.bUsed && s.address == address) {
            s.tokens = SOURCE_BURST;
            return;
        }
    }
}
