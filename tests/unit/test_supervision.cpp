/*
 * Drives the core's link supervision on a manual clock and checks its effects through the hooks. A
 * report marks the link alive, and a tick every second decides whether it is up or down. The tick
 * reopens TCP while the link is down, queues heartbeat and status reads, starts the full read and
 * sets the lock overlay. Each fixture test calls param_store_init, installs the hooks and then
 * calls supervision_start, before any timer runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/app_core.h"

namespace {

// Each test gets a fresh core on its own manual clock, and the hooks append what supervision does
// to events in call order.
struct SupervisionTest : ::testing::Test {
    manual_clock clock;
    app_core app{clock};
    std::vector<std::string> events;

    // The hooks are installed before supervision_start, so every event from the first tick on is
    // recorded.
    void SetUp() override
    {
        param_store_init(app.store, nullptr);
        app.hooks.show_link_state = [this](bool up) { events.push_back(up ? "online" : "offline"); };
        app.hooks.transport_close = [this] { events.push_back("close"); };
        app.hooks.transport_open = [this] { events.push_back("open"); };
        app.hooks.send_identity_query = [this] { events.push_back("identity"); };
        app.hooks.send_text = [this](const char* t) { events.push_back(std::string("text:") + t); };
        app.hooks.lock_overlay = [this](bool on) { overlay = on; };
        supervision_start(app);
    }

    // Advances time in 10 ms steps, running the core timers like the main loop.
    void run_for(uint32_t ms)
    {
        // The time is covered in 10 ms steps, so a value that is not a multiple of 10 runs one
        // step past it; for example, run_for(5) advances 10 ms.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }

    // Holds the last state passed to the lock_overlay hook.
    bool overlay = false;
};

TEST_F(SupervisionTest, LinkComesUpOnReportAndFullReadFollowsOneSecondLater)
{
    run_for(1000);   // first tick, link down
    EXPECT_TRUE(events.empty());
    shell_value_report(app);
    run_for(1000);   // tick sees the link up
    // The tick after the report shows the link up, then sends the identity query and the LAYER=
    // text, in this order.
    EXPECT_EQ(events, (std::vector<std::string>{"online", "identity", "text:LAYER="}));
    EXPECT_FALSE(app.store.read_set.is_pending(500));
    // The full read begins 1000 ms after the tick that saw the link up: 990 ms later id 500 is not
    // yet pending, and 10 ms more makes it pending.
    run_for(990);
    EXPECT_FALSE(app.store.read_set.is_pending(500));   // not yet
    run_for(10);
    EXPECT_TRUE(app.store.read_set.is_pending(500));
    EXPECT_TRUE(app.shell.full_read_done);
}

TEST_F(SupervisionTest, ReportsEveryFiveSecondsKeepTheLinkUp)
{
    shell_value_report(app);
    for (int i = 0; i < 6; ++i) {
        // Reports 5000 ms apart never leave a gap long enough to take the link down.
        run_for(5000);
        shell_value_report(app);
    }
    EXPECT_TRUE(app.shell.link_alive);
    EXPECT_EQ(std::count(events.begin(), events.end(), "offline"), 0);
}

TEST_F(SupervisionTest, GapOfFivePointOneSecondsTakesTheLinkDownOnTheNextTick)
{
    struct row { uint32_t report_at; bool alive_at_6000; };
    // A report at 900 leaves a gap of 5100 ms at the 6000 tick and the link goes down; a report at
    // 901 leaves 5099 ms and the link stays up.
    for (const row r : {row{900, false}, row{901, true}}) {
        manual_clock c;
        // Each row gets its own core with no hooks set, so only link_alive is observed.
        app_core a(c);
        supervision_start(a);
        // Steps in 1 ms so that the report lands on an exact millisecond.
        auto step_to = [&](uint32_t t) {
            while (c.t < t) {
                c.advance(1);
                timers_run(a.timers);
            }
        };
        step_to(r.report_at);
        shell_value_report(a);
        step_to(5000);
        EXPECT_TRUE(a.shell.link_alive);
        step_to(6000);   // the tick at 6000 sees a gap of 5100 or 5099 ms
        EXPECT_EQ(a.shell.link_alive, r.alive_at_6000) << r.report_at;
    }
}

TEST_F(SupervisionTest, TcpIsReopenedEveryTenTicksWhileDown)
{
    app.options.transport = TRANSPORT_TCP;
    // With the link never up, nine ticks pass without a reopen; the tenth closes and then opens
    // the transport, and ten more ticks open it a second time.
    run_for(9000);
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), 0);
    run_for(1000);
    EXPECT_EQ(events, (std::vector<std::string>{"close", "open"}));
    run_for(10000);
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), 2);
}

TEST_F(SupervisionTest, UdpAndSerialAreNeverReopenedButLinkDownStillShows)
{
    app.options.transport = TRANSPORT_UDP;
    shell_value_report(app);
    run_for(1000);
    // Thirty seconds without reports take the link down once, but the UDP transport is never
    // closed or opened.
    run_for(30000);
    EXPECT_EQ(std::count(events.begin(), events.end(), "open"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "close"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "offline"), 1);
}

TEST_F(SupervisionTest, HeartbeatRequestsFollowTheOptions)
{
    run_for(1000);
    // A tick on a remote link asks for the heartbeat id and for every id in the status range.
    EXPECT_TRUE(app.store.read_set.is_pending(ID_HEARTBEAT));
    for (param_id id = ID_STATUS_FIRST; id <= ID_STATUS_LAST; ++id)
        EXPECT_TRUE(app.store.read_set.is_pending(id)) << id;

    // Reinitialising the store clears the pending reads between cases.
    param_store_init(app.store, nullptr);
    app.options.local_device = true;
    bool list_open = true;
    app.hooks.device_list_open = [&] { return list_open; };
    // With a local device and the device list open, the tick asks for neither the heartbeat nor
    // the status range.
    run_for(1000);
    EXPECT_FALSE(app.store.read_set.is_pending(ID_HEARTBEAT));
    EXPECT_FALSE(app.store.read_set.is_pending(ID_STATUS_FIRST));

    param_store_init(app.store, nullptr);
    app.options.local_device = false;
    list_open = false;
    app.options.heartbeat_enabled = false;
    run_for(1000);
    // With the heartbeat disabled, the device list closed and no local device, the tick queues no
    // reads at all.
    EXPECT_FALSE(app.store.read_set.pending);
}

TEST_F(SupervisionTest, ReconnectDisabledLimitsTheFullReadToTheFirstLinkUp)
{
    // With reconnect disabled, only the first link up starts a full read; the second link up
    // leaves id 500 unread.
    app.options.reconnect_disabled = true;
    app.options.transport = TRANSPORT_UDP;
    shell_value_report(app);
    run_for(2000);
    EXPECT_TRUE(app.shell.full_read_done);
    param_store_init(app.store, nullptr);
    run_for(6000);   // link down
    shell_value_report(app);
    run_for(3000);   // link up again
    EXPECT_FALSE(app.store.read_set.is_pending(500));
}

TEST_F(SupervisionTest, LockOverlayFollowsLockModeAndPlayerPage)
{
    // Media-only lock shows the overlay unless the player page is shown, full lock shows it
    // regardless, and free never shows it.
    bool player = false;
    app.hooks.player_shown = [&] { return player; };
    app.lock_mode = LOCK_MEDIA_ONLY;
    run_for(1000);
    EXPECT_TRUE(overlay);
    player = true;
    run_for(1000);
    EXPECT_FALSE(overlay);
    app.lock_mode = LOCK_LOCKED;
    run_for(1000);
    EXPECT_TRUE(overlay);
    app.lock_mode = LOCK_FREE;
    run_for(1000);
    EXPECT_FALSE(overlay);
}

}  // namespace
