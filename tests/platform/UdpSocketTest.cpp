// Datagram sockets on the system's calls: error numbers in Winsock's numbering and in the system's
// words, a socket set up as the network layer sets it up, a port in use, an empty receive, the send
// buffer and its queue (also with datagrams waiting for a neighbour's address, in a private network
// namespace where the system allows one), and host look-up.
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace platform;

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

TEST(UdpSocketTest, ErrorNumbersTakeWinsockCodes)
{
    struct Row {
        int errnoValue;
        int32_t code;
    };
    const Row rows[] = {
        {EAGAIN, 10035},   {EWOULDBLOCK, 10035}, {EADDRINUSE, 10048},   {ECONNRESET, 10054},      {EACCES, 10013},
        {EMSGSIZE, 10040}, {ENOTSOCK, 10038},    {EHOSTUNREACH, 10065}, {ENOENT, 20000 + ENOENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errnoValue);
        EXPECT_EQ(socketErrorCode(row.errnoValue), row.code);
    }
}

// What a player reads: the system's own words, whichever number of a shared code is asked for.
TEST(UdpSocketTest, CodesReadInTheSystemsWords)
{
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {10048, "Address already in use"},
        {10013, "Permission denied"},
        {10035, "Resource temporarily unavailable"},
        {20000 + ENOENT, "No such file or directory"},
        {12345, "socket error 12345"},
        {20000, "socket error 20000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(socketErrorText(row.code), row.text);
    }
}

TEST(UdpSocketTest, SetUpBindSendReceiveAndAPortInUse)
{
    UdpSocket a, b;
    ASSERT_EQ(a.open(), 0);
    EXPECT_EQ(a.setNonBlocking(), 0);
    EXPECT_EQ(a.setReceiveBufferSize(0x40000), 0);
    EXPECT_EQ(a.setBroadcast(true), 0);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(a.bind(&any), 0);
    sockaddr_in bound{};
    ASSERT_EQ(a.localAddress(&bound), 0);
    EXPECT_NE(bound.sin_port, 0);

    char buffer[64];
    int32_t length = -1;
    sockaddr_in from{};
    EXPECT_EQ(a.receiveFrom(buffer, sizeof buffer, length, &from), SOCKET_WOULD_BLOCK) << "nothing waiting";

    ASSERT_EQ(b.open(), 0);
    EXPECT_EQ(b.bind(&bound), 10048) << "in use";
    sockaddr_in other = loopback(0);
    ASSERT_EQ(b.bind(&other), 0);
    EXPECT_EQ(b.sendTo("abc", 3, &bound), 0);
    int32_t code = SOCKET_WOULD_BLOCK;
    for (int i = 0; i < 100 && code == SOCKET_WOULD_BLOCK; ++i)
        code = a.receiveFrom(buffer, sizeof buffer, length, &from);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    sockaddr_in bBound{};
    b.localAddress(&bBound);
    EXPECT_EQ(from.sin_port, bBound.sin_port);

    a.close();
    EXPECT_FALSE(a.isOpen());
}

// A datagram sent from another of this machine's addresses (any of 127.0.0.0/8 is) arrives from
// that address and the socket's port; one not this machine's is refused.
TEST(UdpSocketTest, SendsFromAChosenAddressOfThisMachine)
{
    UdpSocket a, b;
    ASSERT_EQ(a.open(), 0);
    ASSERT_EQ(a.setNonBlocking(), 0);
    sockaddr_in bound = loopback(0);
    ASSERT_EQ(a.bind(&bound), 0);
    ASSERT_EQ(a.localAddress(&bound), 0);
    ASSERT_EQ(b.open(), 0);
    sockaddr_in bBound = loopback(0);
    bBound.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(b.bind(&bBound), 0);
    ASSERT_EQ(b.localAddress(&bBound), 0);

    const uint32_t sources[] = {0x7F090807, 0x7F000001, 0x7F64FFFE};
    for (const uint32_t source : sources) {
        SCOPED_TRACE(source);
        ASSERT_EQ(b.sendToFrom("xyz", 3, &bound, htonl(source)), 0);
        char buffer[16];
        int32_t length = -1;
        sockaddr_in from{};
        int32_t code = SOCKET_WOULD_BLOCK;
        for (int i = 0; i < 100 && code == SOCKET_WOULD_BLOCK; ++i)
            code = a.receiveFrom(buffer, sizeof buffer, length, &from);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(length, 3);
        EXPECT_EQ(ntohl(from.sin_addr.s_addr), source);
        EXPECT_EQ(from.sin_port, bBound.sin_port);
    }
    // 198.51.100.0/24 is kept for documentation: no machine holds it.
    EXPECT_NE(b.sendToFrom("xyz", 3, &bound, htonl(0xC6336401)), 0);
}

