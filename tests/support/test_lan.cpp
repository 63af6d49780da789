/*
 * Checks this namespace's adapters against the test network's constants, and captures IPv4 UDP
 * datagrams through a packet socket. in_test_lan fails on the first adapter that does not fit.
 * packet_capture opens its socket at construction, and take() drains whatever has queued since
 * then, parsing the IP and UDP headers into captured_datagram records.
 */
#include "tests/support/test_lan.h"

#include <algorithm>
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net_adapters.h"

bool in_test_lan(std::string& why)
{
    bool found = false;
    // Any adapter that is not loopback must be TEST_LAN_IFACE with one of the two test addresses.
    // The first one that is not ends the check, and why names that adapter.
    for (const discovery_adapter& a : net_adapters()) {
        if (a.loopback)
            continue;
        if (a.name != TEST_LAN_IFACE || (a.address != TEST_LAN_FIRST && a.address != TEST_LAN_SECOND)) {
            why = "address " + ipv4_text(a.address) + " on " + a.name + " is not the test network's";
            return false;
        }
        found = true;
    }
    // Holding only loopback adapters also fails, because found stays false.
    if (!found)
        why = std::string("no ") + TEST_LAN_IFACE + " here: not inside netns_lan_run.sh";
    return found;
}

packet_capture::packet_capture()
{
    // SOCK_DGRAM strips the link-layer header, so each read starts at the IP header. ETH_P_ALL
    // takes every protocol in both directions. On failure fd_ is -1 and ok() is false.
    fd_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
}

packet_capture::~packet_capture()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<captured_datagram> packet_capture::take()
{
    std::vector<captured_datagram> out;
    // Non-blocking, so recvfrom fails once the queue is empty and the loop ends. With fd_ at -1 it
    // fails at once and the result is empty.
    for (;;) {
        uint8_t buf[4096];
        sockaddr_ll from{};
        socklen_t fl = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
        if (n < 0)
            break;
        if (ntohs(from.sll_protocol) != ETH_P_IP || static_cast<size_t>(n) < sizeof(iphdr))
            continue;
        const auto* ip = reinterpret_cast<const iphdr*>(buf);
        // ihl counts 32-bit words, so the usual 5 gives a 20-byte header, and the UDP header
        // starts at buf + 20.
        const size_t ihl = ip->ihl * 4u;
        if (ip->protocol != IPPROTO_UDP || static_cast<size_t>(n) < ihl + sizeof(udphdr))
            continue;
        const auto* udp = reinterpret_cast<const udphdr*>(buf + ihl);
        captured_datagram d;
        char name[IF_NAMESIZE] = {};
        if (if_indextoname(static_cast<unsigned>(from.sll_ifindex), name))
            d.iface = name;
        d.outgoing = from.sll_pkttype == PACKET_OUTGOING;
        d.src = ntohl(ip->saddr);
        d.dst = ntohl(ip->daddr);
        d.sport = ntohs(udp->source);
        d.dport = ntohs(udp->dest);
        // The UDP length field is capped at the bytes actually read, so the payload never runs
        // past buf. For example, with n = 48 and ihl = 20, a len field of 60 is clamped to 28,
        // which leaves 20 payload bytes.
        const size_t udp_len = std::min<size_t>(ntohs(udp->len), static_cast<size_t>(n) - ihl);
        // A length below the 8-byte header leaves payload empty, but the datagram is still
        // recorded.
        if (udp_len >= sizeof(udphdr))
            d.payload.assign(buf + ihl + sizeof(udphdr), buf + ihl + udp_len);
        out.push_back(std::move(d));
    }
    return out;
}
