// The shares of a datagram host's answers.
#include "engine/net/AnswerShares.h"

#include "engine/net/NetConnection.h"
#include "engine/net/ZeqNetwork.h"

void AnswerShares::startTakeIn()
{
    routedChallenges = 0;
    machineChallenges = 0;
    takeIn.startTakeIn();
}

AnswerShares::Verdict AnswerShares::challenge(const NetAddress& to, NetConnection& via, double now)
{
    const std::vector<platform::InterfaceAddress>& interfaces = ZeqNetwork::engineInterfaces();
    const bool bThisMachine = ZeqNetwork::isThisMachine(to, interfaces);
    const bool bRouted = !bThisMachine && !interfaces.empty() && !ZeqNetwork::isOnLink(to, interfaces);
    // A flood from behind a router (where any address can be forged), or from this machine's
    // programs, gets a few answers a take-in, so that the host reads on and hears its players and its
    // neighbours; a newcomer of the host's own network is answered whatever comes from elsewhere.
    if (bRouted && routedChallenges >= MAX_ROUTED_CHALLENGES_PER_TAKE_IN) return WITHHELD_ROUTED;
    if (bThisMachine && machineChallenges >= MAX_ROUTED_CHALLENGES_PER_TAKE_IN) return WITHHELD_MACHINE;
    // Nor does any one sender get more than a few: a newcomer asks a few times a second, and
    // requests forged with his address at any such rate leave him his. A program of this machine
    // may ask from any number of ports, each of which has its own turn.
    if (bThisMachine ? !portTurns.take(to.hostPort(), now, MACHINE_PORT_SPACING)
                     : !takeIn.admit(to.hostAddress(), MAX_ANSWERS_PER_ADDRESS))
        return WITHHELD_ADDRESS;
    const Verdict v = bThisMachine || bRouted ? SEND : answer(to, via, now);
    if (!isSent(v)) return v;
    routedChallenges += bRouted ? 1 : 0;
    machineChallenges += bThisMachine ? 1 : 0;
    return v;
}

AnswerShares::Verdict AnswerShares::answer(const NetAddress& to, NetConnection& via, double now)
{
    // One that leaves at once (a resolved neighbour's, one behind a router, this machine's) waits
    // for nothing in the send buffer. An answer to a neighbour not yet resolved waits there while
    // the system asks for the address, which nobody may hold: one waits for each address at most, a
    // few dozen in all, and they keep to a share of the buffer, so that the links' datagrams always
    // fit and the system's table of neighbours never fills.
    if (ZeqNetwork::engineLeavesAtOnce(to)) return SEND;
    if (!unresolved.mayWait(to.hostAddress(), now) || via.isSendQueueCrowded()) return WITHHELD_UNRESOLVED;
    return SEND_AWAITING_ADDRESS;
}

AnswerShares::Verdict AnswerShares::accept(const NetAddress& to, NetConnection& via, double now)
{
    if (ZeqNetwork::engineLeavesAtOnce(to)) return SEND;
    return via.isSendQueueCrowded() ? WITHHELD_UNRESOLVED : SEND_AWAITING_ADDRESS;
}
