// Lock-free single-producer / single-consumer byte ring between a transport's
// receive thread (producer) and the main thread (consumer). N cells hold at
// most N - 1 bytes; a byte that does not fit is dropped. The producer stores
// the bytes, then publishes the write position with release ordering; the
// consumer acquires it before reading, and hands the read position back the
// same way.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

template <size_t N>
class staging_ring {
    static_assert(N >= 2, "a ring needs at least two cells");

public:
    // Producer side. Returns the number of bytes stored; the rest were dropped.
    size_t push(const uint8_t* src, size_t n)
    {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        const size_t free_cells = (r + N - w - 1) % N;
        const size_t k = n < free_cells ? n : free_cells;
        for (size_t i = 0; i < k; ++i)
            cells_[(w + i) % N] = src[i];
        write_.store((w + k) % N, std::memory_order_release);
        return k;
    }

    // Consumer side. Moves at most max bytes into dst; returns the count.
    size_t pop(uint8_t* dst, size_t max)
    {
        const size_t r = read_.load(std::memory_order_relaxed);
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t avail = (w + N - r) % N;
        const size_t k = max < avail ? max : avail;
        for (size_t i = 0; i < k; ++i)
            dst[i] = cells_[(r + i) % N];
        read_.store((r + k) % N, std::memory_order_release);
        return k;
    }

    size_t size() const
    {
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t r = read_.load(std::memory_order_acquire);
        return (w + N - r) % N;
    }

    static constexpr size_t capacity() { return N - 1; }

private:
    uint8_t cells_[N] = {};
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};
