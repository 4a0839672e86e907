// The IPv4 addresses of this machine's network interfaces and their netmasks, as the system lists
// them: the network layer tells by them which senders are copies on this machine and which
// addresses are the broadcast addresses of the networks it is on.
#pragma once

#include <cstdint>
#include <vector>

namespace platform
{

struct InterfaceAddress {
    uint32_t address = 0; // host byte order
    uint32_t netmask = 0; // host byte order
    // The address is the loopback device's: the system delivers its whole network to this machine.
    bool bLoopback = false;
};

// Every IPv4 address of an interface, loopback included, in the system's order; empty when the
// system cannot list them.
std::vector<InterfaceAddress> listInterfaceAddresses();

} // namespace platform
