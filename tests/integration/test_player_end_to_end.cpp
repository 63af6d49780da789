// The player page of the whole surface against kt40-mixer --media-dir with a
// small USB disk: the real window under Xvfb, driven with synthetic mouse
// events; the simulator read and changed through its control port.
#include <memory>

#include "app/ui/pages/player_browser.h"
#include "app/ui/pages/player_page.h"
#include "mixer_answers.h"
#include "player_run.h"
#include "surface_run.h"
#include "tests/support/media_tree.h"
#include "tests/support/surface_core.h"

namespace {

// Bound for the first listing of a disk. The restart test lists from an adopted play list and
// waits only ANSWER_WAIT_MS.
constexpr int SCAN_WAIT_MS = 30000;

struct PlayerEndToEnd : SurfaceEndToEnd {
    // The disk served to the simulator. Its walk gives the folders that every test expects on the
    // page.
    media_tree disk{media_tree::small_tag{}};

    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        // The base setup's mixer is stopped and started again with --media-dir at this fixture's
        // disk root, so the simulator serves this disk; on failure its log is printed.
        mixer.stop();
        ASSERT_TRUE(mixer.start({"--media-dir", disk.root()})) << mixer.log();
    }

    double media_number(const char* key) const { return ::media_number(mixer, key); }
    std::string media_text(const char* key) const { return ::media_text(mixer, key); }
    double requests(const char* key) const
    {
        // Reads the counters under "requests" in the simulator's "media" answer. A missing or
        // non-number key gives -1, so it never equals a real count. The value is copied out before
        // cJSON_Delete frees the tree that v points into.
        cJSON* o = cJSON_Parse(mixer.ctl("media").c_str());
        const cJSON* v = cJSON_GetObjectItem(cJSON_GetObjectItem(o, "requests"), key);
        const double d = cJSON_IsNumber(v) ? v->valuedouble : -1;
        cJSON_Delete(o);
        return d;
    }
    // The distinct folders of the disk's walk, in order.
    std::vector<std::string> folders() const
    {
        // Neighbouring duplicates are collapsed: a walk with folders a, a, b, b gives [a, b]. A
        // folder that comes back later in the walk would be listed a second time.
        std::vector<std::string> out;
        for (const media_tree_file& f : disk.walk())
            if (out.empty() || out.back() != f.folder)
                out.push_back(f.folder);
        return out;
    }

    static void open_player()
    {
        // The player opens from the home page's media button. Callers check the shown page
        // themselves.
        QTest::mouseClick(home_page_record()->media_btn, Qt::LeftButton);
    }
};

TEST_F(PlayerEndToEnd, BrowseStartPauseNextAndPull)
{
    const std::vector<std::string> expected = folders();
    // Folder index 1 is opened below, so the disk must have at least two folders.
    ASSERT_GE(expected.size(), 2u);
    run_surface([&](main_window&) {
        wait_for_read();
        open_player();
        ASSERT_TRUE(page_shown_is(PAGE_PLAYER));
        ASSERT_TRUE(QTest::qWaitFor(player_listed, SCAN_WAIT_MS));
        player_record& r = *player_page_record();
        // Rows match the disk's folders in count and order, and the path label reads "/" at the
        // root.
        ASSERT_EQ(r.folder_list->count(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(r.folder_list->get(static_cast<int>(i))->name, expected[i]);
        EXPECT_EQ(r.path_label->text(), "/");

        // A sub-folder opened and its second file tapped: the simulator plays it.
        tap_row(r.folder_list, 1);
        ASSERT_TRUE(r.file_list->isVisible());
        EXPECT_EQ(r.path_label->text().toStdString(), expected[1]);
        ASSERT_GE(r.file_list->count(), 2);
        // The row's id is read before the tap. The simulator's file_id is awaited first, then the
        // page's own playing_id.
        const uint32_t id = static_cast<uint32_t>(r.file_list->get(1)->user);
        tap_row(r.file_list, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return media_number("file_id") == id; }, ANSWER_WAIT_MS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.playing && r.playing_id == id; }, ANSWER_WAIT_MS));
        EXPECT_EQ(r.file_list->selected(), 1);
        // While playing, the play key shows the pause icon.
        EXPECT_EQ(r.play_key->image_path(), "res/media/png_icon_pause.png");

        // Pause, then next: the simulator's state changes and the page follows.
        QTest::mouseClick(r.play_key, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return media_number("state") == static_cast<double>(MEDIA_STATE_PAUSED); }, ANSWER_WAIT_MS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !r.playing; }, ANSWER_WAIT_MS));
        EXPECT_EQ(r.play_key->image_path(), "res/media/png_icon_play.png");
        // The base count is read after the pause. Next must raise the simulator's current by one
        // and the label must follow, e.g. 3 becomes 4 and the label reads "4".
        const double before = media_number("current");
        QTest::mouseClick(r.next_key, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return media_number("current") == before + 1; }, ANSWER_WAIT_MS));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return r.current_label->text() == QString::number(static_cast<int>(before) + 1); },
            ANSWER_WAIT_MS));

        // The disk pulled: gone from the page.
        EXPECT_EQ(mixer.ctl("media pull").rfind("pulled", 0), 0u);
        // The rfind at 0 checks that the control answer starts with "pulled".
        EXPECT_EQ(media_text("disk"), "pulled");
        // Once the page sees no disk, its folder list is empty and the player is blocked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player_state().udisk; }, ANSWER_WAIT_MS));
        EXPECT_EQ(r.folder_list->count(), 0);
        EXPECT_TRUE(player_state().blocked);
    });
}

