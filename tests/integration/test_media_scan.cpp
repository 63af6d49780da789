// The surface's media client against kt40-mixer --media-dir: a scan of a
// disk of a few hundred files in nested folders finds every audio file once,
// in the walk order, over TCP, over a paced serial line and through lost
// frames; the play list file lists them; the player follows the commands.
// Each test runs in a private network namespace (netns_run.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/playlist_file.h"
#include "tests/support/media_tree.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the scan reported, collected as the player page will.
struct scan_watch {
    playlist list;
    std::vector<media_tree_file> seen;
    std::vector<uint32_t> ids;
    int count = -1;
    int code = -1;
    bool done = false;

    explicit scan_watch(media_ctx& m)
    {
        m.events.on_item = [this](const media_node* f, const char* name, uint32_t id, uint16_t, bool first) {
            playlist_add_item(list, f->name(), id, name, first);
            seen.push_back({f->name(), name, ""});
            ids.push_back(id);
        };
        m.events.on_scan_done = [this](int c, int e) {
            count = c;
            code = e;
            done = true;
        };
    }
};

std::string describe(const std::vector<media_tree_file>& files, size_t at)
{
    return at < files.size() ? files[at].folder + "/" + files[at].name : "(none)";
}

// The scan found exactly the files of the walk, in its order, each once.
void expect_walk(const scan_watch& w, const media_tree& tree)
{
    const std::vector<media_tree_file> expected = tree.walk();
    EXPECT_EQ(w.code, MEDIA_SCAN_COMPLETE);
    EXPECT_EQ(w.count, static_cast<int>(expected.size()));
    ASSERT_EQ(w.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(w.seen[i].folder == expected[i].folder && w.seen[i].name == expected[i].name)
            << "at " << i << ": " << describe(w.seen, i) << " instead of " << describe(expected, i);
    EXPECT_EQ(std::set<uint32_t>(w.ids.begin(), w.ids.end()).size(), w.ids.size()) << "ids are unique";
}

// Runs one scan on a surface whose link is up and whose disk is plugged.
void scan(surface_core& s, scan_watch& w, std::chrono::seconds limit, const mixer_process& mixer)
{
    ASSERT_TRUE(s.run_until([&] { return media_usb_state(s.app.media) == MEDIA_USB_DISK; }, 10s))
        << "no disk reported\n" << mixer.log();
    media_scan_start(s.app.media);
    ASSERT_TRUE(s.run_until([&] { return w.done; }, limit)) << mixer.log();
    EXPECT_EQ(media_live_blocks(s.app.media), 0);
}

TEST(MediaScan, TcpScanFindsEveryFileOnceInWalkOrderAndThePlayListListsThem)
{
    media_tree tree(300);
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--media-dir", tree.root()}));
    surface_core s(TRANSPORT_TCP);
    scan_watch w(s.app.media);
    scan(s, w, 60s, mixer);
    expect_walk(w, tree);
    EXPECT_GE(w.seen.size(), 300u);

    // The play list file holds the same folders and files, ids included.
    const fs::path file = fs::path(mixer.folder()) / PLAYLIST_FILE;
    ASSERT_TRUE(playlist_save(file, w.list));
    playlist back;
    steady_tick_clock clock;
    EXPECT_EQ(playlist_load(file, clock, back), w.seen.size());
    ASSERT_EQ(back.folders.size(), w.list.folders.size());
    for (size_t f = 0; f < back.folders.size(); ++f) {
        EXPECT_EQ(back.folders[f].name, w.list.folders[f].name);
        ASSERT_EQ(back.folders[f].files.size(), w.list.folders[f].files.size());
        for (size_t k = 0; k < back.folders[f].files.size(); ++k) {
            EXPECT_EQ(back.folders[f].files[k].id, w.list.folders[f].files[k].id);
            EXPECT_EQ(back.folders[f].files[k].name, w.list.folders[f].files[k].name);
        }
    }
    // Empty folders, and folders with only sub-folders, have no entry.
    for (const playlist_folder& f : back.folders)
        EXPECT_TRUE(f.name != "空文件夹" && f.name != "Empty" && f.name != "Only Folder" && f.name != "a");

    // An id from the walk plays that very file on the mixer.
    const std::vector<media_tree_file> expected = tree.walk();
    size_t emoji = 0;
    while (emoji < expected.size() && expected[emoji].path != "🎵 Theme.wav")
        ++emoji;
    ASSERT_LT(emoji, expected.size());
    media_play_id(s.app.media, w.ids[emoji]);
    ASSERT_TRUE(s.run_until([&] { return media_play_state(s.app.media) == MEDIA_STATE_PLAYING; }, 5s));
    EXPECT_NE(mixer.ctl("media").find("\"file\":\"🎵 Theme.wav\""), std::string::npos) << mixer.ctl("media");
}

TEST(MediaScan, PacedSerialLineScanFindsEveryFile)
{
    pty_pair line;
    ASSERT_TRUE(line.ok());
    media_tree tree(250);
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--serial", line.a(), "--pace", "--media-dir", tree.root()}));
    surface_core s(TRANSPORT_SERIAL, {}, line.b().c_str());
    scan_watch w(s.app.media);
    scan(s, w, 90s, mixer);
    expect_walk(w, tree);
}

TEST(MediaScan, ScanCompletesThroughRetriesWhenFramesAreLost)
{
    // A tenth of all frames lost each way: about one exchange in four fails
    // and costs a two-second retry, so the disk is kept small.
    media_tree tree(media_tree::small_tag{});
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--drop", "0.1", "--seed", "23", "--media-dir", tree.root()}));
    surface_core s(TRANSPORT_TCP);
    std::vector<std::string> lines;
    s.app.media.console = [&](const char* l) { lines.emplace_back(l); };
    media_set_log_level(s.app.media, 3);
    scan_watch w(s.app.media);
    scan(s, w, 120s, mixer);
    expect_walk(w, tree);
    int retries = 0;
    for (const std::string& l : lines)
        retries += l.find("#### retry") != std::string::npos;
    std::printf("%zu files, %d retries\n", w.seen.size(), retries);
    EXPECT_GT(retries, 0);
}

TEST(MediaScan, PulledDiskAndPlayerStateReachTheSurface)
{
    media_tree tree(media_tree::small_tag{});
    mixer_process mixer;
    ASSERT_TRUE(mixer.start({"--reset", "--media-dir", tree.root()}));
    surface_core s(TRANSPORT_TCP);
    int plugged = 0, pulled = 0;
    s.app.media.events.on_udisk_plugged = [&] { ++plugged; };
    s.app.media.events.on_udisk_pulled = [&] { ++pulled; };
    ASSERT_TRUE(s.run_until([&] { return plugged == 1; }, 10s));

    media_select_record(s.app.media);
    ASSERT_TRUE(s.run_until([&] { return media_play_device(s.app.media) == MEDIA_DEV_RECORDER; }, 5s));
    media_record(s.app.media);
    ASSERT_TRUE(s.run_until([&] { return media_play_state(s.app.media) == MEDIA_STATE_RECORDING; }, 5s));
    media_select_bt(s.app.media);
    ASSERT_TRUE(s.run_until([&] { return media_bt_connected(s.app.media); }, 5s));
    media_bt_toggle(s.app.media);
    ASSERT_TRUE(s.run_until([&] { return media_bt_playing(s.app.media); }, 5s));

    ASSERT_EQ(mixer.ctl("media pull"), "pulled");
    ASSERT_TRUE(s.run_until([&] { return pulled == 1; }, 5s));
    ASSERT_EQ(mixer.ctl("media plug").rfind("plugged", 0), 0u);
    ASSERT_TRUE(s.run_until([&] { return plugged == 2; }, 5s));

    // The mixer goes away: after four seconds of silence the disk is gone.
    mixer.kill_hard();
    ASSERT_TRUE(s.run_until([&] { return pulled == 2; }, 8s));
    EXPECT_EQ(media_play_device(s.app.media), MEDIA_DEV_NONE);
    EXPECT_FALSE(media_bt_connected(s.app.media));
}

}  // namespace
