// An IPv4 address and port as networking passes them around: exactly the operating system's
// socket address, so it goes to socket calls unchanged and fits a Packet's `address` field.
//
//   offset  size  field
//   0       2     family, always AF_INET (2)
//   2       2     port, network byte order
//   4       4     address, network byte order
//   8       8     zero
//
// Text form, used in logs and settings: "%d.%d.%d.%d:%d", most significant octet first, then
// the port ("127.0.0.1:23016"). Texts given to the address are "host:port" or a bare host (port 0);
// the host is "localhost" (no look-up), a dotted number or a name for the system's look-up, and a
// host that cannot be found stands for 127.0.0.1 with port 0.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/text/UString.h"

#include <cstdint>

struct NetAddress : SocketAddressIPv4 {
    NetAddress() = default;
    // Both in host order.
    NetAddress(uint32_t hostAddress, uint16_t hostPort);
    // The same endpoint as a raw socket address (a received packet's sender).
    NetAddress(const SocketAddressIPv4& raw);
    // "host:port", or a bare host with port 0.
    explicit NetAddress(const UString& text);
    NetAddress(uint16_t hostPort, const UString& host);

    // Resolves the host; a host that is not found gives 127.0.0.1 with port 0.
    void setBoth(uint16_t hostPort, const UString& host);
    // The 16-byte socket address for socket calls.
    const SocketAddressIPv4* getSockAddr() const { return this; }
    SocketAddressIPv4* getSockAddr() { return this; }
    // Address alone, port alone.
    bool sameHost(const NetAddress& other) const { return hostAddress() == other.hostAddress(); }
    bool isBroadcast() const { return hostAddress() == BROADCAST; }

    // Where an address leads: nowhere a datagram should go (0.0.0.0/8, multicast, the reserved
    // 240.0.0.0/4 with the broadcast address, the documentation and benchmark networks, port 0),
    // this machine (127.0.0.0/8), a network of its own (10/8, 172.16/12, 192.168/16, the carriers'
    // 100.64/10, link-local 169.254/16), or one host of the internet.
    enum Scope { SCOPE_NONE, SCOPE_LOOPBACK, SCOPE_PRIVATE, SCOPE_PUBLIC };
    Scope scope() const;

    static constexpr uint32_t LOCALHOST = 0x7F000001;
    static constexpr uint32_t BROADCAST = 0xFFFFFFFF;

    UString toString() const;

    // Same address and port; the family and the zero bytes do not take part.
    bool operator==(const NetAddress& other) const
    {
        return hostAddress() == other.hostAddress() && hostPort() == other.hostPort();
    }
};
static_assert(sizeof(NetAddress) == 16);
