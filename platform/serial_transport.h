// The serial link: 8N1, no flow control, any baud rate (128000 needs the
// custom-rate call). A reader thread fills a staging ring and wakes the main
// thread; the main thread moves the bytes into the receive queue.
//
// Port names: "COMn" (n = 1…256) keeps its Windows meaning and opens
// /dev/ttyS(n-1), the numbering Cygwin and Wine use as well; a path beginning
// with "/dev/" opens that device (/dev/ttyUSB0, /dev/serial/by-id/…). Any other
// name fails at once without touching a device.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/staging_ring.h"

struct ring_buf;

constexpr size_t SERIAL_READ_CHUNK = 256;
constexpr size_t STAGING_CELLS = 1024;
constexpr size_t POLL_CHUNK = 320;   // bytes moved per poll from a staging ring

// The device path a port name stands for, or "" when the name is refused.
std::string serial_device_path(const std::string& name);

// Ends a receive thread (clearing its running flag and waiting for it), then
// closes its descriptor: the thread never sees a closed or reused descriptor.
void stop_receiver(std::atomic<bool>& running, std::thread& thread, int& fd);

// 8N1, no flow control, raw bytes (no echo, no line editing, no character
// translation), reads return whatever has arrived. The rate is set with
// BOTHER so that 128000 and other non-standard rates work (the simulator's
// end of a line uses it too).
bool serial_configure(int fd, int baud);

// The output rate the line is set to (for checks), or -1.
int serial_line_speed(int fd);

// Moves min(staged, 320, free space) bytes into the queue; the rest stays
// staged for the next pass. Shared by the serial and UDP transports.
int staging_to_queue(staging_ring<STAGING_CELLS>& ring, ring_buf* queue);

class serial_transport {
public:
    explicit serial_transport(std::function<void()> wake) : wake_(std::move(wake)) {}
    ~serial_transport() { close(); }
    serial_transport(const serial_transport&) = delete;
    serial_transport& operator=(const serial_transport&) = delete;

    // Prints "open serial port '%s' success!\r\n" or "… fail\r\n".
    bool open(const std::string& name, int baud);
    void close();
    int poll(ring_buf* queue);
    void send(const uint8_t* data, size_t len);
    // Bytes written that the line has not sent yet (the driver's output queue).
    size_t queued_bytes() const;
    bool is_open() const { return fd_ >= 0; }

private:
    void reader();
    void release();

    std::function<void()> wake_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> gone_{false};   // the device disappeared; only the main thread closes it
    staging_ring<STAGING_CELLS> ring_;
};
