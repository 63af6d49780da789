/*
 * Keeps a flat list of pending callbacks, each with an absolute due tick. timers_run fires those
 * that are due, and timers_next_due tells the main loop how long it may wait. timers_init must
 * come first, because starting, running and timers_next_due read the clock through the stored
 * pointer. Due ticks are compared by signed difference, so any delay below 2^31 ms survives
 * wrap-around.
 */
#include "app/util/core_timers.h"

#include <algorithm>

void timers_init(timer_list& tl, const tick_clock& clock)
{
    tl.clock = &clock;
    tl.entries.clear();
}

static timer_id add(timer_list& tl, uint32_t delay, uint32_t period, std::function<void()> fn)
{
    timer_id id = tl.next_id++;
    // Ids wrap around but skip TIMER_NONE, so an issued id is never 0.
    if (tl.next_id == TIMER_NONE)
        tl.next_id = 1;
    tl.entries.push_back({id, tl.clock->now_ms() + delay, period, std::move(fn)});
    return id;
}

timer_id timer_start(timer_list& tl, uint32_t delay_ms, std::function<void()> fn)
{
    return add(tl, delay_ms, 0, std::move(fn));
}

timer_id timer_start_repeating(timer_list& tl, uint32_t period_ms, std::function<void()> fn)
{
    // A zero period becomes 1 ms: the timer is due at once and then every millisecond.
    return add(tl, period_ms, period_ms ? period_ms : 1, std::move(fn));
}

void timer_stop(timer_list& tl, timer_id id)
{
    std::erase_if(tl.entries, [id](const timer_list::entry& e) { return e.id == id; });
}

bool timer_running(const timer_list& tl, timer_id id)
{
    return id != TIMER_NONE && std::any_of(tl.entries.begin(), tl.entries.end(),
                                           [id](const timer_list::entry& e) { return e.id == id; });
}

void timers_run(timer_list& tl)
{
    const uint32_t now = tl.clock->now_ms();
    // Collect the due ids first: callbacks may add or remove timers.
    std::vector<timer_id> due;
    for (const auto& e : tl.entries)
        if (static_cast<int32_t>(now - e.due) >= 0)
            due.push_back(e.id);
    // Timers started by a callback are not in `due`, so they wait for the next run, even with a
    // zero delay.
    for (timer_id id : due) {
        auto it = std::find_if(tl.entries.begin(), tl.entries.end(),
                               [id](const timer_list::entry& e) { return e.id == id; });
        if (it == tl.entries.end())
            continue;   // stopped by an earlier callback
        // The callback is copied before erasing, because erase destroys the entry. It runs last,
        // so it may stop or restart its own timer.
        std::function<void()> fn = it->fn;
        if (it->period) {
            // Example: period 10, due 100, now 135: the new due of 110 is still past, so it
            // becomes 145.
            it->due += it->period;
            // A long stall must not make a repeating timer fire in a burst.
            if (static_cast<int32_t>(now - it->due) >= 0)
                it->due = now + it->period;
        } else {
            tl.entries.erase(it);
        }
        fn();
    }
}

int32_t timers_next_due(const timer_list& tl)
{
    if (tl.entries.empty())
        return -1;
    const uint32_t now = tl.clock->now_ms();
    int32_t best = INT32_MAX;
    for (const auto& e : tl.entries) {
        int32_t d = static_cast<int32_t>(e.due - now);
        best = std::min(best, std::max(d, 0));
    }
    return best;
}
