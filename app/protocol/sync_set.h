// Retry bookkeeping for every kind of item the sync engine sends: parameter
// values, panel slots, scene names and channel names. One pending bit per item
// (packed in 32-bit words so idle stretches are skipped a word at a time) and
// one state byte per item:
//   bits 0-2 countdown: agings still to wait before the next transmission
//   bits 3-5 tries:     transmissions still allowed
//   bits 6-7 kept unchanged by every operation
//
// An item is never sent again before its answer can have arrived: the
// countdown ages at most once per send-phase interval (passes brought forward
// by arriving bytes step it without aging it), and a re-send also waits until
// twice the link's round trip has passed since the last transmission left the
// line. Each item keeps three ticks for that.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/util/clock.h"

constexpr uint8_t SYNC_KEEP_MASK = 0xC0;
constexpr uint8_t SYNC_MARKED = 0x20;   // tries = 4, countdown = 0
constexpr int SYNC_TRIES_ON_MARK = 4;
constexpr int SYNC_RETRY_GAP = 5;       // countdown after a transmission: six agings apart
constexpr uint32_t SYNC_AGE_MS = 20;    // at most one aging per send-phase interval

inline int sync_countdown(uint8_t st) { return st & 0x07; }
inline int sync_tries(uint8_t st) { return (st >> 3) & 0x07; }

// The time as the retry step sees it, taken once per phase.
struct sync_time {
    uint32_t now = 0;
    uint32_t leaves = 0;       // when a frame sent now leaves the line (after the bytes queued ahead)
    uint32_t resend_gap = 0;   // how long after leaving an unanswered item waits (twice the round trip)
};

template <size_t N>
struct sync_set {
    static constexpr size_t item_count = N;
    static constexpr size_t word_count = (N + 31) / 32;
    std::array<uint32_t, word_count> bits{};
    std::array<uint8_t, N> state{};
    bool pending = false;   // at least one bit may be set
    // Ticks of the last aging (or transmission), of the last transmission
    // leaving the line, and of the first transmission since the item was
    // marked (the round trip is measured from there).
    std::array<uint32_t, N> aged{};
    std::array<uint32_t, N> left{};
    std::array<uint32_t, N> first_left{};

    bool is_pending(size_t n) const { return n < N && (bits[n / 32] >> (n % 32)) & 1u; }

    // Sent and not yet answered, with tries left: its answer may be on its way.
    bool in_flight(size_t n) const
    {
        const int tries = n < N ? sync_tries(state[n]) : 0;
        return is_pending(n) && tries > 0 && tries < SYNC_TRIES_ON_MARK;
    }

    // Sets the pending bit and four tries, countdown 0: sent at the next
    // chance (a write with a new value goes out even while the old one is
    // on its way).
    void mark(size_t n)
    {
        if (n >= N)
            return;
        bits[n / 32] |= 1u << (n % 32);
        state[n] = static_cast<uint8_t>((state[n] & SYNC_KEEP_MASK) | SYNC_MARKED);
        pending = true;
    }

    // Marks an item to be asked for. When a request for it is still on its
    // way, that request's answer serves this mark too: the item keeps its
    // wait, and the transmission in flight counts as the first of four.
    void mark_read(size_t n)
    {
        if (!in_flight(n)) {
            mark(n);
            return;
        }
        state[n] = static_cast<uint8_t>((state[n] & (SYNC_KEEP_MASK | 0x07)) | ((SYNC_TRIES_ON_MARK - 1) << 3));
        pending = true;
    }

    // Four tries without the pending bit (the bulk-request filter's mark).
    void arm_without_bit(size_t n)
    {
        if (n >= N)
            return;
        state[n] = static_cast<uint8_t>((state[n] & SYNC_KEEP_MASK) | SYNC_MARKED);
    }

    // Clears the bit, the tries and the countdown.
    void ack(size_t n)
    {
        if (n >= N)
            return;
        bits[n / 32] &= ~(1u << (n % 32));
        state[n] &= SYNC_KEEP_MASK;
    }

