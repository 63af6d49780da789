/*
 * Checks that data_semaphore counts releases, times out when empty, wakes for a release from
 * another thread, and drops releases beyond max_count.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/semaphore.h"

namespace {

TEST(DataSemaphore, CountsReleasesAndTimesOut)
{
    data_semaphore s;
    EXPECT_FALSE(s.wait(0));
    s.release();
    s.release();
    EXPECT_TRUE(s.wait(0));
    EXPECT_TRUE(s.wait(0));
    // Both releases are used up, so this waits 1 and fails.
    EXPECT_FALSE(s.wait(1));
    std::thread t([&] { s.release(); });
    EXPECT_TRUE(s.wait(5000));   // released by another thread
    t.join();
}

TEST(DataSemaphore, ReleasesBeyondTheMaximumAreDropped)
{
    data_semaphore s;
    for (int i = 0; i < data_semaphore::max_count + 10; ++i)
        s.release();
    int taken = 0;
    while (s.wait(0))
        ++taken;
    EXPECT_EQ(taken, data_semaphore::max_count);
}

}  // namespace
