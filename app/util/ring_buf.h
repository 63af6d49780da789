// Fixed-capacity byte FIFO with peek at a distance and all-or-nothing writes.
// The frame decoder peeks and copies candidate frames and drops bytes only
// once a frame is accepted or rejected. Single-threaded; see
// platform/staging_ring.h for the cross-thread ring.
#pragma once
#include <cstdint>
#include <memory>

struct ring_buf {
    int32_t head = 0;       // write position
    int32_t tail = 0;       // read position
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    uint8_t overwrite = 0;  // a write that does not fit drops the oldest bytes
    uint8_t full = 0;       // head == tail means full while set
    uint8_t ready = 0;
};

constexpr int32_t RING_BUF_MAX_CAPACITY = 2147483615;

ring_buf* ring_buf_create(int32_t capacity, bool overwrite);
void ring_buf_free(ring_buf* rb);
void ring_buf_reset(ring_buf* rb);
int32_t ring_buf_used(const ring_buf* rb);
int ring_buf_write(ring_buf* rb, const uint8_t* src, int32_t len);
int ring_buf_peek(const ring_buf* rb, uint8_t* byte, int32_t index);
int32_t ring_buf_copy(const ring_buf* rb, uint8_t* dst, int32_t len, int32_t index);
int32_t ring_buf_drop(ring_buf* rb, int32_t n);

struct ring_buf_deleter {
    void operator()(ring_buf* rb) const { ring_buf_free(rb); }
};
using ring_buf_ptr = std::unique_ptr<ring_buf, ring_buf_deleter>;
