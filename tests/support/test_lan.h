// The private network of netns_lan_run.sh, for tests that broadcast: a check
// that the test really runs inside it, and a packet capture that shows where
// datagrams went.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t TEST_LAN_FIRST = 0x0A4D0001;       // 10.77.0.1
constexpr uint32_t TEST_LAN_SECOND = 0x0A4D0002;      // 10.77.0.2
constexpr uint32_t TEST_LAN_BROADCAST = 0x0A4D01FF;   // 10.77.1.255 (a /23)
constexpr const char* TEST_LAN_IFACE = "kt40lan0";

// True only when every IPv4 address of this namespace is loopback or one of
// the test network's two, so a broadcast cannot leave the namespace; else
// says why in `why`.
bool in_test_lan(std::string& why);

struct captured_datagram {
    std::string iface;
    bool outgoing = false;
    uint32_t src = 0, dst = 0;   // host order
    uint16_t sport = 0, dport = 0;
    std::vector<uint8_t> payload;
};

// Every IPv4 UDP datagram seen on any interface of the namespace (in both
// directions) from construction on. Needs CAP_NET_RAW in the namespace,
// which unshare -r gives.
class packet_capture {
public:
    packet_capture();
    ~packet_capture();
    packet_capture(const packet_capture&) = delete;
    packet_capture& operator=(const packet_capture&) = delete;
    bool ok() const { return fd_ >= 0; }
    // What has arrived so far.
    std::vector<captured_datagram> take();

private:
    int fd_ = -1;
};
