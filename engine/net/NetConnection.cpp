// The UDP endpoint: sockets or the emulated network, traffic records, the poor-network simulation
// and the traffic graph.
#include "engine/net/NetConnection.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/net/ZeqNetwork.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Moves datagrams through either a UDP socket or the emulated localhost network; bEmulated, set in
// the constructor, picks the path. Sends leave at once through sendRaw or gather in sendSoon until
// flushQueued hands them to the socket as a batch. Incoming datagrams are read in batches by
// nextReceived, copied out by receiveRaw, and then put through the simulated loss, duplication and
// delay in receive. Both directions count into the current NetStats record, and the graph
// functions draw the history of those records.
ZeqNetwork* network()
{
    return zeq ? zeq->pZeqNetwork : nullptr;
}

// " (N more like it held back)", or nothing.
UString heldBack(int64_t held)
{
    return held > 0 ? formatString(u" (%lld more like it held back)", static_cast<long long>(held)) : UString();
}

// One draw of the shared local generator as a fraction in [0, 1).
double draw()
{
    return static_cast<double>(gameRandom.next()) / 65536.0;
}
} // namespace

// A step that fails leaves the object constructed but not open, with failure and failureCode
// telling why; open turns that state into a null result.
NetConnection::NetConnection(const NetAddress& local) : address(local)
{
    ZeqNetwork* net = network();
    bEmulated = address.hostAddress() == NetAddress::LOCALHOST && net && net->bEmulateLocalhost;
    if (bEmulated) {
        // The port asked for is replaced by one from a running counter, so that emulated endpoints
        // sharing the localhost address can be told apart.
        address.setHostPort(net->nextEmulatedPort++);
        ZEQ_LOG(u"Creating emulated localhost connection: %s.", address.toString().c_str());
    } else {
        // The chain stops at the first step that fails, since check has closed the socket by then
        // and later calls would have nothing to work on.
        if (check(socket.open(), "SOCKET_ERROR") &&
            check(socket.setNonBlocking(), "ioctlsocket(wsaSocket, FIONBIO, &nonBlocking)") &&
            check(socket.setReceiveBufferSize(SOCKET_RECEIVE_BUFFER),
                  "setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int))") &&
            check(socket.setSendBufferSize(SOCKET_SEND_BUFFER),
                  "setsockopt(wsaSocket, SOL_SOCKET, SO_SNDBUF, (char*) &sendBufferSize, sizeof(int))") &&
            check(socket.setBroadcast(true),
                  "setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int))") &&
            check(socket.setReceiveDestination(true),
                  "setsockopt(wsaSocket, IPPROTO_IP, IP_PKTINFO, (char*) &receiveDestination, sizeof(int))")) {
            ZEQ_LOG(u"Binding to address: %s.", address.toString().c_str());
            // Binding to port 0 lets the system choose a port, so the address is read back to hold
            // the one really in use.
            if (check(socket.bind(address.getSockAddr()), "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)") &&
                check(socket.localAddress(address.getSockAddr()), "getsockname(wsaSocket, &address, &size)")) {
                ZEQ_LOG(u"Bound to address: %s.", address.toString().c_str());
                ZEQ_LOG(u"Receive buffer: %d bytes.", int(socket.receiveBufferSize()));
                // The size the system reports may differ from the one requested; the crowding test
                // in isSendQueueCrowded measures against this one.
                sendBuffer = socket.sendBufferSize();
                ZEQ_LOG(u"Send buffer: %d bytes.", int(sendBuffer));
            }
        }
        if (!isOpen()) return;
    }
    ZEQ_LOG(u"Done.");
}

NetConnection::~NetConnection()
{
    // Must come before the close: datagrams still queued would otherwise be counted as failed
    // instead of sent.
    flushQueued();
    if (bEmulated) {
        if (ZeqNetwork* net = network()) net->flushEmulatedPackets(address);
    } else {
        socket.close();
    }
}

