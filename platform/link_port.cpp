/*
 * Passes open, poll, send and queued_bytes on to whichever transport options_.transport names,
 * read through a reference on every call so a change to the options takes effect at once. open
 * always closes first, so at most one transport exists. A serial or UDP transport whose open fails
 * is dropped, and the calls then do nothing or return 0 until the next open; the TCP transport is
 * kept once created.
 */
#include "platform/link_port.h"

link_port::link_port(const link_options& options, const tick_clock& clock, std::function<void()> wake,
                     link_port_config config)
    : options_(options), clock_(clock), wake_(std::move(wake)), config_(config)
{
}

void link_port::open()
{
    // Closing first means reopening, even as another kind, never leaves the old transport running.
    close();
    switch (options_.transport) {
    case TRANSPORT_SERIAL:
        serial_ = std::make_unique<serial_transport>(wake_);
        if (!serial_->open(options_.serial_port, options_.serial_baud))
            serial_.reset();
        break;
    case TRANSPORT_UDP:
        udp_ = std::make_unique<udp_transport>(wake_, config_.udp_port);
        if (!udp_->open(options_.udp_peer))
            udp_.reset();
        break;
    case TRANSPORT_TCP:
        tcp_ = std::make_unique<tcp_transport>(clock_, config_.tcp_address, config_.tcp_port);
        tcp_->open();
        break;
    default:
        break;   // none, blocked
    }
}

void link_port::close()
{
    serial_.reset();   // each destructor stops its thread first
    udp_.reset();
    tcp_.reset();
}

// The open transport's result, or 0 when there is none or the kind has no transport.
int link_port::poll(ring_buf* queue)
{
    switch (options_.transport) {
    case TRANSPORT_SERIAL:
        return serial_ ? serial_->poll(queue) : 0;
    case TRANSPORT_UDP:
        return udp_ ? udp_->poll(queue) : 0;
    case TRANSPORT_TCP:
        return tcp_ ? tcp_->poll(queue) : 0;
    default:
        return 0;
    }
}

void link_port::send(const uint8_t* data, size_t len)
{
    switch (options_.transport) {
    case TRANSPORT_SERIAL:
        if (serial_)
            serial_->send(data, len);
        break;
    case TRANSPORT_UDP:
        if (udp_) {
            udp_->set_peer(options_.udp_peer);   // the device list may have chosen a mixer
            udp_->send(data, len);
        }
        break;
    case TRANSPORT_TCP:
        if (tcp_)
            tcp_->send(data, len);
        break;
    default:
        break;
    }
}

size_t link_port::queued_bytes() const
{
    // Only the serial transport reports queued bytes; other kinds give 0.
    return options_.transport == TRANSPORT_SERIAL && serial_ ? serial_->queued_bytes() : 0;
}
