// The neighbour list from /proc/net/arp: an entry whose flags have ATF_COM is resolved.
#include "platform/NeighbourTable.h"

#include <arpa/inet.h>
#include <net/if_arp.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace platform
{

std::vector<uint32_t> parseResolvedNeighbours(std::string_view table)
{
    std::vector<uint32_t> found;
    std::istringstream in{std::string(table)};
    std::string line;
    // The first line names the columns.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string address, type, flags;
        if (!(fields >> address >> type >> flags)) continue;
        in_addr a{};
        if (::inet_pton(AF_INET, address.c_str(), &a) != 1) continue;
        unsigned long bits = 0;
        try {
            bits = std::stoul(flags, nullptr, 16);
        } catch (...) {
            continue;
        }
        if (bits & ATF_COM) found.push_back(ntohl(a.s_addr));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<uint32_t> listResolvedNeighbours()
{
    std::ifstream file("/proc/net/arp");
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return parseResolvedNeighbours(text.str());
}

} // namespace platform
