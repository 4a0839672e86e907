// The games a searching client found.
#include "engine/net/FoundGames.h"

#include <algorithm>

const FoundGames::Game* FoundGames::find(const NetAddress& address) const
{
    for (const Game& g : games)
        if (g.address == address) return &g;
    return nullptr;
}

const FoundGames::Game* FoundGames::lastHeard() const
{
    const Game* last = nullptr;
    for (const Game& g : games)
        if (!last || g.lastHeard > last->lastHeard) last = &g;
    return last;
}

bool FoundGames::keep(const NetAddress& address, uint64_t token, uint64_t proof, double now)
{
    auto game = std::find_if(games.begin(), games.end(), [&](const Game& g) { return g.address == address; });
    if (game == games.end()) {
        if (games.size() < MOST) {
            games.reserve(MOST);
            game = games.emplace(games.end());
        } else {
            game = std::min_element(games.begin(), games.end(),
                                    [](const Game& a, const Game& b) { return a.lastHeard < b.lastHeard; });
        }
        *game = Game{address};
    }
    game->lastHeard = now;
    // The same token again asks nothing new. A new one is answered at once, so that joining takes
    // one round trip more, not one more request's wait; once until our next request there.
    const bool bAnswer = token != game->token && !game->bAnsweredAtOnce;
    game->token = token;
    game->proof = proof;
    game->bAnsweredAtOnce = game->bAnsweredAtOnce || bAnswer;
    return bAnswer;
}

void FoundGames::startRequests()
{
    for (Game& g : games)
        g.bAnsweredAtOnce = false;
}