NetConnection* NetConnection::open(const NetAddress& local, UString* reason, int32_t* code)
{
    // The caller owns the connection returned. On failure the reason and code are copied out
    // before the half-built object is deleted.
    auto* connection = new NetConnection(local);
    if (connection->isOpen()) return connection;
    if (reason) *reason = connection->failure;
    if (code) *code = connection->failureCode;
    delete connection;
    return nullptr;
}

bool NetConnection::check(int32_t code, const char* statement)
{
    if (code == 0) return true;
    failureCode = code;
    failure = ZeqNetwork::getWSAErrorString(code);
    if (failure.empty()) failure = formatString(u"%d", code);
    // Reported as the constructor's, the only caller.
    zeqLogProgress("NetConnection::NetConnection",
                   formatString(u"ERROR: %s failed with error %s.", W(statement).c_str(), failure.c_str()));
    socket.close();
    return false;
}

bool NetConnection::sendRaw(Packet& packet, const NetAddress& destination)
{
    packet.time = ZeqNetwork::engineTime();
    const int32_t length = packet.getLength();
    int32_t code = 0;
    if (bEmulated) {
        ZeqNetwork* net = network();
        // Imitates a full socket send buffer: with a sendBuffer of 1000 and 900 bytes still
        // pending from this address, a packet of 100 bytes goes out and one of 101 is refused as
        // if the socket would block.
        if (net && net->emulatedBytesFrom(address) + static_cast<size_t>(std::max(length, 0)) >
                       static_cast<size_t>(std::max(sendBuffer, 0))) {
            code = platform::SOCKET_WOULD_BLOCK;
        } else if (net) {
            net->sendEmulatedPacket(packet.data(), length, address, destination);
        }
    } else {
        code = socket.isOpen() ? socket.sendTo(packet.data(), length, destination.getSockAddr()) : 10038;
    }
    countSend(getStats(), length, code, __PRETTY_FUNCTION__);
    return code == 0;
}

void NetConnection::countSend(NetStats* stats, int32_t length, int32_t code, const char* function)
{
    if (code != 0) {
        ++failedSends;
        // A failure can repeat for every datagram, so the log line must be admitted first; held
        // receives how many like it were suppressed, for the suffix.
        if (int64_t held = 0; failureLines.admit(LINE_SEND_FAILED, ZeqNetwork::engineTime(), held))
            zeqLogProgress(function, formatString(u"WARNING: sendto() failed with error %s.%s",
                                                  ZeqNetwork::getWSAErrorString(code).c_str(), heldBack(held).c_str()));
    }
    // Failed sends are counted here as well; failedSends is what tells them apart.
    ++stats->packetsOut;
    stats->bytesOut += length + NetStats::HEADER_BYTES;
    stats->payloadOut += length;
    stats->largestOut = std::max(stats->largestOut, length);
}

// The payload is copied, so the caller may reuse the packet on return. A send error reaches the
// counters and the log but not the caller, since the datagram may go out much later.
void NetConnection::sendSoon(Packet& packet, const NetAddress& destination)
{
    const int32_t length = std::max(packet.getLength(), 0);
    if (bEmulated || length > MAX_QUEUED_SEND_BYTES) {
        // Nothing queued may go after it.
        flushQueued();
        sendRaw(packet, destination);
        return;
    }
    packet.time = ZeqNetwork::engineTime();
    // Flushing before the append keeps both limits unbroken. A datagram of exactly
    // MAX_QUEUED_SEND_BYTES still fits, because the buffer is then empty.
    if (static_cast<int32_t>(soon.size()) >= MAX_QUEUED_SENDS ||
        soonBytes.size() + static_cast<size_t>(length) > static_cast<size_t>(MAX_QUEUED_SEND_BYTES))
        flushQueued();
    if (soon.capacity() == 0) soon.reserve(MAX_QUEUED_SENDS);
    // An offset is kept, not a pointer, because soonBytes may reallocate as it grows; flushQueued
    // forms the pointers once the buffer is complete.
    soon.push_back(QueuedSend{destination, static_cast<int32_t>(soonBytes.size()), length});
    soonBytes.insert(soonBytes.end(), packet.data(), packet.data() + length);
}

