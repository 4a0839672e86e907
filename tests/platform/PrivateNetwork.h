// What the platform tests of the network share: requests to the system's routing socket (devices,
// addresses, neighbours) and a private network namespace on a thread of its own, where they may
// change what they like without touching the machine's own network.
#pragma once

#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <linux/if_link.h>
#include <linux/neighbour.h>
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

namespace privatenetwork
{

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

    // A neighbour entry in the given state (NUD_PERMANENT, NUD_INCOMPLETE, ...), with its
    // link-layer address when `mac` is given (six bytes).
    int addNeighbour(const char* name, uint32_t hostOrder, uint16_t state, const uint8_t* mac)
    {
        Message m(RTM_NEWNEIGH, NLM_F_CREATE | NLM_F_REPLACE);
        ndmsg n{};
        n.ndm_family = AF_INET;
        n.ndm_ifindex = static_cast<int>(::if_nametoindex(name));
        n.ndm_state = state;
        m.add(n);
        const uint32_t address = htonl(hostOrder);
        m.attribute(NDA_DST, &address, sizeof address);
        if (mac) m.attribute(NDA_LLADDR, mac, 6);
        return n.ndm_ifindex == 0 ? ENODEV : send(m);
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

// Runs `body` on a thread of its own in a new network namespace, which goes away with the thread;
// the reason why not when the system allows none (it needs root or CAP_SYS_ADMIN), else "".
inline std::string runInPrivateNetwork(const std::function<void()>& body)
{
    std::string skip;
    std::thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            skip = "no private network namespace (" + platform::socketErrorText(platform::socketErrorCode(errno)) +
                   "): it needs root or CAP_SYS_ADMIN";
            return;
        }
        body();
    }).join();
    return skip;
}

} // namespace privatenetwork
