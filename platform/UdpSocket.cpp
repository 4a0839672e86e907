// Datagram sockets on the POSIX socket calls.
#include "platform/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{

namespace
{
// Wraps one IPv4 datagram descriptor and turns the system's errno values into Winsock numbers
// through a single table, which is searched one way for codes and the other way for texts. A
// socket is opened first, since the set-up, bind, send and receive calls all work on the
// descriptor that open stores; closing sets it back to -1. Sends and receives pass MSG_DONTWAIT,
// so they return at once even if the descriptor itself was left blocking. The batch calls move up
// to MAX_BATCH datagrams per system call, using arrays on the stack.
struct ErrnoCode {
    int errnoValue;
    int32_t code;
};

// clang-format off
const ErrnoCode ERRNO_CODES[] = {
    {EINTR, 10004}, {EBADF, 10009}, {EACCES, 10013}, {EPERM, 10013}, {EFAULT, 10014}, {EINVAL, 10022},
    {EMFILE, 10024}, {ENFILE, 10024}, {EAGAIN, 10035}, {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036},
    {EALREADY, 10037}, {ENOTSOCK, 10038}, {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040}, {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042}, {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050}, {ENETUNREACH, 10051}, {ENETRESET, 10052}, {ECONNABORTED, 10053},
    {ECONNRESET, 10054}, {ENOBUFS, 10055}, {ENOMEM, 10055}, {EISCONN, 10056}, {ENOTCONN, 10057},
    {ESHUTDOWN, 10058}, {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060}, {ECONNREFUSED, 10061},
    {ELOOP, 10062}, {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064}, {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066}, {EUSERS, 10068}, {EDQUOT, 10069}, {ESTALE, 10070}, {EREMOTE, 10071},
};
// clang-format on

int32_t lastError()
{
    // errno is overwritten by later calls, so this has to run directly after the call that failed.
    return socketErrorCode(errno);
}

// strerror_r comes in two forms; either way the text ends up here.
[[maybe_unused]] const char* errorTextOf(int result, const char* buffer)
{
    // This overload takes the POSIX strerror_r, which returns a status and writes the text to the
    // buffer. The other takes the GNU one, which returns the text itself, possibly outside the
    // buffer. Overload resolution picks the one that fits the C library.
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* errorTextOf(const char* result, const char*)
{
    return result;
}
} // namespace

int32_t socketErrorCode(int errnoValue)
{
    for (const ErrnoCode& e : ERRNO_CODES)
        if (e.errnoValue == errnoValue) return e.code;
    // The offset keeps unmapped numbers clear of the table's codes and lets socketErrorText undo
    // it: errno 5 becomes 20005 and is turned back into 5.
    return UNMAPPED_SOCKET_ERROR_BASE + errnoValue;
}

std::string socketErrorText(int32_t code)
{
    int errnoValue = -1;
    for (const ErrnoCode& e : ERRNO_CODES)
        if (e.code == code) {
            // Where several errno values share a code, the first in the table supplies the text:
            // 10013 is described as EACCES, not EPERM.
            errnoValue = e.errnoValue;
            break;
        }
    if (errnoValue < 0 && code > UNMAPPED_SOCKET_ERROR_BASE) errnoValue = code - UNMAPPED_SOCKET_ERROR_BASE;
    char buffer[256] = {};
    const char* text = errnoValue > 0 ? errorTextOf(::strerror_r(errnoValue, buffer, sizeof buffer), buffer) : nullptr;
    return text && *text ? std::string(text) : "socket error " + std::to_string(code);
}

UdpSocket::~UdpSocket()
{
    close();
}

int32_t UdpSocket::open()
{
    // Opening again replaces the old descriptor instead of leaking it. Options and binding belong
    // to the descriptor, so they must be set anew afterwards.
    close();
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? lastError() : 0;
}

int32_t UdpSocket::setNonBlocking()
{
    // The present flags are read first and written back with O_NONBLOCK added, because F_SETFL
    // replaces the whole set.
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return lastError();
    return 0;
}

int32_t UdpSocket::setBufferSize(int forced, int limited, int32_t bytes)
{
    int value = bytes;
    // A process the system lets past its limit (net.core.rmem_max, wmem_max) gets the whole size;
    // any other gets what the limit allows.
    if (::setsockopt(fd, SOL_SOCKET, forced, &value, sizeof value) == 0) return 0;
    return ::setsockopt(fd, SOL_SOCKET, limited, &value, sizeof value) < 0 ? lastError() : 0;
}

int32_t UdpSocket::bufferSize(int option) const
{
    int value = 0;
    socklen_t size = sizeof value;
    // Linux doubles the requested size to make room for its bookkeeping, so the value read back is
    // normally larger than the one asked for.
    return ::getsockopt(fd, SOL_SOCKET, option, &value, &size) < 0 ? 0 : value;
}

int32_t UdpSocket::setReceiveBufferSize(int32_t bytes)
{
    return setBufferSize(SO_RCVBUFFORCE, SO_RCVBUF, bytes);
}

int32_t UdpSocket::receiveBufferSize() const
{
    return bufferSize(SO_RCVBUF);
}

int32_t UdpSocket::setSendBufferSize(int32_t bytes)
{
    return setBufferSize(SO_SNDBUFFORCE, SO_SNDBUF, bytes);
}

int32_t UdpSocket::sendBufferSize() const
{
    return bufferSize(SO_SNDBUF);
}

int32_t UdpSocket::queuedSendBytes() const
{
    int value = 0;
    // -1 marks a closed socket or a failed query, which keeps it apart from 0, an empty queue.
    return fd >= 0 && ::ioctl(fd, SIOCOUTQ, &value) == 0 ? value : -1;
}

int32_t UdpSocket::setBroadcast(bool enabled)
{
    int value = enabled ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) < 0 ? lastError() : 0;
}

