// The datagram host's links: each service's receiving, delivery and time-outs, the normal
// datagrams (sequencing, acknowledgements, resend requests, blocks), a message cut into fragments,
// and how a link opens and ends.
#include "engine/net/NetHost.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"
#include "platform/Clock.h"

#include <algorithm>

void NetHost::service()
{
    const double start = engineTime();
    if (lastService >= 0.0 && start - lastService > STALL) {
        for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
            it.get<Node>()->postpone(start - lastService, start);
    }
    lastService = start;
    bServicing = true;
    // Peers that broke a bound between two services go now, where hooks may run.
    for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* n = it.get<Node>();
        if (!n->dropReason.empty()) dropPeer(n, UString(n->dropReason));
    }
    // What waited since then goes first, in the order it came.
    for (const HeldDatagrams::Held& waiting : held.all()) {
        receiving = waiting.via;
        servicePacket(waiting.packet.get());
    }
    receiving = nullptr;
    held.clear();
    for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* n = it.get<Node>();
        n->bNotifyHeld = false;
        n->heldDatagrams = 0;
    }
    halfOpen.startService();
    receiveDatagrams();
    for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* n = it.get<Node>();
        if (n->bAwaitingServer && n->bServerHeard) confirmServer(n);
    }
    // Each message leaves the queue before its hook runs, so a hook that drops its sender cannot
    // delete the message under it.
    while (auto* m = static_cast<Packet*>(inQready.getFirstChild())) {
        inQready.removeChild(m);
        onMessage(*m);
        releasePacket(m);
    }
    const double now = engineTime();
    endHalfOpenLinksOutOfTime();
    // The iterator survives a hook that drops other nodes too.
    for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* n = it.get<Node>();
        if (n->bAwaitingServer && now > n->lastHeard + HALF_OPEN_SECONDS) {
            // The server never spoke on the link whose accept this client took (the link ended there
            // unopened): it asks again.
            endLink(n, LINK_LOST);
        } else if (now > n->lastHeard + timeout) {
            endLink(n, LINK_LOST);
        } else if (n->isBacklogged(now)) {
            // A peer that stopped acknowledging is as gone as one that stopped sending.
            dropPeer(n, u"too much unacknowledged data", LINK_LOST);
        }
    }
    bServicing = false;
    flushInputLines();
}

void NetHost::receiveDatagrams()
{
    const double deadline = engineTime() + MAX_RECEIVE_SECONDS;
    shares.startTakeIn();
    broadcasts.startTakeIn();
    // The interface list, as the network service keeps it, once for the whole take-in.
    const std::vector<platform::InterfaceAddress>& interfaces = ZeqNetwork::engineInterfaces();
    for (NetConnection* c : {localConnection, connection}) {
        if (!c) continue;
        receiving = c;
        // A sender that never pauses leaves the rest for the next call instead of holding this one.
        for (int32_t count = 0; count < MAX_DATAGRAMS_PER_RECEIVE; ++count) {
            if (count > 0 && count % RECEIVE_CLOCK_STRIDE == 0 && engineTime() >= deadline) break;
            Packet* p = c->receive();
            if (!p) break;
            parsedRequest = nullptr;
            const NetAddress from(p->address);
            if (!ZeqNetwork::isOneEndpoint(from, interfaces)) {
                ++notEndpointDatagrams;
                inputLine(LINE_NO_ENDPOINT, "NetHost::receiveDatagrams", false, [&] {
                    return formatString(u"Ignored a datagram from %s: no answer may go there", from.toString().c_str());
                });
            } else if (const auto kind = bServicing ? std::nullopt : waitsForService(*p)) {
                hold(*p, c, *kind, parsedRequest == p ? request.token : 0);
            } else {
                servicePacket(p);
            }
            if (p != &c->receivePacket) delete p;
        }
        c->flushQueued();
    }
    parsedRequest = nullptr;
    receiving = nullptr;
}

