// Sequencing, acknowledgement, gap requests and message assembly of one peer.
#include "engine/net/Node.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetSecret.h"

#include <algorithm>

// A received fragment passes through two lists: inQarrived holds it in sequence order,
// inQcontiguous takes it once no gap precedes it, and a complete run leaves as one packet on the
// host's inQready. newIncoming drives those steps in that order, and sequenceIn marks where the
// second list ends and the first may begin. getFirstMissing and nextRequests read the gaps left in
// inQarrived. On the sending side, processAck empties outQunacked from its front up to ack, and
// isBacklogged judges what remains by count and age.
Node::Node(NetHost* owner)
    : nodeUID(drawUID()), peerKey(drawUID()), localKey(drawUID()), lastHeard(NetHost::engineTime()), host(owner)
{
}

Node::~Node() = default;

uint32_t Node::drawUID(uint32_t (*word)())
{
    for (;;) {
        // 0 is the id of a client its server has not named yet; a key of the marker would make
        // every datagram a handshake.
        const uint32_t id = word ? word() : drawSecretWord();
        if (id != 0 && id != NetHost::MARKER) return id;
    }
}

void Node::release(Packet* p)
{
    // A node without a host has no spares to give to, so the packet is deleted; either way the
    // caller must not touch it afterwards.
    if (host) {
        host->releasePacket(p);
    } else {
        delete p;
    }
}

void Node::releasePackets()
{
    for (ZeqBase* queue : {&inQarrived, &inQcontiguous, &outQunacked}) {
        while (auto* p = static_cast<Packet*>(queue->getFirstChild()))
            release(p);
    }
}

void Node::countOutOfOrder()
{
    if (host && host->connection) ++host->connection->getStats()->outOfOrder;
}

bool Node::newIncoming(Packet* f)
{
    // The distance below is taken in 64 bits, so a far sequence cannot overflow it. With
    // sequenceIn at 10, fragment 1034 is still taken and 1035 refused.
    ZEQ_ASSERT_TEXT(f->sequence > sequenceIn, "p->sequence>sequenceIn");
    // Held fragments are bounded by how far ahead of the delivered run they may lie.
    if (static_cast<int64_t>(f->sequence) - sequenceIn > MAX_AHEAD) {
        release(f);
        return false;
    }
    insertArrived(f);
    deliverInOrder();
    return assembleMessages();
}

// Searches from the back, where a fragment arriving in order belongs. With 5 and 8 held, 6 passes
// 8, goes in after 5 and counts as out of order; 9 would go last and not count. A duplicate is
// released, so each sequence is held once.
void Node::insertArrived(Packet* f)
{
    const bool bWasEmpty = inQarrived.firstChild == nullptr;
    for (BasicLink* it = inQarrived.lastChild; it; it = it->prev) {
        auto* e = static_cast<Packet*>(it);
        if (e->sequence == f->sequence) {
            release(f);
            return;
        }
        if (e->sequence < f->sequence) {
            const bool bLast = it == inQarrived.lastChild;
            inQarrived.insertChildAfter(f, e);
            if (!bLast) countOutOfOrder();
            return;
        }
    }
    inQarrived.addChildFront(f);
    if (!bWasEmpty) countOutOfOrder();
}

// With sequenceIn at 3 and 4, 5 and 7 held, 4 and 5 move on, sequenceIn becomes 5, and 7 waits for
// 6.
void Node::deliverInOrder()
{
    while (auto* first = static_cast<Packet*>(inQarrived.firstChild)) {
        if (first->sequence != sequenceIn + 1) break;
        inQarrived.removeChild(first);
        inQcontiguous.addChild(first);
        ++sequenceIn;
    }
}