int32_t UdpSocket::setReceiveDestination(bool enabled)
{
    // IP_PKTINFO makes the system attach a control message to each datagram. receiveBatch reads
    // it; receiveFrom supplies no control buffer and so does not report the destination.
    int value = enabled ? 1 : 0;
    return ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &value, sizeof value) < 0 ? lastError() : 0;
}

int32_t UdpSocket::bind(const void* socketAddress16)
{
    sockaddr_in a;
    // Copying avoids any alignment demand on the caller's 16 bytes. The family is then set here,
    // so only the port and address of the input count.
    std::memcpy(&a, socketAddress16, sizeof a);
    a.sin_family = AF_INET;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0 ? lastError() : 0;
}

int32_t UdpSocket::localAddress(void* socketAddress16) const
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) < 0) return lastError();
    // The caller's buffer is written only on success.
    std::memcpy(socketAddress16, &a, sizeof a);
    return 0;
}

int32_t UdpSocket::sendTo(const void* data, int32_t length, const void* socketAddress16)
{
    sockaddr_in a;
    std::memcpy(&a, socketAddress16, sizeof a);
    a.sin_family = AF_INET;
    // A negative length is sent as an empty datagram; cast directly to size_t it would become an
    // enormous size.
    ssize_t sent = ::sendto(fd, data, static_cast<size_t>(length < 0 ? 0 : length), MSG_DONTWAIT,
                            reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return sent < 0 ? lastError() : 0;
}

int32_t UdpSocket::sendToFrom(const void* data, int32_t length, const void* socketAddress16, uint32_t sourceAddress)
{
    sockaddr_in a;
    std::memcpy(&a, socketAddress16, sizeof a);
    a.sin_family = AF_INET;
    iovec part{const_cast<void*>(data), static_cast<size_t>(length < 0 ? 0 : length)};
    // CMSG_SPACE includes the padding after the payload and sizes the buffer, whereas CMSG_LEN
    // below leaves it out and gives the length stored in the header. The alignment is needed
    // because the buffer is accessed as a cmsghdr.
    alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = &a;
    m.msg_namelen = sizeof a;
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // On sending, ipi_spec_dst is the local source address. The interface index stays 0, which
    // leaves the choice of interface to routing.
    info.ipi_spec_dst.s_addr = sourceAddress;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return ::sendmsg(fd, &m, MSG_DONTWAIT) < 0 ? lastError() : 0;
}

int32_t UdpSocket::receiveFrom(void* buffer, int32_t capacity, int32_t& length, void* socketAddress16)
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ssize_t got = ::recvfrom(fd, buffer, static_cast<size_t>(capacity < 0 ? 0 : capacity), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&a), &size);
    if (got < 0) return lastError();
    // A length of 0 is a valid empty datagram, not a sign that nothing waits; that case has
    // already returned as an error code above.
    length = static_cast<int32_t>(got);
    std::memcpy(socketAddress16, &a, sizeof a);
    return 0;
}

