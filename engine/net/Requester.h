// Whom a datagram host's answers to a connect request count against: another machine by its address,
// whichever of its ports it asks from; a program of this machine by its port, whichever of the
// machine's addresses it asks from; or a token that went out by broadcast, by the token itself,
// since any machine of the network may have earned it in any address's name.
#pragma once

#include "engine/net/NetAddress.h"

#include <cstdint>

struct Requester {
    enum Kind : uint8_t { MACHINE, PROGRAM_HERE, PUBLIC_TOKEN };
    Kind kind = MACHINE;
    // The address (host order), the port, or the whole token.
    uint64_t value = 0;

    // The sender of a datagram from `from`, another machine's or a program's of this machine.
    static Requester sender(const NetAddress& from);
    static Requester token(uint64_t token) { return {PUBLIC_TOKEN, token}; }
    bool operator==(const Requester& other) const = default;
};