    void clear_bit(size_t n)
    {
        if (n < N)
            bits[n / 32] &= ~(1u << (n % 32));
    }

    // Clears every bit and the pending flag; state bytes are left alone.
    void clear_all()
    {
        bits.fill(0);
        pending = false;
    }

    bool any_bit() const
    {
        for (uint32_t w : bits)
            if (w)
                return true;
        return false;
    }

    // The retry step for one pending item at time t. Returns true when the
    // item is to be transmitted now. Clears the pending bit once no tries
    // remain.
    bool step(size_t n, const sync_time& t)
    {
        uint8_t& st = state[n];
        const int cd = sync_countdown(st);
        const int tries = sync_tries(st);
        const uint8_t keep = st & SYNC_KEEP_MASK;
        if (tries == 0) {
            clear_bit(n);
            return false;
        }
        if (cd > 0) {
            if (ms_since(t.now, aged[n]) < SYNC_AGE_MS)
                return false;   // a pass brought forward by arriving bytes
            aged[n] = t.now;
            st = static_cast<uint8_t>(keep | (tries << 3) | (cd - 1));
            return false;
        }
        // Sent before and unanswered: not again before its answer can have come.
        if (tries < SYNC_TRIES_ON_MARK && static_cast<int32_t>(t.now - left[n] - t.resend_gap) < 0)
            return false;
        if (tries == SYNC_TRIES_ON_MARK)
            first_left[n] = t.leaves;
        aged[n] = t.now;
        left[n] = t.leaves;
        if (tries >= 2) {
            st = static_cast<uint8_t>(keep | ((tries - 1) << 3) | SYNC_RETRY_GAP);
        } else {
            st = keep;
            clear_bit(n);
        }
        return true;
    }
};

// Result of one bulk scan (request phase, value phase, panel slot phase).
struct sync_scan {
    int out = 0;     // items to transmit, written to the caller's array
    int steps = 0;   // pending items stepped
};

// Steps pending items in ascending order, appending each item that is to be
// transmitted to out[], until max_out items were appended or max_steps items
// were stepped (counting what `scan` already holds). Item `skip` is passed
// over (the request phase steps id 2506 itself, first). When the scan reaches
// the end without seeing any set bit, the set's pending flag is cleared.
template <size_t N>
void sync_collect(sync_set<N>& s, const sync_time& t, uint16_t* out, int max_out, int max_steps,
                  sync_scan& scan, long skip = -1)
{
    bool seen = false;
    for (size_t w = 0; w < s.word_count; ++w) {
        uint32_t word = s.bits[w];
        if (!word)
            continue;   // 32 idle items at a time
        seen = true;
        while (word) {
            const int b = __builtin_ctz(word);
            word &= word - 1;
            const size_t n = w * 32 + static_cast<size_t>(b);
            if (static_cast<long>(n) == skip)
                continue;
            if (sync_tries(s.state[n]) == 0) {
                s.clear_bit(n);
                continue;
            }
            ++scan.steps;
            if (s.step(n, t))
                out[scan.out++] = static_cast<uint16_t>(n);
            if (scan.out >= max_out || scan.steps >= max_steps)
                return;
        }
    }
    if (!seen)
        s.pending = false;
}

// Name phases send one item per phase: steps pending items in ascending order
// until one is to be transmitted and returns it, or -1. Clears the pending
// flag when no bits are left.
template <size_t N>
int sync_next_single(sync_set<N>& s, const sync_time& t)
{
    for (size_t w = 0; w < s.word_count; ++w) {
        uint32_t word = s.bits[w];
        while (word) {
            const int b = __builtin_ctz(word);
            word &= word - 1;
            const size_t n = w * 32 + static_cast<size_t>(b);
            if (sync_tries(s.state[n]) == 0) {
                s.clear_bit(n);
                continue;
            }
            if (s.step(n, t))
                return static_cast<int>(n);
        }
    }
    if (!s.any_bit())
        s.pending = false;
    return -1;
}
