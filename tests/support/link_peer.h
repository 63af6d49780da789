// Shared by the link tests and later integration tests: frame building and
// decoding helpers, a fake transport for engine tests, and loopback TCP/UDP
// endpoints that stand in for a mixer or the relay.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/link_frame.h"
#include "app/protocol/link_transport.h"

using bytes = std::vector<uint8_t>;

bytes make_frame(uint8_t cmd, const bytes& payload = {});
bytes text_frame(uint8_t cmd, const std::string& text);
// Payloads: ids (2 bytes each) or (id, value) pairs (4 bytes each), big-endian.
bytes ids_payload(const std::vector<uint16_t>& ids);
bytes pairs_payload(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs);
bytes pairs_payload(const std::vector<std::pair<uint16_t, uint16_t>>& pairs);
bytes concat(std::initializer_list<bytes> parts);

struct decoded_frame {
    uint8_t cmd = 0;
    bytes payload;
    bytes raw;
    std::vector<uint16_t> ids() const;                            // command 6 request
    std::vector<std::pair<uint16_t, uint16_t>> pairs() const;     // commands 3, 6, 37
    std::string text() const { return std::string(payload.begin(), payload.end()); }
};

// Every valid frame in a byte stream, in order; bytes between them are skipped.
std::vector<decoded_frame> decode_all(const bytes& stream);

// A transport for engine tests: poll delivers the queued chunks (as much as
// the receive queue has room for), send records every frame.
struct fake_transport final : link_transport {
    std::deque<bytes> inbox;
    std::vector<bytes> sent;
    int opens = 0;
    int closes = 0;
    size_t queued = 0;   // what queued_bytes reports (a serial line's output queue)

    void open() override { ++opens; }
    void close() override { ++closes; }
    int poll(ring_buf* queue) override;
    void send(const uint8_t* data, size_t len) override { sent.emplace_back(data, data + len); }
    size_t queued_bytes() const override { return queued; }

    std::vector<decoded_frame> sent_frames() const;
    std::vector<decoded_frame> take_sent();   // returns and forgets
};

// A listening TCP socket on 127.0.0.1 (port 0: the system picks one).
class tcp_peer {
public:
    explicit tcp_peer(uint16_t port = 0);
    ~tcp_peer();
    uint16_t port() const { return port_; }
    bool accept_one(int timeout_ms);
    bool send(const bytes& b);
    // Bytes received within the time, at most max.
    bytes recv_some(int timeout_ms, size_t max = 4096);
    void close_client();

private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    uint16_t port_ = 0;
};

// A UDP socket bound to address:port on loopback (port 0: the system picks).
class udp_peer {
public:
    explicit udp_peer(const char* address = "127.0.0.1", uint16_t port = 0);
    ~udp_peer();
    uint16_t port() const { return port_; }
    bool send_to(const char* address, uint16_t port, const bytes& b);
    // One datagram; from_port receives the sender's port.
    bool recv(bytes& out, int timeout_ms, uint16_t* from_port = nullptr);

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Dotted IPv4 text → host-order address (for app_options.udp_peer).
uint32_t ipv4(const char* text);
