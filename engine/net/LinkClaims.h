// Who may open a server's half-open link. Every request from the link's address and port with a
// valid token and a proof of its own claims it, and its accept carries a key of that claim's own;
// the first datagram with one of those keys opens the link under the name of the request that
// claimed it. So a stranger who sends requests from a newcomer's address and port names nobody: the
// accepts all go there, the newcomer takes only the one that carries back his own proof, and opens
// the link with his own key. No claim takes the place of another: a claim that finds no room goes
// unanswered, and there is room for more claims than anyone can earn for one address and port
// while a link waits to be opened, so that the newcomer's own claim always finds its place however
// many tokens a stranger earned there.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class LinkClaims
{
public:
    // Claims a link holds at most: every token that the turns of challenges by broadcast let anyone
    // earn for one address in a token's life, and the requests of the machine at the address beside
    // them (the host states the sum).
    static constexpr size_t MOST = 64;

    struct Claim {
        // The proof of the request, which its accept carries back.
        uint64_t proof = 0;
        // The requester's key on the link, given in its accept.
        uint32_t key = 0;
        UString name;
        // Engine time its accept last went; below 0 before.
        double sent = -1.0;
    };

    // The claim of a request with the proof, or null.
    Claim* find(uint64_t proof);
    // The claim whose accept carried the key, or null.
    const Claim* findKey(uint32_t key) const;
    // A new claim (its proof claims nothing yet); null when MOST are held.
    Claim* add(const Claim& claim);
    bool empty() const { return claims.empty(); }
    void clear() { claims.clear(); }

private:
    std::vector<Claim> claims;
};
