// The games that answered a searching client with its proof, MOST at most: each with the last token
// it sent and the proof of ours that token answered (a public token opens only a request that
// carries that proof again). Only a game that hears us gets here, so the one heard least lately,
// which has likely gone, makes way for another.
#pragma once

#include "engine/net/NetAddress.h"

#include <cstdint>
#include <vector>

class FoundGames
{
public:
    static constexpr size_t MOST = 4;

    struct Game {
        NetAddress address;
        uint64_t token = 0;
        // Our proof that the token's challenge answered; 0 when none is known.
        uint64_t proof = 0;
        double lastHeard = 0.0;
        // Asked at once since our last request there: the next new token waits for our next one.
        bool bAnsweredAtOnce = false;
    };

    const Game* find(const NetAddress& address) const;
    // The game heard last; null when none answered.
    const Game* lastHeard() const;
    // A challenge from `address` with its token, answering our request of `proof`, at `now`: the
    // game keeps them (found, if it was not). True when the token is new and the game is to be
    // asked again at once (once between two of our requests).
    bool keep(const NetAddress& address, uint64_t token, uint64_t proof, double now);
    // Our requests go out again: each game may be answered at once again.
    void startRequests();
    const std::vector<Game>& all() const { return games; }
    void clear() { games.clear(); }

private:
    std::vector<Game> games;
};
