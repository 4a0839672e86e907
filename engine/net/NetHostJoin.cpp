// A requester's way into a server's game: the half-open link its accept went out on, the claims of
// the requests from its address and port, and the link's opening, where it takes its place; and a
// client's side of that, the link it took the accept of until its server is heard. Who may have a
// place is in NetHostSlots.cpp.
#include "engine/net/NetHost.h"

#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

// Every token that the turns of challenges by broadcast let anyone earn for one address while a
// token holds (its window and the next: one a second for requests sent straight, and one for those
// that follow searches), and the requests of the machine at the address while its link waits to be
// opened (a proof a window), find room among a link's claims.
static_assert(LinkClaims::MOST >= 2 * (2 * NetHost::TOKEN_WINDOW / BroadcastChallenges::SPACING) +
                                      NetHost::HALF_OPEN_SECONDS / NetHost::PROOF_WINDOW + 2,
              "a newcomer's claim always finds room");

void NetHost::acceptRequest(const NetAddress& from, const ConnectRequest& r)
{
    if (!AnswerShares::isSent(admitAccept(from))) return;
    NetConnection* via = receiving ? receiving : connection;
    const double now = engineTime();
    HalfOpenLinks::Link* link = halfOpen.add(from, via, now);
    if (!link) {
        ++repliesNoHalfOpenRoom;
        inputLine(LINE_NO_HALF_OPEN_ROOM, HANDSHAKE, false, [&] {
            return formatString(u"Left a connect request from %s unanswered: %d links wait to be opened",
                                from.toString().c_str(), int(halfOpen.size()));
        });
        return;
    }
    const bool bLogged = inputLine(LINE_ACCEPTING, HANDSHAKE, true, u"Accepting connection...");
    link->serverKey = Node::drawUID();
    link->clientId = Node::drawUID();
    const uint32_t key = Node::drawUID();
    link->claims.add({r.proof, key, r.name, now});
    sendAccept(*link, key, r.proof);
    if (bLogged) consoleLine(HANDSHAKE, u"Done.");
}

void NetHost::claimLink(HalfOpenLinks::Link& link, const NetAddress& from, const ConnectRequest& r)
{
    // Nothing heard from the peer since its accept. The request's own claim has its accept again
    // (the accept was lost; a client that holds it after all ignores the second one), and a request
    // with another proof an accept of its own: whoever opens the link with its key is the peer. The
    // link keeps the time it had to open: a peer that asks again and again opens nothing.
    const double now = engineTime();
    LinkClaims::Claim* claim = link.claims.find(r.proof);
    // An accept that waits in the send buffer while the system asks for the address reaches the peer
    // once the system finds it: it goes again only once it can no longer be waiting.
    if (claim && claim->sent >= 0.0 && now >= claim->sent && now - claim->sent < UnresolvedAnswers::WAIT &&
        !ZeqNetwork::engineLeavesAtOnce(from))
        return;
    if (!AnswerShares::isSent(admitAccept(from))) return;
    if (!claim) claim = link.claims.add({r.proof, Node::drawUID(), r.name});
    if (!claim) {
        ++repliesUnclaimed;
        inputLine(LINE_UNCLAIMED, HANDSHAKE, false, [&] {
            return formatString(u"Left a connect request from %s unanswered: its link holds all the claims it may",
                                from.toString().c_str());
        });
        return;
    }
    claim->sent = now;
    inputLine(LINE_ACCEPT_AGAIN, HANDSHAKE, true,
              [&] { return formatString(u"Sending the accept to %s again", from.toString().c_str()); });
    sendAccept(link, claim->key, r.proof);
}

Node* NetHost::linkHeardWith(const NetAddress& from, uint32_t key, bool& bTaken)
{
    bTaken = false;
    if (Node* node = findNodeFrom(key, &from)) return node;
    // The first datagram with the key of a half-open link's claim opens it, where it finds a place:
    // taken whether or not it does.
    HalfOpenLinks::Link* link = findHalfOpen(from, key);
    if (!link) return nullptr;
    bTaken = true;
    return openLink(*link, key);
}

HalfOpenLinks::Link* NetHost::findHalfOpen(const NetAddress& from, uint32_t key)
{
    HalfOpenLinks::Link* link = halfOpen.find(from, receiving ? receiving : connection);
    return link && link->claims.findKey(key) ? link : nullptr;
}

Node* NetHost::openLink(HalfOpenLinks::Link& link, uint32_t key)
{
    // Only the machine at the address received the accept with this key: it receives there, whatever
    // the token its request carried.
    const LinkClaims::Claim claim = *link.claims.findKey(key);
    const NetAddress from = link.address;
    const Room room = makeRoomFor(from, true);
    // It waits, unopened, while a place may still come.
    if (room == Room::MAY_COME) return nullptr;
    if (room != Room::FREE) {
        // The game, or the address's slots, filled while the link waited: its peer is told as its
        // request would have been, and takes that refusal before its link counts for it.
        halfOpen.remove(&link);
        refuseFor(room, from, claim.proof);
        return nullptr;
    }
    // What was sent to everybody so far belongs to the world before the peer's first state.
    flush();
    auto* node = new Node(this);
    nodes.addChild(node);
    node->address = from;
    node->opened = engineTime();
    node->via = link.via;
    node->nodeUID = link.clientId;
    node->localKey = link.serverKey;
    // The peer is the requester whose accept it holds, under the name it asked for.
    node->peerKey = key;
    node->name = linkName(claim.name, node);
    halfOpen.remove(&link);
    onConnect(node);
    return node;
}

void NetHost::endHalfOpenLinksOutOfTime()
{
    const double now = engineTime();
    while (HalfOpenLinks::Link* link = halfOpen.oldest()) {
        if (!(now > link->accepted + HALF_OPEN_SECONDS)) break;
        const NetAddress address = link->address;
        NetConnection* via = link->via ? link->via : connection;
        const uint32_t serverKey = link->serverKey;
        // The host's own player in this program opens its link whenever this program runs again.
        if (bHasLocalPlayerAddress && address == localPlayerAddress && via == localPlayerEndpoint()) {
            halfOpen.renew(link, now);
            continue;
        }
        halfOpen.remove(link);
        inputLine(LINE_DROPPED, "NetHost::dropPeer", false,
                  formatString(u"Dropping %s: its link was not opened in time.", address.toString().c_str()));
        // A peer that holds the accept after all learns at once that its link is gone, where telling it
        // costs nothing: an address the system has not resolved may be nobody's.
        if (ZeqNetwork::engineLeavesAtOnce(address)) sendNotify(address, serverKey, NOTIFY_DROPPED, via);
    }
}

void NetHost::confirmServer(Node* node)
{
    // The game it found let it in: a later search starts anew.
    node->bAwaitingServer = false;
    foundGames.clear();
    onConnect(node);
}
