// One-shot and repeating timers of the core, driven by the tick clock.
// The main loop runs them at least every 20 ms; tests advance a manual clock
// and call timers_run.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "app/util/clock.h"

using timer_id = uint32_t;
constexpr timer_id TIMER_NONE = 0;

struct timer_list {
    struct entry {
        timer_id id;
        uint32_t due;
        uint32_t period;   // 0 for one-shot
        std::function<void()> fn;
    };
    const tick_clock* clock = nullptr;
    std::vector<entry> entries;
    timer_id next_id = 1;
};

void timers_init(timer_list& tl, const tick_clock& clock);
timer_id timer_start(timer_list& tl, uint32_t delay_ms, std::function<void()> fn);
timer_id timer_start_repeating(timer_list& tl, uint32_t period_ms, std::function<void()> fn);
void timer_stop(timer_list& tl, timer_id id);
bool timer_running(const timer_list& tl, timer_id id);
// Runs every timer that is due now. A callback may start or stop timers.
void timers_run(timer_list& tl);
// Milliseconds until the next timer is due (0 when one is due), or -1 when idle.
int32_t timers_next_due(const timer_list& tl);
