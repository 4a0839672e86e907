// The senders whose half-open links a datagram host ended unopened (out of time, or giving way to a
// newcomer), remembered for MEMORY_SECONDS and MAX_SENDERS at most, the one seen longest ago
// forgotten first: such a sender takes no other half-open link's place meanwhile. Keys are those of
// `AnswerShares::senderKey`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class UnopenedSenders
{
public:
    static constexpr double MEMORY_SECONDS = 60.0;
    static constexpr size_t MAX_SENDERS = 256;

    // The sender left a link unopened at `now` (seconds of a steady clock).
    void remember(uint32_t key, double now);
    // Whether it did in the last MEMORY_SECONDS.
    bool isRemembered(uint32_t key, double now) const;

private:
    std::unordered_map<uint32_t, double> senders;
};
