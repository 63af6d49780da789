// Retry bookkeeping for every kind of item the sync engine sends: parameter
// values, panel slots, scene names and channel names. One pending bit per item
// (packed in 32-bit words so idle stretches are skipped a word at a time) and
// one state byte per item:
//   bits 0-2 countdown: engine passes still to wait before the next transmission
//   bits 3-5 tries:     transmissions still allowed
//   bits 6-7 kept unchanged by every operation
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint8_t SYNC_KEEP_MASK = 0xC0;
constexpr uint8_t SYNC_MARKED = 0x20;   // tries = 4, countdown = 0
constexpr int SYNC_TRIES_ON_MARK = 4;
constexpr int SYNC_RETRY_GAP = 5;       // countdown after a transmission: six passes apart

inline int sync_countdown(uint8_t st) { return st & 0x07; }
inline int sync_tries(uint8_t st) { return (st >> 3) & 0x07; }

template <size_t N>
struct sync_set {
    static constexpr size_t item_count = N;
    static constexpr size_t word_count = (N + 31) / 32;
    std::array<uint32_t, word_count> bits{};
    std::array<uint8_t, N> state{};
    bool pending = false;   // at least one bit may be set

    bool is_pending(size_t n) const { return n < N && (bits[n / 32] >> (n % 32)) & 1u; }

    // Sets the pending bit and four tries, countdown 0.
    void mark(size_t n)
    {
        if (n >= N)
            return;
        bits[n / 32] |= 1u << (n % 32);
        state[n] = static_cast<uint8_t>((state[n] & SYNC_KEEP_MASK) | SYNC_MARKED);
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

    // The retry step for one pending item. Returns true when the item is to be
    // transmitted now. Clears the pending bit once no tries remain.
    bool step(size_t n)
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
            st = static_cast<uint8_t>(keep | (tries << 3) | (cd - 1));
            return false;
        }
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

// Steps pending items in ascending order, appending each item whose countdown
// was 0 to out[], until max_out items were appended or max_steps items were
// stepped (counting what `scan` already holds). Item `skip` is passed over
// (the request phase steps id 2506 itself, first). When the scan reaches the
// end without seeing any set bit, the set's pending flag is cleared.
template <size_t N>
void sync_collect(sync_set<N>& s, uint16_t* out, int max_out, int max_steps, sync_scan& scan,
                  long skip = -1)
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
            if (s.step(n))
                out[scan.out++] = static_cast<uint16_t>(n);
            if (scan.out >= max_out || scan.steps >= max_steps)
                return;
        }
    }
    if (!seen)
        s.pending = false;
}

// Name phases send one item per phase: steps pending items in ascending order
// until one whose countdown was 0 is found and returns it, or -1. Clears the
// pending flag when no bits are left.
template <size_t N>
int sync_next_single(sync_set<N>& s)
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
            if (s.step(n))
                return static_cast<int>(n);
        }
    }
    if (!s.any_bit())
        s.pending = false;
    return -1;
}
