// The allowance of answers to each requester that proved it receives where it asks.
#include "engine/net/AnswerLimiter.h"

#include "engine/net/NetSecret.h"

#include <algorithm>

AnswerLimiter::AnswerLimiter() : key(drawSecretKey()) {}

uint64_t AnswerLimiter::hashOf(const Requester& requester) const
{
    uint8_t bytes[9];
    bytes[0] = requester.kind;
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = static_cast<uint8_t>(requester.value >> (8 * i));
    return sipHash24(key, bytes, sizeof bytes);
}

AnswerLimiter::Sender& AnswerLimiter::probe(uint64_t hash, int32_t i)
{
    return senders[static_cast<size_t>((hash + static_cast<uint64_t>(i)) % SENDERS)];
}

double AnswerLimiter::refilled(const Sender& s, double now)
{
    // A clock that went back (a restarted engine) refills nothing.
    return now > s.last ? std::min(BURST, s.tokens + (now - s.last) * RATE) : s.tokens;
}

bool AnswerLimiter::admit(const Requester& requester, double now)
{
    const uint64_t hash = hashOf(requester);
    Sender* sender = nullptr;
    // How much forgetting the candidate would lose: 0 for a free entry or a refilled allowance.
    const auto loss = [now](const Sender& s) { return s.bUsed ? BURST - refilled(s, now) : 0.0; };
    for (int32_t i = 0; i < PROBES; ++i) {
        Sender& s = probe(hash, i);
        if (s.bUsed && s.requester == requester) {
            sender = &s;
            break;
        }
        if (!sender || loss(s) < loss(*sender) || (loss(s) == loss(*sender) && s.used < sender->used)) sender = &s;
    }
    if (!sender->bUsed || !(sender->requester == requester)) {
        *sender = Sender{requester, true, BURST, now, 0};
    } else {
        sender->tokens = refilled(*sender, now);
    }
    sender->last = now;
    sender->used = ++asks;
    if (sender->tokens < 1.0) return false;
    sender->tokens -= 1.0;
    return true;
}
