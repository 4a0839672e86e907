// The one UDP endpoint of a network role or of the matchmaking screen: a non-blocking IPv4 socket
// bound to a local address, or, for 127.0.0.1 while the network service emulates the local host, a
// port of the in-process emulated network. It sends and receives whole datagrams as packets, keeps
// one traffic record per second of engine time (the last ten seconds and the sum of every closed
// one), can drop, delay, reorder and duplicate what it receives to imitate a poor network, and
// draws one traffic counter as a line graph.
//
// A local address that cannot be bound (a port in use, say) does not stop the program: the
// connection stays closed and says why, so that its owner can offer to try again. A failed send or
// receive is a warning in the log once a second at most, with the count of those held back: what
// fails may be caused from outside, datagram after datagram.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/LogLimiter.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetStats.h"
#include "engine/net/PacketPool.h"
#include "platform/UdpSocket.h"

#include <memory>
#include <vector>

class FontQuad;
struct Vertex;

class NetConnection : public ZeqBase
{
public:
    // The largest datagram received.
    static constexpr int32_t RECEIVE_BUFFER_SIZE = 0x40000;
    // Datagrams read off the socket in one system call, each into a slot that holds any UDP
    // datagram whole: a flood's small datagrams cost one call a batch instead of one each, and the
    // slots' pages that no datagram reaches are never touched, so never mapped.
    static constexpr int32_t RECEIVE_BATCH = platform::UdpSocket::MAX_BATCH;
    static constexpr int32_t RECEIVE_SLOT_BYTES = 0x10000;
    // Bytes asked for the socket's receive buffer: what arrives between two frames of a slow
    // machine under a flood of small datagrams (the system counts about a kilobyte of its own
    // bookkeeping for each), so that its peers' datagrams are not dropped before the host reads.
    // The system may grant less (net.core.rmem_max); the log says what it granted.
    static constexpr int32_t SOCKET_RECEIVE_BUFFER = 8 << 20;
    // Bytes asked for the socket's send buffer. A datagram to a neighbour whose address is being
    // resolved (one that nobody holds: three tries a second apart) stays in it meanwhile, so that
    // answers to forged senders could fill it and every later send would fail; the host answers
    // senders not yet proven only while the buffer is at most 1 / REPLY_SHARE full
    // (`isSendQueueCrowded`), which leaves the rest to its links' datagrams.
    static constexpr int32_t SOCKET_SEND_BUFFER = 1 << 20;
    static constexpr int32_t REPLY_SHARE = 4;
    // Datagrams that sendSoon holds at most, and their bytes: past either it sends what it holds
    // first, so that a burst of answers costs a few system calls and a bounded copy.
    static constexpr int32_t MAX_QUEUED_SENDS = 256;
    static constexpr int32_t MAX_QUEUED_SEND_BYTES = 256 << 10;
    // Datagrams the lag simulation holds at most; more are dropped as lost.
    static constexpr int32_t MAX_SIMULATED = 4096;
    // Spare packets for its host: for normal datagrams, room for the largest (a header of 104 bytes
    // and a fragment of 512), more than a steady game has in flight at once and few enough that a
    // flood leaves little memory behind; for the messages joined from several fragments, room for
    // the ordinary ones (a world's first state is larger, and rare).
    static constexpr int32_t DATAGRAM_PACKET_CAPACITY = 104 + 512;
    static constexpr int32_t MAX_SPARE_PACKETS = 128;
    static constexpr int32_t MESSAGE_PACKET_CAPACITY = 4096;
    static constexpr int32_t MAX_SPARE_MESSAGES = 8;

    // Opens the endpoint; check isOpen().
    explicit NetConnection(const NetAddress& local);
    ~NetConnection() override;

    // A connection on the address, or null (with the reason's name in `failure` and its code in
    // `failureCode` when given).
    static NetConnection* open(const NetAddress& local, UString* failure = nullptr, int32_t* failureCode = nullptr);

    bool isOpen() const { return bEmulated || socket.isOpen(); }

