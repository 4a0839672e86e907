// The interface list on the system's getifaddrs.
#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform
{

std::vector<InterfaceAddress> listInterfaceAddresses()
{
    std::vector<InterfaceAddress> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        InterfaceAddress a;
        a.address = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
        // The netmask is of the address's family, whatever its own family field says.
        if (it->ifa_netmask) a.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr);
        a.bLoopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        found.push_back(a);
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace platform
