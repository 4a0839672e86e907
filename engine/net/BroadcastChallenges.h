// Which requests a datagram host challenges by broadcast on their network: a request from a
// neighbour not yet resolved, while as many answers wait for neighbours' addresses as may. Each
// address has its turn once a second, kept by the whole address (no address of another network
// shares it), apart for its searches (requests that came by broadcast) and for requests sent
// straight; a take-in sends MAX_PER_TAKE_IN of each at most, so that a stranger who forges requests
// from the unused addresses of a /24 spends less than that, the newcomer among those addresses has
// his within a second, and one who forges requests sent straight leaves searches theirs. A search's
// challenge names the game and opens nothing: the request its machine then sends straight from the
// same port, with that challenge's token, follows the search's turn (once, within FOLLOW seconds,
// MAX_PER_TAKE_IN a take-in), so that a flood of requests sent straight from a wide range, which
// spends every take-in's turns for such requests, does not stand between a search and its join.
#pragma once

#include "engine/net/NetAddress.h"
#include "engine/net/TurnTable.h"

#include <cstdint>

class BroadcastChallenges
{
public:
    static constexpr int32_t MAX_PER_TAKE_IN = 8;
    static constexpr double SPACING = 1.0;
    static constexpr double FOLLOW = 2.0;

    enum Asked {
        SEARCH,       // a request that came by broadcast
        STRAIGHT,     // one sent straight
        AFTER_SEARCH, // one sent straight with the token of a search's challenge to its address and port
    };

    // A new take-in: its counts start again.
    void startTakeIn() { taken[SEARCH] = taken[STRAIGHT] = taken[AFTER_SEARCH] = 0; }
    // Whether a challenge to the address may go by broadcast now, for a request asked so; counted
    // when so. One after a search that has no search's turn to follow takes a turn as one sent
    // straight does.
    bool admit(const NetAddress& to, double now, Asked asked);

private:
    TurnTable turns{TurnTable::ADDRESSES};
    int32_t taken[3] = {};
};
