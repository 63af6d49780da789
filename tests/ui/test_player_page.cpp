// The player page and its file browser under the real home page, over a
// core whose media client sends into a fake transport. Status frames go in
// through the client, which raises the events; the scanner's file events
// are raised by the test directly, standing in for a walk of a disk.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/media/media_wire.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/player_browser.h"
#include "app/ui/pages/player_page.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"
#include "page_stand_in.h"
#include "tests/support/link_peer.h"

namespace fs = std::filesystem;

namespace {

struct PlayerPage : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    fake_transport link;
    QWidget screen;
    std::vector<std::string> log;
    std::vector<std::pair<int, bool>> lights;
    int light_refreshes = 0;
    fs::path dir;
    std::vector<std::unique_ptr<char[]>> nodes;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        media_set_events(app.media, player_media_events());
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);

        dir = fs::temp_directory_path() / ("kt40_player_page_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        player_state() = {};
        player_state().playlist_path = (dir / "playlist.json").string();
        player_state().panel_light = [this](int light, bool on) { lights.emplace_back(light, on); };

        page_table_restore(page_table{});
        page_register(page_main_desc());
        page_register(home_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_LAYER, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        page_register(player_page_desc());
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        home_page_hooks().refresh_panel_lights = [this] { ++light_refreshes; };
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        testing::internal::CaptureStdout();   // the page's console lines
    }
    void TearDown() override
    {
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fprintf(stderr, "%s", out.c_str());
        toast_hide();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        media_scan_cancel(app.media);
        ui_set_core(nullptr);
        player_state() = {};
        fs::remove_all(dir);
    }

    void status(int usb, int device, int state, int total = 0, int current = 0, int min = 0, int sec = 0,
                int codec_repeat = 0)
    {
        media_state_report r;
        r.usb_state = static_cast<uint8_t>(usb);
        r.play_device = static_cast<uint8_t>(device);
        r.play_state = static_cast<uint8_t>(state);
        r.total_files = static_cast<uint16_t>(total);
        r.current_file = static_cast<uint16_t>(current);
        r.elapsed_min = static_cast<uint8_t>(min);
        r.elapsed_sec = static_cast<uint8_t>(sec);
        r.codec_repeat = static_cast<uint8_t>(codec_repeat);
        uint8_t p[MEDIA_STATUS_PAYLOAD];
        media_state_report_encode(r, p);
        media_on_status(app.media, p, sizeof p);
    }
    void time_report(int sec, int total_min, int total_sec, uint32_t id)
    {
        uint8_t p[MEDIA_STATUS_PAYLOAD];
        media_time_report_encode(static_cast<uint8_t>(sec), static_cast<uint8_t>(total_min),
                                 static_cast<uint8_t>(total_sec), id, 0, p);
        media_on_status(app.media, p, sizeof p);
    }
    void open_player()
    {
        QTest::mouseClick(home_page_record()->media_btn, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    player_record& page() { return *player_page_record(); }
    // A tap in the middle of a list row on view.
    static void tap_row(media_list* l, int row)
    {
        const QPoint p(40, l->contentsRect().top() + l->offset() + row * l->row_h() + l->row_h() / 2);
        QTest::mouseClick(l, Qt::LeftButton, {}, p);
    }
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // The media commands sent, as (opcode, value) units.
    std::vector<std::pair<int, int>> units()
    {
        std::vector<std::pair<int, int>> out;
        for (const decoded_frame& f : link.take_sent())
            if (f.cmd == 0x72)
                for (const media_unit& u : media_units_parse(f.payload.data(), f.payload.size()))
                    out.emplace_back(u.op, u.value);
        return out;
    }
    static bool has(const std::vector<std::pair<int, int>>& u, int op, int value = 0)
    {
        return std::find(u.begin(), u.end(), std::make_pair(op, value)) != u.end();
    }
    // A folder node as the scanner would pass it.
    const media_node* node(const char* name)
    {
        const size_t n = std::strlen(name) + 1;
        nodes.emplace_back(new char[sizeof(media_node) + n]());
        auto* f = reinterpret_cast<media_node*>(nodes.back().get());
        std::memcpy(f + 1, name, n);
        return f;
    }
    void item(const media_node* folder, const char* name, uint32_t id, bool first)
    {
        ++app.media.song_count;
        app.media.events.on_item(folder, name, id, 0, first);
    }
    // The disk's walk as a scan reports it: ROOT (2 files), A (3), B (2).
    void walk()
    {
        const media_node* root = node("ROOT");
        const media_node* a = node("A");
        const media_node* b = node("B");
        item(root, "r1.mp3", 101, true);
        item(root, "r2.mp3", 102, false);
        item(a, "a1.mp3", 201, true);
        item(a, "a2.mp3", 202, false);
        item(a, "a3.mp3", 203, false);
        item(b, "b1.mp3", 301, true);
        item(b, "b2.mp3", 302, false);
    }
    // A disk of 7 files listed by a finished scan.
    void scanned_disk()
    {
        status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 7);
        open_player();
        status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 7);
        ASSERT_TRUE(media_is_scanning(app.media));
        walk();
        media_scan_cancel(app.media);   // ends the scan: the page saves what it found
        units();
    }
};

