// Scene call and save progress, export and import, on the manual clock
// against the simulated mixer's own frame handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/app_core.h"
#include "app/protocol/scene_json.h"
#include "app/util/color565.h"
#include "app/util/translate.h"
#include "peer/mixer_peer.h"
#include "tests/support/link_peer.h"

namespace {

// One call of the view's notice callback as recorded: its text, color, duration in ms and blocking
// flag; the defaulted equality lets a test compare a whole recorded vector with one expected list.
struct notice_seen {
    std::string text;
    uint16_t color;
    uint32_t ms;
    bool blocking;
    bool operator==(const notice_seen&) const = default;
};

// Wires an app_core to a fake_transport and a simulated mixer_peer; every view callback records
// into fixture fields, so each test checks overlay state and notices without a screen.
struct SceneJobs : ::testing::Test {
    manual_clock clock;
    app_core app{clock};
    // A reference into app, so it must stay declared after app: members are built in declaration
    // order.
    scene_jobs& jobs = app.scene_work;
    fake_transport link;
    mixer_options opt;
    mixer_state state;
    // Built from state and opt, which are declared above it and so already exist.
    mixer_peer peer{state, opt};

    // Frames the mixer does not answer (it never sees them).
    std::function<bool(const decoded_frame&)> lost = [](const decoded_frame&) { return false; };
    // Every frame the app sent, including the ones lost drops; sent() counts over this list.
    std::vector<decoded_frame> to_mixer;
    std::vector<notice_seen> notices;
    std::vector<std::string> exported;
    bool overlay = false;
    std::string overlay_text;
    uint16_t overlay_color = 0;

    void SetUp() override
    {
        // Sets the language that the asserted notice and overlay texts are written in.
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        // Gives the simulator its initial state for the "KT40" model.
        mixer_state_factory(state, "KT40");
        // The peer's replies go onto the fake link's inbox instead of straight back to the app, so
        // the app reads them only on a later engine pass.
        peer.send = [this](int, const std::vector<uint8_t>& f) { link.inbox.push_back(f); };
        // Frames meant for other clients are dropped.
        peer.send_others = [](int, const std::vector<uint8_t>&) {};
        scene_job_view& v = jobs.view;
        v.overlay_show = [this](const std::string& t, uint16_t c) {
            overlay = true;
            overlay_text = t;
            overlay_color = c;
        };
        v.overlay_hide = [this] { overlay = false; };
        v.overlay_set_text = [this](const std::string& t) { overlay_text = t; };
        v.overlay_visible = [this] { return overlay; };
        v.notice = [this](const std::string& t, uint16_t c, uint32_t ms, bool b) { notices.push_back({t, c, ms, b}); };
        v.exported = [this](std::string t) { exported.push_back(std::move(t)); };
    }

    // The main loop in steps of 10 ms: timers, one engine pass, and what the
    // engine sent reaches the mixer, whose answers arrive at the next pass.
    void run_ms(uint32_t ms)
    {
        // Steps of 10 ms, so ms is rounded up: run_ms(5) runs one step and run_ms(0) runs none.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
            link_engine_pass(app.engine);
            // A frame is recorded before the lost filter, so counts include frames the mixer never
            // received.
            for (const decoded_frame& f : link.take_sent()) {
                to_mixer.push_back(f);
                if (!lost(f))
                    mixer_handle_frame(peer, 0, f.raw.data(), f.raw.size());
            }
        }
    }
    // Checks done before each 10 ms step and once more after the last one; it returns false only
    // if done never held within limit_ms.
    template <class F>
    bool run_until(F done, uint32_t limit_ms)
    {
        for (uint32_t t = 0; t < limit_ms; t += 10) {
            if (done())
                return true;
            run_ms(10);
        }
        return done();
    }
    // Counts every frame of cmd sent since the fixture started, lost ones included.
    int sent(uint8_t cmd) const
    {
        return static_cast<int>(std::count_if(to_mixer.begin(), to_mixer.end(),
                                              [cmd](const decoded_frame& f) { return f.cmd == cmd; }));
    }
    // Scene n at the simulator, filled so that every value and name shows.
    void fill_scene(int n)
    {
        // Scene numbers start at 1 and are stored from index 0.
        mixer_scene& sc = state.scenes[static_cast<size_t>(n - 1)];
        for (uint32_t i = 0; i < PARAM_COUNT; ++i)
            sc.values[i] = static_cast<uint16_t>(i * 7 + n);
        for (int m = 0; m < CHAN_NAME_COUNT; ++m)
            sc.names[static_cast<size_t>(m)] = "ch" + std::to_string(m + 1) + "-" + std::to_string(n);
        sc.title = "Scene " + std::to_string(n);
    }
    // Builds the file text an export of this scene should produce, copying into plain arrays
    // because scene_json_build takes buffers; the identity is the default one.
    std::string file_of(const mixer_scene& sc, int num)
    {
        uint16_t values[PARAM_COUNT];
        std::string names[CHAN_NAME_COUNT];
        std::string title = sc.title;
        std::copy(sc.values.begin(), sc.values.end(), values);
        std::copy(sc.names.begin(), sc.names.end(), names);
        return scene_json_build(device_identity{}, num, {values, names, title});
    }
};

