// The neighbour table from the routing socket (a dump of RTM_GETNEIGH for AF_INET), and the thread
// that reads it for the frame.
#include "platform/NeighbourTable.h"

#include "platform/UdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{
// The states in which the entry holds a link-layer address a datagram can go to at once.
constexpr uint16_t RESOLVED_STATES = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
// The largest reply the system sends a dump in is 32 KiB.
constexpr size_t REPLY_BYTES = 64 << 10;
// Stamped on the request and expected back on each reply message. One number is enough because
// every read opens its own socket and sends a single request.
constexpr uint32_t SEQUENCE = 1;

std::string errnoText(int errnoValue)
{
    return socketErrorText(socketErrorCode(errnoValue));
}

// The routing socket, closed on every way out.
struct RouteSocket {
    // A failed open leaves fd negative, which the caller must check. The close-on-exec flag keeps
    // child programs from inheriting the socket.
    RouteSocket() : fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~RouteSocket()
    {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor twice.
    RouteSocket(const RouteSocket&) = delete;
    RouteSocket& operator=(const RouteSocket&) = delete;
    int fd;
};

// The entry's IPv4 address when it is resolved.
bool resolvedAddress(const nlmsghdr* h, uint32_t& address)
{
    // The fixed part must be there in full before its fields are read.
    if (h->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg))) return false;
    const auto* n = static_cast<const ndmsg*>(NLMSG_DATA(h));
    if (n->ndm_family != AF_INET || (n->ndm_state & RESOLVED_STATES) == 0) return false;
    // Bytes left for the attributes: the two headers take 16 + 12 = 28, so a message of 76 bytes
    // leaves 48 to walk.
    int length = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
    for (auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const uint8_t*>(n) + NLMSG_ALIGN(sizeof(ndmsg)));
         RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        // Attributes other than the destination, such as the link-layer address, are passed over.
        if (a->rta_type != NDA_DST || RTA_PAYLOAD(a) != sizeof address) continue;
        // Copied out bytewise, then turned from network to host order: the bytes 1, 2, 3, 4 become
        // 0x01020304.
        std::memcpy(&address, RTA_DATA(a), sizeof address);
        address = ntohl(address);
        return true;
    }
    return false;
}
} // namespace

NeighbourList readResolvedNeighbours(size_t limit)
{
    NeighbourList out;
    RouteSocket route;
    if (route.fd < 0) {
        out.failure = "no routing socket (" + errnoText(errno) + ")";
        return out;
    }
    // A system that never finishes its answer costs the reading thread a second, not forever.
    timeval patience{1, 0};
    ::setsockopt(route.fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // The netlink header must be followed directly by the neighbour message, as the two go out as
    // one block.
    struct {
        nlmsghdr header;
        ndmsg message;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = SEQUENCE;
    request.message.ndm_family = AF_INET;
    // The port id stays zero, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(route.fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) <
        0) {
        out.failure = "asking the routing socket failed (" + errnoText(errno) + ")";
        return out;
    }
    // 64-bit words rather than bytes, so that the message headers read in place are aligned.
    std::vector<uint64_t> reply(REPLY_BYTES / sizeof(uint64_t));
    size_t entries = 0;
    // A dump can span several datagrams; only a done message, an error or the entry limit ends it.
    for (bool bDone = false; !bDone;) {
        iovec part{reply.data(), REPLY_BYTES};
        msghdr m{};
        m.msg_iov = &part;
        m.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(route.fd, &m, 0);
        // A signal only interrupts the wait, so the read is tried again; a timeout falls through
        // to the failure below.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.failure = "reading the routing socket's answer failed (" + errnoText(errno) + ")";
            break;
        }
        if (m.msg_flags & MSG_TRUNC) {
            out.failure = "the routing socket's answer was longer than " + std::to_string(REPLY_BYTES) + " bytes";
            break;
        }
        if (got == 0) {
            out.failure = "the routing socket's answer ended early";
            break;
        }
        int left = static_cast<int>(got);
        for (auto* h = reinterpret_cast<const nlmsghdr*>(reply.data()); NLMSG_OK(h, left) && !bDone;
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != SEQUENCE) continue;
            if (h->nlmsg_type == NLMSG_DONE) {
                bDone = true;
            } else if (h->nlmsg_type == NLMSG_ERROR) {
                // The kernel sends the error number negated. A message too short to hold one is
                // reported as a protocol error.
                const int e = h->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))
                                  ? -static_cast<const nlmsgerr*>(NLMSG_DATA(h))->error
                                  : EPROTO;
                out.failure = "the routing socket refused the request (" + errnoText(e) + ")";
                bDone = true;
            } else if (h->nlmsg_type == RTM_NEWNEIGH) {
                // Unresolved entries count too, since the limit bounds the work and not the
                // result. With a limit of 2, the third entry sets bCut, while a table of exactly 2
                // is not cut.
                if (++entries > limit) {
                    out.bCut = true;
                    bDone = true;
                    break;
                }
                uint32_t address = 0;
                if (resolvedAddress(h, address)) out.addresses.push_back(address);
            }
        }
        if (!out.failure.empty()) break;
    }
    // A partial list is dropped on failure, but a cut one is kept.
    if (!out.failure.empty()) out.addresses.clear();
    std::sort(out.addresses.begin(), out.addresses.end());
    // unique removes only adjacent repeats, hence the sort before it: 5, 3, 5 becomes 3, 5, 5 and
    // then 3, 5.
    out.addresses.erase(std::unique(out.addresses.begin(), out.addresses.end()), out.addresses.end());
    return out;
}