void NetConnection::flushQueued()
{
    if (soon.empty()) return;
    const int32_t count = static_cast<int32_t>(soon.size());
    // Every entry starts as failed, so a closed socket still gives each queued datagram a code to
    // count; with an open one, the batch call reports into the same array.
    soonCodes.assign(soon.size(), 10038);
    if (socket.isOpen()) {
        soonOut.clear();
        for (const QueuedSend& q : soon)
            soonOut.push_back(platform::OutgoingDatagram{soonBytes.data() + q.offset, q.length, q.to.getSockAddr()});
        socket.sendBatch(soonOut.data(), count, soonCodes.data());
    }
    NetStats* stats = getStats();
    for (int32_t i = 0; i < count; ++i)
        countSend(stats, soon[static_cast<size_t>(i)].length, soonCodes[static_cast<size_t>(i)], __PRETTY_FUNCTION__);
    soon.clear();
    soonBytes.clear();
}

int32_t NetConnection::queuedSendBytes() const
{
    if (bEmulated) {
        const ZeqNetwork* net = network();
        return net ? static_cast<int32_t>(std::min<size_t>(net->emulatedBytesFrom(address), INT32_MAX)) : 0;
    }
    // A negative answer from the socket counts as nothing queued.
    return std::max(socket.queuedSendBytes(), 0);
}

bool NetConnection::isSendQueueCrowded() const
{
    return queuedSendBytes() > sendBuffer / REPLY_SHARE;
}

// The result points at the connection's single receivePacket, which the next call overwrites;
// whoever needs it longer must copy it, as holdBack does.
Packet* NetConnection::receiveRaw()
{
    Packet& p = receivePacket;
    // The packet is reused, so the whole capacity is opened for writing and the fields left from
    // the previous datagram are reset.
    p.resetToRead(p.capacity);
    p.sender = nullptr;
    p.sequence = -1;
    p.bMoreFragments = false;
    p.destination = 0;
    int32_t length = 0;
    if (bEmulated) {
        ZeqNetwork* net = network();
        if (!net || !net->receiveEmulatedPacket(p.address, p.data(), p.capacity, length, address, &p.destination))
            return nullptr;
    } else {
        if (!socket.isOpen()) return nullptr;
        const int32_t i = nextReceived();
        if (i < 0) return nullptr;
        const platform::ReceivedDatagram& d = batch[i];
        length = std::min(d.length, p.capacity);
        std::memcpy(p.data(), batchSlots.get() + static_cast<size_t>(i) * RECEIVE_SLOT_BYTES,
                    static_cast<size_t>(std::max(length, 0)));
        std::memcpy(&p.address, d.sender, sizeof p.address);
        // The batch gives the destination in the socket's byte order; passing it through a socket
        // address lets hostAddress convert it to host order.
        SocketAddressIPv4 to;
        to.address = d.destination;
        p.destination = to.hostAddress();
    }
    // Cuts the packet from its full capacity to the bytes received, which the counters below read
    // as its size.
    p.resetToRead(std::clamp(length, 0, p.capacity));
    p.time = ZeqNetwork::engineTime();
    NetStats* stats = getStatsAt(p.time);
    ++stats->packetsIn;
    stats->bytesIn += p.size + NetStats::HEADER_BYTES;
    stats->payloadIn += p.size;
    stats->largestIn = std::max(stats->largestIn, p.size);
    return &p;
}

