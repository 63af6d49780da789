/*
 * Exercises the audio mixer's layer page through Qt Test. The fixture builds the real home and
 * layer pages on a widget screen, routes the parameter store's notify hook to the page root, and
 * selects layer 0 before each test. Tests drive the page three ways: writing the store or feeding
 * device reports, which reach strips as param_changed messages; sending page messages such as
 * select or encoder directly; and synthetic mouse input on strips, faders, pans and arrows. Timed
 * work (meter polling and decay, deferred refreshes, link-mark layout) runs by stepping the manual
 * clock and the core's timers, and only the arrow scroll test waits on real time. TearDown
 * restores the page table, name hooks and core pointer so tests do not leak into one another.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "page_stand_in.h"
#include "app/ui/view_switcher.h"
#include "app/curves/chan_colour.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/catalogue/links.h"
#include "app/protocol/layers.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/routing_panel.h"

namespace {

// The real home and layer pages under the root on a 1280 x 800 screen, with
// logging stand-ins for the other pages, over a core with a manual clock
// whose store announces its changes to the page tree.
struct LayerPage : ::testing::Test {
    // Snapshot of the global page table taken before SetUp registers anything, so TearDown can put
    // it back, including descriptors a test blanks.
    page_table saved = page_table_snapshot();
    // Time moves only when run_for advances it, which makes the 10, 20 and 50 ms steps in the
    // tests exact.
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    // The layer page's record, fetched once the page tree exists; most assertions read page state
    // straight from it.
    layer_record* r = nullptr;

    void SetUp() override
    {
        // Resources must be mounted before icons and knob images can load; the strip look test
        // checks the knob size these images give.
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, nullptr);
        // Sends every store change to the whole page tree with its from_device flag; several tests
        // swap this hook out and then reinstall the same lambda.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        // At 1280 px wide, layer 0's thirteen 140 px strips overflow, which the arrow and swipe
        // tests need.
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        // page_register_complete prints to stdout; capturing and dropping that text keeps test
        // output quiet.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        // Clears home page hooks so no callback outside the fixture runs on navigation.
        home_page_hooks() = {};
        page_root_create(&screen);
        // Puts the home page in the main holder; the layer page is shown inside the home page's
        // own holder.
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        // Geometry, scroll ranges and grab() need a window that has actually been exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        r = layer_page_record();
        ASSERT_NE(r, nullptr);
        // Every test starts on layer 0; settle lets its layout and scroll range finish first.
        page_select_layer(0);
        settle();
        log.clear();
    }
    void TearDown() override
    {
        // Deleting the root frees the whole page tree, including the record r points to, so r is
        // dangling after this.
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        // Drops name hooks a test may have connected, so later tests see default names.
        chan_names_connect({});
    }

    // Lets layouts and scroll ranges catch up.
    void settle() { QCoreApplication::processEvents(); }
    // Advances the core's clock in 10 ms steps, running its timers.
    void run_for(uint32_t ms)
    {
        // A length that is not a multiple of 10 rounds up: run_for(25) steps at t = 0, 10 and 20,
        // i.e. 30 ms and three timer passes.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // Maps a channel to its strip through the slot table; a channel on no layer, such as input 13,
    // yields nullptr.
    channel_strip* strip(int type, int ch) const { return r->strip_of_slot[static_cast<size_t>(chan_slot_of(type, ch))]; }
    uint16_t get(int type, int ch, param_code code) const { return param_get(app.store, param_id_of(type, ch, code)); }
    void report(int type, int ch, param_code code, uint16_t value)
    {
        // Mimics a device report: the value enters the store as reported and is announced with
        // from_device set, as the notify hook would.
        const param_id id = param_id_of(type, ch, code);
        param_take_report(app.store, id, value);
        page_send(page_root(), page_msg::param_changed(id, value, true), true);
    }
    void link_up()
    {
        // Meter polling needs both a live link and a finished first full read; the meter tests
        // flip these flags directly.
        app.shell.link_alive = true;
        app.store.read_finished = true;
    }
    // Scroll view of layer l; the index is not range-checked.
    layer_scroll* view(int l) const { return r->layers[static_cast<size_t>(l)].view; }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

TEST_F(LayerPage, StripsOfEachLayerAndTheMainOutputOnTheLast)
{
    // Inputs 13 to 23 are on no layer and outputs 6 and 7 are skipped on layer 1; only output 8,
    // last on layer 1, is the main strip.
    ASSERT_EQ(r->layer_count, 2);
    std::vector<std::pair<int, int>> want0, want1;
    for (int n = 0; n <= 12; ++n)
        want0.push_back({CHAN_INPUT, n});
    want1 = {{CHAN_INPUT, 24}, {CHAN_DCA, 0}, {CHAN_DCA, 1}, {CHAN_OUTPUT, 0}, {CHAN_OUTPUT, 1},
             {CHAN_OUTPUT, 2}, {CHAN_OUTPUT, 3}, {CHAN_OUTPUT, 4}, {CHAN_OUTPUT, 5}, {CHAN_FX, 0},
             {CHAN_FX, 1}, {CHAN_OUTPUT, 8}};
    for (int l = 0; l < 2; ++l) {
        std::vector<std::pair<int, int>> got;
        for (const channel_strip* s : r->layers[static_cast<size_t>(l)].strips) {
            got.push_back({layer_strip_type(s), layer_strip_channel(s)});
            // Every strip on both layers has the same fixed width and background whatever its
            // channel kind.
            EXPECT_EQ(s->width(), 140);
            EXPECT_EQ(s->bg_color, 0x3186);
        }
        EXPECT_EQ(got, l == 0 ? want0 : want1) << "layer " << l;
    }
    EXPECT_EQ(r->main_strip, r->layers[1].strips.back());
    EXPECT_EQ(strip(CHAN_OUTPUT, 8), r->main_strip);
    // Channels without a strip map to nullptr, which the report test relies on to check that their
    // values are ignored.
    EXPECT_EQ(strip(CHAN_INPUT, 13), nullptr);
    // Neighbours one pixel apart, full height of the page.
    const auto& s0 = r->layers[0].strips;
    // x = right + 2 is a one-pixel gap, since right() is x + width - 1: a strip at 0 spans 0..139
    // and the next starts at 141.
    EXPECT_EQ(s0[1]->x(), s0[0]->geometry().right() + 2);
    EXPECT_EQ(s0[0]->height(), r->page->height());
}

TEST_F(LayerPage, LookOfEachKindOfStrip)
{
    // One row per kind of strip: mono input, the two stereo inputs, FX return, output, main and
    // DCA, with the badge colour, meter count and optional widgets each shows.
    struct row {
        int type, ch;
        color565 badge;
        int meters;             // existing meters
        bool meter1_visible, phantom, pan, routing, info;
    };
    // The stereo strips (inputs 12 and 24 and main output 8) carry two meters; the DCA keeps one
    // meter widget but hides it.
    for (const row& w : {row{CHAN_INPUT, 3, 0x8410, 1, true, true, true, false, false},
                         row{CHAN_INPUT, 12, PALETTE_GREEN, 2, true, false, true, false, false},
                         row{CHAN_INPUT, 24, PALETTE_GREEN, 2, true, false, true, false, false},
                         row{CHAN_FX, 1, 0xF567, 1, true, false, false, false, true},
                         row{CHAN_OUTPUT, 2, 0x7458, 1, true, false, false, false, false},
                         row{CHAN_OUTPUT, 8, 0xE002, 2, true, false, false, true, false},
                         row{CHAN_DCA, 1, 0xF42C, 1, false, false, false, true, false}}) {
        const channel_strip* s = strip(w.type, w.ch);
        ASSERT_NE(s, nullptr);
        const std::string at = std::to_string(w.type) + "/" + std::to_string(w.ch);
        EXPECT_EQ(s->badge->background(), w.badge) << at;
        EXPECT_EQ(s->badge->text().toStdString(), chan_default_name(w.type, w.ch)) << at;
        EXPECT_EQ(s->name_label->text().toStdString(), chan_default_name(w.type, w.ch)) << at;
        int meters = 0;
        // meters is an array whose unused entries are null, so only non-null entries are counted,
        // each with a 0..120 range.
        for (const level_meter* m : s->meters)
            if (m) {
                ++meters;
                EXPECT_EQ(m->range_max(), 120) << at;
            }
        EXPECT_EQ(meters, w.meters) << at;
        EXPECT_EQ(s->meters[0]->isVisibleTo(s), w.meter1_visible) << at;
        EXPECT_EQ(s->btn_phantom->isVisibleTo(s), w.phantom) << at;
        EXPECT_EQ(s->pan->isVisibleTo(s), w.pan) << at;
        // Routing and info widgets exist only on some strips, so a null pointer counts as not
        // shown.
        EXPECT_EQ(s->route_panel != nullptr && s->route_panel->isVisibleTo(s), w.routing) << at;
        EXPECT_EQ(s->info_label != nullptr && s->info_label->isVisibleTo(s), w.info) << at;
    }
    EXPECT_EQ(strip(CHAN_DCA, 0)->fader->knob_size(), QSize(44, 24));   // the knob images are set
}

TEST_F(LayerPage, SelectShowsTheLayerAndKeepsTheViewForOtherNumbers)
{
    // Index of the visible page in the pager, i.e. the layer the user sees.
    auto shown = [this] { return view_visible_index(r->pager); };
    EXPECT_EQ(shown(), 0);
    page_select_layer(1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(r->current, 1);
    page_send(r->page, page_msg::select(0, 5), false);   // no such layer
    EXPECT_EQ(shown(), 1);
    // Negative numbers other than -1 are ignored as well.
    page_send(r->page, page_msg::select(0, -2), false);
    EXPECT_EQ(r->current, 1);
    page_send(r->page, page_msg::select(0, 0), false);
    EXPECT_EQ(r->current, 0);
    // -1 takes the page manager's layer, which page_select_layer(1) set to 1, so the page returns
    // to 1 although the last select chose 0.
    page_send(r->page, page_msg::select(0, -1), false);   // the page manager's layer
    EXPECT_EQ(r->current, 1);
    page_send(r->page, page_msg::select(CHAN_INPUT, 0), false);   // a channel's select is not for this page
    EXPECT_EQ(r->current, 1);
}

TEST_F(LayerPage, SelectAnnouncesTheStoredValuesOfTheLayer)
{
    // Values stored while the page did not listen.
    app.store.hooks.notify = nullptr;
    // With notify cleared these writes reach the store silently; only the later page_select_layer
    // can bring them onto the strips.
    param_set(app.store, param_id_of(CHAN_INPUT, 2, CODE_ON), 0);
    param_set(app.store, param_id_of(CHAN_INPUT, 2, CODE_FADER), 1100);
    param_set(app.store, param_id_of(CHAN_INPUT, 2, 1), 1);
    // value_encode(2, 30) is read back by the strip as pan 30 and labelled R 30%.
    param_set(app.store, param_id_of(CHAN_INPUT, 2, 7), value_encode(2, 30));
    param_set(app.store, param_id_of(CHAN_DCA, 1, 154), 1);
    // 0x0005 has bits 0 and 2 set, which the test expects to show as DCA 1 routing inputs 0 and 2.
    param_set(app.store, param_id_of(CHAN_DCA, 1, 156), 0x0005);
    param_set(app.store, param_id_of(CHAN_FX, 0, CODE_FX_TYPE), 9);
    // Bit 1 of this word shows on the main strip as out[1].
    param_set(app.store, ID_AUX_VOLUME_LINK, 0x0002);
    app.store.hooks.notify = [](param_id id, uint16_t value, bool fd) {
        page_send(page_root(), page_msg::param_changed(id, value, fd), true);
    };
    page_select_layer(0);
    const channel_strip* in2 = strip(CHAN_INPUT, 2);
    // CODE_ON at 0 reads as muted.
    EXPECT_TRUE(strip_get_mute(in2));
    EXPECT_TRUE(strip_get_phantom(in2));
    EXPECT_EQ(strip_get_pan(in2), 30);
    EXPECT_EQ(in2->pan_label->text(), "R 30%");
    // 1100 reads as -10.0 dB; the label uses one decimal and a dB suffix.
    EXPECT_EQ(strip_get_fader(in2), -10.0f);
    EXPECT_EQ(in2->value_label->text(), "-10.0dB");

    page_select_layer(1);
    // DCA routing views refresh from a timer after the select, so 10 clock ms must pass before
    // they are checked.
    run_for(10);   // the deferred DCA refresh
    EXPECT_TRUE(strip_get_mute(strip(CHAN_DCA, 1)));
    EXPECT_TRUE(strip(CHAN_DCA, 1)->route_panel->view().in[0]);
    EXPECT_TRUE(strip(CHAN_DCA, 1)->route_panel->view().in[2]);
    // DCA 0 was given no routing, so its input row stays hidden.
    EXPECT_FALSE(strip(CHAN_DCA, 0)->route_panel->view().row_shown(ROUTING_ROW_IN));
    EXPECT_FALSE(strip(CHAN_FX, 0)->info_label->text().isEmpty());
    EXPECT_TRUE(r->main_strip->route_panel->view().out[1]);   // aux 2 follows the main volume
    EXPECT_EQ(r->main_strip->route_panel->border_width(), 1);
}

TEST_F(LayerPage, AnnouncedValuesReachTheirStrips)
{
    // For input 5, code 6 at 0 shows muted and at 1 unmuted, the opposite sense of a DCA's mute
    // word below.
    report(CHAN_INPUT, 5, 6, 0);
    EXPECT_TRUE(strip_get_mute(strip(CHAN_INPUT, 5)));
    report(CHAN_INPUT, 5, 6, 1);
    EXPECT_FALSE(strip_get_mute(strip(CHAN_INPUT, 5)));
    report(CHAN_INPUT, 5, 19, 0x4000 | 1200);   // suppressed solo is off
    EXPECT_FALSE(strip(CHAN_INPUT, 5)->btn_solo->isChecked());
    // The same level without the 0x4000 bit turns solo on.
    report(CHAN_INPUT, 5, 19, 1200);
    EXPECT_TRUE(strip(CHAN_INPUT, 5)->btn_solo->isChecked());
    report(CHAN_INPUT, 5, 7, value_encode(2, -100));
    EXPECT_EQ(strip(CHAN_INPUT, 5)->pan_label->text(), "L 100%");
    report(CHAN_INPUT, 5, 8, 0xC000 | 1250);   // flag bits are no level
    // With the flag bits dropped 1250 reads as 5.0 dB; with 1200 at 0 dB and 1100 at -10 dB, 10
    // steps make one dB.
    EXPECT_EQ(strip_get_fader(strip(CHAN_INPUT, 5)), 5.0f);
    EXPECT_EQ(strip(CHAN_INPUT, 5)->value_label->text(), "5.0dB");

    // An FX return fader at 0 is labelled minus infinity rather than a dB number.
    report(CHAN_FX, 1, 106, 0);
    EXPECT_EQ(strip(CHAN_FX, 1)->value_label->text(), "-∞");
    report(CHAN_FX, 1, 107, 0);
    EXPECT_TRUE(strip_get_mute(strip(CHAN_FX, 1)));
    report(CHAN_FX, 1, 118, 1200);
    EXPECT_TRUE(strip(CHAN_FX, 1)->btn_solo->isChecked());
    // The main strip answers to output 8's codes.
    report(CHAN_OUTPUT, 8, 58, 1100);
    EXPECT_EQ(strip_get_fader(r->main_strip), -10.0f);
    report(CHAN_OUTPUT, 8, 70, 1200);
    EXPECT_TRUE(r->main_strip->btn_solo->isChecked());
    report(CHAN_DCA, 0, 154, 1);   // a DCA's mute word is 1 when muted
    EXPECT_TRUE(strip_get_mute(strip(CHAN_DCA, 0)));
    report(CHAN_DCA, 0, 153, 1200);
    EXPECT_EQ(strip_get_fader(strip(CHAN_DCA, 0)), 0.0f);

    // A channel without a strip and parameters that are not shown change nothing.
    report(CHAN_INPUT, 12, 6, 1);
    // Input 13 has no strip, output 7 is on no layer and code 2 is not shown on a strip, so these
    // reports must leave every strip unchanged.
    report(CHAN_INPUT, 13, 6, 0);
    report(CHAN_OUTPUT, 7, 58, 1200);
    report(CHAN_INPUT, 5, 2, 77);
    EXPECT_FALSE(strip_get_mute(strip(CHAN_INPUT, 12)));
}

TEST_F(LayerPage, StripActionsWriteTheStore)
{
    // Mute: CODE_ON 0 -> 1 on inputs; a muted DCA (154 = 1) is unmuted with 0.
    click(strip(CHAN_INPUT, 1)->btn_mute);
    // The click writes the store, and the write is also queued in write_set to go to the device.
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_ON), 1);
    EXPECT_FALSE(strip_get_mute(strip(CHAN_INPUT, 1)));
    EXPECT_TRUE(app.store.write_set.is_pending(param_id_of(CHAN_INPUT, 1, CODE_ON)));
    click(strip(CHAN_INPUT, 1)->btn_mute);
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_ON), 0);
    EXPECT_TRUE(strip_get_mute(strip(CHAN_INPUT, 1)));
    // Mutes DCA 0 through the store; its mute word is 1 when muted, so the click writes 0.
    param_set(app.store, param_id_of(CHAN_DCA, 0, 154), 1);
    click(strip(CHAN_DCA, 0)->btn_mute);
    EXPECT_EQ(get(CHAN_DCA, 0, 154), 0);
    EXPECT_FALSE(strip_get_mute(strip(CHAN_DCA, 0)));

    // Phantom and solo.
    click(strip(CHAN_INPUT, 3)->btn_phantom);
    EXPECT_EQ(get(CHAN_INPUT, 3, 1), 1);
    click(strip(CHAN_INPUT, 3)->btn_solo);
    // Only the low 14 bits are compared: 1200 there is solo on and 0 solo off.
    EXPECT_EQ(get(CHAN_INPUT, 3, 19) & 0x3FFF, 1200);
    EXPECT_TRUE(strip(CHAN_INPUT, 3)->btn_solo->isChecked());
    click(strip(CHAN_INPUT, 3)->btn_solo);
    EXPECT_EQ(get(CHAN_INPUT, 3, 19) & 0x3FFF, 0);
    click(strip(CHAN_DCA, 1)->btn_solo);
    // A DCA's solo word holds 1200 as it is, with no flag bits to mask.
    EXPECT_EQ(get(CHAN_DCA, 1, 155), 1200);
    EXPECT_TRUE(strip(CHAN_DCA, 1)->btn_solo->isChecked());

    // Enter opens the channel's page with the channel.
    click(strip(CHAN_INPUT, 4)->btn_enter);
    EXPECT_EQ(log, std::vector<std::string>{"select 5 1,4"});
}

TEST_F(LayerPage, EnterWithoutTheChannelsPageKeepsTheLayerAndSaysSo)
{
    // Blanks the descriptors of every per-channel page so Enter has nowhere to go; TearDown's
    // restore brings them back.
    page_table t = page_table_snapshot();
    for (page_id id : {PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA})
        t[id] = page_desc{};
    page_table_restore(t);
    struct row { int layer, type, ch; };
    for (const row w : {row{0, CHAN_INPUT, 1}, row{1, CHAN_OUTPUT, 0}, row{1, CHAN_DCA, 0}, row{1, CHAN_FX, 0},
                        row{1, CHAN_OUTPUT, 8}}) {
        page_select_layer(w.layer);
        // Hiding the toast and clearing the log first means each row's checks see only this
        // click's effects.
        toast_hide();
        log.clear();
        click(strip(w.type, w.ch)->btn_enter);
        const std::string at = std::to_string(w.type) + "/" + std::to_string(w.ch);
        // Enter must leave everything in place: the layer page, its pager, its record, the page
        // manager and the home navigation group all stay on the same layer, nothing is logged and
        // a toast explains.
        EXPECT_TRUE(page_shown_is(PAGE_LAYER)) << at;
        EXPECT_EQ(view_visible_index(r->pager), w.layer) << at;
        EXPECT_EQ(r->current, w.layer) << at;
        EXPECT_EQ(page_current_layer(), w.layer) << at;
        EXPECT_EQ(radio_group_checked(home_page_record()->nav_group), home_page_record()->layer_btns[w.layer]) << at;
        EXPECT_TRUE(log.empty()) << at;
        EXPECT_TRUE(toast_visible()) << at;
    }
    // Leaves no toast on screen for later tests.
    toast_hide();
}

TEST_F(LayerPage, FaderDragWritesTheLevelKeepingTheFlagBits)
{
    // A level of 1200 with the top flag bit set, so the drag's write can be checked for keeping
    // that bit.
    param_set(app.store, param_id_of(CHAN_INPUT, 0, CODE_FADER), 0x8000 | 1200);
    channel_strip* s = strip(CHAN_INPUT, 0);
    fader* f = s->fader;
    const fader_geometry& g = f->geometry_px();
    // Presses on the knob: the slot's horizontal middle at the height the fader law gives 0 dB.
    const int x = (g.slot_x1 + g.slot_x2) / 2;
    const int y = fader_y_of(g, fader_pos_of(fader_law(), FADER_LAW_COUNT, 0.0f));
    QTest::mousePress(f, Qt::LeftButton, {}, QPoint(x, y));
    // Moving 60 px down lowers the level below 0 dB while the button is still held.
    QTest::mouseMove(f, QPoint(x, y + 60));
    const uint16_t written = get(CHAN_INPUT, 0, CODE_FADER);
    EXPECT_EQ(written & 0xC000, 0x8000);
    // The low 14 bits hold value_encode(15, level) of the knob's new level; the flag bits come
    // from the old word.
    EXPECT_EQ(written & 0x3FFF, value_encode(15, strip_get_fader(s)));
    EXPECT_LT(strip_get_fader(s), 0.0f);
    // While the knob is held, a level from the mixer waits.
    report(CHAN_INPUT, 0, CODE_FADER, 1200);
    // The report is held back while the knob is pressed, so the knob stays where the drag left it.
    EXPECT_NE(strip_get_fader(s), 0.0f);
    QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(x, y + 60));
    // On release the held report applies, and 1200 reads as 0 dB.
    EXPECT_EQ(strip_get_fader(s), 0.0f);
    EXPECT_EQ(s->value_label->text(), "0.0dB");
}

TEST_F(LayerPage, PanDragIsWrittenQuietlyAndTheEncoderStepsTheCheckedPan)
{
    channel_strip* s = strip(CHAN_INPUT, 6);
    std::vector<param_id> announced;
    // Records announcements instead of forwarding them, to prove the pan drag writes without
    // notifying.
    app.store.hooks.notify = [&](param_id id, uint16_t, bool) { announced.push_back(id); };
    const pan_track& t = s->pan->track();
    // Press at the track centre, drag to its left end and release there, all at y 15 inside the
    // pan widget.
    QTest::mousePress(s->pan, Qt::LeftButton, {}, QPoint(t.cx, 15));
    QTest::mouseMove(s->pan, QPoint(t.left, 15));
    QTest::mouseRelease(s->pan, Qt::LeftButton, {}, QPoint(t.left, 15));
    // The left end is full left, -100.
    EXPECT_EQ(get(CHAN_INPUT, 6, 7), value_encode(2, -100));
    EXPECT_TRUE(announced.empty());
    // The click checked the pan in the pan group.
    EXPECT_EQ(radio_group_checked(r->pan_group), s->pan);
    EXPECT_TRUE(s->pan->isChecked());
    app.store.hooks.notify = [](param_id id, uint16_t value, bool fd) {
        page_send(page_root(), page_msg::param_changed(id, value, fd), true);
    };
    // Encoder 2 steps the checked pan by one: -100 becomes -99 in the store and on the strip.
    page_send(page_root(), page_msg::encoder(2, 1), true);
    EXPECT_EQ(get(CHAN_INPUT, 6, 7), value_encode(2, -99));
    EXPECT_EQ(strip_get_pan(s), -99);
    page_send(page_root(), page_msg::encoder(1, 1), true);   // another encoder
    EXPECT_EQ(get(CHAN_INPUT, 6, 7), value_encode(2, -99));
    // The stereo inputs have no member in the group.
    EXPECT_EQ(std::count(r->pan_group->members.begin(), r->pan_group->members.end(), strip(CHAN_INPUT, 12)->pan), 0);
    // Selecting a layer deselects.
    page_select_layer(0);
    EXPECT_EQ(radio_group_checked(r->pan_group), nullptr);
    // With nothing checked the encoder writes nothing, so the pan stays at -99.
    page_send(page_root(), page_msg::encoder(2, 1), true);
    EXPECT_EQ(get(CHAN_INPUT, 6, 7), value_encode(2, -99));
}

TEST_F(LayerPage, MetersArePolledAndFallOnlyWhileTheLinkIsUp)
{
    const int id3 = meter_id_of(CHAN_INPUT, 3, nullptr);
    param_take_report(app.store, static_cast<param_id>(id3), 0x0E00);   // input 3 (high byte): 12 segments
    // Without a live link and a first full read, nothing is requested and the meter stays at zero
    // even though a word is stored.
    run_for(100);
    EXPECT_FALSE(app.store.read_set.is_pending(static_cast<size_t>(id3))) << "no request before the first full read";
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 0);

    link_up();
    // Once the link is up, within 50 ms every meter of the shown layer is requested.
    run_for(50);
    EXPECT_TRUE(app.store.read_set.is_pending(static_cast<size_t>(id3)));
    for (int n = 0; n <= 12; ++n)
        EXPECT_TRUE(app.store.read_set.is_pending(static_cast<size_t>(meter_id_of(CHAN_INPUT, n, nullptr))));
    EXPECT_FALSE(app.store.read_set.is_pending(static_cast<size_t>(meter_id_of(CHAN_OUTPUT, 0, nullptr))))
        << "only the strips of the shown layer";
    // Ten per segment: 12 segments show as 120 and 7 as 70.
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 120);
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 2), 0), 70);   // the low byte, 0 = 7 segments

    // From 12 segments to none: 5 per 20 ms tick.
    param_take_report(app.store, static_cast<param_id>(id3), 0x8080);
    // A meter falls by at most 5 per 20 ms tick, so 120 becomes 115 after one tick.
    run_for(20);
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 115);
    // 115 / 5 = 23 more ticks bring it to 0.
    run_for(23 * 20);
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 0);

    // Stereo strips: DIGI's right side from the high byte, main right from output 9.
    page_select_layer(1);
    param_take_report(app.store, static_cast<param_id>(meter_id_of(CHAN_INPUT, 24, nullptr)), 0x0E80);
    param_take_report(app.store, static_cast<param_id>(meter_id_of(CHAN_OUTPUT, 8, nullptr)), 0x800E);
    run_for(20);
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 24), 0), 0);
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 24), 1), 120);
    EXPECT_EQ(strip_get_meter(r->main_strip, 0), 120);
    EXPECT_EQ(strip_get_meter(r->main_strip, 1), 0);
    EXPECT_EQ(strip_get_meter(strip(CHAN_DCA, 0), 0), 0);   // DCAs have none

    // Leaving the page stops both timers.
    holder_select(home_page_record()->holder, PAGE_DCA);
    // Leaving the layer page stops both timers; with the read set cleared, 100 ms later nothing
    // new is requested.
    EXPECT_EQ(r->meter_request_timer, TIMER_NONE);
    EXPECT_EQ(r->meter_display_timer, TIMER_NONE);
    app.store.read_set.clear_all();
    run_for(100);
    EXPECT_FALSE(app.store.read_set.is_pending(static_cast<size_t>(meter_id_of(CHAN_INPUT, 24, nullptr))));
}

TEST_F(LayerPage, MetersFallToNothingWhenTheLinkGoesDownAndComeBackWithIt)
{
    const param_id id3 = static_cast<param_id>(meter_id_of(CHAN_INPUT, 3, nullptr));
    link_up();
    param_take_report(app.store, id3, 0x0E0E);   // inputs 3 and 4 at 12 segments
    run_for(20);
    ASSERT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 120);

    app.shell.link_alive = false;   // the stored word still says 12 segments
    run_for(20);
    // With the link down the meter decays from its displayed value at the same 5 per tick,
    // ignoring the stored word.
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 115);
    run_for(23 * 20);
    // After 24 ticks in all, every strip of layer 0 shows nothing.
    for (const channel_strip* s : r->layers[0].strips)
        EXPECT_EQ(strip_get_meter(s, 0), 0) << layer_strip_channel(s);
    app.store.read_set.clear_all();
    run_for(100);
    EXPECT_FALSE(app.store.read_set.is_pending(id3)) << "nothing asked of a dead link";

    app.shell.link_alive = true;
    run_for(20);
    // When the link returns the meter jumps back to the stored level within 20 ms; only falling is
    // gradual.
    EXPECT_EQ(strip_get_meter(strip(CHAN_INPUT, 3), 0), 120);
}

TEST_F(LayerPage, ArrowsStayVisibleOverWhiteAndDarkStrips)
{
    // The arrows must stand out on white and on the strips' dark background alike.
    for (const QColor bg : {QColor(Qt::white), qcolor565(0x3186)}) {
        QWidget back;
        back.setAutoFillBackground(true);
        QPalette pal = back.palette();
        pal.setColor(QPalette::Window, bg);
        back.setPalette(pal);
        back.resize(120, 120);
        // Each arrow is grabbed alone over a plain background and deleted before the next.
        for (const char* image : {"res/common/img_arrow_left.png", "res/common/img_arrow_right.png"}) {
            auto* arrow = new arrow_button(image, &back);
            arrow->move(20, 20);
            // grab() renders the background with the arrow on it, limited to the arrow's
            // rectangle.
            const QImage shot = back.grab(arrow->geometry()).toImage();
            int distinct = 0;   // pixels far from the background in brightness
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    distinct += std::abs(qGray(shot.pixel(x, y)) - qGray(bg.rgb())) >= 48;
            EXPECT_GE(distinct, 40) << image << " over " << bg.name().toStdString();
            delete arrow;
        }
    }
}

TEST_F(LayerPage, LinkMarksSitBetweenTheStripsOfLinkedPairs)
{
    // Collects the centres of marks visible within the page, so hidden marks don't count.
    auto shown_marks = [this] {
        std::vector<QPoint> centres;
        for (QWidget* m : r->layers[0].marks)
            if (m->isVisibleTo(r->page))
                centres.push_back(m->geometry().center());
        return centres;
    };
    param_set(app.store, ID_INPUT_LINK_MASK, 0x0002);   // inputs 2 and 3
    run_for(40);
    EXPECT_TRUE(shown_marks().empty()) << "laid out 50 ms later";
    // The tenth 10 ms step completes the 50 ms, and the mark appears.
    run_for(10);
    const QRect s2 = strip(CHAN_INPUT, 2)->geometry();
    ASSERT_EQ(shown_marks().size(), 1u);
    // The mark sits on the gap right of strip 2, within a pixel, at the strip's vertical centre.
    EXPECT_LE(std::abs(shown_marks()[0].x() - (s2.right() + 1)), 1);
    EXPECT_LE(std::abs(shown_marks()[0].y() - s2.center().y()), 1);

    param_set(app.store, ID_INPUT_LINK_MASK, 0x0003);   // and inputs 0 and 1
    run_for(50);
    EXPECT_EQ(shown_marks().size(), 2u);
    // A zero mask hides every mark.
    param_set(app.store, ID_INPUT_LINK_MASK, 0);
    run_for(50);
    EXPECT_TRUE(shown_marks().empty());
}

TEST_F(LayerPage, LinkedPartnerFaderFollows)
{
    // The store's link rule writes the partner too and announces both.
    param_set(app.store, ID_INPUT_LINK_MASK, 0x0002);
    channel_strip* s2 = strip(CHAN_INPUT, 2);
    const fader_geometry& g = s2->fader->geometry_px();
    const int x = (g.slot_x1 + g.slot_x2) / 2;
    const int y = fader_y_of(g, fader_pos_of(fader_law(), FADER_LAW_COUNT, strip_get_fader(s2)));
    QTest::mousePress(s2->fader, Qt::LeftButton, {}, QPoint(x, y));
    // Dragging 100 px up from the knob raises input 2's level, and the link rule copies it to
    // input 3.
    QTest::mouseMove(s2->fader, QPoint(x, y - 100));
    QTest::mouseRelease(s2->fader, Qt::LeftButton, {}, QPoint(x, y - 100));
    // The partner gets the same raw word, and its strip shows the same level and label.
    EXPECT_EQ(get(CHAN_INPUT, 3, CODE_FADER), get(CHAN_INPUT, 2, CODE_FADER));
    EXPECT_EQ(strip_get_fader(strip(CHAN_INPUT, 3)), strip_get_fader(s2));
    EXPECT_EQ(strip(CHAN_INPUT, 3)->value_label->text(), s2->value_label->text());
}

TEST_F(LayerPage, BurstsOfChangesCostOneDeferredRefresh)
{
    // The 10 ms run lets layer 1's own deferred refreshes finish before the counters are read.
    page_select_layer(1);
    run_for(10);
    // The record counts how many DCA and icon refreshes have run.
    const int dca_before = r->dca_refreshes, icons_before = r->icon_refreshes;
    param_set(app.store, param_id_of(CHAN_DCA, 0, 156), 0x0001);
    param_set(app.store, param_id_of(CHAN_DCA, 0, 157), 0x0100);   // slot 24: DIGI
    param_set(app.store, param_id_of(CHAN_DCA, 1, 158), 0x0010);   // main left: OUT "L"
    param_set(app.store, static_cast<param_id>(ID_CHAN_ICON + 28), 12);   // aux 1
    param_set(app.store, static_cast<param_id>(ID_CHAN_COLOUR + 28), 1);
    param_set(app.store, static_cast<param_id>(ID_CHAN_ICON + 29), 13);
    // Six writes in one instant have refreshed nothing yet; the work waits for a timer.
    EXPECT_EQ(r->dca_refreshes, dca_before);
    run_for(10);
    // One timer pass handles the whole burst: exactly one DCA refresh and one icon refresh.
    EXPECT_EQ(r->dca_refreshes, dca_before + 1);
    EXPECT_EQ(r->icon_refreshes, icons_before + 1);
    const routing_view& d0 = strip(CHAN_DCA, 0)->route_panel->view();
    EXPECT_TRUE(d0.in[0]);
    EXPECT_TRUE(d0.in[24]);
    EXPECT_TRUE(strip(CHAN_DCA, 1)->route_panel->view().out[8]);
    // The colour is read with the icon: the icon id announced the change.
    param_set(app.store, static_cast<param_id>(ID_CHAN_ICON + 28), 12);
    run_for(10);
    const strip_icon* icon = strip(CHAN_OUTPUT, 0)->chan_icon;
    // The aux 1 strip (output 0) takes icon 12's path, recoloured with colour 1 at opacity 204.
    EXPECT_EQ(icon->source().toStdString(), res_icon_path(12));
    EXPECT_EQ(icon->recolor(), chan_colour(1));
    EXPECT_EQ(icon->recolor_opa(), 204);
    // Output 1 shows the icon written to ID_CHAN_ICON + 29.
    EXPECT_EQ(strip(CHAN_OUTPUT, 1)->chan_icon->source().toStdString(), res_icon_path(13));
}

TEST_F(LayerPage, ArrowsFollowTheScrollAndALayerThatFitsHidesBoth)
{
    layer_scroll* v = view(0);
    ASSERT_GT(v->scroll_max(), 0) << "13 strips of 140 pixels are wider than the screen";
    EXPECT_FALSE(r->arrow_left->isVisible());
    EXPECT_TRUE(r->arrow_right->isVisible());
    // The right arrow sits flush with the 1280 px screen's last column, 1279.
    EXPECT_EQ(r->arrow_right->geometry().right(), 1279);
    // The arrows are centred vertically on the page; the left one is at the left edge.
    EXPECT_EQ(r->arrow_left->y(), (r->page->height() - r->arrow_left->height()) / 2);
    EXPECT_EQ(r->arrow_left->x(), 0);
    click(r->arrow_right);
    // Scrolling is animated, so the test waits in real time, up to 2 s, for the scroll to reach
    // its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->scroll_x() == v->scroll_max(); }, 2000));
    EXPECT_TRUE(r->arrow_left->isVisible());
    EXPECT_FALSE(r->arrow_right->isVisible());
    click(r->arrow_left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->scroll_x() == 0; }, 2000));
    EXPECT_FALSE(r->arrow_left->isVisible());

    // At 2000 px the layer fits: 13 strips of 140 px with 12 one-pixel gaps need 1832 px, so there
    // is no scroll range and both arrows hide.
    screen.resize(2000, 800);
    settle();
    EXPECT_EQ(v->scroll_max(), 0);
    EXPECT_FALSE(r->arrow_left->isVisible());
    EXPECT_FALSE(r->arrow_right->isVisible());
}

TEST_F(LayerPage, SwipingOnAStripScrollsTheLayer)
{
    layer_scroll* v = view(0);
    channel_strip* s = strip(CHAN_INPUT, 4);
    // The value label takes no press: the drag goes to the view. Positions
    // are on the viewport, which stays put while the strips move.
    QWidget* vp = v->viewport();
    // Maps the value label's centre into viewport coordinates, where all the mouse events are
    // sent.
    const QPoint at = s->mapTo(vp, s->value_label->geometry().center());
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseMove(vp, at + QPoint(-100, 0));
    QTest::mouseMove(vp, at + QPoint(-200, 3));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(-200, 3));
    // A 200 px swipe left scrolls exactly 200 px despite the 3 px vertical drift.
    EXPECT_EQ(v->scroll_x(), 200);
    EXPECT_TRUE(r->arrow_left->isVisible());
    // The fader under the swipe keeps its stored 0.
    EXPECT_EQ(get(CHAN_INPUT, 4, CODE_FADER), 0) << "nothing written";
}

TEST_F(LayerPage, ChannelNamesAndTheLayerKey)
{
    chan_name_hooks hooks;
    // Only slot 3 has a user name; every other slot gets an empty string.
    hooks.user_name = [](int slot) { return slot == 3 ? std::string("Vocal") : std::string(); };
    chan_names_connect(hooks);
    page_send(page_root(), page_msg::channel_name(3, "Vocal"), true);
    // After the name message the name label shows the user name while the badge keeps the default
    // name.
    EXPECT_EQ(strip(CHAN_INPUT, 3)->name_label->text(), "Vocal");
    EXPECT_EQ(strip(CHAN_INPUT, 3)->badge->text().toStdString(), chan_default_name(CHAN_INPUT, 3));

    // Shown: the key steps through the layers; elsewhere it comes back to the layer shown last.
    layer_page_layer_key();
    // With two layers the key goes from 0 to 1 and back to 0, and the page manager's layer
    // follows.
    EXPECT_EQ(r->current, 1);
    EXPECT_EQ(page_current_layer(), 1);
    layer_page_layer_key();
    EXPECT_EQ(r->current, 0);
    // With another page shown, the key brings the layer page back on layer 0, the one shown last,
    // without stepping.
    holder_select(home_page_record()->holder, PAGE_SETTING);
    layer_page_layer_key();
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    EXPECT_EQ(r->current, 0);
}

}  // namespace