// Two scenes count as equal only when values, names and title all match.
bool same_scene(const mixer_scene& a, const mixer_scene& b)
{
    return a.values == b.values && a.names == b.names && a.title == b.title;
}

TEST_F(SceneJobs, ExportReadsTheSceneBlockByBlockAndHandsOverItsFile)
{
    // Scene 4 is filled too, so reading the wrong scene would produce a different file.
    fill_scene(3);
    fill_scene(4);
    ASSERT_TRUE(scene_export_start(jobs, 3));
    EXPECT_TRUE(overlay);
    EXPECT_EQ(overlay_text, "从场景3导出...");
    EXPECT_EQ(overlay_color, COLOR_WHITE);
    EXPECT_FALSE(scene_export_start(jobs, 4)) << "one transfer at a time";

    ASSERT_TRUE(run_until([&] { return !exported.empty(); }, 2000));
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], file_of(state.scenes[2], 3));
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"导出成功!", COLOR_GREEN, 2000, false}}));
    // Every request answered at once: each block, slot and the title asked for once.
    EXPECT_EQ(sent(CMD_VALUE_READ), 48);
    EXPECT_EQ(sent(CMD_NAME_READ), 64);
    EXPECT_EQ(sent(CMD_TITLE_READ), 1);
    // Searched from the back, so this is the last value read sent.
    const decoded_frame& last_block = *std::find_if(to_mixer.rbegin(), to_mixer.rend(),
                                                    [](const decoded_frame& f) { return f.cmd == CMD_VALUE_READ; });
    // The payload is scene 3, a count of 14 and the big-endian start 0x0B04 = 2820.
    EXPECT_EQ(last_block.payload, (bytes{3, 14, 0x0B, 0x04}));   // 2820 + 14 = 2834
    EXPECT_TRUE(overlay) << "hidden at the next tick";
    run_ms(10);
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(scene_transfer_running(jobs));
}

TEST_F(SceneJobs, ExportFromASilentMixerResendsThenFailsAfterThreeSeconds)
{
    fill_scene(3);
    // Drops the reads whose start has low byte 60, i.e. the second block (start 60); the first
    // block, at 0, is answered.
    lost = [](const decoded_frame& f) { return f.cmd == CMD_VALUE_READ && f.payload[3] == 60; };
    ASSERT_TRUE(scene_export_start(jobs, 3));
    run_ms(100);   // the first block is answered, the second never
    // Answers for another scene or another start change nothing.
    link.inbox.push_back(make_frame(CMD_VALUE_READ, {4, 1, 0, 60, 0, 1}));
    link.inbox.push_back(make_frame(CMD_VALUE_READ, {3, 1, 0, 0, 0, 1}));
    run_ms(2800);
    EXPECT_TRUE(notices.empty());
    // Re-sent whenever more than 100 ms passed: about every 110 ms.
    const int resends = sent(CMD_VALUE_READ) - 2;
    // About 2800 ms of waiting at one resend per 110 ms gives about 25; the bounds allow for tick
    // alignment.
    EXPECT_GE(resends, 24);
    EXPECT_LE(resends, 27);
    // Reaches past three seconds of waiting, when the export gives up.
    run_ms(200);
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"导出失败!", COLOR_RED, 2000, false}}));
    EXPECT_TRUE(exported.empty());
    run_ms(10);
    EXPECT_FALSE(overlay);
    // The export stops on the failed value block and never moves on to the names.
    EXPECT_EQ(sent(CMD_NAME_READ), 0);
}

