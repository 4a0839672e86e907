// When each sender last had its turn of a challenge by broadcast, and whether it may have another:
// a fixed table, each place holding the whole key of the turn it keeps, so that no number of senders
// grows it and no sender's turn is another's. A key finds its own place among PROBES of them from a
// keyed hash of it (PLACES in all), which no stranger can aim at, or takes one whose turn is over
// (else the oldest): what anyone sends never costs another sender its turn, and only a table far
// fuller than its callers ever make it could give one sender a turn early. Made at its first use.
#pragma once

#include "engine/core/text/SipHash.h"
#include "engine/net/NetAddress.h"

#include <cstdint>
#include <vector>

class TurnTable
{
public:
    static constexpr int32_t PROBES = 8;
    static constexpr size_t PLACES = size_t(1) << 14;

    // What a turn is kept for: an address's searches, or its requests sent straight (by the whole
    // address, whatever port it asks from), or the request that follows a search from its address
    // and port.
    struct Key {
        enum What : uint8_t { SEARCHES, REQUESTS, SEARCH_FOLLOWER };
        What what = SEARCHES;
        uint32_t address = 0;
        // Only a SEARCH_FOLLOWER's: 0 for the others.
        uint16_t port = 0;

        static Key searches(const NetAddress& from) { return {SEARCHES, from.hostAddress(), 0}; }
        static Key requests(const NetAddress& from) { return {REQUESTS, from.hostAddress(), 0}; }
        static Key searchFollower(const NetAddress& from)
        {
            return {SEARCH_FOLLOWER, from.hostAddress(), from.hostPort()};
        }
        bool operator==(const Key& other) const = default;
    };

    // The hash key is drawn from the system's secure generator; a test may give its own.
    TurnTable();
    explicit TurnTable(const SipHashKey& hashKey) : hashKey(hashKey) {}

    // Whether `key` may have a turn at `now` (seconds): it never had one, or its last was at least
    // `spacing` ago (or after `now`: a clock gone back); taken when so.
    bool take(const Key& key, double now, double spacing);
    // Whether the key's last turn was less than `within` seconds before `now`; given back when so,
    // so that one turn is taken back once (a turn that earned the key something it spends later).
    bool takeBack(const Key& key, double now, double within);

private:
    struct Turn {
        Key key;
        // Below 0: no turn kept here.
        double at = -1.0;
    };
    // The place of the key's turn; for a key without one, the place it takes (spacing: when a turn
    // is over).
    Turn& place(const Key& key, double now, double spacing);
    SipHashKey hashKey{};
    std::vector<Turn> turns;
};
