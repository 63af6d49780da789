// The transport of the kind link_options names (serial, UDP, TCP to the local
// relay, none, blocked), read whenever it is opened, used or closed. Only one
// transport exists at a time; close releases whichever one is open, so a
// kind changed in between (the identity check blocking the link) never
// leaves a thread or a port behind.
#pragma once
#include <functional>
#include <memory>

#include "app/protocol/link_options.h"
#include "app/util/clock.h"
#include "app/protocol/link_transport.h"
#include "platform/serial_transport.h"
#include "platform/tcp_transport.h"
#include "platform/udp_transport.h"

struct link_port_config {
    uint16_t udp_port = MIXER_UDP_PORT;
    uint32_t tcp_address = 0x7F000001;   // 127.0.0.1
    uint16_t tcp_port = RELAY_TCP_PORT;
};

class link_port final : public link_transport {
public:
    // wake: called from the receive threads when bytes arrived.
    link_port(const link_options& options, const tick_clock& clock, std::function<void()> wake,
              link_port_config config = {});
    ~link_port() override { close(); }

    void open() override;
    void close() override;
    int poll(ring_buf* queue) override;
    void send(const uint8_t* data, size_t len) override;
    size_t queued_bytes() const override;

    const tcp_transport* tcp() const { return tcp_.get(); }
    // The socket whose readability should wake the main loop: the TCP
    // connection has no receive thread of its own. -1 for other kinds.
    int wake_fd() const
    {
        return options_.transport == TRANSPORT_TCP && tcp_ ? tcp_->connected_fd() : -1;
    }

private:
    const link_options& options_;
    const tick_clock& clock_;
    std::function<void()> wake_;
    link_port_config config_;
    std::unique_ptr<serial_transport> serial_;
    std::unique_ptr<udp_transport> udp_;
    std::unique_ptr<tcp_transport> tcp_;
};
