// Who may open a server's half-open link. Every request from the link's address and port with a
// valid token and a proof of its own claims it, and its accept carries a key of that claim's own;
// the first datagram with one of those keys opens the link under the name of the request that
// claimed it. So a stranger who sends requests from a newcomer's address and port names nobody: the
// accepts all go there, the newcomer takes only the one that carries back his own proof, and opens
// the link with his own key. A claim whose token came by broadcast (which any machine of the network
// may have earned) never takes the place of one whose requester was challenged straight, which only
// the machine at that address could answer.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

class LinkClaims
{
public:
    // Claims a link holds at most: a newcomer's two proofs (one of each of two windows) beside a
    // stranger's.
    static constexpr size_t MOST = 4;

    struct Claim {
        // The proof of the request, which its accept carries back.
        uint64_t proof = 0;
        // The requester's key on the link, given in its accept.
        uint32_t key = 0;
        // Whether the request's token went out by broadcast.
        bool bByBroadcast = false;
        // Engine time of the last request with this claim.
        double asked = 0.0;
        UString name;
    };

    // The claim of a request with the proof, or null.
    Claim* find(uint64_t proof);
    // The claim whose accept carried the key, or null.
    const Claim* findKey(uint32_t key) const;
    // A new claim (its proof claims nothing yet). When MOST are held it takes the place of the one
    // asked least lately among those it may take: those by broadcast, and for a claim challenged
    // straight those challenged straight too. Null when it may take none.
    Claim* add(const Claim& claim);
    // Whether a request challenged straight claims the link: only the machine at its address could.
    bool hasStraight() const;
    bool empty() const { return claims.empty(); }
    void clear() { claims.clear(); }

private:
    std::vector<Claim> claims;
};
