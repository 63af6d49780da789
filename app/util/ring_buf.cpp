/*
 * Keeps bytes in one aligned heap block used circularly. Head is where the next write lands and
 * tail is the oldest byte; the full flag tells a full buffer from an empty one when the two meet.
 * Writes copy in up to two pieces across the end of the block. Peek, copy and drop address bytes
 * by their distance from tail. Create with ring_buf_create and release with ring_buf_free, whose
 * delete matches this aligned allocation.
 */
#include "app/util/ring_buf.h"

#include <algorithm>
#include <cstring>
#include <new>

static constexpr std::align_val_t RING_ALIGN{8};

ring_buf* ring_buf_create(int32_t capacity, bool overwrite)
{
    // A capacity of zero or less would make every position arithmetic divide by zero.
    if (capacity <= 0 || capacity > RING_BUF_MAX_CAPACITY)
        return nullptr;
    auto* rb = new (std::nothrow) ring_buf;
    if (!rb)
        return nullptr;
    // Allocated with the same alignment argument that ring_buf_free passes to operator delete[];
    // the two must match.
    rb->data = static_cast<uint8_t*>(
        ::operator new[](static_cast<size_t>(capacity), RING_ALIGN, std::nothrow));
    if (!rb->data) {
        delete rb;
        return nullptr;
    }
    rb->capacity = capacity;
    rb->overwrite = overwrite ? 1 : 0;
    rb->ready = 1;
    return rb;
}

void ring_buf_free(ring_buf* rb)
{
    if (!rb)
        return;
    ::operator delete[](rb->data, RING_ALIGN);
    delete rb;
}

void ring_buf_reset(ring_buf* rb)
{
    rb->head = 0;
    rb->tail = 0;
    rb->full = 0;
}

int32_t ring_buf_used(const ring_buf* rb)
{
    if (rb->full)
        return rb->capacity;
    int32_t used = rb->head - rb->tail;
    if (used < 0)
        used += rb->capacity;
    return used;
}

int ring_buf_write(ring_buf* rb, const uint8_t* src, int32_t len)
{
    if (len <= 0 || len > rb->capacity)
        return 0;
    const int32_t free_bytes = rb->capacity - ring_buf_used(rb);
    if (free_bytes < len) {
        if (!rb->overwrite)
            return 0;
        // Overwrite mode moves the tail past just enough of the oldest bytes. Example: capacity 8,
        // tail 0, head 6, writing 4: free is 2, tail moves to 2, head ends at 2 and full is set.
        rb->tail = static_cast<int32_t>(
            (static_cast<int64_t>(rb->tail) + (len - free_bytes)) % rb->capacity);
    }
    const int32_t first = std::min(len, rb->capacity - rb->head);
    const int32_t rest = len - first;
    // A null source fills the written space with zeros instead of data.
    if (src) {
        std::memcpy(rb->data + rb->head, src, static_cast<size_t>(first));
        if (rest)
            std::memcpy(rb->data, src + first, static_cast<size_t>(rest));
    } else {
        std::memset(rb->data + rb->head, 0, static_cast<size_t>(first));
        if (rest)
            std::memset(rb->data, 0, static_cast<size_t>(rest));
    }
    rb->head = static_cast<int32_t>((static_cast<int64_t>(rb->head) + len) % rb->capacity);
    // A write that ends on the tail leaves the buffer full. Since len is at least 1, a write never
    // leaves it looking empty.
    rb->full = rb->head == rb->tail;
    return 1;
}

static int32_t pos_after_tail(const ring_buf* rb, int32_t k)
{
    return static_cast<int32_t>((static_cast<int64_t>(rb->tail) + k) % rb->capacity);
}

int ring_buf_peek(const ring_buf* rb, uint8_t* byte, int32_t index)
{
    if (index < 0 || index >= ring_buf_used(rb))
        return 0;
    *byte = rb->data[pos_after_tail(rb, index)];
    return 1;
}

int32_t ring_buf_copy(const ring_buf* rb, uint8_t* dst, int32_t len, int32_t index)
{
    const int32_t used = ring_buf_used(rb);
    if (len <= 0 || used == 0 || index < 0 || index >= used)
        return 0;
    // Copies at most the bytes from index up to the newest one; the return value says how many.
    const int32_t n = std::min(len, used - index);
    const int32_t start = pos_after_tail(rb, index);
    const int32_t first = std::min(n, rb->capacity - start);
    std::memcpy(dst, rb->data + start, static_cast<size_t>(first));
    if (n > first)
        std::memcpy(dst + first, rb->data, static_cast<size_t>(n - first));
    return n;
}

int32_t ring_buf_drop(ring_buf* rb, int32_t n)
{
    const int32_t used = ring_buf_used(rb);
    if (n <= 0 || used == 0)
        return 0;
    const int32_t k = std::min(n, used);
    rb->tail = pos_after_tail(rb, k);
    rb->full = 0;
    return k;
}