// ---- sources ----

TEST_F(PlayerPage, OpticalSendsSpdifThreeShowsItsImageAndHoldsTheViewForThreeSeconds)
{
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE);
    open_player();
    ASSERT_TRUE(page_shown_is(PAGE_PLAYER));
    units();
    page().sources->setCurrentIndex(3);
    emit page().sources->activated(3);
    EXPECT_TRUE(has(units(), MEDIA_OP_SRC_SPDIF, 3));
    EXPECT_TRUE(page().panels[PLAYER_KIND_OPTICAL]->isVisible());
    EXPECT_FALSE(page().panels[PLAYER_KIND_UDISK]->isVisible());
    // The mixer now reports optical: the drop-down stays.
    clock.advance(3500);
    status(MEDIA_USB_DISK, MEDIA_DEV_SPDIF, SPDIF_OPTICAL);
    EXPECT_EQ(page().sources->currentIndex(), 3);
    EXPECT_TRUE(page().panels[PLAYER_KIND_OPTICAL]->isVisible());
    EXPECT_FALSE(page().playing);   // the sub-input byte is not a play state

    // Bluetooth chosen; the mixer still reports the disk 2 s later, then 3 s later.
    page().sources->setCurrentIndex(2);
    emit page().sources->activated(2);
    EXPECT_TRUE(has(units(), MEDIA_OP_SRC_BT));
    clock.advance(2000);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE);
    EXPECT_EQ(page().sources->currentIndex(), 2);
    clock.advance(1000);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE);
    EXPECT_EQ(page().sources->currentIndex(), 0);
    EXPECT_TRUE(page().panels[PLAYER_KIND_UDISK]->isVisible());
}

TEST_F(PlayerPage, UnlistedDevicesFallBackToThePlayerAndNoDeviceOnShowChoosesOne)
{
    // Nothing playing, a disk attached: showing the page selects the disk.
    status(MEDIA_USB_DISK, MEDIA_DEV_NONE, MEDIA_STATE_IDLE);
    open_player();
    EXPECT_TRUE(has(units(), MEDIA_OP_SRC_UDISK));
    page().sources->setCurrentIndex(2);
    clock.advance(PLAYER_SELECT_HOLD_MS);
    status(MEDIA_USB_AUDIO, MEDIA_DEV_USB_AUDIO, MEDIA_STATE_IDLE);
    EXPECT_EQ(page().sources->currentIndex(), 0);
    EXPECT_TRUE(page().panels[PLAYER_KIND_UDISK]->isVisible());
    status(0, MEDIA_DEV_BT, MEDIA_STATE_IDLE);
    EXPECT_EQ(page().sources->currentIndex(), 2);
    EXPECT_TRUE(page().panels[PLAYER_KIND_BT]->isVisible());
}

// ---- display ----

