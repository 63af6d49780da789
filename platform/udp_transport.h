// The UDP link to a mixer: datagrams to the peer's port 8086 from a port the
// system picks; a receiver thread keeps only datagrams from the peer address,
// stages their bytes and wakes the main thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/serial_transport.h"   // staging ring sizes, staging_to_queue

constexpr uint16_t MIXER_UDP_PORT = 8086;
constexpr size_t UDP_RECV_BUFFER = 1024;

class udp_transport {
public:
    explicit udp_transport(std::function<void()> wake, uint16_t peer_port = MIXER_UDP_PORT)
        : wake_(std::move(wake)), peer_port_(peer_port) {}
    ~udp_transport() { close(); }
    udp_transport(const udp_transport&) = delete;
    udp_transport& operator=(const udp_transport&) = delete;

    bool open(uint32_t peer);   // peer: IPv4 in host order, 0 = none
    void close();
    // The receiver compares against the latest peer address.
    void set_peer(uint32_t peer) { peer_.store(peer); }
    int poll(ring_buf* queue) { return staging_to_queue(ring_, queue); }
    void send(const uint8_t* data, size_t len);
    bool is_open() const { return fd_ >= 0; }

private:
    void receiver();

    std::function<void()> wake_;
    uint16_t peer_port_;
    int fd_ = -1;
    std::atomic<uint32_t> peer_{0};
    std::thread thread_;
    std::atomic<bool> running_{false};
    staging_ring<STAGING_CELLS> ring_;
};
