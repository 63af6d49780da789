// The surface's core against kt40-mixer on loopback: link-up, full read,
// writes, the mixer's own changes, lost frames, a foreign mixer, a simulator
// that dies and comes back. Each test runs in a private network namespace
// (netns_run.sh), so the fixed ports 8086/8087/8088 never clash.
#include <gtest/gtest.h>

#include <cJSON.h>
#include <chrono>
#include <string>
#include <vector>

#include "app/media/player_rules.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

using namespace std::chrono_literals;

std::vector<long> json_numbers(const std::string& text)
{
    std::vector<long> out;
    cJSON* a = cJSON_Parse(text.c_str());
    const cJSON* it = nullptr;
    cJSON_ArrayForEach(it, a)
    out.push_back(static_cast<long>(it->valuedouble));
    cJSON_Delete(a);
    return out;
}

// Ids whose value differs between the surface and the simulator (meters,
// which move on their own, and the media player identity each client reads
// for itself, left out).
std::vector<int> differences(const surface_core& s, const mixer_process& m)
{
    const std::vector<long> at_mixer = json_numbers(m.ctl("values"));
    std::vector<int> diff;
    if (at_mixer.size() != PARAM_COUNT)
        return {-1};
    for (uint32_t id = 0; id < PARAM_COUNT; ++id)
        if (!param_is_meter(id) && !(id >= PLAYER_ID_SELF && id < PLAYER_ID_SELF + PLAYER_ID_WORDS) &&
            param_get(s.app.store, static_cast<param_id>(id)) != at_mixer[id])
            diff.push_back(static_cast<int>(id));
    return diff;
}

std::string list(const std::vector<int>& ids)
{
    std::string s;
    for (int id : ids)
        s += std::to_string(id) + " ";
    return s;
}

// Values the factory state does not have, so that a full read shows.
void scatter_values(const mixer_process& m)
{
    for (int id : {0, 64, 72, 700, 1572, 1956, 2088, 2335, 2496, 2833})
        ASSERT_EQ(m.ctl("set " + std::to_string(id) + " " + std::to_string(id * 3 + 11)),
                  std::to_string(id * 3 + 11));
}

class MixerLink : public ::testing::TestWithParam<int> {};

TEST_P(MixerLink, FullReadWritesAndReportsStayInStep)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    scatter_values(mixer);
    surface_core s(GetParam());
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 15s)) << mixer.log();
    EXPECT_TRUE(s.app.shell.link_alive);
    EXPECT_EQ(s.app.options.transport, GetParam());   // identity accepted
    EXPECT_EQ(list(differences(s, mixer)), "");

    // A write from the surface reaches the simulator and is acknowledged.
    param_set(s.app.store, 72, 1111);
    ASSERT_TRUE(s.run_until([&] { return !s.app.store.write_set.is_pending(72); }, 3s));
    EXPECT_EQ(mixer.get(72), 1111);

    // A change made at the simulator arrives as command 37 and is echoed.
    ASSERT_EQ(mixer.ctl("set 73 222"), "222");
    ASSERT_TRUE(s.run_until([&] { return param_get(s.app.store, 73) == 222; }, 3s));
    s.run_until([] { return false; }, 200ms);   // let the echo travel
    EXPECT_NE(mixer.ctl("stats").find("\"echoes\":1"), std::string::npos) << mixer.ctl("stats");
}

TEST_P(MixerLink, FullReadSurvivesTenPercentLostFrames)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--drop", "0.1", "--seed", "7"}));
    scatter_values(mixer);
    surface_core s(GetParam());
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 30s)) << mixer.log();
    // Ids travel in batches of up to sixty, each request sent four times;
    // with a tenth of the frames lost each way a batch is lost with odds
    // 0.19^4, about 1 in 770, so roughly one full read in sixteen (about 48
    // batches) leaves one batch at its defaults. Two lost batches in one read
    // would be far beyond chance. Ids re-requested every tick (1, 2494-2507)
    // always catch up.
    const std::vector<int> lost = differences(s, mixer);
    std::printf("ids not in step after the full read: %zu (%s)\n", lost.size(), list(lost).c_str());
    EXPECT_LE(lost.size(), 2u * 60u) << list(lost);
    for (int id : lost)
        EXPECT_FALSE(id == 1 || (id >= 2494 && id <= 2507)) << id;
}

