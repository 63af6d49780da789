// The TCP link to the local relay (data center) at 127.0.0.1 port 8087. No
// thread: the main thread's poll drives a three-state connection with a
// non-blocking connect. A lost connection is retried after 5 s, an attempt
// that hangs is abandoned after 2 s; time comes from the injected clock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/util/clock.h"

struct ring_buf;

constexpr uint16_t RELAY_TCP_PORT = 8087;
constexpr uint32_t TCP_CONNECT_TIMEOUT_MS = 2000;
constexpr uint32_t TCP_RETRY_MS = 5000;
constexpr size_t TCP_RECV_MAX = 1024;

enum tcp_state : int { TCP_CLOSED = 0, TCP_CONNECTING = 1, TCP_CONNECTED = 2 };

class tcp_transport {
public:
    // address: IPv4 in host order.
    tcp_transport(const tick_clock& clock, uint32_t address, uint16_t port)
        : clock_(clock), address_(address), port_(port) {}
    ~tcp_transport() { close(); }
    tcp_transport(const tcp_transport&) = delete;
    tcp_transport& operator=(const tcp_transport&) = delete;

    // Creates the record in state 0 and starts a connection.
    void open();
    void close();
    int poll(ring_buf* queue);
    void send(const uint8_t* data, size_t len);

    int state() const { return state_; }
    bool has_socket() const { return fd_ >= 0; }
    // The connected socket, for a main loop that wants to wake when it is
    // readable (it is still read only by poll), or -1.
    int connected_fd() const { return state_ == TCP_CONNECTED ? fd_ : -1; }

private:
    void connect();
    void drop();   // close the socket: state 0, time := now

    const tick_clock& clock_;
    uint32_t address_;
    uint16_t port_;
    int state_ = TCP_CLOSED;
    uint32_t since_ = 0;     // tick of the last state change
    int fd_ = -1;
    int connect_error_ = 0;  // a connect that failed at once
};
