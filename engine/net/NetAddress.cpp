// An IPv4 address and port and its text form.
#include "engine/net/NetAddress.h"

NetAddress::NetAddress(uint32_t hostAddress, uint16_t hostPort)
{
    setHostAddress(hostAddress);
    setHostPort(hostPort);
}

NetAddress::NetAddress(const SocketAddressIPv4& raw) : SocketAddressIPv4(raw) {}

UString NetAddress::toString() const
{
    uint32_t a = hostAddress();
    return formatString(u"%d.%d.%d.%d:%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF),
                        static_cast<int>((a >> 8) & 0xFF), static_cast<int>(a & 0xFF), static_cast<int>(hostPort()));
}