TEST_F(PlayerPage, TimeReportsCountEachMinuteOnceAndAnEmptyTotalLeavesTheBar)
{
    open_player();
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_PLAYING, 0, 1, 0, 58, 0x20);
    EXPECT_EQ(page().codec_label->text(), "WAV");
    EXPECT_TRUE(page().playing);
    EXPECT_EQ(page().play_key->image_path(), "res/media/png_icon_pause.png");
    EXPECT_TRUE(page().disc->playing());
    time_report(58, 3, 0, 42);
    time_report(59, 3, 0, 42);
    time_report(0, 3, 0, 42);
    EXPECT_EQ(page().elapsed_label->text(), "01:00");
    EXPECT_EQ(page().progress->value(), 33);
    // The status report already counted the next minute when the seconds
    // wrap: it is not counted twice.
    time_report(59, 3, 0, 42);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_PLAYING, 0, 1, 2, 0, 0x20);
    time_report(0, 3, 0, 42);
    EXPECT_EQ(page().elapsed_label->text(), "02:00");
    EXPECT_EQ(page().total_time_label->text(), "03:00");
    EXPECT_EQ(page().progress->value(), 66);
    // A total of 00:00 does not touch the bar.
    time_report(5, 0, 0, 42);
    EXPECT_EQ(page().progress->value(), 66);
    EXPECT_EQ(page().total_time_label->text(), "00:00");
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_PAUSED, 0, 1, 2, 5, 0x28);
    EXPECT_EQ(page().play_key->image_path(), "res/media/png_icon_play.png");
    EXPECT_EQ(page().repeat_key->image_path(), "res/media/png_icon_repeat_one.png");
    EXPECT_FALSE(page().disc->playing());
}

TEST_F(PlayerPage, RecorderAndBluetoothFollowTheirEvents)
{
    open_player();
    app.media.events.on_state(MEDIA_STATE_RECORDING);
    EXPECT_EQ(page().rec_key->label()->text(), "保存");
    run_for(1000);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0], std::make_pair(PLAYER_MEDIA_LIGHT, true));
    EXPECT_EQ(lights[1], std::make_pair(PLAYER_MEDIA_LIGHT, false));
    app.media.events.on_state(MEDIA_STATE_IDLE);
    EXPECT_EQ(page().rec_key->label()->text(), "开始录音");
    EXPECT_EQ(page().rec_time->text(), "00:00");
    EXPECT_EQ(light_refreshes, 1);
    run_for(1000);
    EXPECT_EQ(lights.size(), 2u);

    app.media.events.on_bt(true, true);
    EXPECT_EQ(page().bt_status->text(), "已连接");
    EXPECT_TRUE(page().bt_status->styleSheet().contains(css565(PLAYER_BT_CONNECTED)));
    EXPECT_EQ(page().bt_play->image_path(), "res/media/png_icon_pause.png");
    app.media.events.on_bt(false, false);
    EXPECT_EQ(page().bt_status->text(), "未连接");
    EXPECT_EQ(page().bt_play->image_path(), "res/media/png_icon_play.png");
}

TEST_F(PlayerPage, EventsBeforeThePageExistsAreIgnored)
{
    app.media.events.on_state(MEDIA_STATE_RECORDING);
    app.media.events.on_bt(true, false);
    time_report(10, 1, 0, 5);
    EXPECT_EQ(player_page_record(), nullptr);
    EXPECT_TRUE(lights.empty());
}

// ---- ownership ----

TEST_F(PlayerPage, AnotherClientsPlayerShowsTheNoticeAndTheKeysStop)
{
    // This client is 0x4001..., the owner recorded is someone else.
    const uint16_t self[] = {0x4001, 0x4B54, 0x3430, 0};
    for (int i = 0; i < 4; ++i)
        param_take_report(app.store, static_cast<param_id>(PLAYER_ID_SELF + i), self[i]);
    open_player();
    EXPECT_TRUE(player_state().owner);
    EXPECT_FALSE(page().busy->isVisible());
    EXPECT_EQ(param_get(app.store, PLAYER_ID_BUSY), 1);
    units();
    // The mixer reports another owner.
    param_take_report(app.store, PLAYER_ID_OWNER, 0x8000 | 0x4002);
    param_take_report(app.store, PLAYER_ID_OWNER + 1, 0x4B54);
    param_take_report(app.store, PLAYER_ID_OWNER + 2, 0x3430);
    param_take_report(app.store, PLAYER_ID_BUSY, 1);
    page_send(page_root(), page_msg::param_changed(PLAYER_ID_BUSY, 1, true), true);
    EXPECT_FALSE(player_state().owner);
    EXPECT_TRUE(page().busy->isVisible());
    EXPECT_EQ(page().busy->findChild<QLabel*>()->text(), PLAYER_BUSY_TEXT);
    emit page().play_key->clicked();
    emit page().next_key->clicked();
    EXPECT_TRUE(units().empty());
    // A tap on the notice leads back to the layer page.
    QTest::mouseClick(page().busy, Qt::LeftButton);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    // Shown again while the other client holds it: the notice at once.
    open_player();
    EXPECT_TRUE(page().busy->isVisible());
    // Its own identity recorded as owner: the player is this client's.
    param_take_report(app.store, PLAYER_ID_OWNER, 0x8000 | 0x4001);
    param_take_report(app.store, PLAYER_ID_OWNER + 3, 0);
    QTest::mouseClick(page().busy, Qt::LeftButton);
    open_player();
    EXPECT_TRUE(player_state().owner);
    EXPECT_FALSE(page().busy->isVisible());
}

