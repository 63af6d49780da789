// Scenes between the surface's core and kt40-mixer on loopback: a scene
// exported to a scene file and imported back, over TCP and over a paced
// serial line; bad files that must not reach the mixer; a rename that meets
// a scene change of the mixer. Each test runs in a private network namespace
// (netns_run.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"
#include "platform/scene_file.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Collects what the scene job view reports, in order of arrival: the text of each notice and each
// exported scene text. The two callbacks capture this, so the view keeps calling back into the
// object built here, and it must stay where it is while the surface can still report.
struct scene_run {
    std::vector<std::string> notices;
    std::vector<std::string> exported;

    explicit scene_run(surface_core& s)
    {
        scene_job_view& v = s.app.scene_work.view;
        // Only the notice text is kept; the three other arguments are dropped.
        v.notice = [this](const std::string& t, uint16_t, uint32_t, bool) { notices.push_back(t); };
        v.exported = [this](std::string t) { exported.push_back(std::move(t)); };
    }
};

// Runs once per transport. Each test gets its own scratch directory and a mixer freshly started
// with --reset.
struct SceneTransfer : ::testing::TestWithParam<int> {
    fs::path dir;
    pty_pair line;
    mixer_process mixer;

    void SetUp() override
    {
        // The process id in the name keeps concurrent test processes apart; remove_all first
        // clears anything left by an earlier run that had the same id.
        dir = fs::temp_directory_path() / ("kt40_scene_transfer_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Over serial, the mixer takes end a of the pty pair with --pace, and the surface opens
        // end b in surface(). Over TCP, the mixer starts with --reset alone.
        if (GetParam() == TRANSPORT_SERIAL) {
            ASSERT_TRUE(line.ok());
            ASSERT_TRUE(mixer.start({"--reset", "--serial", line.a(), "--pace"}));
        } else {
            ASSERT_TRUE(mixer.start({"--reset"}));
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds a surface for the same transport as the mixer: the serial run passes the pty's end b,
    // and the TCP run passes nullptr.
    std::unique_ptr<surface_core> surface()
    {
        return std::make_unique<surface_core>(GetParam(), link_port_config{},
                                              GetParam() == TRANSPORT_SERIAL ? line.b().c_str() : nullptr);
    }
};

TEST_P(SceneTransfer, ExportedSceneImportedBackIsTheSameValueForValue)
{
    auto s = surface();
    // Nothing is exported until the surface has finished its first read of the mixer; the mixer
    // log is printed on a timeout.
    ASSERT_TRUE(s->run_until([&] { return s->read_finished(); }, 30s)) << mixer.log();
    scene_run run(*s);
    scene_jobs& jobs = s->app.scene_work;

    // Scene 3 at the mixer: values, channel names and a title of its own.
    for (int id : {0, 72, 700, 1572, 2088, 2833})
        ASSERT_EQ(mixer.ctl("set " + std::to_string(id) + " " + std::to_string(id + 5)), std::to_string(id + 5));
    link_set_channel_name(s->app.engine, 0, "Kick");
    link_set_channel_name(s->app.engine, 63, "人声");
    // The names must have reached the mixer before the save on the next line, or scene 3 would be
    // saved without them.
    ASSERT_TRUE(s->run_until([&] { return !s->app.engine.chan_write.pending; }, 5s));
    mixer.ctl("scene 3 save");
    ASSERT_EQ(mixer.ctl("scene 3 title Sunday"), "Sunday");
    // Reference copies of scene 3: its summary and its values, both taken after the title is set.
    const std::string summary = mixer.ctl("scene 3");
    const std::string values = mixer.ctl("scene 3 values");
    // The saved scene carries the channel name, so the round trip also covers names.
    ASSERT_NE(summary.find("\"Kick\""), std::string::npos) << summary;

    ASSERT_TRUE(scene_export_start(jobs, 3));
    ASSERT_TRUE(s->run_until([&] { return !scene_transfer_running(jobs); }, 20s));
    // Exactly one export is expected; on failure the last notice explains why.
    ASSERT_EQ(run.exported.size(), 1u) << (run.notices.empty() ? "" : run.notices.back());
    const fs::path file = dir / "scene3.scn";
    ASSERT_TRUE(scene_file_write(file.string(), run.exported[0], scene_key_builtin(), nullptr));

    // Scene 3 changes at the mixer.
    ASSERT_EQ(mixer.ctl("set 700 1"), "1");
    mixer.ctl("scene 3 save");
    mixer.ctl("scene 3 title Monday");
    // Scene 3 must now differ from the reference, or a no-op import would pass.
    ASSERT_NE(mixer.ctl("scene 3"), summary);

    std::string text;
    ASSERT_TRUE(scene_file_read(file.string(), scene_key_builtin(), text, nullptr));
    ASSERT_TRUE(scene_import_start(jobs, 3, text));
    ASSERT_TRUE(s->run_until([&] { return !scene_transfer_running(jobs); }, 20s));
    // Both jobs report success, export first, then import.
    EXPECT_EQ(run.notices, (std::vector<std::string>{"导出成功!", "导入成功!"}));
    EXPECT_EQ(mixer.ctl("scene 3"), summary);
    EXPECT_EQ(mixer.ctl("scene 3 values"), values);
    const std::string stats = mixer.ctl("stats");
    // The stats answer must hold "92":1, which the failure message calls one commit.
    EXPECT_NE(stats.find("\"92\":1"), std::string::npos) << "one commit: " << stats;
}

TEST_P(SceneTransfer, BadFilesAreRefusedAndTheMixerIsNotTouched)
{
    auto s = surface();
    ASSERT_TRUE(s->run_until([&] { return s->read_finished(); }, 30s)) << mixer.log();
    scene_run run(*s);
    scene_jobs& jobs = s->app.scene_work;
    // A title of its own makes any write to scene 3 visible in the later comparison with before.
    mixer.ctl("scene 3 title Keep");
    const std::string before = mixer.ctl("scene 3");

    // A good export is the base for two of the bad files.
    ASSERT_TRUE(scene_export_start(jobs, 3));
    ASSERT_TRUE(s->run_until([&] { return !scene_transfer_running(jobs); }, 20s));
    ASSERT_EQ(run.exported.size(), 1u);
    std::string wrong_device = run.exported[0];
    // The first "0x36" in the export is changed to "0x37" to make a wrong device code; the export
    // must contain it, since find's result goes straight into replace.
    wrong_device.replace(wrong_device.find("0x36"), 4, "0x37");
    const struct {
        const char* name;
        std::string text;
        const char* notice;
    } files[] = {
        {"not JSON", "scene 3, as typed in a text editor", "不正确的场景模式文件!"},
        {"wrong device code", wrong_device, "不正确的设备码!"},
        {"truncated", run.exported[0].substr(0, run.exported[0].size() - 100), "不正确的场景模式文件!"},
    };
    // Drops the export's notice, so back() below is the refusal's own notice.
    run.notices.clear();
    for (const auto& f : files) {
        const fs::path path = dir / (std::string(f.name) + ".scn");
        // Every bad text is written and read through the scene file layer without error; the
        // refusal comes from scene_import_start, which returns false at once and posts the notice.
        ASSERT_TRUE(scene_file_write(path.string(), f.text, scene_key_builtin(), nullptr));
        std::string text;
        ASSERT_TRUE(scene_file_read(path.string(), scene_key_builtin(), text, nullptr));
        EXPECT_FALSE(scene_import_start(jobs, 3, text)) << f.name;
        ASSERT_FALSE(run.notices.empty()) << f.name;
        EXPECT_EQ(run.notices.back(), f.notice) << f.name;
    }
    // Two megabytes of noise are not even read.
    const fs::path noise = dir / "noise.scn";
    {
        // A fixed seed gives the same noise on every run.
        std::mt19937 rng(21);
        std::ofstream out(noise, std::ios::binary);
        // 2 << 20 is 2,097,152 bytes, and scene_file_read refuses that size with "file too large".
        for (int i = 0; i < 2 << 20; ++i)
            out.put(static_cast<char>(rng()));
    }
    std::string text, error;
    EXPECT_FALSE(scene_file_read(noise.string(), scene_key_builtin(), text, &error));
    EXPECT_EQ(error, "file too large");

    // The predicate is never true, so the surface's loop runs the full 300 ms and any stray write
    // would reach the mixer before the checks.
    s->run_until([] { return false; }, 300ms);
    EXPECT_EQ(mixer.ctl("scene 3"), before);
    const std::string stats = mixer.ctl("stats");
    // None of these keys may appear in the mixer's stats.
    for (const char* write : {"\"91\":", "\"92\":", "\"94\":", "\"107\":"})
        EXPECT_EQ(stats.find(write), std::string::npos) << write << " in " << stats;
}

// The name generator gives the test names the suffixes tcp and serial.
INSTANTIATE_TEST_SUITE_P(Links, SceneTransfer, ::testing::Values(TRANSPORT_TCP, TRANSPORT_SERIAL),
                         [](const auto& info) { return info.param == TRANSPORT_TCP ? "tcp" : "serial"; });

// A rename not sent yet when the mixer reports another current scene (which
// restarts the name reads) still reaches the mixer and stays on screen.
TEST(SceneRename, SurvivesTheMixersSceneChange)
{
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset"}));
    surface_core s(TRANSPORT_TCP);
    ASSERT_TRUE(s.run_until([&] { return s.read_finished(); }, 15s)) << mixer.log();
    scene_store& scenes = s.app.scenes;
    bool unsent_at_resync = false;
    // Wraps the resync_names hook. It records whether entry 2 of the name writes was still pending
    // when the resync came, then calls the original hook.
    auto resync = s.app.store.hooks.resync_names;
    s.app.store.hooks.resync_names = [&] {
        unsent_at_resync = scenes.name_write.is_pending(2);
        resync();
    };

    scene_set_name(scenes, 3, "Live");
    // The mixer changes the value while the rename is still queued on the surface.
    ASSERT_EQ(mixer.ctl("set 2196 5"), "5");   // reported to the surface before its next pass
    ASSERT_TRUE(s.run_until([&] { return param_get(s.app.store, ID_SCENE_CURRENT) == 5; }, 3s));
    // The resync ran while the rename was unsent, which is the case under test.
    EXPECT_TRUE(unsent_at_resync);
    // Both the queued write and the restarted name reads must drain before the rename is checked
    // at both ends.
    ASSERT_TRUE(s.run_until([&] { return !scenes.name_write.pending && !scenes.name_read.pending; }, 5s));
    EXPECT_NE(mixer.ctl("scenes").find("\"Live\""), std::string::npos) << mixer.ctl("scenes");
    // The surface still shows the new name after the reads restarted.
    EXPECT_EQ(scene_name(scenes, 3), "Live");
}

}  // namespace