std::optional<HeldDatagrams::Kind> NetHost::waitsForService(Packet& p)
{
    const int32_t length = p.getLength();
    const NetAddress from(p.address);
    std::optional<HeldDatagrams::Kind> kind;
    uint32_t key = 0, type = 0;
    p.doInt32(key);
    if (p.hasReadError()) {
        kind.reset();
    } else if (key != MARKER) {
        // What may open a link, or reach a peer that goes.
        const Node* node = findNodeFrom(key, &from);
        if (node ? !node->dropReason.empty() : findHalfOpen(from, key) != nullptr) kind = HeldDatagrams::FOR_LINK;
    } else {
        p.doInt32(type);
        if (type == CONNECT_REQUEST && bServer) {
            // Read once: a request taken at once is serviced from what is read here.
            if (readRequest(p)) {
                parsedRequest = &p;
                const Earned earns = earned(request, from);
                if (earns.bAnswered) kind = earns.wait;
            }
        } else if (type == ACCEPT || type == REFUSAL) {
            // Only an answer with our proof may open a link or reach a hook; the rest is dropped at once.
            if (!bServer && isAnswerFromServer(from) && carriesProof(p, from)) kind = HeldDatagrams::ANSWER;
        } else if (type == DISCONNECT_NOTIFY) {
            uint32_t notifyKey = 0;
            p.doInt32(notifyKey);
            const Node* node = findNodeByAddress(from);
            if (!p.hasReadError() && node && node->hasKey(notifyKey)) kind = HeldDatagrams::NOTIFY;
        }
    }
    p.resetToRead(length);
    return kind;
}

bool NetHost::hasHeldPlace(const NetAddress& from, HeldDatagrams::Kind kind, uint64_t token)
{
    switch (kind) {
    case HeldDatagrams::NOTIFY: {
        // A link's own notify always waits, beside whatever fills the queue: one is enough.
        Node* node = findNodeByAddress(from);
        if (!node || node->bNotifyHeld) return false;
        node->bNotifyHeld = true;
        return true;
    }
    case HeldDatagrams::FOR_LINK: {
        // A link's own datagrams wait beside the requests that may fill the queue, a few for each
        // link (only its peer, which holds its key, sends them), so that an accepted newcomer's link
        // opens.
        Node* node = findNodeByAddress(from);
        HalfOpenLinks::Link* link = node ? nullptr : halfOpen.find(from, receiving ? receiving : connection);
        int32_t* count = node ? &node->heldDatagrams : link ? &link->heldDatagrams : nullptr;
        if (!count || *count >= MAX_HELD_PER_LINK) return false;
        ++*count;
        return true;
    }
    default: {
        std::optional<NetAddress> madeWay;
        const bool bPlace = held.takePlace(from, kind, token, madeWay);
        if (madeWay) noteHeldDropped(*madeWay);
        return bPlace;
    }
    }
}

void NetHost::noteHeldDropped(const NetAddress& from)
{
    ++heldDatagramsDropped;
    inputLine(LINE_HELD_DROPPED, "NetHost::hold", false, [&] {
        return formatString(u"A datagram from %s found no place to wait for the service", from.toString().c_str());
    });
}

void NetHost::hold(const Packet& p, NetConnection* via, HeldDatagrams::Kind kind, uint64_t token)
{
    if (!hasHeldPlace(NetAddress(p.address), kind, token)) return noteHeldDropped(NetAddress(p.address));
    held.add(p, via, kind);
}

NetConnection* NetHost::linkConnection(const Node* node) const
{
    return node->via ? node->via : connection;
}

void NetHost::servicePacket(Packet* p)
{
    if (!p->hasBytesLeft(4)) {
        ++strayDatagrams;
        inputLine(LINE_STRAY, "NetHost::servicePacket", false, [&] {
            return formatString(u"Ignored a datagram of no link from %s", NetAddress(p->address).toString().c_str());
        });
        return;
    }
    uint32_t w = 0;
    p->doInt32(w);
    if (w == MARKER) {
        serviceInPacketSpecial(p);
    } else {
        serviceInPacketNormal(p, w);
    }
}

