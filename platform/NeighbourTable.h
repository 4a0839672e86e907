// The IPv4 neighbours whose link-layer address this machine has resolved: a datagram to one of
// them leaves at once, while one to a neighbour still being resolved waits in the sender's buffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform
{

// The resolved neighbours' addresses (host byte order), sorted; empty when the system does not
// list them.
std::vector<uint32_t> listResolvedNeighbours();
// The same from the text of the system's neighbour list (/proc/net/arp); lines that cannot be
// read are skipped.
std::vector<uint32_t> parseResolvedNeighbours(std::string_view table);

} // namespace platform
