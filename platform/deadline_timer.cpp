#include "platform/deadline_timer.h"

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

// steady_clock is CLOCK_MONOTONIC on Linux, so its time points are the
// timer's absolute times.
deadline_timer::deadline_timer()
    : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
}

deadline_timer::~deadline_timer()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void deadline_timer::arm(std::chrono::steady_clock::time_point at)
{
    if (fd_ < 0)
        return;
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(at.time_since_epoch()).count();
    itimerspec when{};
    // A zero time would disarm the timer; a past one fires at once.
    when.it_value.tv_sec = ns > 0 ? static_cast<time_t>(ns / 1000000000) : 0;
    when.it_value.tv_nsec = ns > 0 ? static_cast<long>(ns % 1000000000) : 1;
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void deadline_timer::drain()
{
    uint64_t expirations = 0;
    if (fd_ >= 0 && ::read(fd_, &expirations, sizeof expirations) < 0) {
        // EAGAIN: nothing to clear.
    }
}
