// Which of the senders that answered a search's broadcasts (which anyone who sees them can answer,
// from any address) the search asks straight in each of its rounds. They go round in an order of
// the search's own, a keyed hash of address and port: each round asks the PER_ROUND next after the
// last one asked, of those heard in the last ROUNDS_KEPT rounds. So each sender that keeps
// answering is asked within (senders / PER_ROUND) rounds however much anyone sends, none chooses
// its turn, and one whose answers a busy network mostly drops is asked after each that got through.
#pragma once

#include "engine/core/text/SipHash.h"
#include "engine/net/NetAddress.h"

#include <array>
#include <cstdint>

class SearchSweep
{
public:
    static constexpr int32_t PER_ROUND = 32;
    // Senders kept at most: those whose turns come next.
    static constexpr int32_t KEPT = 2 * PER_ROUND;
    // Rounds in which a sender heard once is asked, if its turn comes.
    static constexpr int64_t ROUNDS_KEPT = 8;

    struct Sender {
        NetAddress address;
        uint64_t token = 0;
    };

    explicit SearchSweep(const SipHashKey& key) : key(key) {}
    // A sender answered a broadcast of the search with the token.
    void heard(const NetAddress& from, uint64_t token);
    // The senders to ask in the round that begins now, PER_ROUND at most, into `out`; their number.
    int32_t takeRound(Sender* out);

private:
    // How far after the last sender asked a rank's turn comes, going round.
    uint64_t distance(uint64_t r) const { return r - mark - 1; }
    SipHashKey key;
    // The rank of the last sender asked.
    uint64_t mark = 0;
    int64_t round = 0;
    struct Entry {
        Sender sender;
        uint64_t rank = 0;
        int64_t heardRound = 0;
    };
    std::array<Entry, KEPT> kept{};
    int32_t count = 0;
};
