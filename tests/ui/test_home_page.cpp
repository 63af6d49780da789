/*
 * Tests the home page: the navigation bar, the level bars of each layer button, the holder that
 * shows one page at a time, and the link icon. SetUp registers the main page, the real home page
 * and logging pages from logging_stand_in for each id from PAGE_BRIEF through PAGE_SETTING. It
 * installs counting hooks, builds the root and adds the home page to the main holder. Tests read
 * fields of the home_record or drive clicks and param_changed messages into the tree, then check
 * the log, the hook counts and the widgets. TearDown deletes the root, clears the hooks, resets
 * the manager and restores the page table, so no registration outlives a test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "page_stand_in.h"

namespace {

// The real home page under the root, with logging stand-ins for pages 3-10.
struct HomePage : ::testing::Test {
    // Taken when the fixture is built, before SetUp registers anything; TearDown restores it so
    // every test starts from the same table.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    QWidget screen;
    std::vector<std::string> log;
    // Counts calls per hook under the keys "lights", "devices" and "rename"; operator[] on a key
    // never called reads 0.
    std::map<std::string, int> hook_calls;
    // Points into the page tree owned by the root; it is set in SetUp and must not be used after
    // TearDown deletes the root.
    home_record* home = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        param_desc_init();
        ui_init(&screen, &screen, clock);
        screen.resize(1280, 800);
        screen.show();
        page_register(page_main_desc());
        page_register(home_page_desc());
        // The range is inclusive and covers eight ids; FrameNavigationBarAndHolder expects exactly
        // ids 3 to 10 in the holder.
        for (page_id id = PAGE_BRIEF; id <= PAGE_SETTING; ++id)
            page_register(logging_stand_in(id, log));
        // Whatever page_register_complete prints is captured and thrown away, keeping it out of
        // the test output.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        // The hooks are emptied first, so no lambda from an earlier test, bound to a destroyed
        // fixture, is left behind.
        home_page_hooks() = {};
        home_page_hooks().refresh_panel_lights = [this] { ++hook_calls["lights"]; };
        home_page_hooks().open_device_list = [this] { ++hook_calls["devices"]; };
        home_page_hooks().close_rename_dialog = [this] { ++hook_calls["rename"]; };
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        home = home_page_record();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        // Anything logged or counted while the pages were built is dropped, so each test sees only
        // what its own actions cause.
        log.clear();
        hook_calls.clear();
    }
    void TearDown() override
    {
        // The root goes first, while hooks and the page manager still exist, and the table is
        // restored last.
        delete page_root();
        home_page_hooks() = {};
        page_manager_reset();
        page_table_restore(saved);
    }

    // Id of the page currently selected in the home page's own holder.
    page_id shown() const { return holder_current(home->holder)->id(); }
    void notify(int chan_type, int channel, param_code code, uint16_t value)
    {
        // Builds the id from channel type, channel and code and sends a param_changed with its
        // from-device flag set to the root, the way the store's notify hook does in the other
        // fixtures.
        page_send(page_root(), page_msg::param_changed(param_id_of(chan_type, channel, code), value, true), true);
    }
    // Values in the order of home->bars, so index n is the bar number that bar_of_slot maps to.
    std::vector<int> bar_values() const
    {
        std::vector<int> v;
        for (const layer_bar* b : home->bars)
            v.push_back(b->value());
        return v;
    }
    // White text draws some pure white pixels.
    static bool has_white(const QImage& img)
    {
        // Compares only the RGB bits, ignoring alpha, and stops at the first pure white pixel.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    return true;
        return false;
    }
    // First fully opaque pixel in row-major order; an image with none gives 0.
    static QRgb opaque_colour(const QImage& img)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    return img.pixel(x, y);
        return 0;
    }
};

TEST_F(HomePage, FrameNavigationBarAndHolder)
{
    // The bar is 64 px high across the whole screen; the holder starts at 66, leaving a 2 px gap,
    // and fills the remaining 800 - 66 = 734 px.
    EXPECT_EQ(home->nav_bar->geometry(), QRect(0, 0, 1280, 64));
    EXPECT_EQ(home->holder->geometry(), QRect(0, 66, 1280, 800 - 66));
    ASSERT_EQ(home->layer_btns.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const QLabel* label = home->layer_btns[static_cast<size_t>(i)]->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        // tr_format fills in i + 1, so the buttons read layer 1 and layer 2 in the translated
        // text.
        EXPECT_EQ(label->text().toStdString(), tr_format("分层%d", i + 1));
        EXPECT_GE(home->layer_btns[static_cast<size_t>(i)]->width(), 120);
        EXPECT_TRUE(has_white(home->layer_btns[static_cast<size_t>(i)]->grab().toImage())) << "label text";
    }
    // Left to right: home, the layers, media, system; the link icon at the right end.
    for (QWidget* b : {static_cast<QWidget*>(home->home_btn), static_cast<QWidget*>(home->media_btn)})
        EXPECT_TRUE(has_white(b->grab().toImage()));
    EXPECT_LT(home->home_btn->x(), home->layer_btns[0]->x());
    EXPECT_LT(home->layer_btns[1]->x(), home->media_btn->x());
    EXPECT_LT(home->media_btn->x(), home->system_btn->x());
    // QRect::right() is x + width - 1, so a right edge of 1275 leaves a 4 px margin to the screen
    // edge.
    EXPECT_EQ(home->link->geometry().right(), 1280 - 1 - 4);

    std::vector<page_id> items;
    for (const page_holder::item& it : home->holder->items)
        items.push_back(it.id);
    EXPECT_EQ(items, (std::vector<page_id>{3, 4, 5, 6, 7, 8, 9, 10}));
    // The lit button names the page shown: the layer page of layer 1.
    EXPECT_EQ(shown(), PAGE_LAYER);
    // Both the radio group's record and the button's own state are checked, since either could
    // drift from the other.
    EXPECT_EQ(radio_group_checked(home->nav_group), home->layer_btns[0]);
    EXPECT_TRUE(home->layer_btns[0]->isChecked());
    EXPECT_FALSE(home->home_btn->isChecked());
}

TEST_F(HomePage, OneBarPerLayerEntryAndTheMainOutputOnTheLastLayer)
{
    // Layer 1: 13 strips; layer 2: 11 strips (4 empty places) and the main output.
    ASSERT_EQ(home->bars.size(), 13u + 12u);
    EXPECT_EQ(home->layer_btns[0]->findChildren<layer_bar*>().size(), 13);
    EXPECT_EQ(home->layer_btns[1]->findChildren<layer_bar*>().size(), 12);
    struct row { int chan_type, channel; uint8_t bar; };
    // Each row is channel type, channel and the expected bar: inputs 0 to 12 take bars 0 to 12,
    // input 24 opens layer 2 at bar 13, DCA 0 and 1 take 14 and 15, outputs 0 to 5 take 16 to 21,
    // FX 0 and 1 take 22 and 23, output 8 takes the last bar 24, and inputs 13, 14, 25, DCA 2 and
    // output 6 have none.
    for (const row r : {row{CHAN_INPUT, 0, 0}, row{CHAN_INPUT, 12, 12}, row{CHAN_INPUT, 13, HOME_NO_BAR},
                        row{CHAN_INPUT, 24, 13}, row{CHAN_INPUT, 25, HOME_NO_BAR}, row{CHAN_DCA, 0, 14},
                        row{CHAN_DCA, 1, 15}, row{CHAN_DCA, 2, HOME_NO_BAR}, row{CHAN_OUTPUT, 0, 16},
                        row{CHAN_OUTPUT, 5, 21}, row{CHAN_OUTPUT, 6, HOME_NO_BAR}, row{CHAN_FX, 0, 22},
                        row{CHAN_FX, 1, 23}, row{CHAN_OUTPUT, 8, 24}, row{CHAN_INPUT, 14, HOME_NO_BAR}})
        EXPECT_EQ(home->bar_of_slot[static_cast<size_t>(chan_slot_of(r.chan_type, r.channel))], r.bar)
            << r.chan_type << "/" << r.channel;
    EXPECT_EQ(bar_values(), std::vector<int>(25, 0));
}

TEST_F(HomePage, BarsFollowFaderPositionsOnTheTaper)
{
    // Input 3 maps to bar 3, so want[3] below is 80.
    notify(CHAN_INPUT, 3, CODE_FADER, 1200);    // 0 dB: 80 % of the travel
    notify(CHAN_OUTPUT, 8, CODE_FADER, 1300);   // main output at +10 dB
    // DCA 1 maps to bar 15; with the flag bits removed the word is 1200 again, giving the same 80
    // as input 3.
    notify(CHAN_DCA, 1, CODE_FADER, 0xC000 | 1200);  // flag bits do not move the bar
    std::vector<int> want(25, 0);
    want[3] = 80;
    // Output 8 is the main output on bar 24; 1300 takes the bar to its full 100.
    want[24] = 100;
    want[15] = 80;
    EXPECT_EQ(bar_values(), want);

    // Channels on no layer, and parameters that are not fader levels, change nothing.
    notify(CHAN_INPUT, 13, CODE_FADER, 1200);
    notify(CHAN_OUTPUT, 7, CODE_FADER, 1200);
    notify(CHAN_INPUT, 5, CODE_ON, 1);
    notify(CHAN_INPUT, 5, CODE_SOLO, 1);
    EXPECT_EQ(bar_values(), want);

    // The message goes on to the page shown in the holder.
    ASSERT_FALSE(log.empty());
    // The layer page (id 4) is the page shown, and its logging page records the last message
    // passed on with its id.
    EXPECT_EQ(log.back(), "param 4 " + std::to_string(param_id_of(CHAN_INPUT, 5, CODE_SOLO)));
}

TEST_F(HomePage, NavigationClicks)
{
    // Layer buttons are zero-based: the second button selects layer 1, and the layer page logs its
    // select.
    QTest::mouseClick(home->layer_btns[1], Qt::LeftButton);
    EXPECT_EQ(page_current_layer(), 1);
    EXPECT_EQ(shown(), PAGE_LAYER);
    EXPECT_EQ(log, (std::vector<std::string>{"select 4 0,-1"}));
    EXPECT_EQ(radio_group_checked(home->nav_group), home->layer_btns[1]);

    log.clear();
    // The media button shows page 9 (PAGE_PLAYER) and the system button page 10 (PAGE_SETTING),
    // each logging a select.
    QTest::mouseClick(home->media_btn, Qt::LeftButton);
    EXPECT_EQ(shown(), PAGE_PLAYER);
    EXPECT_EQ(log, (std::vector<std::string>{"select 9 0,0"}));
    EXPECT_TRUE(home->media_btn->isChecked());
    EXPECT_FALSE(home->layer_btns[1]->isChecked());

    log.clear();
    QTest::mouseClick(home->system_btn, Qt::LeftButton);
    EXPECT_EQ(shown(), PAGE_SETTING);
    EXPECT_EQ(log, (std::vector<std::string>{"select 10 0,0"}));

    // The home button shows the brief page and calls refresh_panel_lights exactly once.
    QTest::mouseClick(home->home_btn, Qt::LeftButton);
    EXPECT_EQ(shown(), PAGE_BRIEF);
    EXPECT_EQ(hook_calls["lights"], 1);
    EXPECT_EQ(radio_group_checked(home->nav_group), home->home_btn);

    QTest::mouseClick(home->layer_btns[0], Qt::LeftButton);
    // The link icon also shows the brief page but calls open_device_list; the lights count stays
    // at 1 from the earlier home click.
    QTest::mouseClick(home->link, Qt::LeftButton);
    EXPECT_EQ(shown(), PAGE_BRIEF);
    EXPECT_EQ(hook_calls["devices"], 1);
    EXPECT_EQ(hook_calls["lights"], 1);
    // The link icon is no navigation button, but the brief page it shows is home's.
    EXPECT_EQ(radio_group_checked(home->nav_group), home->home_btn);

    // A layer chosen elsewhere (the panel's layer keys) lights its button.
    QTest::mouseClick(home->layer_btns[0], Qt::LeftButton);
    // page_select_layer is called from outside the page, yet the radio group still moves to the
    // second layer button, with no notice.
    page_select_layer(1);
    EXPECT_EQ(radio_group_checked(home->nav_group), home->layer_btns[1]);
    EXPECT_FALSE(toast_visible());
}

TEST_F(HomePage, ButtonsOfPagesNotBuiltLightNothingAndSaySo)
{
    // The full table is kept so the test can restore it partway through; TearDown still restores
    // the fixture's own snapshot.
    const page_table full = page_table_snapshot();
    page_table t = full;
    // An empty page_desc in the copy makes these three pages count as not built while the home
    // page stays up.
    for (page_id id : {PAGE_BRIEF, PAGE_PLAYER, PAGE_SETTING})
        t[id] = page_desc{};
    page_table_restore(t);
    home_page_hooks().open_device_list = nullptr;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(home->media_btn),
                               static_cast<QAbstractButton*>(home->system_btn),
                               static_cast<QAbstractButton*>(home->home_btn),
                               static_cast<QAbstractButton*>(home->link)}) {
        // Hidden before each click, so toast_visible reflects only that click.
        toast_hide();
        QTest::mouseClick(b, Qt::LeftButton);
        // After every click the holder still shows the layer page, no logging page ran, the first
        // layer button keeps the group, and the clicked button is not left checked.
        EXPECT_EQ(shown(), PAGE_LAYER);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(radio_group_checked(home->nav_group), home->layer_btns[0]);
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(toast_visible());
        EXPECT_EQ(toast_text().toStdString(), lang_lookup(PAGE_MISSING_TEXT));
    }
    // Once the page exists, its button lights as any other.
    toast_hide();
    // Restoring the table without rebuilding the home page is enough; the media button then works,
    // so the table is read at click time.
    page_table_restore(full);
    QTest::mouseClick(home->media_btn, Qt::LeftButton);
    EXPECT_EQ(shown(), PAGE_PLAYER);
    EXPECT_EQ(radio_group_checked(home->nav_group), home->media_btn);
    EXPECT_FALSE(toast_visible());
}

TEST_F(HomePage, EveryPageSwitchClosesTheRenameDialog)
{
    // The first media click switches away from the layer page; the second finds the page already
    // shown, so the count stays 1.
    QTest::mouseClick(home->media_btn, Qt::LeftButton);
    EXPECT_EQ(hook_calls["rename"], 1);
    QTest::mouseClick(home->media_btn, Qt::LeftButton);  // already shown: no switch
    EXPECT_EQ(hook_calls["rename"], 1);
    // A switch made straight through holder_select counts too, not only one from a button.
    holder_select(home->holder, PAGE_DCA);
    EXPECT_EQ(hook_calls["rename"], 2);
}

TEST_F(HomePage, LinkIconFollowsTheSupervisionTick)
{
    // qcolor565 takes a 16-bit colour word; the test names these two words red and green.
    const QRgb red = qcolor565(0xF800).rgb();
    const QRgb green = qcolor565(0x57EF).rgb();
    // Before any supervision has run, the icon is in the red state.
    EXPECT_EQ(opaque_colour(home->link->image()), red);

    // A separate clock and core, so the supervision timers move only when run_for advances this
    // clock.
    manual_clock link_clock;
    app_core app{link_clock};
    param_store_init(app.store, nullptr);
    // The core's link hook is the home page's setter, so supervision drives the icon directly.
    app.hooks.show_link_state = home_set_link_state;
    supervision_start(app);
    auto run_for = [&](uint32_t ms) {
        // Each step advances 100 ms and runs the timers once, so run_for(2000) makes 20 ticks.
        for (uint32_t t = 0; t < ms; t += 100) {
            link_clock.advance(100);
            timers_run(app.timers);
        }
    };
    run_for(2000);
    EXPECT_EQ(opaque_colour(home->link->image()), red);  // offline until the first report
    // shell_value_report stands for a report from the mixer; within the next second the tick marks
    // the link online.
    shell_value_report(app);
    run_for(1000);
    EXPECT_TRUE(home->online);
    EXPECT_EQ(opaque_colour(home->link->image()), green);
    // With no further report, 5200 ms of ticks is enough for supervision to mark the link offline
    // and turn the icon red again.
    run_for(5200);  // no report for 5.1 s
    EXPECT_FALSE(home->online);
    EXPECT_EQ(opaque_colour(home->link->image()), red);
}

TEST(HomePageAbsent, LinkStateBeforeThePageExistsDoesNothing)
{
    // A plain TEST without the fixture, so no home page has been built and the record is null.
    ASSERT_EQ(home_page_record(), nullptr);
    // Calling the setter with no page must not crash and must not create a record.
    home_set_link_state(true);
    EXPECT_EQ(home_page_record(), nullptr);
}

}  // namespace
