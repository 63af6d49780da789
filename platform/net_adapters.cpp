/*
 * Lists this machine's IPv4 interface addresses through getifaddrs. Each address and netmask is
 * turned into host byte order, and the up, broadcast and loopback flags are kept. To find the
 * broadcast address for a given local address, the adapter holding it is handed alone to
 * discovery_broadcast_list.
 */
#include "platform/net_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

uint32_t host_order(const sockaddr* sa)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
}

}  // namespace

std::vector<discovery_adapter> net_adapters()
{
    std::vector<discovery_adapter> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // Every non-IPv4 family, and each entry lacking an address or netmask, is skipped. An
        // adapter with several IPv4 addresses gives one element per address.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask)
            continue;
        discovery_adapter a;
        a.name = i->ifa_name ? i->ifa_name : "";
        a.address = host_order(i->ifa_addr);
        a.netmask = host_order(i->ifa_netmask);
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.broadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(std::move(a));
    }
    ::freeifaddrs(list);
    return out;
}

bool net_broadcast_of(uint32_t address, uint32_t& broadcast)
{
    for (const discovery_adapter& a : net_adapters()) {
        if (a.address != address)
            continue;
        // The first adapter with this address decides: an empty list from discovery_broadcast_list
        // gives false, and later entries are not examined.
        const std::vector<uint32_t> b = discovery_broadcast_list({a});
        if (b.empty())
            return false;
        broadcast = b.front();
        return true;
    }
    return false;
}
