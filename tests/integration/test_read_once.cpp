// Each value crosses the line once: the surface's core against kt40-mixer on
// lines where an answer takes a while (a paced serial line, a mixer 30 ms and
// 200 ms away), on a line that loses frames, and with an id the mixer never
// answers. The simulator counts what arrives more than once; the surface's
// side is watched by a counting transport. Each test runs in a private
// network namespace (netns_run.sh).
#include <gtest/gtest.h>

#include <cJSON.h>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/link_counter.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

using namespace std::chrono_literals;

// "repeats CMD" of the simulator: item -> arrivals, for items that came more than once.
std::map<std::string, int> repeats(const mixer_process& m, int cmd)
{
    std::map<std::string, int> out;
    cJSON* o = cJSON_Parse(m.ctl("repeats " + std::to_string(cmd)).c_str());
    const cJSON* it = nullptr;
    cJSON_ArrayForEach(it, o)
    out[it->string] = static_cast<int>(it->valuedouble);
    cJSON_Delete(o);
    return out;
}

// The same without the ids the supervision tick asks for every second.
std::map<std::string, int> request_repeats(const mixer_process& m)
{
    auto r = repeats(m, CMD_REPORT);
    std::erase_if(r, [](const auto& kv) { return tick_asks_for(static_cast<uint16_t>(std::stoi(kv.first))); });
    return r;
}

std::string text(const std::map<std::string, int>& m)
{
    std::string s;
    for (const auto& [k, v] : m)
        s += k + ":" + std::to_string(v) + " ";
    return s;
}

// The channel names, as the simulator's items ("38" for name 0x38), whose
// answer came more than twice the usual round trip of a name after they were
// first asked for: a mixer held up (on a loaded machine) rightly has them
// asked again.
std::set<std::string> late_names(const link_counter& c)
{
    std::map<int, double> took;
    for (const auto& [m, asked] : c.name_first_asked)
        if (const auto a = c.name_first_answered.find(m); a != c.name_first_answered.end())
            took[m] = std::chrono::duration<double, std::milli>(a->second - asked).count();
    std::vector<double> all;
    for (const auto& [m, ms] : took)
        all.push_back(ms);
    std::set<std::string> late;
    if (all.empty())
        return late;
    std::nth_element(all.begin(), all.begin() + static_cast<long>(all.size() / 2), all.end());
    const double usual = all[all.size() / 2];
    for (const auto& [m, ms] : took)
        if (ms > 2 * usual) {
            char item[8];
            std::snprintf(item, sizeof item, "%02x", m);
            late.insert(item);
            std::printf("channel name 0x%02x answered after %.0f ms (usually %.0f ms)\n", m, ms, usual);
        }
    return late;
}

// The simulator and the surface on one kind of line.
struct line_setup {
    pty_pair pty;
    mixer_process mixer;
    std::unique_ptr<surface_core> surface;
    std::unique_ptr<link_counter> counter;

    bool start(const std::string& kind, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--reset", "--quiet"});
        int transport = TRANSPORT_TCP;
        if (kind == "serial") {
            if (!pty.ok())
                return false;
            args.insert(args.end(), {"--serial", pty.a(), "--pace"});
            transport = TRANSPORT_SERIAL;
        } else if (kind == "delay30") {
            args.insert(args.end(), {"--delay", "30"});
        } else if (kind == "delay200") {
            args.insert(args.end(), {"--delay", "200"});
        } else if (kind == "udp") {
            transport = TRANSPORT_UDP;
        }
        if (!mixer.start(args))
            return false;
        surface = std::make_unique<surface_core>(transport, link_port_config{},
                                                 transport == TRANSPORT_SERIAL ? pty.b().c_str() : nullptr);
        counter = std::make_unique<link_counter>(surface->port);
        surface->app.engine.transport = counter.get();
        // Watched from the moment the full read marks every id.
        auto names = surface->app.store.hooks.full_read_names;
        surface->app.store.hooks.full_read_names = [this, names] {
            counter->counting = true;
            names();
        };
        return true;
    }
    ~line_setup()
    {
        if (surface)
            surface->app.engine.transport = &surface->port;
    }
};

