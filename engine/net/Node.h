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

class NetConnection;
class NetHost;

class Node : public ZeqBase
{
public:
    static constexpr int32_t MAX_AHEAD = 1024;
    static constexpr int32_t MAX_MESSAGE = Packet::DEFAULT_CAPACITY;
    static constexpr int32_t MAX_UNACKED = 4096;
    static constexpr double UNACKED_TIMEOUT = 10.0;

    // Draws the peer's id in the game and the link's two keys; `host` receives the assembled
    // messages and keeps the statistics.
    explicit Node(NetHost* host);
    ~Node() override;

    // A 32-bit value drawn from the system's secure generator (`word` stands in for it), drawn
    // again while it is 0 or the special-datagram marker: a player's id in the game, or a link's
    // key. Values of one process tell nothing about each other, so a peer that knows its own
    // cannot find another's.
    static uint32_t drawUID(uint32_t (*word)() = nullptr);

    // Takes a received fragment whose sequence is above `sequenceIn` (fatal otherwise). False when
    // the peer has passed one of the node's bounds; the fragment is then gone.
    bool newIncoming(Packet* fragment);
    // The next sequence to ask the peer to send again, or 0; successive calls walk the gaps.
    int32_t getFirstMissing();
    // Up to `max` sequences to ask for in one message: the lowest gap, which holds up everything
    // after it, then the next ones of the walk, each once. The count written into `out`.
    int32_t nextRequests(int32_t* out, int32_t max);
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

    // The peer's id in the game: on a server, the id it gives the client in the accept, which the
    // game's player records carry (so every player learns it); a client keeps 0 for its server.
    uint32_t nodeUID;
    // The link's two keys, drawn by the server for each link and given to the client in the accept
    // alone: the first field of every normal datagram and of every disconnect notify, the peer's
    // from it and this host's to it. Only the two ends know them: they are written nowhere else
    // (no player record, remote call, other link or log line), so that nobody else can speak for
    // either end, or end the link.
    uint32_t peerKey;
    uint32_t localKey;
    NetAddress address;
    // The endpoint of its host that the peer talks through (NetHost::linkConnection); null: the
    // host's network endpoint.
    NetConnection* via = nullptr;
    int32_t ack = 0;
    int32_t sequenceIn = 0;
    double ping = 0.25;
    // Engine time of the last datagram that carried the peer's key from its address and port, in
    // order or not: the time-out counts from it, so loss alone does not end a link that still
    // talks.
    double lastHeard;
    // Engine time the link opened (its peer's first datagram on a server, the accept on a client).
    double opened = 0.0;
    UString name;
    ZeqBase inQarrived;
    ZeqBase inQcontiguous;
    ZeqBase outQunacked;
    int32_t sequenceOut = 0;
    int32_t lastReportedMissing = 0;
    NetHost* host;
    // How the link ended (NetHost::LinkEnd); set just before the host's onDisconnect.
    int32_t linkEnd = 0;
    // Why the host drops the peer at its next service (a bound the peer broke between two); empty
    // while it keeps it.
    UString dropReason;
    // A client's link to its server from the accept until the server's first datagram: the client
    // speaks into it (its datagrams open the link at the server), but is not connected yet (its
    // host has not called onConnect), and a refusal with its proof ends it: the server may find
    // its game full by the time the link opens.
    bool bAwaitingServer = false;
    // The server has been heard on the link while it awaited it: the client is connected at its
    // next service (its hook runs there), before the messages that came with it are delivered.
    bool bServerHeard = false;
    // Whether the key is the peer's.
    bool hasKey(uint32_t key) const { return peerKey == key; }
    // Between two services of the host: whether this link's notify waits, and how many of its other
    // datagrams do.
    bool bNotifyHeld = false;
    int32_t heldDatagrams = 0;

private:
    void insertArrived(Packet* fragment);
    void deliverInOrder();
    bool assembleMessages();
    void countOutOfOrder();
    // A packet this node is done with goes back to its host's spares.
    void release(Packet* p);
};
