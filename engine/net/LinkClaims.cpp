// The claims on a half-open link.
#include "engine/net/LinkClaims.h"

LinkClaims::Claim* LinkClaims::find(uint64_t proof)
{
    for (Claim& c : claims)
        if (c.proof == proof) return &c;
    return nullptr;
}

const LinkClaims::Claim* LinkClaims::findKey(uint32_t key) const
{
    for (const Claim& c : claims)
        if (c.key == key) return &c;
    return nullptr;
}

LinkClaims::Claim* LinkClaims::add(const Claim& claim)
{
    if (claims.size() < MOST) {
        claims.reserve(MOST);
        return &claims.emplace_back(claim);
    }
    // A claim by broadcast makes way first; one challenged straight only for another such.
    Claim* oldest = nullptr;
    for (const bool bByBroadcast : {true, false}) {
        if (!bByBroadcast && claim.bByBroadcast) break;
        for (Claim& c : claims)
            if (c.bByBroadcast == bByBroadcast && (!oldest || c.asked < oldest->asked)) oldest = &c;
        if (oldest) break;
    }
    if (oldest) *oldest = claim;
    return oldest;
}

bool LinkClaims::hasStraight() const
{
    for (const Claim& c : claims)
        if (!c.bByBroadcast) return true;
    return false;
}