class ReadOnce : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadOnce, FullReadAsksForEveryIdAndEveryChannelNameOnce)
{
    line_setup l;
    ASSERT_TRUE(l.start(GetParam(), {}));
    surface_core& s = *l.surface;
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 40s)) << l.mixer.log();
    ASSERT_TRUE(s.run_until([&] { return !s.app.engine.chan_read.pending; }, 10s));
    s.run_until([] { return false; }, 500ms);   // anything still to be sent again would go now

    // Every id went out, and none came to the mixer twice.
    for (uint32_t id = 0; id < PARAM_COUNT; ++id)
        ASSERT_GE(l.counter->asked[static_cast<uint16_t>(id)], 1) << "id " << id << " never asked";
    EXPECT_EQ(text(request_repeats(l.mixer)), "");
    EXPECT_EQ(l.counter->names_asked.size(), 64u);
    // A name goes out again only when its answer is late, never once it has come.
    for (const auto& [m, n] : l.counter->names_asked_after_answer)
        ADD_FAILURE() << "channel name " << m << " asked " << n << " times after its answer";
    const std::set<std::string> late = late_names(*l.counter);
    for (const auto& [item, n] : repeats(l.mixer, CMD_CHAN_NAME))
        EXPECT_TRUE(late.count(item)) << "channel name 0x" << item << " arrived " << n << " times, answered in time";
    EXPECT_EQ(text(repeats(l.mixer, CMD_SCENE_NAME)), "");
    std::printf("%s: %d request frames for 2834 ids\n", GetParam().c_str(), l.counter->request_frames);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadOnce, ::testing::Values("serial", "delay30", "delay200"),
                         [](const auto& info) { return info.param; });

// A tenth of the frames lost each way on the paced serial line: the read completes, every id whose
// request or report was lost is asked again (until its four tries are used),
// and no id is asked again once its report is in.
TEST(ReadOnceLossy, LostIdsAreAskedAgainAndAnsweredOnesNever)
{
    line_setup l;
    ASSERT_TRUE(l.start("serial", {"--drop", "0.1", "--seed", "11"}));
    surface_core& s = *l.surface;
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 40s)) << l.mixer.log();
    const link_counter& c = *l.counter;
    int asked_again = 0;
    for (uint32_t id = 0; id < PARAM_COUNT; ++id) {
        const int n = c.asked.count(static_cast<uint16_t>(id)) ? c.asked.at(static_cast<uint16_t>(id)) : 0;
        EXPECT_TRUE(c.reported[id] || n == SYNC_TRIES_ON_MARK) << "id " << id << " asked " << n << " times";
        asked_again += n > 1;
        if (!tick_asks_for(static_cast<uint16_t>(id))) {
            EXPECT_EQ(c.asked_after_report.count(static_cast<uint16_t>(id)), 0u) << "id " << id;
        }
    }
    EXPECT_GT(asked_again, 0);   // frames were really lost
    // A batch's round trip fails with odds 1 - 0.9 * 0.9 = 0.19, so a batch
    // goes out 1 + 0.19 + 0.19^2 + 0.19^3 = 1.23 times on average; sending
    // again before the answer could have come would be about 4.
    int asks = 0;
    for (const auto& [id, n] : c.asked)
        asks += tick_asks_for(id) ? 1 : n;
    EXPECT_LT(asks, 1.6 * PARAM_COUNT);
    std::printf("ids asked again after a loss: %d; %.2f requests per id\n", asked_again,
                static_cast<double>(asks) / PARAM_COUNT);
}

// An id the mixer never answers goes out exactly four times, a request and
// a write alike, even on a line where every answer takes 200 ms.
TEST(ReadOnceUnanswered, NeverAnsweredGoesOutExactlyFourTimes)
{
    line_setup l;
    ASSERT_TRUE(l.start("delay200", {"--unanswered", "700", "--unanswered", "72"}));
    surface_core& s = *l.surface;
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 40s)) << l.mixer.log();
    param_set(s.app.store, 72, 1234);
    ASSERT_TRUE(s.run_until([&] { return !s.app.store.write_set.is_pending(72); }, 10s));
    s.run_until([] { return false; }, 3s);   // a fifth would have gone by now
    EXPECT_EQ(text(request_repeats(l.mixer)), "700:4 72:4 ");   // both unanswered in the full read
    EXPECT_EQ(text(repeats(l.mixer, CMD_WRITE)), "72=1234:4 ");
    EXPECT_EQ(l.mixer.get(72), 1234);
}

}  // namespace
