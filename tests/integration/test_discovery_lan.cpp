// Discovery on a private network that netns_lan_run.sh makes for each run:
// two kt40-mixer instances bound to the network's two addresses, one search
// over the adapter list, a capture of every datagram in the namespace, and
// the surface's core connecting to the second mixer. Every test first makes
// sure it runs inside that namespace: nothing is ever broadcast elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "app/core/app_options.h"
#include "app/core/device_link.h"
#include "platform/discovery_search.h"
#include "tests/support/mixer_process.h"
#include "tests/support/surface_core.h"
#include "tests/support/test_lan.h"

namespace {

using namespace std::chrono_literals;

constexpr int SECOND_CTL_PORT = 8089;
constexpr param_id MARK_ID = 700;   // a value the two mixers hold differently

const discovery_match OURS{0xE002, 0x36, MODEL_TEXT};

struct DiscoveryLan : ::testing::Test {
    mixer_process first, second;

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(in_test_lan(why)) << why;
        ASSERT_TRUE(first.start({"--bind", "10.77.0.1", "--name", "Stage Left"})) << first.log();
        ASSERT_TRUE(second.start({"--bind", "10.77.0.2", "--ctl-port", std::to_string(SECOND_CTL_PORT),
                                  "--name", "unnamed"},
                                 SECOND_CTL_PORT))
            << second.log();
        ASSERT_EQ(first.ctl("set 700 111"), "111");
        ASSERT_EQ(second.ctl("set 700 222"), "222");
    }

    static std::map<uint32_t, std::string> by_address(const std::vector<discovery_entry>& found)
    {
        std::map<uint32_t, std::string> m;
        for (const discovery_entry& e : found)
            m[e.address] = e.name;
        return m;
    }

    // Searches until the expected mixers are listed, at most three times. A
    // machine this loaded can keep a simulator off the processor past the
    // search's quiet period; the operator's remedy is REFRESH, and so is
    // the test's. Returns the last search's mixers; `searches` counts them
    // and `log` collects what they printed.
    static std::map<uint32_t, std::string> search(const std::vector<uint32_t>& targets,
                                                  const std::map<uint32_t, std::string>& expected,
                                                  int& searches, std::string& log)
    {
        steady_tick_clock clock;
        const std::atomic<bool> cancel{false};
        std::map<uint32_t, std::string> found;
        for (searches = 0; searches < 3 && found != expected;) {
            ++searches;
            testing::internal::CaptureStdout();
            found = by_address(discovery_run(targets, OURS, clock, cancel, stdout));
            log += testing::internal::GetCapturedStdout();
        }
        return found;
    }
};

TEST_F(DiscoveryLan, ASearchFindsBothMixersThroughTheNetworksBroadcastAddress)
{
    packet_capture capture;
    ASSERT_TRUE(capture.ok());
    // Both addresses sit on one /23: one request, to 10.77.1.255, not to
    // 10.77.0.255 as a "last octet" rule would give.
    const std::vector<uint32_t> targets = discovery_targets(nullptr, stdout);
    ASSERT_EQ(targets, std::vector<uint32_t>{TEST_LAN_BROADCAST});

    const std::map<uint32_t, std::string> both{{TEST_LAN_FIRST, "Stage Left"}, {TEST_LAN_SECOND, "KT40"}};
    int searches = 0;
    std::string log;
    EXPECT_EQ(search(targets, both, searches, log), both);
    std::string expected_log;
    for (int i = 0; i < searches; ++i)
        expected_log += "discover 10.77.1.255\n";
    EXPECT_EQ(log, expected_log);

    const std::vector<uint8_t> request(DISCOVERY_REQUEST, DISCOVERY_REQUEST + DISCOVERY_REQUEST_SIZE);
    int sent_out = 0;
    int seen = 0;
    for (const captured_datagram& d : capture.take()) {
        if (d.payload != request)
            continue;
        ++seen;
        EXPECT_EQ(d.dst, TEST_LAN_BROADCAST) << ipv4_text(d.dst) << " on " << d.iface;
        EXPECT_EQ(d.dport, DISCOVERY_PORT);
        if (d.outgoing) {
            ++sent_out;
            EXPECT_EQ(d.iface, TEST_LAN_IFACE);
        }
    }
    EXPECT_EQ(sent_out, searches);   // one request per search
    EXPECT_GE(seen, searches);
}

TEST_F(DiscoveryLan, AnExplicitListIsAllThatIsAsked)
{
    packet_capture capture;
    ASSERT_TRUE(capture.ok());
    const std::string setting = "10.77.0.2";
    const std::vector<uint32_t> targets = discovery_targets(&setting, stdout);
    const std::map<uint32_t, std::string> second_only{{TEST_LAN_SECOND, "KT40"}};
    int searches = 0;
    std::string log;
    EXPECT_EQ(search(targets, second_only, searches, log), second_only);
    int asked = 0;
    for (const captured_datagram& d : capture.take()) {
        if (d.dport != DISCOVERY_PORT || !d.outgoing)
            continue;
        ++asked;
        EXPECT_EQ(d.dst, TEST_LAN_SECOND) << ipv4_text(d.dst);
    }
    EXPECT_EQ(asked, searches);
}

TEST_F(DiscoveryLan, ConnectToTheSecondReadsEverythingFromIt)
{
    surface_core s(TRANSPORT_UDP);
    device_link_release(s.app);
    ASSERT_TRUE(device_link_choose(s.app, TEST_LAN_SECOND));
    testing::internal::CaptureStdout();
    const bool done = s.run_until([&] { return s.read_finished(); }, 10s);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_EQ(param_get(s.app.store, MARK_ID), 222);
    // The first mixer heard no request for values.
    EXPECT_EQ(first.ctl("stats").find("\"6\":"), std::string::npos) << first.ctl("stats");
    EXPECT_NE(second.ctl("stats").find("\"6\":"), std::string::npos) << second.ctl("stats");
}

}  // namespace