TEST_P(MixerLink, ForeignMixerBlocksTheLink)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--variant", "0x37"}));
    surface_core s(GetParam());
    int blocked = 0;
    s.app.engine.hooks.identity_blocked = [&] { ++blocked; };
    ASSERT_TRUE(s.run_until([&] { return blocked > 0; }, 6s));
    EXPECT_EQ(s.app.options.transport, TRANSPORT_BLOCKED);
    s.run_until([] { return false; }, 1500ms);
    EXPECT_EQ(blocked, 1);
}

// A scene saved from the surface, changed, then called back: the call is
// confirmed, every value is read again and the surface holds the scene,
// channel names included.
TEST_P(MixerLink, SceneCallIsConfirmedAndItsValuesReadAgain)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    scatter_values(mixer);
    surface_core s(GetParam());
    scene_store& scenes = s.app.scenes;
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 15s)) << mixer.log();

    link_set_channel_name(s.app.engine, 3, "Kick");
    ASSERT_TRUE(s.run_until([&] { return !s.app.engine.chan_write.pending; }, 3s));
    scene_save(scenes, 5);
    ASSERT_TRUE(s.run_until([&] { return scenes.save_done; }, 3s)) << mixer.log();

    // The mixer moves on: values changed there and from the surface.
    ASSERT_EQ(mixer.ctl("set 700 1234"), "1234");
    param_set(s.app.store, 1956, 999);
    link_set_channel_name(s.app.engine, 3, "Snare");
    ASSERT_TRUE(s.run_until([&] {
        return param_get(s.app.store, 700) == 1234 && !s.app.store.write_set.pending
            && !s.app.engine.chan_write.pending;
    }, 3s));
    ASSERT_EQ(mixer.get(1956), 999);

    scene_call(scenes, 5);
    ASSERT_TRUE(s.run_until([&] { return scenes.call_done && s.read_finished(); }, 15s)) << mixer.log();
    EXPECT_FALSE(scenes.call_failed);
    EXPECT_EQ(mixer.get(700), 700 * 3 + 11);
    EXPECT_EQ(param_get(s.app.store, 700), 700 * 3 + 11);
    EXPECT_EQ(param_get(s.app.store, 1956), 1956 * 3 + 11);
    EXPECT_EQ(param_get(s.app.store, ID_SCENE_CURRENT), 5);
    EXPECT_EQ(list(differences(s, mixer)), "");
    ASSERT_TRUE(s.run_until([&] { return !s.app.engine.chan_read.pending; }, 5s));
    EXPECT_EQ(link_channel_name(s.app.engine, 3), "Kick");
}

INSTANTIATE_TEST_SUITE_P(Transports, MixerLink, ::testing::Values(TRANSPORT_TCP, TRANSPORT_UDP),
                         [](const auto& info) { return info.param == TRANSPORT_TCP ? "tcp" : "udp"; });

TEST(MixerRestart, LinkGoesDownWhenTheSimulatorDiesAndComesBackWithIt)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    surface_core s(TRANSPORT_TCP);
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 15s));
    param_set(s.app.store, 700, 4242);
    ASSERT_TRUE(s.run_until([&] { return !s.app.store.write_set.pending; }, 3s));
    s.run_until([] { return false; }, 700ms);   // the simulator saves within half a second

    mixer.kill_hard();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.run_until([&] { return !s.app.shell.link_alive; }, 8s));
    const auto down_after = std::chrono::steady_clock::now() - killed;
    std::printf("link down %lld ms after the simulator died\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(down_after).count()));
    EXPECT_LE(down_after, 6100ms);

    // The same state file: the value written before the crash is still there.
    ASSERT_TRUE(mixer.start({}));
    EXPECT_EQ(mixer.get(700), 4242);
    const int reads_before = s.full_reads_started;
    ASSERT_TRUE(s.run_until([&] { return s.full_reads_started > reads_before && s.read_finished(); }, 25s));
    EXPECT_EQ(list(differences(s, mixer)), "");
}

