// The surface's link (engine, supervision, transports on their fixed ports)
// against the test mixer. Runs in a private network namespace that holds only
// loopback (netns_run.sh), so the fixed ports never clash with other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/core/app_core.h"
#include "tests/support/surface_core.h"
#include "tests/support/test_mixer.h"

namespace {

using namespace std::chrono_literals;

using Surface = surface_core;

class EndToEnd : public ::testing::TestWithParam<int> {
protected:
    test_mixer::mode mixer_mode() const
    {
        return GetParam() == TRANSPORT_TCP ? test_mixer::mode::tcp : test_mixer::mode::udp;
    }
    uint16_t mixer_port() const { return GetParam() == TRANSPORT_TCP ? RELAY_TCP_PORT : MIXER_UDP_PORT; }
};

TEST_P(EndToEnd, LinkComesUpReadsEverythingAndWritesReachTheMixer)
{
    test_mixer mixer(mixer_mode(), mixer_port());
    ASSERT_TRUE(mixer.ok());
    mixer.with_state([](test_mixer_state& s) {
        for (uint32_t id = 0; id < PARAM_COUNT; ++id)
            s.values[id] = static_cast<uint16_t>(id * 7 + 1);
        s.values[ID_LOCK_MODE] = 0;
        s.chan_names[5] = "Snare";
    });
    Surface surface(GetParam());
    sync_engine& e = surface.app.engine;
    std::string name5;
    e.hooks.channel_name = [&](int m, const std::string& n) {
        if (m == 5)
            name5 = n;
    };
    // Link-up on the heartbeat answers, the full read one second later,
    // then the channel names.
    ASSERT_TRUE(surface.run_until([&] { return e.read_finished_announced && !name5.empty(); }, 10s));
    EXPECT_TRUE(surface.app.shell.link_alive);
    EXPECT_EQ(surface.app.options.transport, GetParam());   // identity accepted
    EXPECT_EQ(name5, "Snare");
    for (param_id id : {0, 100, 1956, 2506, 2833})
        EXPECT_EQ(param_get(surface.app.store, id), static_cast<uint16_t>(id * 7 + 1)) << id;

    // An operator's change reaches the mixer and is acknowledged.
    param_set(surface.app.store, 700, 4321);
    ASSERT_TRUE(surface.run_until([&] { return !surface.app.store.write_set.pending; }, 2s));
    uint16_t at_mixer = 0;
    mixer.with_state([&](test_mixer_state& s) { at_mixer = s.values[700]; });
    EXPECT_EQ(at_mixer, 4321);

    // A change made at the mixer is echoed and lands in the store.
    const bytes change = make_frame(CMD_DEVICE_CHANGE, pairs_payload({{701, 99}}));
    mixer.push(change);
    ASSERT_TRUE(surface.run_until([&] { return param_get(surface.app.store, 701) == 99; }, 2s));
    bool echoed = false;
    ASSERT_TRUE(surface.run_until([&] {
        mixer.with_state([&](test_mixer_state& s) {
            for (const auto& f : s.received)
                echoed = echoed || f.raw == change;
        });
        return echoed;
    }, 2s));
}

TEST_P(EndToEnd, AnotherDeviceBlocksTheLinkForGood)
{
    test_mixer mixer(mixer_mode(), mixer_port());
    ASSERT_TRUE(mixer.ok());
    mixer.with_state([](test_mixer_state& s) { s.variant = 0x35; });
    Surface surface(GetParam());
    int blocked = 0;
    surface.app.engine.hooks.identity_blocked = [&] { ++blocked; };
    ASSERT_TRUE(surface.run_until([&] { return blocked > 0; }, 6s));
    EXPECT_EQ(surface.app.options.transport, TRANSPORT_BLOCKED);
    // A retry written just before the answer arrived may still sit in the
    // mixer's socket: let it be read before counting.
    surface.run_until([] { return false; }, 500ms);
    int requests_then = 0;
    mixer.with_state([&](test_mixer_state& s) { requests_then = s.requests; });
    surface.run_until([] { return false; }, 1500ms);   // a supervision tick or more
    int requests_now = 0;
    mixer.with_state([&](test_mixer_state& s) { requests_now = s.requests; });
    EXPECT_EQ(requests_now, requests_then);   // nothing more reaches the device
    EXPECT_EQ(blocked, 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, EndToEnd, ::testing::Values(TRANSPORT_TCP, TRANSPORT_UDP),
                         [](const auto& info) { return info.param == TRANSPORT_TCP ? "tcp" : "udp"; });

}  // namespace