TEST_F(PlayerPage, TheClaimIsRenewedWhileShownAndReleasedAfterLeaving)
{
    open_player();
    app.store.write_set.ack(PLAYER_ID_BUSY);
    run_for(PLAYER_KEEPALIVE_MS);
    EXPECT_TRUE(app.store.write_set.is_pending(PLAYER_ID_BUSY));
    QTest::mouseClick(page().back_key, Qt::LeftButton);
    ASSERT_TRUE(page_shown_is(PAGE_LAYER));
    run_for(PLAYER_KEEPALIVE_MS);
    EXPECT_EQ(param_get(app.store, PLAYER_ID_BUSY), 0);
    EXPECT_FALSE(timer_running(app.timers, player_state().keepalive_timer));
}

// ---- browser ----

TEST_F(PlayerPage, NoFilesNoCacheOrAnEqualCountStartNoScan)
{
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 0);
    open_player();
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 0);
    EXPECT_FALSE(media_is_scanning(app.media));
    // A count equal to the (empty) cache's: nothing until refresh.
    page().cached_count = 5;
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 5);
    EXPECT_FALSE(media_is_scanning(app.media));
    EXPECT_EQ(page().folder_list->count(), 0);
    emit page().refresh_key->clicked();
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 5);
    EXPECT_TRUE(media_is_scanning(app.media));
    EXPECT_TRUE(page().found_row->isVisible());
    // The refresh image turns while the scan runs and rests after it.
    run_for(160);
    EXPECT_EQ(page().refresh_key->angle(), 2 * BROWSER_SPIN_STEP);
    media_scan_cancel(app.media);
    EXPECT_EQ(page().refresh_key->angle(), 0);
    EXPECT_FALSE(page().found_row->isVisible());
}

TEST_F(PlayerPage, AScanListsFoldersWithFilesOnlyAndTheListNeverLeavesTheFolderShown)
{
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_PLAYING, 7, 1);
    open_player();
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_PLAYING, 7, 1);
    ASSERT_TRUE(media_is_scanning(app.media));
    time_report(1, 3, 0, 202);   // a2 plays
    const media_node* root = node("ROOT");
    const media_node* only_folders = node("Only folders");
    (void)only_folders;          // a folder of sub-folders reports no file
    const media_node* a = node("A");
    item(root, "r1.mp3", 101, true);
    item(root, "r2.mp3", 102, false);
    item(a, "a1.mp3", 201, true);
    item(a, "a2.mp3", 202, false);
    ASSERT_EQ(page().folder_list->count(), 2);
    EXPECT_EQ(page().folder_list->get(1)->name + page().folder_list->get(1)->suffix, "A(2)");
    // The folder list the user looks at stays, also once no touch holds it.
    const auto on_folder_list = [this] {
        return page().folder_list->isVisible() && !page().file_list->isVisible() && page().path_label->text() == "/";
    };
    EXPECT_TRUE(on_folder_list());
    run_for(BROWSER_TOUCH_MS + 5000);
    EXPECT_TRUE(on_folder_list());

    // Opened by the user: the playing file is selected; a file the scan adds
    // to the open folder shows up in it.
    tap_row(page().folder_list, 1);
    ASSERT_TRUE(page().file_list->isVisible());
    EXPECT_EQ(page().path_label->text(), "A");
    EXPECT_EQ(page().file_list->selected(), 1);
    EXPECT_EQ(page().file_list->get(1)->name, "2.a2.mp3");
    item(a, "a3.mp3", 203, false);
    EXPECT_EQ(page().file_list->count(), 3);
    EXPECT_EQ(page().found_label->text(), "5");

    // The next file plays in the root: A stays on view, named by the path.
    time_report(0, 3, 0, 101);
    run_for(15000);
    EXPECT_TRUE(page().file_list->isVisible());
    EXPECT_EQ(page().path_label->text(), "A");
    EXPECT_EQ(page().file_list->get(0)->name, "1.a1.mp3");
    // Back on the folder list: it stays too.
    emit page().leave_key->clicked();
    run_for(15000);
    EXPECT_TRUE(on_folder_list());

    // Asked with a tap on the disc: the root opens, its playing file selected.
    QTest::mouseClick(page().disc, Qt::LeftButton);
    EXPECT_TRUE(page().file_list->isVisible());
    EXPECT_EQ(page().folder_list->selected(), 0);
    EXPECT_EQ(page().path_label->text(), "ROOT");
    EXPECT_EQ(page().file_list->selected(), 0);
    // On the playing file's folder, the next file there is followed.
    time_report(0, 3, 0, 102);
    EXPECT_EQ(page().file_list->selected(), 1);
    EXPECT_EQ(page().path_label->text(), "ROOT");
}

