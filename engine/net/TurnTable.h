// When each sender last had its turn, and whether it may have another: a fixed table, each place
// holding the whole key of the sender whose turn it keeps, so that no number of senders grows it
// and no sender's turn is another's. A port of this machine has a place of its own (`PORTS`, 65,536
// places); an address finds its own among PROBES places from a keyed hash of it (`ADDRESSES`, 16,384
// places), which no stranger can aim at, or takes one whose turn is over (else the oldest): what
// anyone sends never costs another sender its turn, and only a table far fuller than its callers
// ever make it could give one sender a turn early. Made at its first use.
#pragma once

#include "engine/core/text/SipHash.h"

#include <cstdint>
#include <vector>

class TurnTable
{
public:
    enum Keys { PORTS, ADDRESSES };
    static constexpr int32_t PROBES = 8;
    // An address table's hash key is drawn from the system's secure generator; a test may give its own.
    explicit TurnTable(Keys keys);
    TurnTable(Keys keys, const SipHashKey& hashKey) : keys(keys), hashKey(hashKey) {}

    // Whether `key` (a port; an address in host order, with what it asks for above its 32 bits)
    // may have a turn at `now` (seconds): it never had one, or its last was at least `spacing` ago
    // (or after `now`: a clock gone back); taken when so.
    bool take(uint64_t key, double now, double spacing);
    // The key's last turn is given back: it may have one at once.
    void giveBack(uint64_t key);
    // Whether the key's last turn was less than `within` seconds before `now`; given back when so,
    // so that one turn is taken back once (a turn that earned the key something it spends later).
    bool takeBack(uint64_t key, double now, double within);

private:
    struct Turn {
        uint64_t key = 0;
        // Below 0: no turn kept here.
        double at = -1.0;
    };
    // The place of the key's turn; for a key without one, the place it takes (spacing: when a turn
    // is over).
    Turn& place(uint64_t key, double now, double spacing);
    Keys keys;
    SipHashKey hashKey{};
    std::vector<Turn> turns;
};
