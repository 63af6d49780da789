// A one-shot timer that fires at an exact moment of the steady clock, with
// sub-millisecond precision, as a readable descriptor for the event loop.
// Qt's timers take whole milliseconds from the moment they are started, which
// lands up to a millisecond after a deadline that falls between two ticks.
#pragma once
#include <chrono>

class deadline_timer {
public:
    deadline_timer();
    ~deadline_timer();
    deadline_timer(const deadline_timer&) = delete;
    deadline_timer& operator=(const deadline_timer&) = delete;

    // Readable once the deadline has passed; -1 when the system gave none.
    int fd() const { return fd_; }
    // Replaces any earlier deadline.
    void arm(std::chrono::steady_clock::time_point at);
    // Clears the readable state after it fired.
    void drain();

private:
    int fd_ = -1;
};
