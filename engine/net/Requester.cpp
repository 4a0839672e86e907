// The requesters of a datagram host's answers.
#include "engine/net/Requester.h"

#include "engine/net/ZeqNetwork.h"

Requester Requester::sender(const NetAddress& from)
{
    // All of 127.0.0.0/8, and every address of this machine's interfaces, is this machine.
    return ZeqNetwork::isThisMachine(from, ZeqNetwork::engineInterfaces()) ? Requester{PROGRAM_HERE, from.hostPort()}
                                                                           : Requester{MACHINE, from.hostAddress()};
}
