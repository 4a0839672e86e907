// Which requests a datagram host challenges by broadcast on their network: a request from a
// neighbour not yet resolved, while as many answers wait for neighbours' addresses as may. Each
// address has its turn once a second, kept by the whole address (no address of another network
// shares it), apart for its searches (requests that came by broadcast) and for requests sent
// straight; a take-in sends MAX_PER_TAKE_IN of each at most, so that a stranger who forges requests
// from the unused addresses of a /24 spends less than that, the newcomer among those addresses has
// his within a second, and one who forges requests sent straight leaves searches theirs. A search's
// challenge names the game and opens nothing: the first request sent straight from the search's
// address and port within FOLLOW seconds follows the search's turn (MAX_PER_TAKE_IN a take-in
// besides), so that a flood of requests sent straight from a wide range, which spends every
// take-in's turns for such requests, does not stand between a search and its join. Whatever that
// request carries, every machine of the network saw what the search's challenge held: it follows
// by its address and port alone.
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

    // A new take-in: its counts start again.
    void startTakeIn() { taken[0] = taken[1] = followed = 0; }
    // Whether a challenge to the address may go by broadcast now, for a search (`bSearch`) or a
    // request sent straight; counted when so.
    bool admit(const NetAddress& to, double now, bool bSearch);

private:
    TurnTable turns;
    int32_t taken[2] = {};
    int32_t followed = 0;
};
