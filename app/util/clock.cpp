/*
 * Reads steady_clock in milliseconds and keeps only the low 32 bits, so ticks wrap.
 */
#include "app/util/clock.h"

#include <chrono>

uint32_t steady_tick_clock::now_ms() const
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