TEST_F(SceneJobs, ImportUploadsCommitsAndReadsTheSceneNamesAgain)
{
    fill_scene(7);
    const std::string file = file_of(state.scenes[6], 7);
    // Scene 5's contents before the import, to prove that the commit changed them.
    const mixer_scene before = state.scenes[4];
    ASSERT_TRUE(scene_import_start(jobs, 5, file));
    EXPECT_EQ(overlay_text, "导入到场景5...");
    ASSERT_TRUE(run_until([&] { return !scene_transfer_running(jobs); }, 3000));
    // Leaves time for the last answers and the scene name re-read that follows the transfer.
    run_ms(100);
    EXPECT_FALSE(same_scene(state.scenes[4], before)) << "committed";
    EXPECT_EQ(state.scenes[4].values, state.scenes[6].values);
    EXPECT_EQ(state.scenes[4].names, state.scenes[6].names);
    EXPECT_EQ(state.scenes[4].title, "Scene 7");
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"导入成功!", COLOR_GREEN, 2000, false}}));
    // Writes use the same 48-block split as reads, plus one frame per name slot and one for the
    // title.
    EXPECT_EQ(sent(CMD_VALUE_WRITE), 48);
    EXPECT_EQ(sent(CMD_NAME_WRITE), 64);
    EXPECT_EQ(sent(CMD_TITLE_WRITE), 1);
    EXPECT_EQ(sent(CMD_COMMIT), 1);
    EXPECT_FALSE(overlay);
    // The scene names are fetched again.
    EXPECT_GE(sent(CMD_SCENE_NAME), 1);
}

TEST_F(SceneJobs, UnansweredCommitIsResentEveryHalfSecondThenTheImportFails)
{
    fill_scene(7);
    const mixer_scene before = state.scenes[4];
    // Every commit is lost, so the mixer never stores the uploaded scene.
    lost = [](const decoded_frame& f) { return f.cmd == CMD_COMMIT; };
    ASSERT_TRUE(scene_import_start(jobs, 5, file_of(state.scenes[6], 7)));
    ASSERT_TRUE(run_until([&] { return sent(CMD_COMMIT) == 1; }, 3000));
    // Commits go out at 0, 510, 1020, 1530, 2040 and 2550 ms after the first, six within these
    // 2900 ms.
    run_ms(2900);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(sent(CMD_COMMIT), 6);   // at 0, and after each 500 ms (510 at 10 ms ticks)
    // Passes three seconds after the first commit, when the import gives up.
    run_ms(200);
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"导入失败!", COLOR_RED, 2000, false}}));
    EXPECT_TRUE(same_scene(state.scenes[4], before)) << "nothing committed";
    run_ms(10);
    EXPECT_FALSE(overlay);
}

TEST_F(SceneJobs, BadFilesShowTheirNoticeAndSendNothing)
{
    const std::string good = file_of(state.scenes[0], 1);
    std::string variant = good;
    // The first "0x36" in the file is the type value, which follows the code, so this gives a file
    // for another variant.
    variant.replace(variant.find("0x36"), 4, "0x37");
    std::string magic = good;
    // Skips the 8 characters of "magic": to the top-level magic, which comes right after code and
    // type; the number up to the next comma is then replaced by itself plus one.
    const size_t at = magic.find("\"magic\":") + 8;
    magic.replace(at, magic.find(',', at) - at, std::to_string(std::stoi(magic.substr(at)) + 1));
    const struct {
        std::string text;
        notice_seen expected;
    } cases[] = {
        {"this is no scene", {"不正确的场景模式文件!", COLOR_RED, 1500, true}},
        {good.substr(0, good.size() / 2), {"不正确的场景模式文件!", COLOR_RED, 1500, true}},
        {"{\"code\":\"0xE002\",\"type\":\"0x36\"}", {"导入失败!", COLOR_RED, 2000, true}},
        {variant, {"不正确的设备码!", COLOR_RED, 2000, false}},
        {magic, {"导入失败!", COLOR_RED, 2000, false}},
    };
    for (const auto& c : cases) {
        notices.clear();
        // Each bad file is refused at the start, with one notice each.
        EXPECT_FALSE(scene_import_start(jobs, 2, c.text));
        EXPECT_EQ(notices, std::vector<notice_seen>{c.expected}) << c.text.substr(0, 40);
    }
    run_ms(100);
    // Nothing reached the mixer: every rejection happens before any frame is sent.
    EXPECT_TRUE(to_mixer.empty());
    EXPECT_FALSE(overlay);
}