void NetHost::serviceInPacketNormal(Packet* p, uint32_t id)
{
    const NetAddress from(p->address);
    bool bTaken = false;
    Node* node = linkHeardWith(from, id, bTaken);
    if (!node) {
        if (!bTaken) noteNoLink(from, id);
        return;
    }
    p->sender = node;
    // Its key proves the datagram the peer's: the link talks, whatever was lost before it.
    node->lastHeard = engineTime();

    uint32_t sequence = 0;
    p->doVarUInt(sequence);
    p->sequence = static_cast<int32_t>(sequence);
    p->doBool(p->bMoreFragments);
    if (p->hasReadError()) return malformed(from);
    // Only the accept told the server its key: any datagram from the server with it, even an old
    // one, shows that the link opened there. The whole of what the server sent first (the state of
    // its world) is taken at once, and the client is connected at its service, before it is
    // delivered.
    if (node->bAwaitingServer) node->bServerHeard = true;
    if (!(p->sequence > node->sequenceIn)) return;
    if (static_cast<int64_t>(p->sequence) - node->sequenceIn > Node::MAX_AHEAD) {
        dropPeerAtService(node, u"data too far ahead");
        return;
    }
    int32_t ack = 0;
    p->doVarUInt(ack);
    if (p->hasReadError()) return malformed(from);
    node->ack = ack;
    node->processAck();
    readEntries(*p, node, from);
}

void NetHost::noteNoLink(const NetAddress& from, uint32_t key)
{
    // A peer's key from elsewhere is somebody acting for it: it never moves where the peer's
    // datagrams go.
    if (findNodeFrom(key, nullptr)) {
        ++foreignDatagrams;
        inputLine(LINE_FOREIGN_DATAGRAM, "NetHost::serviceInPacketNormal", false, [&] {
            return formatString(u"Ignored a datagram with the key of a peer from %s", from.toString().c_str());
        });
    } else if (findNodeByAddress(from) || halfOpen.find(from, receiving ? receiving : connection)) {
        // Somebody tries keys from the peer's address and port: a blind search, whose every try
        // is counted and whose line names the address it acts from.
        ++wrongKeyDatagrams;
        inputLine(LINE_WRONG_KEY, "NetHost::serviceInPacketNormal", false, [&] {
            return formatString(u"Ignored a datagram from %s: not that link's key", from.toString().c_str());
        });
    } else {
        ++strayDatagrams;
        inputLine(LINE_STRAY, "NetHost::serviceInPacketNormal", false,
                  [&] { return formatString(u"Ignored a datagram of no link from %s", from.toString().c_str()); });
    }
}

void NetHost::readEntries(Packet& p, Node* node, const NetAddress& from)
{
    int32_t requests = 0;
    while (p.remaining() > 0) {
        uint8_t entry = 0;
        p.doBit(entry, 0);
        if (p.hasReadError()) return malformed(from);
        if (!(entry & 1)) {
            int32_t missing = 0;
            p.doVarUInt(missing);
            // Each request walks the unacknowledged list; a datagram packed with them is no
            // datagram this protocol writes, and must not cost more than a few walks.
            if (p.hasReadError() || ++requests > MAX_REQUESTS) return malformed(from);
            NetConnection* link = linkConnection(node);
            if (link) ++link->getStats()->resendRequests;
            Packet* q = node->findUnacked(missing);
            if (q && engineTime() > q->time + node->ping * 1.1 && link) {
                link->sendRaw(*q, node->address);
                ++link->getStats()->resends;
            }
            continue;
        }
        uint32_t n = 0, crc = 0;
        p.doVarUInt(n);
        p.doInt32(crc);
        if (p.hasReadError() || n > static_cast<uint32_t>(MAX_FRAGMENT) || !p.hasBytesLeft(static_cast<int32_t>(n)))
            return malformed(from);
        Packet* b = takePacket(MAX_FRAGMENT);
        p.extractSubPacketInto(*b, static_cast<int32_t>(n));
        b->sender = node;
        if (b->calcCRC32() != crc) {
            inputLine(LINE_CORRUPT_BLOCK, "NetHost::serviceInPacketNormal", false,
                      formatString(u"WARNING: received corrupt packet contents (from=%s, sequence=%d)",
                                   from.toString().c_str(), p.sequence));
            releasePacket(b);
            continue;
        }
        // A block after the one that completed the run in this datagram is not new any more.
        if (!(b->sequence > node->sequenceIn)) {
            releasePacket(b);
            continue;
        }
        if (!node->newIncoming(b)) {
            dropPeerAtService(node, u"message too large");
            return;
        }
    }
}

void NetHost::sendPacket(const Packet& message, Node* node)
{
    const int32_t n = message.getLength();
    const int32_t f = fragmentSize(n);
    int32_t offset = 0;
    do {
        sendFragment(message, node, offset, f);
        offset += f;
    } while (offset < n);
}

