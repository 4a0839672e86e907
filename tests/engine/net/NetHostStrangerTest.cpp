// Nothing a stranger sends holds a place in the game or drowns a player's datagrams: sockets that
// earned tokens and ask once a second without ever opening their links, one socket or the forged
// addresses of every neighbour flooding requests, a program on the host's machine, more proven
// senders than the host remembers, requests forged from addresses that nobody holds, on the host's
// networks and behind a router, and a player who leaves while the first of his notifies are lost.
#include "support/StrangerRun.h"

#include <gtest/gtest.h>

namespace
{

using testsupport::stranger::Row;
using testsupport::stranger::Stranger;

TEST(NetHostStrangerTest, NothingAStrangerSendsHoldsAPlaceOrDrownsAPlayer)
{
    const Row rows[] = {
        {"two sockets of one address ask with their tokens once a second", Stranger::SLOW_TOKENS, 2},
        {"four sockets of two addresses ask with their tokens once a second", Stranger::SLOW_TOKENS, 4, 2},
        {"sixteen sockets of eight addresses ask with their tokens once a second, and a newcomer whose accept "
         "was lost before",
         Stranger::SLOW_TOKENS, 16, 8, false, 0, false, true},
        {"one socket of a neighbour, 100,000 requests a second", Stranger::ONE_SOCKET, 100000},
        {"the forged addresses of 38 resolved neighbours, 50,000 requests a second", Stranger::NEIGHBOURS, 50000},
        {"the host's machine, 100,000 requests a second", Stranger::THIS_MACHINE, 100000},
        {"the host's machine, 100,000 requests a second, and a newcomer on the host's machine", Stranger::THIS_MACHINE,
         100000, 1, true},
        {"64 ports of a program of the host's machine, 100,000 requests a second, and a newcomer on the host's machine",
         Stranger::MACHINE_PORTS, 100000, 1, true},
        {"320 proven senders of 40 addresses replay an older version's request, 40,000 a second",
         Stranger::PROVEN_SENDERS, 40000},
        {"the same replaying the current version's request, each let in and never opening its link",
         Stranger::REPLAYERS, 40000},
        {"a player leaves and his first notifies are lost", Stranger::LEAVER, 0},
        {"unresolvable sources of the host's /16, 20,000 requests a second", Stranger::UNRESOLVED, 20000},
        {"the same, and a newcomer the host has never heard searching by broadcast", Stranger::UNRESOLVED, 20000, 1,
         false, 0, false, false, false, true},
        {"the same, and searches forged from the /16's addresses by broadcast, 240 a second, each followed by the "
         "request sent straight with its challenge's token",
         Stranger::UNRESOLVED, 20000, 1, false, 240, false, false, false, true, true},
        {"unresolvable sources of a /24, 30,000 requests a second, and a newcomer the host has never heard",
         Stranger::UNRESOLVED_24, 30000},
        {"the same, and searches forged from the /24's addresses by broadcast, 120 a second", Stranger::UNRESOLVED_24,
         30000, 1, false, 120},
        {"the system refuses the host's first answer to a newcomer it has never heard, who asks it straight",
         Stranger::REFUSED_FIRST, 0, 1, false, 0, true},
        // A newcomer the host has never heard asks it straight during floods of each kind.
        {"forged from behind a router, 5,000 requests a second, a newcomer never heard asks straight", Stranger::ROUTED,
         5000, 1, false, 0, true},
        {"the same at 20,000 a second", Stranger::ROUTED, 20000, 1, false, 0, true},
        {"one unused address of the host's network, 10,000 requests a second, a newcomer never heard asks straight",
         Stranger::UNUSED_ONE, 10000, 1, false, 0, true},
        {"unresolvable sources of a /24, 30,000 requests a second, a newcomer never heard asks straight",
         Stranger::UNRESOLVED_24, 30000, 1, false, 0, true},
        {"one socket of a neighbour, 100,000 requests a second, a newcomer never heard asks straight",
         Stranger::ONE_SOCKET, 100000, 1, false, 0, true},
        {"unresolvable sources of a /24 of the host's other network, 30,000 requests a second, a newcomer never "
         "heard asks straight from the address of his network with the same last 16 bits as one of them",
         Stranger::OTHER_NETWORK_24, 30000, 1, false, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::stranger::runRow(row);
    }
}

} // namespace