// Returns the index of the next datagram in the batch, or -1 when there is none to serve. The
// socket is read again only after the whole batch is used up, because a new read overwrites the
// slots.
int32_t NetConnection::nextReceived()
{
    for (;;) {
        if (batchNext < batchCount) {
            const int32_t i = batchNext++;
            // A slot holds any UDP datagram, so none comes cut; one that did would be dropped,
            // never served in part.
            if (batch[i].bTruncated) continue;
            return i;
        }
        batchNext = batchCount = 0;
        // Allocated at the first socket read, so an endpoint that never reads from a socket does
        // not pay for the slots.
        if (!batchSlots) batchSlots.reset(new uint8_t[static_cast<size_t>(RECEIVE_BATCH) * RECEIVE_SLOT_BYTES]);
        int32_t received = 0;
        const int32_t code = socket.receiveBatch(batchSlots.get(), RECEIVE_SLOT_BYTES, batch, RECEIVE_BATCH, received);
        // On a UDP socket this usually reports that an earlier send reached a closed port, so it
        // ends the read without a warning.
        if (code == platform::SOCKET_CONNECTION_RESET) return -1;
        if (code != 0) {
            if (int64_t held = 0; failureLines.admit(LINE_RECEIVE_FAILED, ZeqNetwork::engineTime(), held))
                ZEQ_LOG(u"WARNING: recvmmsg() failed with error %s.%s", ZeqNetwork::getWSAErrorString(code).c_str(),
                        heldBack(held).c_str());
            return -1;
        }
        if (received == 0) return -1;
        batchCount = received;
    }
}

void NetConnection::flushFailureLines()
{
    // Indexed by line kind, so the order must follow the values of the LINE_ constants.
    static const char16_t* const NAMES[FAILURE_LINE_KINDS] = {u"failed sends", u"failed receives"};
    failureLines.flush(ZeqNetwork::engineTime(), [](int kind, int64_t held) {
        ZEQ_LOG(u"%lld more %s held back in the last second.", static_cast<long long>(held), NAMES[kind]);
    });
}

void NetConnection::holdBack(const Packet& p, double delay)
{
    // Bounds the memory held by the simulation; a datagram beyond the limit counts as lost.
    if (inQsimulated.countChildren() >= MAX_SIMULATED) {
        ++getStats()->packetsLost;
        return;
    }
    auto* copy = new Packet(p.flags, p.data(), p.getLength());
    p.copyHeaderTo(*copy);
    // Turns the arrival time into the time it falls due: arriving at 10.0 with a delay of 0.05, it
    // is released from 10.05 on.
    copy->time += delay;
    inQsimulated.addChild(copy);
}

// Yields either the shared receivePacket or a heap copy just taken off inQsimulated, which that
// list no longer holds.
Packet* NetConnection::receive()
{
    for (;;) {
        Packet* p = receiveRaw();
        if (!p) break;
        // A lost datagram is skipped, not the end of this call: otherwise a busy receiver would
        // leave the rest waiting until it expires, and the loss would compound far past the
        // configured rate.
        if (simulatedLoss > draw()) {
            // With a simulatedLoss of 0.25, draws below 0.25 land here; a loss of 0 drops nothing,
            // since no draw is negative.
            ++getStats()->packetsLost;
            continue;
        }
        const bool bDuplicate = simulatedDuplication > 0.0 && simulatedDuplication > draw();
        if (simulatedLag == 0.0 && simulatedLagSpread == 0.0) {
            // The copy is due at once but waits in the list until a later call finds no fresh
            // datagram to return.
            if (bDuplicate) holdBack(*p, 0.0);
            return p;
        }
        // The delay lies between simulatedLag and that plus the spread. A duplicate draws its own,
        // so the two copies may come due in either order.
        holdBack(*p, simulatedLag + draw() * simulatedLagSpread);
        if (bDuplicate) holdBack(*p, simulatedLag + draw() * simulatedLagSpread);
    }
    const double now = ZeqNetwork::engineTime();
    // Takes the first entry already due in order of arrival, not the one due earliest. An entry
    // still waiting does not block those behind it, which is how the spread reorders datagrams.
    for (BasicLink* it = inQsimulated.firstChild; it; it = it->next) {
        auto* p = static_cast<Packet*>(it);
        if (p->time <= now) {
            inQsimulated.removeChild(p);
            return p;
        }
    }
    return nullptr;
}

