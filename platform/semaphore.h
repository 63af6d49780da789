// The data-arrived semaphore for a main loop without Qt (tests, tools): a
// counting semaphore with initial count 0 and maximum 65536, released by
// receive threads and waited on for at most a given time. Releases beyond
// the maximum are dropped; the waiter only needs to know that bytes came.
#pragma once
#include <atomic>
#include <chrono>
#include <semaphore>

class data_semaphore {
public:
    static constexpr int max_count = 65536;

    void release()
    {
        if (count_.fetch_add(1) < max_count)
            sem_.release();
        else
            count_.fetch_sub(1);
    }

    // True when released within ms milliseconds.
    bool wait(int ms)
    {
        // A look without waiting returns at once when nothing was released:
        // the standard semaphore spins and yields first, which on a busy
        // machine gives the processor away for milliseconds on every pass.
        if (ms <= 0 && count_.load() <= 0)
            return false;
        if (!sem_.try_acquire_for(std::chrono::milliseconds(ms)))
            return false;
        count_.fetch_sub(1);
        return true;
    }

private:
    std::counting_semaphore<max_count> sem_{0};
    std::atomic<int> count_{0};
};