bool Node::assembleMessages()
{
    for (;;) {
        int64_t total = 0;
        int32_t count = 0;
        Packet* last = nullptr;
        // Sums up to the first fragment that ends a message; if none does, last stays null and the
        // sums cover the unfinished run, so the bounds hold for it too.
        for (BasicLink* it = inQcontiguous.firstChild; it; it = it->next) {
            auto* f = static_cast<Packet*>(it);
            total += f->getLength();
            ++count;
            if (!f->bMoreFragments) {
                last = f;
                break;
            }
        }
        // A message may not outgrow a packet, finished or not, nor be cut finer than a message of
        // that size ever is.
        if (total > MAX_MESSAGE || count > MAX_AHEAD) return false;
        if (!last) return true;
        auto* first = static_cast<Packet*>(inQcontiguous.firstChild);
        // A message of one fragment is handed on as it is, without a copy.
        if (count == 1) {
            inQcontiguous.removeChild(first);
            host->inQready.addChild(first);
            continue;
        }
        Packet* message = host->takePacket(static_cast<int32_t>(total));
        for (int32_t i = 0; i < count; ++i) {
            auto* f = static_cast<Packet*>(inQcontiguous.firstChild);
            f->appendTo(*message);
            release(f);
        }
        message->rewindToRead();
        host->inQready.addChild(message);
    }
}

// Returns the first gap above lastReportedMissing, or goes back to the lowest when none is left.
// With sequenceIn at 3 and 5 and 8 held, calls starting from 0 give 4, 6, 7, then 4 again.
int32_t Node::getFirstMissing()
{
    if (!inQarrived.firstChild) return 0;
    int32_t expected = sequenceIn + 1;
    int32_t lowest = 0;
    for (BasicLink* it = inQarrived.firstChild; it; it = it->next) {
        int32_t s = static_cast<Packet*>(it)->sequence;
        if (s == expected) {
            expected = s + 1;
            continue;
        }
        for (int32_t m = expected; m < s; ++m) {
            if (lowest == 0) lowest = m;
            if (m > lastReportedMissing) {
                lastReportedMissing = m;
                return m;
            }
        }
        expected = s + 1;
    }
    lastReportedMissing = lowest;
    return lowest;
}

int32_t Node::nextRequests(int32_t* out, int32_t max)
{
    if (!inQarrived.firstChild || max <= 0) return 0;
    // Whatever is held waits for the fragment right after the delivered run.
    int32_t count = 0;
    out[count++] = sequenceIn + 1;
    // The walk goes round: a number it gives twice (the lowest gap, once it came up in the walk
    // too) means every gap has been named.
    bool bHeadWalked = false;
    for (int32_t tries = 0; count < max && tries < 2 * max; ++tries) {
        const int32_t next = getFirstMissing();
        if (next == 0) break;
        // The lowest gap is in out already, so its first appearance in the walk is only skipped;
        // the second means the walk has come round.
        if (next == out[0]) {
            if (bHeadWalked) break;
            bHeadWalked = true;
            continue;
        }
        if (std::find(out + 1, out + count, next) != out + count) break;
        out[count++] = next;
    }
    return count;
}

Packet* Node::findUnacked(int32_t sequence) const
{
    for (BasicLink* it = outQunacked.firstChild; it; it = it->next) {
        auto* p = static_cast<Packet*>(it);
        if (p->sequence == sequence) return p;
    }
    return nullptr;
}

// Relies on outQunacked being in sequence order, since it stops at the first packet above ack.
void Node::processAck()
{
    const double now = NetHost::engineTime();
    double sample = 1000000.0;
    while (auto* first = static_cast<Packet*>(outQunacked.firstChild)) {
        if (first->sequence > ack) break;
        double age = now - first->time;
        // Keeps the smallest age, that of the packet sent last among those covered; older ones may
        // have waited for the acknowledgement.
        if (!(age > sample)) sample = age;
        release(first);
    }
    // The starting value means nothing was covered, and ping stays. A sample of 0.05 moves a ping
    // of 0.25 to 0.23.
    if (sample < 1000000.0) ping = ping * 0.9 + sample * 0.1;
}

void Node::postpone(double seconds, double now)
{
    lastHeard = std::min(lastHeard + seconds, now);
    for (BasicLink* it = outQunacked.firstChild; it; it = it->next) {
        auto* p = static_cast<Packet*>(it);
        p->time = std::min(p->time + seconds, now);
    }
}

bool Node::isBacklogged(double now) const
{
    auto* first = static_cast<Packet*>(outQunacked.firstChild);
    if (!first) return false;
    return outQunacked.countChildren() > MAX_UNACKED || now > first->time + UNACKED_TIMEOUT;
}
