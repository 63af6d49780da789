#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>

#include "platform/deadline_timer.h"

namespace {

using std::chrono::hours;
using std::chrono::steady_clock;

bool readable(const deadline_timer& t)
{
    pollfd p{t.fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

}  // namespace

// Only deadlines already past or far ahead: the test never waits for time.
TEST(DeadlineTimer, FiresForPastDeadlinesOnlyAndReArmingReplaces)
{
    deadline_timer t;
    ASSERT_GE(t.fd(), 0);
    EXPECT_FALSE(readable(t)) << "an unarmed timer never fires";

    t.arm(steady_clock::now() + hours(1));
    EXPECT_FALSE(readable(t));

    t.arm(steady_clock::now() - hours(1));
    EXPECT_TRUE(readable(t)) << "a deadline in the past fires at once";
    t.drain();
    EXPECT_FALSE(readable(t)) << "drain clears the fired state";

    // The clock's own zero must not read as "disarm".
    t.arm(steady_clock::time_point{});
    EXPECT_TRUE(readable(t));
    t.drain();

    t.arm(steady_clock::now() - hours(1));
    t.arm(steady_clock::now() + hours(1));
    EXPECT_FALSE(readable(t)) << "a later arm replaces the earlier deadline";
}
