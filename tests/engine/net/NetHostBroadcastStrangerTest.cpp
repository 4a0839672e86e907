// What a stranger reads off the host's broadcasts keeps no newcomer out and names nobody: while
// forged requests keep the answers that wait for neighbours' addresses full, a stranger who sees
// every broadcast forges challenges in the host's name, or asks in the newcomer's name with the
// tokens it earns or reads there, from ports of its own or from the newcomer's own port.
#include "engine/net/NetConnection.h"
#include "support/StrangerRun.h"

#include <gtest/gtest.h>

namespace
{

using testsupport::stranger::Row;
using testsupport::stranger::Stranger;

TEST(NetHostBroadcastStrangerTest, WhatAStrangerReadsOffBroadcastsKeepsNoNewcomerOutNorNamesHim)
{
    const Row rows[] = {
        {"unresolvable sources of a /24, 30,000 requests a second, a newcomer never heard asks straight, and a "
         "stranger who sees each challenge by broadcast sends the newcomer one of its own in the host's name",
         Stranger::UNRESOLVED_24, 30000, 1, false, 0, true, false, true},
        {"unresolvable sources of the host's /16, 20,000 requests a second, a newcomer never heard searches by "
         "broadcast, and a stranger who sees each challenge by broadcast sends the newcomer one of its own in the "
         "host's name",
         Stranger::UNRESOLVED, 20000, 1, false, 0, false, false, true, true},
        // A newcomer never heard asks straight while a stranger keeps the answers that wait for
        // neighbours' addresses full and asks in his name with tokens it took off broadcasts.
        {"unresolvable sources of a /24, 200 requests a second, and a stranger who earned public tokens "
         "from two ports of its own at the newcomer's address replays them every 50 ms",
         Stranger::PUBLIC_TOKENS, 200, 1, false, 0, true},
        {"the same from the newcomer's own port under another name, twice a second, with the tokens it earned "
         "there and those it reads off the newcomer's challenges by broadcast",
         Stranger::TOKENS_OWN_PORT, 200, 1, false, 0, true},
        {"the same with five tokens it earned there under proofs of its own, all sent each time it reads one of "
         "the newcomer's challenges",
         Stranger::TOKENS_OWN_PORT, 200, 1, false, 0, true, false, false, false, false, 5},
        // Links that nobody will open, since their accepts go to addresses nobody holds, take no place
        // from a newcomer, and a newcomer's link, once he has his accept, is his to open.
        {"150 unused addresses of the host's network, whose public tokens the stranger reads and replays 500 "
         "times a second",
         Stranger::UNOPENED_LINKS, 500, 150},
        {"the same, and the newcomer never heard searches by broadcast", Stranger::UNOPENED_LINKS, 500, 150, false, 0,
         false, false, false, true},
        // Accepts to addresses nobody holds wait in the send buffer while the system asks for them: as
        // many as the stranger can earn tokens for leave the player's datagrams their room.
        {"4,000 unused addresses whose public tokens the stranger replays 5,000 times a second, beside a send "
         "buffer of the system's size",
         Stranger::UNOPENED_LINKS, 5000, 4000, false, 0, false, false, false, false, false, 1,
         NetConnection::SOCKET_SEND_BUFFER / 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::stranger::runRow(row);
    }
}

} // namespace
