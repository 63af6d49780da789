// Millisecond tick used by all timing logic. Ticks are 32-bit and compared by
// unsigned difference, so they may wrap. Tests drive a manual_clock instead of
// sleeping.
#pragma once
#include <cstdint>

struct tick_clock {
    virtual ~tick_clock() = default;
    virtual uint32_t now_ms() const = 0;
};

// Milliseconds since an arbitrary start, from std::chrono::steady_clock.
struct steady_tick_clock final : tick_clock {
    uint32_t now_ms() const override;
};

struct manual_clock final : tick_clock {
    uint32_t t = 0;
    uint32_t now_ms() const override { return t; }
    void advance(uint32_t ms) { t += ms; }
};

// Unsigned distance from `then` to `now`, correct across wrap-around.
inline uint32_t ms_since(uint32_t now, uint32_t then) { return now - then; }
