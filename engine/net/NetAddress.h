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
// the port ("127.0.0.1:23016").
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

    UString toString() const;

    // Same address and port; the family and the zero bytes do not take part.
    bool operator==(const NetAddress& other) const
    {
        return hostAddress() == other.hostAddress() && hostPort() == other.hostPort();
    }
};
static_assert(sizeof(NetAddress) == 16);