// Two surfaces on one mixer: a channel and a scene renamed on one reach the
// other as the mixer tells it, with no read asked for.
TEST(TwoSurfaces, ChannelAndSceneRenamesReachTheOtherSurface)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    surface_core a(TRANSPORT_TCP), b(TRANSPORT_TCP);
    // Both main loops in one thread, one pass each in turn.
    auto run_both = [&](auto done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            a.pass();
            b.pass();
        }
        return true;
    };
    ASSERT_TRUE(run_both([&] { return a.read_finished() && b.read_finished(); }, 20s)) << mixer.log();
    // What b's pages would be told.
    std::string chan_shown, scene_shown;
    b.app.engine.hooks.channel_name = [&](int m, const std::string& name) {
        if (m == 5)
            chan_shown = name;
    };
    b.app.scenes.name_changed = [&](int n, const std::string& name) {
        if (n == 3)
            scene_shown = name;
    };
    const int reads_before = b.full_reads_started;

    const auto renamed = std::chrono::steady_clock::now();
    link_set_channel_name(a.app.engine, 5, "Kick In");
    scene_set_name(a.app.scenes, 3, "Encore");
    // Generous: a loaded machine may be slow; the time it took is printed.
    ASSERT_TRUE(run_both([&] { return chan_shown == "Kick In" && scene_shown == "Encore"; }, 10s))
        << "channel 5 on b: \"" << link_channel_name(b.app.engine, 5) << "\", scene 3: \""
        << scene_name(b.app.scenes, 3) << "\"";
    std::printf("renames shown on the other surface after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - renamed)
                                           .count()));
    EXPECT_EQ(b.full_reads_started, reads_before) << "no new read brought them";
    EXPECT_EQ(link_channel_name(b.app.engine, 5), "Kick In");
    EXPECT_EQ(scene_name(b.app.scenes, 3), "Encore");
    // The writer's renames are acknowledged and stay; b sends nothing back.
    EXPECT_TRUE(run_both([&] { return !a.app.engine.chan_write.pending && !a.app.scenes.name_write.pending; }, 5s));
    EXPECT_EQ(link_channel_name(a.app.engine, 5), "Kick In");
    EXPECT_EQ(scene_name(a.app.scenes, 3), "Encore");
    EXPECT_FALSE(b.app.engine.chan_write.pending);
    EXPECT_FALSE(b.app.scenes.name_write.pending);
}

TEST(MixerSerial, FullReadOverAPseudoTerminalLine)
{
    pty_pair line;
    ASSERT_TRUE(line.ok());
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--serial", line.a(), "--pace"}));
    scatter_values(mixer);
    surface_core s(TRANSPORT_SERIAL, {}, line.b().c_str());
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 20s)) << mixer.log();
    EXPECT_EQ(list(differences(s, mixer)), "");
    param_set(s.app.store, 72, 1000);
    ASSERT_TRUE(s.run_until([&] { return !s.app.store.write_set.is_pending(72); }, 3s));
    EXPECT_EQ(mixer.get(72), 1000) << mixer.log() << mixer.ctl("stats");
}

TEST(MixerControl, DescribeAndParseOnARunningSimulator)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    struct row { const char* command; const char* expect; };
    const row rows[] = {
        {"describe 72", "input 0 \"CH1\", code 8, kind 15 fader level"},      // fader
        {"describe 73", "code 9, kind 16 send level"},                          // aux send
        {"describe 99", "code 35, kind 20"},                                    // high-pass frequency
        {"describe 90", "code 26, kind 12"},                                    // compressor ratio
        {"describe 71", "code 7, kind 2"},                                      // pan
        {"describe 2129", "code 147, kind 29"},                                  // effect parameter 1
        {"parse 72 -3dB", "1170"},
        {"parse 71 L50", ""},
        {"parse 72 banana", "error:"},
        {"describe 2834", "error:"},
    };
    for (const row& r : rows) {
        const std::string answer = mixer.ctl(r.command);
        EXPECT_NE(answer.find(r.expect), std::string::npos) << r.command << " -> " << answer;
    }
}

}  // namespace