TEST_F(PlayerPage, MoreFilesThanTheDiskReportsCancelTheScan)
{
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 2);
    open_player();
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 2);
    ASSERT_TRUE(media_is_scanning(app.media));
    const media_node* root = node("ROOT");
    item(root, "1.mp3", 1, true);
    item(root, "2.mp3", 2, false);
    item(root, "3.mp3", 3, false);
    EXPECT_FALSE(media_is_scanning(app.media));
    EXPECT_EQ(page().cached_count, 2u);   // the part found is the cache
    EXPECT_TRUE(fs::exists(player_state().playlist_path));
}

TEST_F(PlayerPage, TwoTapsWithinASecondPlayOnlyTheSecondFile)
{
    scanned_disk();
    page().folder_list->select(1);
    browser_open_folder(page());
    QCoreApplication::processEvents();
    const int row_h = page().file_list->row_h();
    const int top = page().file_list->contentsRect().top();
    QTest::mouseClick(page().file_list, Qt::LeftButton, {}, QPoint(40, top + row_h / 2));
    run_for(500);
    QTest::mouseClick(page().file_list, Qt::LeftButton, {}, QPoint(40, top + row_h * 3 / 2));
    run_for(990);
    EXPECT_FALSE(has(units(), MEDIA_OP_EXEC, MEDIA_EXEC_PLAY_ID));
    run_for(20);
    const auto u = units();
    EXPECT_TRUE(has(u, MEDIA_OP_ARG_LO, 202));
    EXPECT_EQ(std::count(u.begin(), u.end(), std::make_pair(int(MEDIA_OP_EXEC), int(MEDIA_EXEC_PLAY_ID))), 1);
}

TEST_F(PlayerPage, TheSavedListIsAdoptedByTheNextPageAndParkedWhenTheDiskGoes)
{
    scanned_disk();
    ASSERT_EQ(page().cached_count, 7u);
    std::ifstream in(player_state().playlist_path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind(R"({"folders":[{"c":"0","n":"ROOT","files":[{"c":"101","n":"r1.mp3"})", 0), 0u);

    // A new run of the surface: the page reads the file and adopts it for an
    // unchanged disk, without a scan.
    delete page_root();
    page_manager_reset();
    page_root_create(&screen);
    holder_add(page_main_holder(), PAGE_HOME);
    player_state() = {};
    player_state().playlist_path = (dir / "playlist.json").string();
    open_player();
    EXPECT_EQ(page().cached_count, 7u);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 7);
    EXPECT_FALSE(media_is_scanning(app.media));
    ASSERT_EQ(page().folder_list->count(), 3);
    EXPECT_EQ(page().folder_list->get(2)->name + page().folder_list->get(2)->suffix, "B(2)");
    EXPECT_TRUE(has(units(), MEDIA_OP_EXEC, MEDIA_EXEC_SYNC));
    EXPECT_TRUE(page().new_file);

    // Pulled: the list goes back to the cache; plugged again, adopted again.
    status(0, MEDIA_DEV_NONE, MEDIA_STATE_IDLE);
    EXPECT_EQ(page().folder_list->count(), 0);
    EXPECT_TRUE(player_state().blocked);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 7);
    EXPECT_FALSE(media_is_scanning(app.media));
    EXPECT_EQ(page().folder_list->count(), 3);
    // Another disk with another count: a new scan.
    status(0, MEDIA_DEV_NONE, MEDIA_STATE_IDLE);
    status(MEDIA_USB_DISK, MEDIA_DEV_UDISK, MEDIA_STATE_IDLE, 9);
    EXPECT_TRUE(media_is_scanning(app.media));
    EXPECT_EQ(page().folder_list->count(), 0);
}

}  // namespace
