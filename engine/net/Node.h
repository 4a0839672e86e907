// One remote peer as a datagram host sees it: the server keeps one per client, a client one for
// its server. The node numbers what its host sends to the peer and keeps each datagram until the
// peer acknowledges it, smooths the round-trip time from those acknowledgements, puts the fragments
// that arrive from the peer in sequence order, names the gaps to ask the peer for, and joins each
// complete run of fragments into one message for its host.
//
// What a peer can make a node hold is bounded: fragments more than MAX_AHEAD beyond the last one
// delivered, or a message growing past MAX_MESSAGE bytes or MAX_AHEAD fragments, make the node refuse (its host then
// drops the peer); the host also drops a peer that leaves more than MAX_UNACKED datagrams, or one for UNACKED_TIMEOUT
// seconds, unacknowledged.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/UString.h"
#include "engine/net/NetAddress.h"

#include <cstdint>

class NetHost;

class Node : public ZeqBase
{
public:
    static constexpr int32_t MAX_AHEAD = 1024;
    static constexpr int32_t MAX_MESSAGE = Packet::DEFAULT_CAPACITY;
    static constexpr int32_t MAX_UNACKED = 4096;
    static constexpr double UNACKED_TIMEOUT = 10.0;

    // Draws its ids; `host` receives the assembled messages and keeps the statistics.
    explicit Node(NetHost* host);
    ~Node() override;

    // A 32-bit id that stands for a link: one word of the system's secure generator (`word` stands
    // in for it), drawn again while it is 0 or the special-datagram marker. Ids of one process
    // tell nothing about each other, so a peer that knows its own cannot find another's.
    static uint32_t drawUID(uint32_t (*word)() = nullptr);

    // Takes a received fragment whose sequence is above `sequenceIn` (fatal otherwise). False when
    // the peer has passed one of the node's bounds; the fragment is then gone.
    bool newIncoming(Packet* fragment);
    // The next sequence to ask the peer to send again, or 0; successive calls walk the gaps.
    int32_t getFirstMissing();
    Packet* findUnacked(int32_t sequence) const;
    // Drops what `ack` covers and takes a round-trip sample from it.
    void processAck();
    // Gives every packet the node holds back to its host's spares, as its link ends.
    void releasePackets();
    // Whether the unacknowledged datagrams are past their bounds at `now`.
    bool isBacklogged(double now) const;
    // Moves the clocks of the time-outs on by `seconds` in which the host did not listen, but not
    // past `now`.
    void postpone(double seconds, double now);

    int32_t countArrived() const { return inQarrived.countChildren(); }
    int32_t countContiguous() const { return inQcontiguous.countChildren(); }
    int32_t countUnacked() const { return outQunacked.countChildren(); }
    Packet* firstArrived() const { return static_cast<Packet*>(inQarrived.getFirstChild()); }

    // The peer's id on this link: the first field of every normal datagram from the peer, and what
    // a disconnect notify from it must carry.
    uint32_t nodeUID;
    // This host's id on this link, which only the two ends know: the first field of every normal
    // datagram and of every disconnect notify this host sends the peer. A server draws one for each
    // link and gives it in the accept; a client's is the id its accept gave it (`hostUID`).
    uint32_t localUID;
    NetAddress address;
    int32_t ack = 0;
    int32_t sequenceIn = 0;
    double ping = 0.25;
    // Engine time of the last in-order delivery from the peer (the time-out counts from it), and
    // of the last datagram the peer was heard by at all (a link that still talks keeps its slot).
    double lastHeard;
    double lastDatagram;
    UString name;
    ZeqBase inQarrived;
    ZeqBase inQcontiguous;
    ZeqBase outQunacked;
    int32_t sequenceOut = 0;
    int32_t lastReportedMissing = 0;
    NetHost* host;
    // How the link ended (NetHost::LinkEnd); set just before the host's onDisconnect.
    int32_t linkEnd = 0;
    // A server's link to a peer that has not yet shown it holds the accept (no normal datagram
    // from it so far): nothing is sent into it, and its host has not called onConnect.
    bool bHalfOpen = false;

private:
    void insertArrived(Packet* fragment);
    void deliverInOrder();
    bool assembleMessages();
    void countOutOfOrder();
    // A packet this node is done with goes back to its host's spares.
    void release(Packet* p);
};