    // Sends the packet's data as one datagram and stamps the packet's time. A failed send is
    // counted in `failedSends` and is a warning in the log (once a second at most); the datagram
    // counts as sent. True when the system took it.
    bool sendRaw(Packet& packet, const NetAddress& destination);
    // The same, sent with others by the next flushQueued (or earlier, when the queue is full): a
    // copy of the data is kept and the packet is stamped now. Counted, and logged when it fails,
    // as sendRaw counts, when it is sent. On the emulated network it is sent at once.
    void sendSoon(Packet& packet, const NetAddress& destination);
    // Sends what sendSoon holds, in the order queued, in as few system calls as the system allows;
    // one the system refuses does not stop the rest.
    void flushQueued();
    int32_t countQueued() const { return static_cast<int32_t>(soon.size()); }
    // Bytes of datagrams sent that the system still holds for this endpoint (on the emulated
    // network, those nobody has taken yet); 0 when unknown.
    int32_t queuedSendBytes() const;
    // Whether the send buffer holds more than 1 / REPLY_SHARE of its size: no answer to a sender
    // not yet proven goes out then.
    bool isSendQueueCrowded() const;
    // The next datagram as it arrived, in `receivePacket` with its sender and destination; null when
    // none is waiting. Datagrams come off the socket a batch at a time and wait in the batch until
    // asked for, so that a caller may stop at any one and lose none.
    Packet* receiveRaw();
    // The next datagram after the loss, duplication and lag simulation, or null. It is either
    // `receivePacket` (overwritten by the next call) or a packet the caller deletes.
    Packet* receive();
    // The record of the current second; never null.
    NetStats* getStats();
    // The same for the engine time `now`, read by the caller (the clock is read once a datagram).
    NetStats* getStatsAt(double now);

    // The counter's history as a line strip inside the rectangle, one vertex per record; false
    // (and nothing built) with fewer than two records. `maxValue` is the largest value, at least
    // 0.001; the top of the rectangle stands for 1.25 times it.
    bool buildStatsGraph(NetStatsCounter counter, float left, float top, float right, float bottom,
                         std::vector<Vertex>& strip, float& maxValue);
    // Draws the outline, the strip and the three labels (last closed value, maximum, title).
    void drawStatsGraph(FontQuad* font, NetStatsCounter counter, float left, float top, float right, float bottom,
                        const UString& title);

    // The warnings held back whose second is over, as one line each; called once a network tick.
    void flushFailureLines();

    int32_t countSimulated() const { return inQsimulated.countChildren(); }
    int32_t countHistory() const { return statsHistory.countChildren(); }
    NetStats* firstStats() const { return static_cast<NetStats*>(statsHistory.getFirstChild()); }

    NetAddress address;
    ZeqBase statsHistory;
    NetStats statsTotal{0.0};
    double statsWindow = 10.0;
    bool bEmulated = false;
    Packet receivePacket{PACKET_NETWORK, RECEIVE_BUFFER_SIZE};
    // The spares of the host that sends and receives through this endpoint.
    PacketPool packets{DATAGRAM_PACKET_CAPACITY, MAX_SPARE_PACKETS};
    PacketPool messagePackets{MESSAGE_PACKET_CAPACITY, MAX_SPARE_MESSAGES};
    ZeqBase inQsimulated;
    double simulatedLag = 0.0;
    double simulatedLagSpread = 0.0;
    double simulatedLoss = 0.0;
    // Probability that a received datagram arrives a second time (with a lag of its own).
    double simulatedDuplication = 0.0;
    platform::UdpSocket socket;
    // The send buffer's size as the system granted it (bookkeeping included); on the emulated
    // network, which counts the datagrams' bytes alone, SOCKET_SEND_BUFFER: a send that would take
    // the bytes held past it fails, as the system's does.
    int32_t sendBuffer = SOCKET_SEND_BUFFER;
    // Sends that failed since the endpoint was opened.
    int64_t failedSends = 0;
    // Why the endpoint could not be opened: the socket error's name; empty when open.
    UString failure;
    int32_t failureCode = 0;

private:
    enum FailureLine : int { LINE_SEND_FAILED, LINE_RECEIVE_FAILED, FAILURE_LINE_KINDS };
    LogLimiter failureLines{FAILURE_LINE_KINDS};
    // A datagram held by sendSoon: its destination and its bytes' place in `soonBytes`.
    struct QueuedSend {
        NetAddress to;
        int32_t offset;
        int32_t length;
    };
    // Counts a datagram sent with the outcome `code` in the record `stats`; a failure is a warning
    // in the log as the sending function's (`function`), once a second at most.
    void countSend(NetStats* stats, int32_t length, int32_t code, const char* function);

    // Kept between flushes, so that a steady flow of answers allocates nothing.
    std::vector<QueuedSend> soon;
    std::vector<uint8_t> soonBytes;
    std::vector<platform::OutgoingDatagram> soonOut;
    std::vector<int32_t> soonCodes;
    // Records a failed set-up step and closes the socket; false when the step failed.
    bool check(int32_t code, const char* statement);
    // Queues a copy of the datagram to arrive `delay` seconds after it came.
    void holdBack(const Packet& p, double delay);
    // The next datagram of the batch, reading a new batch when this one is spent: its index in
    // `batch` and `batchSlots`, or -1 when nothing waits.
    int32_t nextReceived();

    // Allocated at the first read, uninitialised, so that the system maps only the pages that
    // datagrams reach. Datagrams batchNext to batchCount - 1 are still to be served.
    std::unique_ptr<uint8_t[]> batchSlots;
    platform::ReceivedDatagram batch[RECEIVE_BATCH];
    int32_t batchCount = 0;
    int32_t batchNext = 0;
};
