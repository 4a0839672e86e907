// How many answers a server sends one requester that has shown it receives where it asks (a connect
// request with a valid token): refusals, accepts, and the accept sent again to a peer that has not
// spoken yet. Each requester (another machine's address, a port of this machine, or a token by
// broadcast) has a small allowance that refills slowly, so that one that sends its requests again
// and again, from any number of its ports, gets a few answers a second whatever it sends, while a
// newcomer or a client whose accept was lost is answered at once. Challenges spend nothing here:
// they depend on no allowance.
//
// The requesters are kept in a table of SENDERS entries, each found among PROBES of them by a keyed
// hash that no sender can aim: one that finds no entry takes, among those it may take, a free one,
// else one whose allowance has refilled (forgetting it loses nothing), else the one used longest ago:
// no number of senders grows the table, and one that keeps asking keeps what it has spent as long
// as the senders beside it leave it an entry. One that loses its entry all the same comes back with
// what a newcomer gets.
#pragma once

#include "engine/core/text/SipHash.h"
#include "engine/net/Requester.h"

#include <array>
#include <cstdint>

class AnswerLimiter
{
public:
    static constexpr int32_t SENDERS = 256;
    // Entries a requester may take; the table's other entries are out of its reach.
    static constexpr int32_t PROBES = 8;
    // Answers one requester gets at once (the copies behind one router, or of one machine, started
    // together: each let in or told why not), and a second after that.
    static constexpr double BURST = 8.0;
    static constexpr double RATE = 4.0;

    // The hash key is drawn from the system's secure generator; a test may give its own.
    AnswerLimiter();
    explicit AnswerLimiter(const SipHashKey& key) : key(key) {}

    // Whether one more answer may go to the requester at `now` (seconds of a steady clock); when it
    // may, it is taken from the requester's allowance.
    bool admit(const Requester& requester, double now);

private:
    struct Sender {
        Requester requester;
        bool bUsed = false;
        double tokens = 0.0;
        double last = 0.0;
        // When it was last asked, in asks of all senders: the entry used longest ago goes first.
        uint64_t used = 0;
    };
    Sender& probe(uint64_t hash, int32_t i);
    uint64_t hashOf(const Requester& requester) const;
    // The allowance of the entry at `now`, refilled since it was last asked.
    static double refilled(const Sender& s, double now);
    SipHashKey key;
    std::array<Sender, SENDERS> senders{};
    uint64_t asks = 0;
};
