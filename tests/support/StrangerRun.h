// A host beside a stranger, on the emulated local network: frames and ticks run as a role's do (the
// host takes in every frame and is serviced every third), with a player in the game all the while
// and a newcomer asking four times a second, as the game's client does, while the stranger floods
// requests of a row's kind or reads what the host sends by broadcast. Each row runs on an emulated
// network and a clock of its own, and the newcomer joins in time as himself, the player keeps his
// link and hears his host, and what the host answers any one of the stranger's senders is bounded.
#pragma once

#include <cstdint>

namespace testsupport::stranger
{

enum class Stranger {
    SLOW_TOKENS,    // sockets that earned tokens ask with them once a second and never open a link
    ONE_SOCKET,     // requests without a token from one socket of a neighbour
    NEIGHBOURS,     // requests without a token forged from the addresses of resolved neighbours
    THIS_MACHINE,   // requests without a token from the host's machine, its address and loopback's
    PROVEN_SENDERS, // more proven senders than the host remembers, replaying an older version's request
    REPLAYERS,      // the same replaying the current version's request: each is let in, and never opens
    LEAVER,         // no flood: a second player leaves, and his first notifies are lost
    UNRESOLVED,     // requests without a token from addresses of the host's network that nobody holds
    UNRESOLVED_24,  // the same from one /24, with a newcomer the host has never heard searching by broadcast
    REFUSED_FIRST,  // no flood: the system refuses the host's first answer to a newcomer it has never heard
    ROUTED,         // requests without a token forged from addresses behind a router
    UNUSED_ONE,     // requests without a token forged from one address of the host's network that nobody holds
    MACHINE_PORTS,  // requests without a token from 64 ports of a program of the host's machine
    // Beside requests without a token from unused addresses of a /24, which keep the answers that
    // wait for neighbours' addresses full, a stranger who sees every broadcast asks from the address
    // of a newcomer the host has never heard, with the tokens it earned by broadcast there (its
    // request without a token, its challenge by broadcast) and replays them every 50 ms:
    PUBLIC_TOKENS,    // from two ports of its own
    TOKENS_OWN_PORT,  // from the newcomer's own port, also replaying the newcomer's tokens it reads
    OTHER_NETWORK_24, // requests without a token from a /24 of the host's other network
    // A stranger who sees every broadcast asks from unused addresses of the host's network, each from
    // a port and with a proof of its own, a hundred requests a second in all without a token (which
    // keeps the answers that wait for neighbours' addresses full), reads the tokens of the host's
    // challenges by broadcast to them, and replays each from its address and port (`rate` a second
    // in all): every replay is a request with a valid token, whose link nobody will open.
    UNOPENED_LINKS,
};

struct Row {
    const char* what;
    Stranger kind;
    // Datagrams a second of the flood; for SLOW_TOKENS, the sockets (each asks once a second).
    int rate;
    // SLOW_TOKENS: the sockets' addresses (their ports shared out over them); UNOPENED_LINKS: the
    // unused addresses the stranger asks from.
    int addresses = 1;
    // Whether the newcomer is a copy on the host's machine, on a port of its own.
    bool bNewcomerHere = false;
    // UNRESOLVED_24: searches a second forged from the /24's addresses to the broadcast address.
    int broadcasts = 0;
    // Whether the newcomer is one the host has never heard who asks the host straight (as one who
    // types its address does), not by broadcast.
    bool bDirect = false;
    // Whether the newcomer left a link unopened before (the host's accept to it was lost).
    bool bVictim = false;
    // Whether a stranger who sees the host's challenges by broadcast sends the newcomer, after each,
    // a challenge of its own in the host's name.
    bool bForgesChallenges = false;
    // Whether the newcomer is one the host has never heard who searches by broadcast (as he does
    // in every UNRESOLVED_24 row that is not direct).
    bool bSearchesNeverHeard = false;
    // Whether the stranger hears the host's challenges by broadcast to the searches it forges
    // (`broadcasts`) and sends from each searching port the request that follows, with its token.
    bool bFollowsSearches = false;
    // TOKENS_OWN_PORT: the proofs of its own under which the stranger earns tokens at the newcomer's
    // port before he asks; with more than one, it sends them all each time it reads one of his
    // challenges, and every half second besides.
    int thiefProofs = 1;
    // The host's send buffer in bytes of datagrams, where not the emulated network's own: the system
    // counts each datagram's bookkeeping too (about a kilobyte for a small one), so that its buffer
    // holds about a twenty-fifth as many small datagrams as the emulated network's of the same size.
    int hostSendBuffer = 0;
};

// Runs the row and checks what it must show.
void runRow(const Row& row);

} // namespace testsupport::stranger