// The one test that waits out real seconds: the page's clock is the
// running surface's own.
TEST_F(PlayerEndToEnd, TheListStaysOnTheFolderListWhileFilesOfOtherFoldersPlay)
{
    const std::vector<std::string> expected = folders();
    ASSERT_GE(expected.size(), 2u);
    run_surface([&](main_window&) {
        wait_for_read();
        open_player();
        ASSERT_TRUE(QTest::qWaitFor(player_listed, SCAN_WAIT_MS));
        player_record& r = *player_page_record();
        // A file of the second folder started; the disk's files last about a
        // second each, so playback moves on through the folders.
        tap_row(r.folder_list, 1);
        tap_row(r.file_list, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.playing && r.playing_id != 0; }, ANSWER_WAIT_MS));
        // The leave key takes the page back to the folder list while playback goes on.
        QTest::mouseClick(r.leave_key, Qt::LeftButton);
        const auto on_folder_list = [&] {
            return r.folder_list->isVisible() && !r.file_list->isVisible() && r.path_label->text() == "/";
        };
        ASSERT_TRUE(on_folder_list());
        // Baseline of play requests; the final check proves that opening a folder adds none.
        const double plays = requests("play_id");
        const uint32_t first_playing = r.playing_id;
        bool stayed = true;
        // 150 checks 100 ms apart, about 15 s of playback through the disk's short files. The page
        // must stay on "/" for every check.
        for (int t = 0; t < 150 && stayed; ++t) {
            QTest::qWait(100);
            stayed = on_folder_list();
        }
        EXPECT_TRUE(stayed) << "left the folder list for \"" << r.path_label->text().toStdString() << "\"";
        EXPECT_NE(r.playing_id, first_playing) << "other files played meanwhile";
        // A tap on the first folder opens it and starts nothing.
        tap_row(r.folder_list, 0);
        EXPECT_TRUE(r.file_list->isVisible());
        EXPECT_EQ(r.path_label->text().toStdString(), expected[0]);
        // Waits past the browser's play delay plus 500 ms, so a delayed start would already have
        // reached the simulator.
        QTest::qWait(static_cast<int>(BROWSER_PLAY_DELAY_MS) + 500);
        EXPECT_EQ(requests("play_id"), plays);
    });
}

TEST_F(PlayerEndToEnd, ARestartWithTheSameDiskAdoptsThePlayList)
{
    run_surface([&](main_window&) {
        wait_for_read();
        open_player();
        ASSERT_TRUE(QTest::qWaitFor(player_listed, SCAN_WAIT_MS));
    });
    // The first run leaves playlist.json in the working directory, where the second run finds it.
    ASSERT_TRUE(std::filesystem::exists("playlist.json"));
    // The baselines are read after the first surface has closed, so only the second run's requests
    // count against them.
    const double folder_requests = requests("folder");
    const double syncs = requests("sync");
    run_surface([&](main_window&) {
        wait_for_read();
        open_player();
        ASSERT_TRUE(QTest::qWaitFor(player_listed, ANSWER_WAIT_MS));
        EXPECT_EQ(player_page_record()->folder_list->count(), static_cast<int>(folders().size()));
    });
    // Adopting the play list asks for no folder again and syncs exactly once.
    EXPECT_EQ(requests("folder"), folder_requests);
    EXPECT_EQ(requests("sync"), syncs + 1);
}

TEST_F(PlayerEndToEnd, ASecondSurfaceSeesThePlayerInUse)
{
    // Another surface (the window-free core) holds the player.
    auto other = std::make_unique<surface_core>(TRANSPORT_TCP);
    // A window-free core on TCP reads everything and then claims the player by setting
    // PLAYER_ID_BUSY. The simulator's owner turning non-negative shows the claim arrived.
    ASSERT_TRUE(other->run_until([&] { return other->read_finished(); }, std::chrono::seconds(20)));
    param_set(other->app.store, PLAYER_ID_BUSY, 1);
    ASSERT_TRUE(other->run_until([&] { return media_number("owner") >= 0; }, std::chrono::seconds(5)));
    run_surface([&](main_window& w) {
        // The other surface keeps its claim while this one runs.
        QTimer keep(&w);
        uint32_t last = 0;
        // Every 20 ms the other core gets a pass of its loop. Every PLAYER_KEEPALIVE_MS it sets
        // the claim again, so the claim stays held while this window runs.
        QObject::connect(&keep, &QTimer::timeout, [&] {
            other->pass();
            if (ms_since(other->clock.now_ms(), last) >= PLAYER_KEEPALIVE_MS) {
                last = other->clock.now_ms();
                param_set(other->app.store, PLAYER_ID_BUSY, 1);
            }
        });
        keep.start(20);
        wait_for_read();
        open_player();
        ASSERT_TRUE(QTest::qWaitFor([] { return player_page_record() && player_page_record()->busy->isVisible(); },
                                    ANSWER_WAIT_MS));
        EXPECT_FALSE(player_state().owner);
        EXPECT_EQ(player_page_record()->busy->findChild<QLabel*>()->text(), PLAYER_BUSY_TEXT);
        // Released by the other surface: shown again, the page is usable.
        keep.stop();
        param_set(other->app.store, PLAYER_ID_BUSY, 0);
        ASSERT_TRUE(other->run_until([&] { return media_number("owner") < 0; }, std::chrono::seconds(5)));
        // A click on the busy cover leaves for the layer page. The own store must then see the
        // busy flag at 0 before the player is opened again.
        QTest::mouseClick(player_page_record()->busy, Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        ASSERT_TRUE(QTest::qWaitFor([] { return param_get(ui_core()->store, PLAYER_ID_BUSY) == 0; }, ANSWER_WAIT_MS));
        open_player();
        EXPECT_TRUE(player_state().owner);
        EXPECT_FALSE(player_page_record()->busy->isVisible());
    });
}

}  // namespace
