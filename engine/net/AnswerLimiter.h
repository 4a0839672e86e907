// How many answers a server sends one address and port that has shown it receives there (a connect
// request with a valid token): refusals, and the accept sent again to a peer that has not spoken
// yet. Each sender has a small allowance that refills slowly, so that one that sends its request
// again and again gets a few answers a second whatever it sends, while a newcomer or a client whose
// accept was lost is answered at once. Challenges spend nothing here: they depend on no allowance.
//
// The senders are kept in a table of SENDERS entries; a sender that finds no entry takes the one
// used longest ago among those it may take, so that no number of senders can grow the table.
#pragma once

#include <array>
#include <cstdint>

class AnswerLimiter
{
public:
    static constexpr int32_t SENDERS = 256;
    // Entries a sender may take; the table's other entries are out of its reach.
    static constexpr int32_t PROBES = 8;
    // Answers one sender gets at once, and a second after that.
    static constexpr double BURST = 3.0;
    static constexpr double RATE = 2.0;

    // Whether one more answer may go to the address (host order) and port at `now` (seconds of a
    // steady clock); when it may, it is taken from the sender's allowance.
    bool admit(uint32_t address, uint16_t port, double now);

private:
    struct Sender {
        uint64_t key = 0;
        bool bUsed = false;
        double tokens = 0.0;
        double last = 0.0;
        // When it was last asked, in asks of all senders: the entry used longest ago goes first.
        uint64_t used = 0;
    };
    Sender& probe(uint64_t key, int32_t i);
    std::array<Sender, SENDERS> senders{};
    uint64_t asks = 0;
};