TEST_F(SceneJobs, UnansweredCallShowsProgressAfterHalfASecondAndFailsOnceTheStoreGaveUp)
{
    // The mixer never sees a call, so the store keeps retrying until it gives up.
    lost = [](const decoded_frame& f) { return f.cmd == CMD_SCENE_CALL; };
    scene_progress_start(jobs, SCENE_KIND_CALL, 3);
    // A confirmation is refused while a call is in progress.
    EXPECT_TRUE(scene_confirm_refused(jobs));
    // The overlay appears only after 500 ms: hidden at 490 ms, shown at 510 ms.
    run_ms(490);
    EXPECT_FALSE(overlay);
    run_ms(20);
    EXPECT_TRUE(overlay);
    EXPECT_EQ(overlay_text, "调用模式3...");
    EXPECT_EQ(overlay_color, COLOR_WHITE);
    // At five seconds the store still takes a late confirmation: no failure yet.
    run_ms(4500);
    EXPECT_EQ(overlay_text, "调用模式3...");
    // Three tries have been sent by about 5 s; the last try's waiting period is still open.
    EXPECT_EQ(sent(CMD_SCENE_CALL), 3);
    // On failure the overlay switches to the failure text in red, no earlier than 6 s.
    ASSERT_TRUE(run_until([&] { return overlay_text == "调用失败!"; }, 1500));
    EXPECT_GE(clock.now_ms(), 6000u);
    EXPECT_EQ(overlay_color, COLOR_RED);
    EXPECT_TRUE(overlay);
    EXPECT_FALSE(scene_confirm_refused(jobs));
    // The failure text stays for about one second, then the overlay is hidden and its text
    // cleared.
    run_ms(990);
    EXPECT_TRUE(overlay);
    run_ms(20);
    EXPECT_FALSE(overlay);
    EXPECT_EQ(overlay_text, "");
    // A failed call is shown only on the overlay, never as a notice.
    EXPECT_TRUE(notices.empty());
}

TEST_F(SceneJobs, LateCallConfirmationAfterFiveSecondsStillSucceeds)
{
    std::vector<decoded_frame> held;
    // Call frames are kept here and withheld from the mixer, so the test can deliver one late by
    // hand.
    lost = [&](const decoded_frame& f) {
        if (f.cmd == CMD_SCENE_CALL)
            held.push_back(f);
        return f.cmd == CMD_SCENE_CALL;
    };
    state.scenes[1].values[700] = 4321;
    scene_progress_start(jobs, SCENE_KIND_CALL, 2);
    run_ms(5500);
    ASSERT_EQ(held.size(), 3u);
    // The last held call goes to the simulator after 5.5 s; its confirmation arrives at the next
    // engine pass.
    mixer_handle_frame(peer, 0, held.back().raw.data(), held.back().raw.size());
    run_ms(200);
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"调用成功!", COLOR_GREEN, 1000, false}}));
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(scene_progress_running(jobs));
    // The simulator now reports scene 2 as current, which shows the late call was carried out.
    EXPECT_EQ(state.values[ID_CURRENT_SCENE], 2);
}

TEST_F(SceneJobs, ConfirmedSaveShowsSuccessWithoutTheOverlay)
{
    // Live value 700 is changed before the save, so the saved scene 2 must hold 999.
    state.values[700] = 999;
    scene_progress_start(jobs, SCENE_KIND_SAVE, 2);
    EXPECT_TRUE(scene_confirm_refused(jobs));
    run_ms(300);
    EXPECT_EQ(notices, (std::vector<notice_seen>{{"保存成功!", COLOR_GREEN, 1000, false}}));
    EXPECT_FALSE(overlay);
    EXPECT_EQ(state.scenes[1].values[700], 999);
    // Once the save is confirmed, confirmations are accepted again.
    EXPECT_FALSE(scene_confirm_refused(jobs));
    // A call the store still waits for refuses a confirmation too.
    lost = [](const decoded_frame&) { return true; };
    // The call goes straight to the store, not through the jobs; a call still waiting there makes
    // confirmations refused as well.
    scene_call(app.scenes, 4);
    EXPECT_TRUE(scene_confirm_refused(jobs));
}

}  // namespace
