// The datagram host's rules of who may take a slot: a slot kept for the host's own player, the cap
// per address of another machine, a silent link's place, and a half-open link's that was never
// opened.
#include "engine/net/NetHost.h"

#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

void NetHost::setLocalPlayerAddress(const NetAddress& address)
{
    localPlayerAddress = address;
    bHasLocalPlayerAddress = true;
}

bool NetHost::isAddressTaken(const NetAddress& from) const
{
    if (ZeqNetwork::isThisMachine(from, ZeqNetwork::engineInterfaces())) return false;
    int32_t held = 0;
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        const Node* n = static_cast<Node*>(it);
        if (n->address.sameHost(from) && !(n->address == from) && n->countsAgainstAddress()) ++held;
    }
    return held >= MAX_SLOTS_PER_ADDRESS;
}

Node* NetHost::findSilentLink(const NetAddress& from) const
{
    const double now = engineTime();
    Node* silent = nullptr;
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (!n->address.sameHost(from) || isLocalPlayer(n)) continue;
        if (now - n->lastHeard >= REPLACEABLE_SILENCE && (!silent || n->lastHeard < silent->lastHeard)) silent = n;
    }
    return silent;
}

Node* NetHost::findUnopenedLinkToReplace(const NetAddress& from) const
{
    const double now = engineTime();
    const uint32_t key = AnswerShares::senderKey(from);
    Node* oldest = nullptr;
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (!n->bHalfOpen || isLocalPlayer(n)) continue;
        // An address waits for its own link to open before it takes another's place (one that only a
        // token by broadcast claims may be anyone's).
        if (AnswerShares::senderKey(n->address) == key && n->countsAgainstAddress()) return nullptr;
        if (now - n->lastHeard >= HALF_OPEN_GRACE && (!oldest || n->lastHeard < oldest->lastHeard)) oldest = n;
    }
    return oldest;
}

bool NetHost::holdsUnopenedPlace() const
{
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (n->bHalfOpen && !isLocalPlayer(n)) return true;
    }
    return false;
}

void NetHost::endUnopened(Node* node, const UString& reason, bool bNotify)
{
    // A peer that holds the accept after all learns at once that its link is gone.
    dropPeer(node, reason, LINK_LOST, bNotify);
}

NetConnection* NetHost::localPlayerEndpoint() const
{
    return localConnection ? localConnection : connection;
}

bool NetHost::isLocalPlayer(const Node* node) const
{
    return bHasLocalPlayerAddress && node->address == localPlayerAddress &&
           linkConnection(node) == localPlayerEndpoint();
}

bool NetHost::hasRoomFor(const NetAddress& from) const
{
    const int32_t count = getNumNodes();
    if (!bLocalSlotReserved) return count < maxNodes;
    // The own player's slot is found on its own endpoint, whichever endpoint is being read: each
    // endpoint numbers its own ports, so the same address on the other one is somebody else.
    const bool bLocal =
        bHasLocalPlayerAddress && from == localPlayerAddress && (!receiving || receiving == localPlayerEndpoint());
    bool bLocalIn = false;
    for (BasicLink* it = nodes.firstChild; it && !bLocalIn; it = it->next)
        bLocalIn = isLocalPlayer(static_cast<Node*>(it));
    return count < (bLocal || bLocalIn ? maxNodes : maxNodes - 1);
}
