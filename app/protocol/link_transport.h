// What the sync engine needs from a transport. The platform's transports
// (serial, UDP, TCP to the relay) implement it; tests use a fake one.
#pragma once
#include <cstddef>
#include <cstdint>

struct ring_buf;

struct link_transport {
    virtual ~link_transport() = default;
    // Creates the transport of the current kind (nothing for none/blocked).
    virtual void open() = 0;
    // Stops and frees the open transport; nothing when there is none.
    virtual void close() = 0;
    // Moves newly received bytes into the receive queue, never more than its
    // free space; returns the count moved. The moved bytes are the last ones
    // in the queue.
    virtual int poll(ring_buf* queue) = 0;
    // Transmits one frame; the result is not used.
    virtual void send(const uint8_t* data, size_t len) = 0;
    // Bytes handed to send that have not left the line yet (a serial port's
    // output queue), so that a retry waits for them too. 0 where unknown.
    virtual size_t queued_bytes() const { return 0; }
};
