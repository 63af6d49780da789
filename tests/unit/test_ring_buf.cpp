/*
 * Checks two byte rings. ring_buf is created at run time and either refuses writes that do not fit
 * or, in overwrite mode, drops the oldest bytes. Bytes are read by index with copy and peek and
 * removed from the front with drop. staging_ring is a fixed-size ring that accepts what fits and
 * drops the rest. It is checked on its own and with one producer thread and one consumer thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/util/ring_buf.h"
#include "platform/staging_ring.h"

namespace {

// Copies every used byte from index 0 without removing anything from the ring.
std::vector<uint8_t> contents(const ring_buf* rb)
{
    std::vector<uint8_t> v(static_cast<size_t>(ring_buf_used(rb)));
    ring_buf_copy(rb, v.data(), static_cast<int32_t>(v.size()), 0);
    return v;
}

TEST(RingBuf, CreateRefusesImpossibleCapacities)
{
    EXPECT_EQ(ring_buf_create(0, false), nullptr);
    EXPECT_EQ(ring_buf_create(-5, false), nullptr);
    // Zero, negative, and near-int32-limit capacities are all refused with nullptr.
    EXPECT_EQ(ring_buf_create(2147483616, false), nullptr);
    ring_buf_ptr rb(ring_buf_create(16, false));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->ready, 1);
    // A created ring is marked ready and its storage is 8-byte aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rb->data) % 8, 0u);
}

TEST(RingBuf, ExactCapacityFillsAndRefusesMore)
{
    ring_buf_ptr rb(ring_buf_create(16, false));
    uint8_t data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(ring_buf_write(rb.get(), data, 16), 1);
    EXPECT_EQ(rb->full, 1);
    EXPECT_EQ(ring_buf_used(rb.get()), 16);
    const uint8_t one = 99;
    // A full ring in refuse mode rejects even one byte and keeps its content unchanged.
    EXPECT_EQ(ring_buf_write(rb.get(), &one, 1), 0);
    EXPECT_EQ(contents(rb.get()), std::vector<uint8_t>(data, data + 16));
    // A write is all or nothing: 17 bytes never fit a 16-byte ring.
    ring_buf_reset(rb.get());
    uint8_t big[17] = {};
    EXPECT_EQ(ring_buf_write(rb.get(), big, 17), 0);
    // A zero-length write also returns 0 and adds nothing.
    EXPECT_EQ(ring_buf_write(rb.get(), big, 0), 0);
    EXPECT_EQ(ring_buf_used(rb.get()), 0);
}

TEST(RingBuf, OverwriteKeepsNewestBytes)
{
    ring_buf_ptr rb(ring_buf_create(16, true));
    std::vector<uint8_t> all;
    for (int i = 0; i < 26; ++i)
        all.push_back(static_cast<uint8_t>(i));
    // In overwrite mode, 16 bytes fill the ring and 10 more push out the oldest 10, leaving bytes
    // 10 to 25.
    ASSERT_EQ(ring_buf_write(rb.get(), all.data(), 16), 1);
    ASSERT_EQ(ring_buf_write(rb.get(), all.data() + 16, 10), 1);
    EXPECT_EQ(ring_buf_used(rb.get()), 16);
    EXPECT_EQ(contents(rb.get()), std::vector<uint8_t>(all.begin() + 10, all.end()));
}

TEST(RingBuf, WrapAroundReadsBackInOrder)
{
    ring_buf_ptr rb(ring_buf_create(8, false));
    const uint8_t a[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ring_buf_write(rb.get(), a, 6), 1);
    // After 6 bytes in and 5 dropped, byte 6 is the only one left, at slot 5. The next 6 bytes
    // fill slots 6 and 7, then wrap to slots 0 to 3, so 7 bytes are used.
    EXPECT_EQ(ring_buf_drop(rb.get(), 5), 5);
    const uint8_t b[6] = {7, 8, 9, 10, 11, 12};
    ASSERT_EQ(ring_buf_write(rb.get(), b, 6), 1);   // wraps past the end
    EXPECT_EQ(contents(rb.get()), (std::vector<uint8_t>{6, 7, 8, 9, 10, 11, 12}));
    uint8_t byte = 0;
    // Peek reads by index from the oldest byte; index 6 is the newest and index 7 is past the used
    // bytes.
    EXPECT_EQ(ring_buf_peek(rb.get(), &byte, 6), 1);
    EXPECT_EQ(byte, 12);
    EXPECT_EQ(ring_buf_peek(rb.get(), &byte, 7), 0);
}

TEST(RingBuf, CopyAndDropLimits)
{
    ring_buf_ptr rb(ring_buf_create(8, false));
    uint8_t out[8] = {};
    EXPECT_EQ(ring_buf_copy(rb.get(), out, 4, 0), 0);   // empty
    EXPECT_EQ(ring_buf_drop(rb.get(), 3), 0);
    const uint8_t a[4] = {1, 2, 3, 4};
    ring_buf_write(rb.get(), a, 4);
    EXPECT_EQ(ring_buf_copy(rb.get(), out, 4, 4), 0);   // index beyond used bytes
    // Copying from index 1 with 10 bytes requested returns the 3 bytes there (2, 3, 4).
    EXPECT_EQ(ring_buf_copy(rb.get(), out, 10, 1), 3);  // more asked than available
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(ring_buf_copy(rb.get(), out, 0, 0), 0);
    EXPECT_EQ(ring_buf_drop(rb.get(), 0), 0);
    // Drop is limited to the used count, so asking for 10 removes 4.
    EXPECT_EQ(ring_buf_drop(rb.get(), 10), 4);
    EXPECT_EQ(ring_buf_used(rb.get()), 0);
}

TEST(RingBuf, NullSourceWritesZeros)
{
    ring_buf_ptr rb(ring_buf_create(8, false));
    const uint8_t a[7] = {9, 9, 9, 9, 9, 9, 9};
    ring_buf_write(rb.get(), a, 7);
    ring_buf_drop(rb.get(), 7);
    // After 7 bytes are written and dropped, the position is at slot 7. Three zero bytes fill slot
    // 7, then wrap into slots 0 and 1.
    ASSERT_EQ(ring_buf_write(rb.get(), nullptr, 3), 1);   // wraps: 1 + 2 bytes
    EXPECT_EQ(contents(rb.get()), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(StagingRing, HoldsCapacityMinusOneAndDropsTheRest)
{
    staging_ring<8> r;
    uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A staging_ring of 8 holds 7 bytes, so 3 of the 10 are dropped. Popping 3 leaves 4 to 7, and
    // pushing 1 and 2 wraps, so the final pop returns 4, 5, 6, 7, 1, 2.
    EXPECT_EQ(r.push(in, 10), 7u);
    uint8_t out[10] = {};
    EXPECT_EQ(r.pop(out, 3), 3u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(r.push(in, 2), 2u);   // wraps
    EXPECT_EQ(r.pop(out, 10), 6u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[5], 2);
    EXPECT_EQ(r.pop(out, 10), 0u);
}

// A producer thread streams a counting sequence; the consumer must see every
// byte it accepted, in order, with nothing invented. Run under ThreadSanitizer
// in CI.
TEST(StagingRing, ProducerAndConsumerThreadsKeepOrder)
{
    staging_ring<1024> r;
    constexpr uint32_t total = 2'000'000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        uint32_t next = 0;
        uint8_t chunk[64];
        while (next < total) {
            size_t n = 0;
            while (n < sizeof chunk && next + n < total) {
                // Byte n is n * 7 truncated to 8 bits, so the consumer can check each position
                // from its own count alone.
                chunk[n] = static_cast<uint8_t>((next + n) * 7);
                ++n;
            }
            const size_t k = r.push(chunk, n);
            // Only the k bytes taken are counted, so the rest of the chunk is built again and
            // pushed next time.
            next += static_cast<uint32_t>(k);   // retry what did not fit
            if (k == 0)
                std::this_thread::yield();
        }
        done = true;
    });
    uint32_t seen = 0;
    bool in_order = true;
    uint8_t buf[320];
    // The loop ends only when the producer is done and the ring is empty, so bytes pushed just
    // before done are still drained.
    while (!done.load() || r.size() > 0) {
        const size_t k = r.pop(buf, sizeof buf);
        for (size_t i = 0; i < k; ++i, ++seen)
            if (buf[i] != static_cast<uint8_t>(seen * 7))
                in_order = false;
        if (k == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(seen, total);
}

}  // namespace