// The send buffer: granted at least as asked, and its queue read, none while nothing waits (a sent
// datagram to loopback leaves the buffer at once); a closed socket knows nothing.
TEST(UdpSocketTest, SendBufferAndItsQueue)
{
    UdpSocket a, b;
    EXPECT_EQ(a.queuedSendBytes(), -1) << "closed";
    ASSERT_EQ(a.open(), 0);
    EXPECT_EQ(a.setSendBufferSize(0x10000), 0);
    EXPECT_GE(a.sendBufferSize(), 0x10000);
    sockaddr_in any = loopback(0);
    ASSERT_EQ(a.bind(&any), 0);
    EXPECT_EQ(a.queuedSendBytes(), 0);
    ASSERT_EQ(b.open(), 0);
    sockaddr_in other = loopback(0);
    ASSERT_EQ(b.bind(&other), 0);
    ASSERT_EQ(b.localAddress(&other), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.sendTo("abcdefgh", 8, &other), 0);
    EXPECT_EQ(a.queuedSendBytes(), 0) << "passed on at once";
}

// Requests to the routing socket of the calling thread's network namespace, each answered with
// 0 or the system's error number.
class RouteSocket
{
public:
    RouteSocket() : fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~RouteSocket()
    {
        if (fd >= 0) ::close(fd);
    }
    RouteSocket(const RouteSocket&) = delete;
    RouteSocket& operator=(const RouteSocket&) = delete;

    // A pair of virtual Ethernet devices, `name` and `peer`, joined back to back.
    int addVethPair(const char* name, const char* peer)
    {
        Message m(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL);
        m.add(ifinfomsg{});
        m.attribute(IFLA_IFNAME, name, std::strlen(name) + 1);
        const size_t info = m.open(IFLA_LINKINFO);
        m.attribute(IFLA_INFO_KIND, "veth", 5);
        const size_t data = m.open(IFLA_INFO_DATA);
        const size_t peerAt = m.open(VETH_INFO_PEER);
        m.add(ifinfomsg{});
        m.attribute(IFLA_IFNAME, peer, std::strlen(peer) + 1);
        m.close(peerAt);
        m.close(data);
        m.close(info);
        return send(m);
    }
    int setUp(const char* name, bool bUp)
    {
        Message m(RTM_NEWLINK, 0);
        ifinfomsg i{};
        i.ifi_index = static_cast<int>(::if_nametoindex(name));
        i.ifi_flags = bUp ? IFF_UP : 0;
        i.ifi_change = IFF_UP;
        m.add(i);
        return i.ifi_index == 0 ? ENODEV : send(m);
    }
    int addAddress(const char* name, uint32_t hostOrder, uint8_t prefix)
    {
        Message m(RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL);
        ifaddrmsg a{};
        a.ifa_family = AF_INET;
        a.ifa_prefixlen = prefix;
        a.ifa_index = ::if_nametoindex(name);
        m.add(a);
        const uint32_t address = htonl(hostOrder);
        m.attribute(IFA_LOCAL, &address, sizeof address);
        m.attribute(IFA_ADDRESS, &address, sizeof address);
        return a.ifa_index == 0 ? ENODEV : send(m);
    }

private:
    struct Message {
        Message(uint16_t type, uint16_t flags) : bytes(NLMSG_HDRLEN)
        {
            header().nlmsg_type = type;
            header().nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | NLM_F_ACK | flags);
        }
        nlmsghdr& header() { return *reinterpret_cast<nlmsghdr*>(bytes.data()); }
        template <typename T> void add(const T& value) { append(&value, sizeof value); }
        void append(const void* data, size_t size)
        {
            const size_t at = bytes.size();
            bytes.resize(at + NLMSG_ALIGN(size));
            std::memcpy(bytes.data() + at, data, size);
        }
        void attribute(uint16_t type, const void* data, size_t size)
        {
            const rtattr a{static_cast<unsigned short>(RTA_LENGTH(size)), type};
            append(&a, sizeof a);
            if (size > 0) append(data, size);
        }
        // A nested attribute: opened, filled, then closed to set its length.
        size_t open(uint16_t type)
        {
            const size_t at = bytes.size();
            attribute(type, nullptr, 0);
            return at;
        }
        void close(size_t at)
        {
            reinterpret_cast<rtattr*>(bytes.data() + at)->rta_len = static_cast<unsigned short>(bytes.size() - at);
        }
        std::vector<uint8_t> bytes;
    };

    int send(Message& m)
    {
        if (fd < 0) return EAFNOSUPPORT;
        m.header().nlmsg_len = static_cast<uint32_t>(m.bytes.size());
        m.header().nlmsg_seq = ++sequence;
        if (::send(fd, m.bytes.data(), m.bytes.size(), 0) < 0) return errno;
        alignas(nlmsghdr) uint8_t reply[4096];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        if (got < 0) return errno;
        const auto* h = reinterpret_cast<const nlmsghdr*>(reply);
        if (got < static_cast<ssize_t>(NLMSG_HDRLEN + sizeof(nlmsgerr)) || h->nlmsg_type != NLMSG_ERROR) return EPROTO;
        return -reinterpret_cast<const nlmsgerr*>(NLMSG_DATA(h))->error;
    }

    int fd;
    uint32_t sequence = 0;
};

