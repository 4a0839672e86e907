// The datagram host's rules of who may take a slot: a slot kept for the host's own player, the cap
// per address of another machine, and a silent link's place.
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
        if (n->address.sameHost(from) && !(n->address == from)) ++held;
    }
    return held >= MAX_SLOTS_PER_ADDRESS;
}

Node* NetHost::findSilentLink(const NetAddress& from, double silence) const
{
    const double now = engineTime();
    Node* silent = nullptr;
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (!n->address.sameHost(from) || isLocalPlayer(n)) continue;
        if (now - n->lastHeard >= silence && (!silent || n->lastHeard < silent->lastHeard)) silent = n;
    }
    return silent;
}

Node* NetHost::findDeadCopysLink(double silence) const
{
    const double now = engineTime();
    Node* dead = nullptr;
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* n = static_cast<Node*>(it);
        if (isLocalPlayer(n) || now - n->lastHeard < silence || (dead && n->lastHeard >= dead->lastHeard)) continue;
        // Its address came back: a link of that address opened after this one fell silent.
        for (BasicLink* other = nodes.firstChild; other; other = other->next) {
            const auto* o = static_cast<const Node*>(other);
            if (o != n && o->address.sameHost(n->address) && o->opened > n->lastHeard) {
                dead = n;
                break;
            }
        }
    }
    return dead;
}

NetHost::Room NetHost::makeRoomFor(const NetAddress& from, bool bProvenThere)
{
    // A copy whose game died and was started again asks from the address of its old link, which has
    // gone silent: where it would be refused, it takes that link's place instead of waiting for the
    // time-out. Where there is room it joins beside the silent link, which may only be stalled and
    // keeps its time-out. A public token shows only that its requester hears the network: it
    // takes no link's place.
    if (bProvenThere && (isAddressTaken(from) || !hasRoomFor(from)))
        if (Node* silent = findSilentLink(from))
            dropPeer(silent, u"silent, and its address asks to join again", LINK_LOST);
    const bool bTaken = isAddressTaken(from);
    // The copy started again joined beside it where there was room: its old link gives its place to
    // whoever comes next into the full game.
    if (!bTaken && !hasRoomFor(from))
        if (Node* dead = findDeadCopysLink()) dropPeer(dead, u"silent, and its address joined again", LINK_LOST);
    if (!bTaken && hasRoomFor(from)) return Room::FREE;
    // Links that would give way to it once silent long enough have gone silent a moment: the place
    // may still come.
    const bool bMayCome = (bProvenThere && findSilentLink(from, MAY_GIVE_WAY_SILENCE)) ||
                          (!bTaken && findDeadCopysLink(MAY_GIVE_WAY_SILENCE));
    if (bMayCome) return Room::MAY_COME;
    return bTaken ? Room::ADDRESS_TAKEN : Room::FULL;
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