// Shared by the watcher's thread and its callers. The mutex guards everything but `reader`, which
// is set before the thread exists and then used only on it.
struct NeighbourWatcher::State {
    using Clock = std::chrono::steady_clock;

    Reader reader;
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    std::shared_ptr<const NeighbourList> list;
    // When the read that made `list` started.
    Clock::time_point readAt;
    // Stays true from the ask until the new list is stored, so asks made during a read don't queue
    // another.
    bool bAsked = false;
    bool bStop = false;
    int64_t reads = 0;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition is checked under the lock, so an ask made before the thread got here
            // is not lost and a stray wakeup does nothing.
            wake.wait(lock, [this] { return bStop || bAsked; });
            if (bStop) return;
            // The read runs unlocked; otherwise latest() would wait for it.
            lock.unlock();
            const Clock::time_point start = Clock::now();
            auto fresh = std::make_shared<const NeighbourList>(reader ? reader() : readResolvedNeighbours());
            lock.lock();
            list = std::move(fresh);
            readAt = start;
            bAsked = false;
            ++reads;
        }
    }
};

NeighbourWatcher::NeighbourWatcher(Reader reader) : state(std::make_unique<State>())
{
    state->reader = std::move(reader);
}

// The flag is set under the lock so the thread cannot miss it between its check and its sleep. The
// join waits out a read in progress, and must come before the state is freed.
NeighbourWatcher::~NeighbourWatcher()
{
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->bStop = true;
    }
    state->wake.notify_one();
    if (state->thread.joinable()) state->thread.join();
}

std::shared_ptr<const NeighbourList> NeighbourWatcher::latest(double maxAgeSeconds)
{
    State& s = *state;
    std::lock_guard<std::mutex> lock(s.mutex);
    // If the thread cannot start, bStop prevents further tries, and every later call returns the
    // list holding the failure.
    if (!s.thread.joinable() && !s.bStop) {
        try {
            s.thread = std::thread([&s] { s.run(); });
        } catch (const std::system_error& e) {
            auto none = std::make_shared<NeighbourList>();
            none->failure = std::string("no thread to read it on (") + e.what() + ")";
            s.list = std::move(none);
            s.bStop = true;
        }
    }
    const auto age = std::chrono::duration<double>(State::Clock::now() - s.readAt).count();
    // Before the first read `readAt` means nothing, so a missing list alone is reason to ask. The
    // caller still gets the old list now and the fresh one on a later call.
    if (!s.bStop && !s.bAsked && (!s.list || age > maxAgeSeconds)) {
        s.bAsked = true;
        s.wake.notify_one();
    }
    return s.list;
}

int64_t NeighbourWatcher::countReads() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->reads;
}

} // namespace platform