// A datagram to a neighbour on the link whose address is not yet resolved waits in the sender's
// send buffer, and the queue read sees it there; when the neighbour is given up (here: its link
// goes down) the datagram is dropped and the queue is empty again. Done in a private network
// namespace of a thread of its own, on a pair of virtual devices whose far end answers nobody, so
// that the machine's own network is never touched; skipped where the system allows no namespace
// or no such devices.
TEST(UdpSocketTest, QueueHoldsDatagramsWaitingForANeighboursAddress)
{
    struct Outcome {
        std::string skip;
        std::string failure;
        int32_t idle = -1, waiting = -1, dropped = -1;
    } out;
    std::thread([&out] {
        if (::unshare(CLONE_NEWNET) != 0) {
            out.skip = "no private network namespace (" + socketErrorText(socketErrorCode(errno)) +
                       "): it needs root or CAP_SYS_ADMIN";
            return;
        }
        RouteSocket route;
        if (const int e = route.addVethPair("kz5near", "kz5far")) {
            out.skip = "no virtual Ethernet pair in a private namespace: " + socketErrorText(socketErrorCode(e));
            return;
        }
        // 198.51.100.0/24 is kept for documentation: no machine anywhere holds it.
        const uint32_t own = 0xC6336401, neighbour = 0xC6336402;
        int e = route.addAddress("kz5near", own, 24);
        if (!e) e = route.setUp("kz5far", true);
        if (!e) e = route.setUp("kz5near", true);
        if (e) {
            out.failure = "setting up the devices: " + socketErrorText(socketErrorCode(e));
            return;
        }
        UdpSocket s;
        if (s.open() != 0 || s.setNonBlocking() != 0) {
            out.failure = "no socket in the namespace";
            return;
        }
        out.idle = s.queuedSendBytes();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        to.sin_addr.s_addr = htonl(neighbour);
        for (int i = 0; i < 4; ++i)
            if (s.sendTo("a datagram that waits", 21, &to) != 0) out.failure = "a send failed";
        out.waiting = s.queuedSendBytes();
        route.setUp("kz5near", false);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((out.dropped = s.queuedSendBytes()) != 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }).join();
    if (!out.skip.empty()) GTEST_SKIP() << out.skip;
    ASSERT_EQ(out.failure, "");
    EXPECT_EQ(out.idle, 0);
    EXPECT_GE(out.waiting, 4 * 21) << "four datagrams wait for the neighbour's address, with their bookkeeping";
    EXPECT_EQ(out.dropped, 0) << "dropped with the link";
}

TEST(UdpSocketTest, ResolvesNamesAndDottedNumbers)
{
    uint32_t address = 0;
    ASSERT_TRUE(resolveHostIPv4("1.2.3.4", address));
    EXPECT_EQ(ntohl(address), 0x01020304u);
    ASSERT_TRUE(resolveHostIPv4("localhost", address));
    EXPECT_EQ(ntohl(address), 0x7F000001u);
    // A name the resolver refuses at once (an empty label): no name server is asked, which may
    // take seconds to answer or never does.
    EXPECT_FALSE(resolveHostIPv4("no-such..host.invalid", address));
}

} // namespace