void NetHost::sendPacketToAll(const Packet& message)
{
    for (BasicLink* it = nodes.firstChild; it; it = it->next)
        sendPacket(message, static_cast<Node*>(it));
}

void NetHost::sendFragment(const Packet& message, Node* node, int32_t offset, int32_t length)
{
    const int32_t total = message.getLength();
    bool bMore = true;
    if (offset + length >= total) {
        bMore = false;
        length = total - offset;
    }
    outPacket.resetToWrite();
    outPacket.doInt32(node->localKey);
    ++node->sequenceOut;
    outPacket.sequence = node->sequenceOut;
    outPacket.bMoreFragments = bMore;
    outPacket.doVarUInt(outPacket.sequence);
    outPacket.doBool(bMore);
    outPacket.doVarUInt(node->sequenceIn);
    if (offset == 0) {
        int32_t missing[MAX_REQUESTS_WRITTEN];
        const int32_t count = node->nextRequests(missing, MAX_REQUESTS_WRITTEN);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t request = 0;
            outPacket.doBit(request, 0);
            outPacket.doVarUInt(missing[i]);
        }
    }
    uint8_t block = 1;
    outPacket.doBit(block, 0);
    outPacket.doVarUInt(length);
    uint32_t crc = message.calcCRC32(offset, length);
    outPacket.doInt32(crc);
    Packet* datagram = takePacket(MAX_DATAGRAM);
    outPacket.concatInto(*datagram, message, offset, length);
    if (NetConnection* link = linkConnection(node)) link->sendRaw(*datagram, node->address);
    node->outQunacked.addChild(datagram);
}

void NetHost::dropMessagesOf(Node* node)
{
    for (BasicLink* it = inQready.firstChild; it;) {
        auto* m = static_cast<Packet*>(it);
        it = it->next;
        if (m->sender == node) releasePacket(m);
    }
}

void NetHost::endLink(Node* node, int32_t linkEnd)
{
    node->linkEnd = linkEnd;
    // A client's link that its server never confirmed never connected: there is nobody to say
    // goodbye to.
    if (!node->bAwaitingServer) onDisconnect(node);
    dropMessagesOf(node);
    node->releasePackets();
    delete node;
}

void NetHost::disconnectNode(Node* node, bool notify)
{
    if (notify) sendDisconnectNotify(node, NOTIFY_DROPPED);
    endLink(node, LINK_CLOSED);
}

void NetHost::dropPeer(Node* node, const UString& reason, int32_t linkEnd, bool bNotify)
{
    // A peer that joins again and again to be dropped writes one line a second.
    inputLine(
        LINE_DROPPED, "NetHost::dropPeer", false,
        formatString(u"Dropping %s (%s): %s.", node->address.toString().c_str(), node->name.c_str(), reason.c_str()));
    if (bNotify) sendDisconnectNotify(node, NOTIFY_DROPPED);
    endLink(node, linkEnd);
}

void NetHost::dropPeerAtService(Node* node, const UString& reason)
{
    if (bServicing) {
        dropPeer(node, reason);
    } else {
        node->dropReason = reason;
    }
}

void NetHost::disconnectAll()
{
    struct Farewell {
        NetAddress address;
        uint32_t key;
        NetConnection* via;
    };
    std::vector<Farewell> farewells;
    bool bRealNetwork = false;
    while (auto* node = static_cast<Node*>(nodes.getFirstChild())) {
        NetConnection* via = linkConnection(node);
        farewells.push_back({node->address, node->localKey, via});
        bRealNetwork = bRealNetwork || (via && !via->bEmulated);
        sendDisconnectNotify(node, NOTIFY_LEFT);
        endLink(node, LINK_CLOSED);
    }
    // The notify goes again, spread over a fraction of a second where it crosses a real network, so
    // that one lost with the datagrams around it does not leave the peer to its time-out.
    for (int32_t sending = 1; sending < NOTIFY_SENDINGS && !farewells.empty(); ++sending) {
        if (bRealNetwork) platform::sleepMilliseconds(static_cast<int64_t>(NOTIFY_SPACING * 1000.0));
        for (const Farewell& f : farewells)
            sendNotify(f.address, f.key, NOTIFY_LEFT, f.via);
    }
}
