// Non-blocking IPv4 datagram sockets and host-name look-up on the system's socket calls. Every
// failure is reported as the Winsock error code of the same meaning (10035 for "would block", 10048
// for "address in use", ...), which is the numbering the network layer names in its messages.
// Addresses travel as the 16-byte IPv4 socket address, port and address in network byte order.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// The Winsock code of a system error number; numbers without a Winsock counterpart become
// UNMAPPED_SOCKET_ERROR_BASE + the number, which no name covers.
int32_t socketErrorCode(int errnoValue);
inline constexpr int32_t UNMAPPED_SOCKET_ERROR_BASE = 20000;
inline constexpr int32_t SOCKET_WOULD_BLOCK = 10035;
inline constexpr int32_t SOCKET_ADDRESS_IN_USE = 10048;
inline constexpr int32_t SOCKET_CONNECTION_RESET = 10054;
// The system's own words for a code of socketErrorCode ("Address already in use" for 10048), for
// messages a player reads; a code that stands for no system error number is named by its number.
std::string socketErrorText(int32_t code);

// One datagram of a batch read: `length` bytes of it in its slot (all of it unless `bTruncated`:
// then the rest was longer than the slot and is lost), its sender's socket address, and the
// address it was sent to (network byte order; 0 unless the socket asked for destinations).
struct ReceivedDatagram {
    int32_t length = 0;
    bool bTruncated = false;
    uint8_t sender[16] = {};
    uint32_t destination = 0;
};

// One datagram of a batch send: `length` bytes at `data` for the 16-byte socket address `to`.
struct OutgoingDatagram {
    const void* data = nullptr;
    int32_t length = 0;
    const void* to = nullptr;
};

class UdpSocket
{
public:
    // Datagrams one system call of receiveBatch or sendBatch takes at most.
    static constexpr int32_t MAX_BATCH = 64;

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Each set-up step returns 0 or the error code.
    int32_t open();
    int32_t setNonBlocking();
    // Asks for a receive buffer of that many bytes of datagrams and their bookkeeping.
    int32_t setReceiveBufferSize(int32_t bytes);
    // The bytes the system granted (it counts its own bookkeeping in them); 0 when unknown.
    int32_t receiveBufferSize() const;
    // The same for the send buffer, which holds what was sent until the system has passed it on
    // (a datagram to a neighbour whose address is being resolved waits there for seconds).
    int32_t setSendBufferSize(int32_t bytes);
    int32_t sendBufferSize() const;
    // Bytes the send buffer holds now, bookkeeping included; -1 when unknown.
    int32_t queuedSendBytes() const;
    int32_t setBroadcast(bool enabled);
    // Asks the system for each received datagram's destination address (a broadcast address, say,
    // or this machine's own), which receiveBatch then reports.
    int32_t setReceiveDestination(bool enabled);
    int32_t bind(const void* socketAddress16);
    // The address the socket is bound to (the port the system chose for port 0).
    int32_t localAddress(void* socketAddress16) const;

    // One datagram of `length` bytes; 0 or the error code.
    int32_t sendTo(const void* data, int32_t length, const void* socketAddress16);
    // The same, sent from the socket's port at one of this machine's addresses (network byte
    // order) instead of the one the system would choose; an address that is not this machine's
    // is refused with an error code, and nothing is sent.
    int32_t sendToFrom(const void* data, int32_t length, const void* socketAddress16, uint32_t sourceAddress);
    // The next waiting datagram, at most `capacity` bytes of it (the rest of a longer one is lost);
    // 0 with its length and sender, or the error code (SOCKET_WOULD_BLOCK when nothing waits).
    int32_t receiveFrom(void* buffer, int32_t capacity, int32_t& length, void* socketAddress16);
    // Up to `count` (at most MAX_BATCH) waiting datagrams in one system call, in the order they
    // arrived: datagram i in `out[i]` and its bytes at `slots + i * slotBytes`. 0 with their number
    // in `received` (0 when nothing waits), or the error code with `received` 0.
    int32_t receiveBatch(uint8_t* slots, int32_t slotBytes, ReceivedDatagram* out, int32_t count, int32_t& received);
    // Sends the datagrams in order in as few system calls as the system allows; one the system
    // refuses is skipped and the rest still go. Each one's code (0 or the error code) goes to
    // `codes` when given; returns how many were sent.
    int32_t sendBatch(const OutgoingDatagram* datagrams, int32_t count, int32_t* codes = nullptr);

    void close();
    bool isOpen() const { return fd >= 0; }

private:
    // A buffer's size: asked past the system's limit where the process may (`forced`), else within
    // it (`limited`); and read back.
    int32_t setBufferSize(int forced, int limited, int32_t bytes);
    int32_t bufferSize(int option) const;

    int fd = -1;
};

// Resolves a host name or dotted number to an IPv4 address (network byte order); false when the
// look-up finds nothing.
bool resolveHostIPv4(const std::string& name, uint32_t& networkAddress);

} // namespace platform
