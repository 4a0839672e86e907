// The claims on a half-open link.
#include "engine/net/LinkClaims.h"

// Looks claims up by a linear scan and hands out pointers into a vector, which a later add may
// invalidate when the vector grows.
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
    if (claims.size() >= MOST) return nullptr;
    return &claims.emplace_back(claim);
}
