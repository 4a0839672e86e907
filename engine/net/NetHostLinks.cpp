// The datagram host's links: each service's receiving, delivery and time-outs, the normal
// datagrams (sequencing, acknowledgements, resend requests, blocks), a message cut into fragments,
// and how a link opens and ends.
#include "engine/net/NetHost.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/ZeqNetwork.h"

void NetHost::service()
{
    const double start = engineTime();
    if (lastService >= 0.0 && start - lastService > STALL) {
        for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next())
            it.get<Node>()->postpone(start - lastService, start);
    }
    lastService = start;
    if (connection) {
        // A sender that never pauses leaves the rest for the next tick instead of holding this one.
        for (int32_t count = 0; count < MAX_DATAGRAMS_PER_SERVICE; ++count) {
            Packet* p = connection->receive();
            if (!p) break;
            const NetAddress from(p->address);
            if (ZeqNetwork::isOneEndpoint(from, ZeqNetwork::engineInterfaces())) {
                servicePacket(p);
            } else {
                ++notEndpointDatagrams;
                inputLine(LINE_NO_ENDPOINT, "NetHost::service", false,
                          formatString(u"Ignored a datagram from %s: no answer may go there", from.toString().c_str()));
            }
            if (p != &connection->receivePacket) delete p;
        }
    }
    // Each message leaves the queue before its hook runs, so a hook that drops its sender cannot
    // delete the message under it.
    while (auto* m = static_cast<Packet*>(inQready.getFirstChild())) {
        inQready.removeChild(m);
        onMessage(*m);
        releasePacket(m);
    }
    const double now = engineTime();
    // The iterator survives a hook that drops other nodes too.
    for (ChildIterator it(&nodes, ITERATE_INCLUDE_DISABLED); !it.bDone; it.next()) {
        auto* n = it.get<Node>();
        if (now > n->lastHeard + timeout) {
            endLink(n, LINK_LOST);
        } else if (n->isBacklogged(now)) {
            // A peer that stopped acknowledging is as gone as one that stopped sending.
            dropPeer(n, u"too much unacknowledged data", LINK_LOST);
        }
    }
    flushInputLines();
}

void NetHost::servicePacket(Packet* p)
{
    if (!p->hasBytesLeft(4)) return;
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
    Node* node = findNodeFrom(id, &from);
    if (!node) {
        // A peer's id from elsewhere is somebody acting for it: it never moves where the peer's
        // datagrams go.
        if (findNode(id)) {
            ++foreignDatagrams;
            inputLine(LINE_FOREIGN_DATAGRAM, "NetHost::serviceInPacketNormal", false,
                      formatString(u"Ignored a datagram with the id of a peer from %s", from.toString().c_str()));
        }
        return;
    }
    p->sender = node;
    node->lastDatagram = engineTime();

    uint32_t sequence = 0;
    p->doVarUInt(sequence);
    p->sequence = static_cast<int32_t>(sequence);
    p->doBool(p->bMoreFragments);
    if (p->hasReadError()) return malformed(from);
    // Only the accept told the peer its id: any datagram of it, even an old one, proves the link.
    if (node->bHalfOpen) openLink(node);
    if (!(p->sequence > node->sequenceIn)) return;
    if (static_cast<int64_t>(p->sequence) - node->sequenceIn > Node::MAX_AHEAD) {
        dropPeer(node, u"data too far ahead");
        return;
    }
    int32_t ack = 0;
    p->doVarUInt(ack);
    if (p->hasReadError()) return malformed(from);
    node->ack = ack;
    node->processAck();

    int32_t requests = 0;
    while (p->remaining() > 0) {
        uint8_t entry = 0;
        p->doBit(entry, 0);
        if (p->hasReadError()) return malformed(from);
        if (!(entry & 1)) {
            int32_t missing = 0;
            p->doVarUInt(missing);
            // Each request walks the unacknowledged list; a datagram packed with them is no
            // datagram this protocol writes, and must not cost more than a few walks.
            if (p->hasReadError() || ++requests > MAX_REQUESTS) return malformed(from);
            if (connection) ++connection->getStats()->resendRequests;
            Packet* q = node->findUnacked(missing);
            if (q && engineTime() > q->time + node->ping * 1.1 && connection) {
                connection->sendRaw(*q, node->address);
                ++connection->getStats()->resends;
            }
            continue;
        }
        uint32_t n = 0, crc = 0;
        p->doVarUInt(n);
        p->doInt32(crc);
        if (p->hasReadError() || n > static_cast<uint32_t>(MAX_FRAGMENT) || !p->hasBytesLeft(static_cast<int32_t>(n)))
            return malformed(from);
        Packet* b = takePacket(MAX_FRAGMENT);
        p->extractSubPacketInto(*b, static_cast<int32_t>(n));
        b->sender = node;
        if (b->calcCRC32() != crc) {
            inputLine(LINE_CORRUPT_BLOCK, "NetHost::serviceInPacketNormal", false,
                      formatString(u"WARNING: received corrupt packet contents (from=%s, sequence=%d)",
                                   from.toString().c_str(), p->sequence));
            releasePacket(b);
            continue;
        }
        // A block after the one that completed the run in this datagram is not new any more.
        if (!(b->sequence > node->sequenceIn)) {
            releasePacket(b);
            continue;
        }
        if (!node->newIncoming(b)) {
            dropPeer(node, u"message too large");
            return;
        }
    }
}

void NetHost::sendPacket(const Packet& message, Node* node)
{
    if (node->bHalfOpen) return;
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
    for (BasicLink* it = nodes.firstChild; it; it = it->next) {
        auto* node = static_cast<Node*>(it);
        if (!node->bHalfOpen) sendPacket(message, node);
    }
}

void NetHost::openLink(Node* node)
{
    // What was sent to everybody so far belongs to the world before the peer's first state.
    flush();
    node->bHalfOpen = false;
    node->lastHeard = engineTime();
    onConnect(node);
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
    outPacket.doInt32(node->localUID);
    ++node->sequenceOut;
    outPacket.sequence = node->sequenceOut;
    outPacket.bMoreFragments = bMore;
    outPacket.doVarUInt(outPacket.sequence);
    outPacket.doBool(bMore);
    outPacket.doVarUInt(node->sequenceIn);
    if (offset == 0) {
        int32_t missing = node->getFirstMissing();
        if (missing > 0) {
            uint8_t request = 0;
            outPacket.doBit(request, 0);
            outPacket.doVarUInt(missing);
        }
    }
    uint8_t block = 1;
    outPacket.doBit(block, 0);
    outPacket.doVarUInt(length);
    uint32_t crc = message.calcCRC32(offset, length);
    outPacket.doInt32(crc);
    Packet* datagram = takePacket(MAX_DATAGRAM);
    outPacket.concatInto(*datagram, message, offset, length);
    if (connection) connection->sendRaw(*datagram, node->address);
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
    // A half-open link never connected: there is nobody to say goodbye to.
    if (!node->bHalfOpen) onDisconnect(node);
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

void NetHost::disconnectAll()
{
    while (auto* node = static_cast<Node*>(nodes.getFirstChild())) {
        sendDisconnectNotify(node, NOTIFY_LEFT);
        endLink(node, LINK_CLOSED);
    }
}
