// The allowance of answers to each sender that proved its address and port.
#include "engine/net/AnswerLimiter.h"

#include <algorithm>

AnswerLimiter::Sender& AnswerLimiter::probe(uint64_t key, int32_t i)
{
    // Fibonacci hashing spreads neighbouring addresses and ports over the table.
    static_assert(SENDERS == 1 << 8, "the hash keeps 8 bits");
    const auto start = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 56);
    return senders[(start + static_cast<uint32_t>(i)) % SENDERS];
}

bool AnswerLimiter::admit(uint32_t address, uint16_t port, double now)
{
    const uint64_t key = static_cast<uint64_t>(address) << 16 | port;
    Sender* sender = nullptr;
    for (int32_t i = 0; i < PROBES && !(sender && sender->bUsed && sender->key == key); ++i) {
        Sender& s = probe(key, i);
        if (s.bUsed && s.key == key) {
            sender = &s;
        } else if (!sender || (sender->bUsed && (!s.bUsed || s.used < sender->used))) {
            // A free entry first, else the one used longest ago.
            sender = &s;
        }
    }
    if (!sender->bUsed || sender->key != key) {
        *sender = Sender{key, true, BURST, now, 0};
    } else if (now > sender->last) {
        // A clock that went back (a restarted engine) refills nothing and starts counting again.
        sender->tokens = std::min(BURST, sender->tokens + (now - sender->last) * RATE);
    }
    sender->last = now;
    sender->used = ++asks;
    if (sender->tokens < 1.0) return false;
    sender->tokens -= 1.0;
    return true;
}