NetStats* NetConnection::getStats()
{
    return getStatsAt(ZeqNetwork::engineTime());
}

NetStats* NetConnection::getStatsAt(double now)
{
    auto* current = static_cast<NetStats*>(statsHistory.getLastChild());
    if (!current) {
        current = new NetStats(now);
        statsHistory.addChild(current);
        return current;
    }
    // A clock that went back also stays in the current record.
    if (!(now > current->endTime)) return current;
    // A record joins the total once, when it closes, so the total leaves out the one still
    // filling, and deleting old records later loses nothing from it.
    statsTotal.add(*current);
    // Starts where the last record ended, not at now, so the records follow one another without
    // gaps.
    auto* next = new NetStats(current->endTime);
    statsHistory.addChild(next);
    auto* first = static_cast<NetStats*>(statsHistory.getFirstChild());
    // With a window of 60 and a new record ending at 70, a first record that started at 9 goes and
    // one that started at 10 stays.
    if (first != next && first->startTime < next->endTime - statsWindow) delete first;
    return next;
}

bool NetConnection::buildStatsGraph(NetStatsCounter counter, float left, float top, float right, float bottom,
                                    std::vector<Vertex>& strip, float& maxValue)
{
    strip.clear();
    const int32_t count = statsHistory.countChildren();
    // A line needs two points, and the x step below divides by count - 1.
    if (count < 2) return false;
    // The small floor keeps the scale above zero when every record holds 0.
    maxValue = 0.001f;
    for (BasicLink* it = statsHistory.firstChild; it; it = it->next)
        maxValue = std::max(maxValue, static_cast<float>(static_cast<NetStats*>(it)->*counter));
    // Leaves headroom, so the highest value reaches 80% of the height: with top 0, bottom 200 and
    // a maximum of 100, the scale is 125 and the peak lies at y = 40.
    const float scale = maxValue * 1.25f;
    int32_t i = 0;
    for (BasicLink* it = statsHistory.firstChild; it; it = it->next, ++i) {
        float value = static_cast<float>(static_cast<NetStats*>(it)->*counter);
        float x = left + (right - left) * static_cast<float>(i) / static_cast<float>(count - 1);
        float y = bottom + value / scale * (top - bottom);
        strip.push_back(Vertex{x, y, 0.0f, 0xFFFFFF00u, 0.0f, 0.0f});
    }
    return true;
}

void NetConnection::drawStatsGraph(FontQuad* font, NetStatsCounter counter, float left, float top, float right,
                                   float bottom, const UString& title)
{
    std::vector<Vertex> strip;
    float maxValue = 0.0f;
    if (!buildStatsGraph(counter, left, top, right, bottom, strip, maxValue)) return;
    drawRectOutline(FloatRect{left, top, right, bottom}, 0xFFFFFF00u);
    VertexBuffer buffer(static_cast<int32_t>(strip.size()));
    std::copy(strip.begin(), strip.end(), buffer.vertices);
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_STRIP, 0, -1);
    if (!font) return;
    // The last record is still filling; the one before it is the last whole second.
    const size_t closed = strip.size() - 2;
    // A successful build means at least two records, so prev exists. The strip has one vertex per
    // record in list order, so strip[closed] is this record's point.
    auto* record = static_cast<NetStats*>(statsHistory.getLastChild()->prev);
    font->drawText(V3(strip[closed].x, strip[closed].y, 0.0f), 0xFFFFFFFFu, 40, formatString(u"%d", record->*counter));
    font->drawText(V3(left, top, 0.0f), 0xFFFFFFFFu, 3, formatString(u"%d", static_cast<int32_t>(maxValue)));
    font->drawText(V3(left, bottom, 0.0f), 0xFFFFFFFFu, 34, title);
}