// Points each message at its own slot, sender and control buffer, makes one recvmmsg call, then
// copies the results into out. Entries of out from received onwards are left untouched.
int32_t UdpSocket::receiveBatch(uint8_t* slots, int32_t slotBytes, ReceivedDatagram* out, int32_t count,
                                int32_t& received)
{
    received = 0;
    const int32_t asked = std::clamp(count, 0, MAX_BATCH);
    if (asked == 0) return 0;
    const size_t slotSize = static_cast<size_t>(std::max(slotBytes, 0));
    mmsghdr messages[MAX_BATCH];
    iovec parts[MAX_BATCH];
    sockaddr_in senders[MAX_BATCH];
    alignas(cmsghdr) uint8_t control[MAX_BATCH][CMSG_SPACE(sizeof(in_pktinfo))];
    for (int32_t i = 0; i < asked; ++i) {
        // Slot i begins i times slotSize into the buffer: with 1500-byte slots, slot 3 starts at
        // byte 4500. The caller must provide that room for every datagram asked for. The product
        // is formed in size_t so that it cannot overflow 32 bits.
        parts[i] = {slots + static_cast<size_t>(i) * slotSize, slotSize};
        msghdr& m = messages[i].msg_hdr;
        m = msghdr{};
        m.msg_name = &senders[i];
        m.msg_namelen = sizeof senders[i];
        m.msg_iov = &parts[i];
        m.msg_iovlen = 1;
        m.msg_control = control[i];
        m.msg_controllen = sizeof control[i];
        messages[i].msg_len = 0;
    }
    // One call only: an error after some datagrams would be the next call's, and a second call
    // here would consume it unseen.
    const int got = ::recvmmsg(fd, messages, static_cast<unsigned>(asked), MSG_DONTWAIT, nullptr);
    // An empty queue is a normal result here, 0 with received 0, unlike receiveFrom, which returns
    // SOCKET_WOULD_BLOCK.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : lastError();
    for (int32_t i = 0; i < got; ++i) {
        msghdr& m = messages[i].msg_hdr;
        ReceivedDatagram& d = out[i];
        d.length = static_cast<int32_t>(std::min<size_t>(messages[i].msg_len, slotSize));
        d.bTruncated = (m.msg_flags & MSG_TRUNC) != 0;
        // Clearing first leaves no old bytes behind if the system reports a sender address shorter
        // than 16 bytes.
        std::memset(d.sender, 0, sizeof d.sender);
        std::memcpy(d.sender, &senders[i], std::min<size_t>(m.msg_namelen, sizeof d.sender));
        d.destination = 0;
        // Without setReceiveDestination there is no matching control message, and destination
        // keeps the 0 set above.
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO || c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo)))
                continue;
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            // ipi_addr is the destination in the packet's header, so a broadcast address shows up
            // as such; ipi_spec_dst would give the local address instead.
            d.destination = info.ipi_addr.s_addr;
        }
    }
    received = got;
    return 0;
}

int32_t UdpSocket::sendBatch(const OutgoingDatagram* datagrams, int32_t count, int32_t* codes)
{
    int32_t sent = 0;
    mmsghdr messages[MAX_BATCH];
    iovec parts[MAX_BATCH];
    sockaddr_in to[MAX_BATCH];
    // Every pass moves at forward by at least one, so the loop ends. With 100 datagrams the first
    // pass offers 64; if 10 go out, the next offers those from 10 on, and if number 10 is refused,
    // its code is stored and sending resumes at 11.
    for (int32_t at = 0; at < count;) {
        const int32_t asked = std::min(count - at, MAX_BATCH);
        for (int32_t i = 0; i < asked; ++i) {
            const OutgoingDatagram& d = datagrams[at + i];
            std::memcpy(&to[i], d.to, sizeof to[i]);
            to[i].sin_family = AF_INET;
            parts[i] = {const_cast<void*>(d.data), static_cast<size_t>(d.length < 0 ? 0 : d.length)};
            msghdr& m = messages[i].msg_hdr;
            m = msghdr{};
            m.msg_name = &to[i];
            m.msg_namelen = sizeof to[i];
            m.msg_iov = &parts[i];
            m.msg_iovlen = 1;
            messages[i].msg_len = 0;
        }
        // The system stops at the first datagram it refuses and reports how many went before it;
        // the next call then starts with the refused one, whose error it returns.
        const int got = ::sendmmsg(fd, messages, static_cast<unsigned>(asked), MSG_DONTWAIT);
        if (got <= 0) {
            // A result of 0 sets no errno, so it is recorded as would-block. The datagram is
            // passed over and not tried again; a caller who wants it sent must look at codes.
            if (codes) codes[at] = got < 0 ? lastError() : SOCKET_WOULD_BLOCK;
            ++at;
            continue;
        }
        if (codes) std::fill(codes + at, codes + at + got, 0);
        sent += got;
        at += got;
    }
    return sent;
}

void UdpSocket::close()
{
    if (fd >= 0) ::close(fd);
    // The -1 makes a second close, or the destructor after an explicit close, do nothing. This
    // matters because the system may already have given the old number to another file.
    fd = -1;
}

bool resolveHostIPv4(const std::string& name, uint32_t& networkAddress)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming a socket type stops getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    // The first usable IPv4 entry wins. When there is none, networkAddress keeps the caller's
    // value.
    for (addrinfo* it = found; it && !ok; it = it->ai_next) {
        if (it->ai_family != AF_INET || it->ai_addrlen < sizeof(sockaddr_in)) continue;
        networkAddress = reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr.s_addr;
        ok = true;
    }
    ::freeaddrinfo(found);
    return ok;
}

} // namespace platform
