// The allowance of answers to each address that proved it receives there.
#include "engine/net/AnswerLimiter.h"

#include <algorithm>

AnswerLimiter::Sender& AnswerLimiter::probe(uint32_t address, int32_t i)
{
    // Fibonacci hashing spreads neighbouring addresses over the table.
    static_assert(SENDERS == 1 << 8, "the hash keeps 8 bits");
    const uint32_t start = (address * 0x9E3779B9u) >> 24;
    return senders[(start + static_cast<uint32_t>(i)) % SENDERS];
}

double AnswerLimiter::refilled(const Sender& s, double now)
{
    // A clock that went back (a restarted engine) refills nothing.
    return now > s.last ? std::min(BURST, s.tokens + (now - s.last) * RATE) : s.tokens;
}

bool AnswerLimiter::admit(uint32_t address, double now)
{
    Sender* sender = nullptr;
    // How much forgetting the candidate would lose: 0 for a free entry or a refilled allowance.
    const auto loss = [now](const Sender& s) { return s.bUsed ? BURST - refilled(s, now) : 0.0; };
    for (int32_t i = 0; i < PROBES; ++i) {
        Sender& s = probe(address, i);
        if (s.bUsed && s.address == address) {
            sender = &s;
            break;
        }
        if (!sender || loss(s) < loss(*sender) || (loss(s) == loss(*sender) && s.used < sender->used)) sender = &s;
    }
    if (!sender->bUsed || sender->address != address) {
        *sender = Sender{address, true, BURST, now, 0};
    } else {
        sender->tokens = refilled(*sender, now);
    }
    sender->last = now;
    sender->used = ++asks;
    if (sender->tokens < 1.0) return false;
    sender->tokens -= 1.0;
    return true;
}
