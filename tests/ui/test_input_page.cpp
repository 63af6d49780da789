/*
 * Tests the input page: the channel strip, gain and send boxes, the EQ tabs and graph, the link,
 * reset and bypass buttons, the step pad and the typed entry. SetUp registers the real main, home,
 * layer and input pages and logging pages for the rest, optionally a logging dynamics page, and
 * opens input 0. The store's notify hook forwards each change to the root, so a control's own
 * write comes back as a param_changed. Tests use the helpers to set and read codes of the shown
 * channel, to send mixer reports, and to click boxes, tab lines and encoders, then check the
 * store, the widgets and the log.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/protocol/defaults.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/step_target.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/curves/chan_colour.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "page_stand_in.h"
#include "platform/desktop/native_edit.h"

namespace {

// The real home, layer and input pages under the root on a 1280 x 800
// screen, logging stand-ins for the other pages, over a core with a manual
// clock whose store announces its changes to the page tree.
struct InputPage : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    input_record* r = nullptr;
    // Read by SetUp; InputPageWithDynamics sets it in its constructor, which runs before SetUp.
    bool dynamics_page = false;   // a stand-in for the dynamics sub-page

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, param_defaults());
        // Unlike the dynamics fixture, changes are only forwarded, not recorded.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        links_connect(app.store);
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        page_register(input_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        if (dynamics_page)
            page_register(logging_stand_in(PAGE_IN_CHARTS, log));
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        page_select_layer(0);
        // The tests go on using r after later open() calls, so one input record serves each
        // channel opened.
        open(0);
        r = input_page_record();
        ASSERT_NE(r, nullptr);
        log.clear();
    }
    void TearDown() override
    {
        edit_text_cancel();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        // Tests may connect channel names or set the rename hook; both are cleared so nothing
        // points into a finished test.
        chan_names_connect({});
        page_rename_dialog_hook() = nullptr;
    }

    void settle() { QCoreApplication::processEvents(); }
    void open(int channel)
    {
        page_open_strip(CHAN_INPUT, channel);
        settle();
    }
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // A negative ch means the channel currently on the page, r->channel.
    param_id id(int code, int ch = -1) const { return param_id_of(CHAN_INPUT, ch < 0 ? r->channel : ch, code); }
    uint16_t get(int code, int ch = -1) const { return param_get(app.store, id(code, ch)); }
    void set(int code, uint16_t v, int ch = -1) { param_set(app.store, id(code, ch), v); }
    // A value reported by the mixer, announced as the engine does.
    void report(param_id pid, uint16_t v)
    {
        // The mixer had confirmed what was written here before it reports.
        app.store.write_set.ack(pid);
        param_take_report(app.store, pid, v);
        // The report is sent with the device flag set, as a change from the mixer.
        page_send(page_root(), page_msg::param_changed(pid, v, true), true);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Clicks line `line` of a tab (its mode).
    void click_line(int tab, int line)
    {
        option_box* b = r->tabs[static_cast<size_t>(tab)];
        // Clicks the centre of the line's rectangle, (x1 + x2) / 2 by (y1 + y2) / 2, so the option
        // box picks that line.
        const box_rect o = b->option_rect(line);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint((o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2));
    }
    void encoder(int index, int step) { page_send(r->page, page_msg::encoder(index, step), false); }
    // edit_icon() can be null before any icon exists, so it is tested before isVisible().
    bool icon_shown() const { return edit_icon() && edit_icon()->isVisible(); }
    std::string line(int tab, int n) const { return r->tabs[static_cast<size_t>(tab)]->option(n); }
};

TEST_F(InputPage, EnterOnTheLayerPageOpensTheChannelAndBackReturns)
{
    page_select_layer(0);
    layer_record* layer = layer_page_record();
    // Slot 3 on layer 0 is input 3, the channel the enter button should open.
    channel_strip* s = layer->strip_of_slot[3];
    ASSERT_TRUE(page_shown_is(PAGE_LAYER));
    click(s->btn_enter);
    EXPECT_TRUE(page_shown_is(PAGE_INPUT));
    EXPECT_EQ(r->channel, 3);
    EXPECT_EQ(r->strip->badge->text().toStdString(), chan_display_name(CHAN_INPUT, 3));
    // The link button names the pair by the numbers 3 and 4.
    EXPECT_EQ(r->link->label()->text().toStdString(), tr_format("链接%d&%d", 3, 4));
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    // Going back stops the meter request timer, so no polling runs for a page that is not shown.
    EXPECT_EQ(r->meter_request_timer, TIMER_NONE) << "leaving stops the meters";

    // Opened from the brief page, back leads there.
    page_return_target() = {RETURN_BRIEF, 0};
    open(5);
    page_return_target() = {};
    log.clear();
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
    EXPECT_EQ(log, std::vector<std::string>{"select 3 0,0"});

    // A target some opener left behind does not outlive "进入": back still
    // returns to the layer page.
    page_return_target() = {RETURN_BRIEF, 0};
    page_select_layer(0);
    click(s->btn_enter);
    ASSERT_TRUE(page_shown_is(PAGE_INPUT));
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    page_return_target() = {};
}

TEST_F(InputPage, SelectShowsTheChannelsValues)
{
    // With notify off, the writes below only fill the store; open(7) must then show them through
    // its select.
    app.store.hooks.notify = nullptr;   // stored while the page did not listen
    set(4, 32, 7);
    set(9, 0x8000 | 1100, 7);           // aux 1 at -10 dB with its P flag
    set(21, 1200, 7);
    set(5, 0, 7);
    set(32, 0, 7);
    set(34, 24, 7);                     // high-pass Linkwitz-Riley 24 dB
    set(35, 120, 7);
    set(43, 1000, 7);                   // band 2 at 1 kHz, +6 dB, Q 2
    set(44, value_encode(23, 6.0), 7);
    set(45, 200, 7);
    app.store.hooks.notify = [](param_id pid, uint16_t v, bool fd) {
        page_send(page_root(), page_msg::param_changed(pid, v, fd), true);
    };
    open(7);
    // The gain box shows the word as plain text and its bar at 53.
    EXPECT_EQ(r->gain->value_text(), "32");
    EXPECT_EQ(r->gain->bar(), 53);
    EXPECT_EQ(r->sends[SEND_AUX1]->value_text(), "-10.0dB");
    // The 0x8000 bit on the aux send shows as the P marker, while the text shows the level word
    // alone as -10.0dB.
    EXPECT_TRUE(r->sends[SEND_AUX1]->mark_visible());
    EXPECT_FALSE(r->sends[SEND_FX1]->mark_visible()) << "only aux sends have the P marker";
    EXPECT_EQ(r->sends[SEND_FX1]->value_text(), "0.0dB");
    EXPECT_TRUE(r->bypass->isChecked());
    EXPECT_EQ(line(TAB_HPF, 0), "120Hz");
    EXPECT_EQ(line(TAB_HPF, 1), filter_text(24).family);
    EXPECT_EQ(line(TAB_HPF, 2), "24dB");
    EXPECT_EQ(line(TAB_BAND1 + 1, 0), "1kHz");
    EXPECT_EQ(line(TAB_BAND1 + 1, 1), "6.0dB");
    EXPECT_EQ(line(TAB_BAND1 + 1, 2), "2.00");
    // The graph follows at its next recalculation.
    run_for(100);
    const eq_curve* b2 = eq_graph_get_band(r->graph, 1);
    EXPECT_EQ(b2->freq, 1000);
    EXPECT_EQ(b2->gain, 6);
    EXPECT_EQ(b2->q, 2);
    EXPECT_EQ(eq_graph_get_hpf(r->graph)->shape, 24u);
    EXPECT_EQ(eq_graph_get_hpf(r->graph)->freq, 120);
    EXPECT_GT(r->graph->plot.sum_y[static_cast<size_t>(r->graph->plot.column_of(1000))], r->graph->plot.zero_y);

    // Texts of the fixed controls.
    EXPECT_EQ(r->gain->title(), lang_lookup("前置增益"));
    EXPECT_EQ(r->sends[SEND_MAIN_L]->title(), lang_lookup("主输出(左)"));
    EXPECT_EQ(r->sends[SEND_FX1 + 1]->title(), chan_default_name(CHAN_FX, 1));
    EXPECT_EQ(r->sends[SEND_AUX1 + 2]->title(), chan_default_name(CHAN_OUTPUT, 2));
    EXPECT_EQ(r->strip->name_label->text().toStdString(), chan_default_name(CHAN_INPUT, 7));
}

TEST_F(InputPage, StereoLookOfTheFixedPairs)
{
    struct row {
        int ch;
        bool stereo;
    };
    // Channels 12 and 24 are stereo, 3 and 13 mono. Stereo strips get the green badge, two meters
    // in mode 1 and no phantom button, and the page hides the gain and link controls.
    for (const row& w : {row{12, true}, row{3, false}, row{24, true}, row{13, false}}) {
        open(w.ch);
        const std::string at = std::to_string(w.ch);
        EXPECT_EQ(r->strip->badge->background(), w.stereo ? PALETTE_GREEN : 0x8410) << at;
        EXPECT_EQ(r->strip->btn_phantom->isVisibleTo(r->strip), !w.stereo) << at;
        EXPECT_EQ(r->strip->meter_mode, w.stereo ? 1 : 0) << at;
        EXPECT_EQ(r->strip->meters[1] != nullptr, w.stereo) << at;
        EXPECT_EQ(r->strip->meters[0]->range_max(), 120) << at;
        EXPECT_EQ(r->gain->isVisibleTo(r->page), !w.stereo) << at;
        EXPECT_EQ(r->link->isVisibleTo(r->page), !w.stereo) << at;
    }
    // The strip keeps a 140 px width whichever kind was opened last.
    EXPECT_EQ(r->strip->width(), 140);
}

TEST_F(InputPage, PairMainRightBoxIsTheSecondChannelsSend)
{
    set(18, 1000, 13);
    // On the pair 12/13 the main-right box shows channel 13's code 18: word 1000 reads -20.0dB, a
    // report of 1100 reads -10.0dB, and channel 12's own code 18 is not shown.
    open(12);
    EXPECT_EQ(r->sends[SEND_MAIN_R]->value_text(), "-20.0dB");
    report(id(18, 13), 1100);
    EXPECT_EQ(r->sends[SEND_MAIN_R]->value_text(), "-10.0dB");
    report(id(18, 12), 1200);   // the first channel's own word is not shown
    EXPECT_EQ(r->sends[SEND_MAIN_R]->value_text(), "-10.0dB");

    click(r->sends[SEND_MAIN_R]);
    // Selecting the box selects channel 13's id, so the encoder steps that word and channel 12's
    // stays 0.
    EXPECT_EQ(r->edit->selected_id, id(18, 13));
    encoder(EDIT_ENCODER, 1);
    EXPECT_GT(get(18, 13), 1100);
    EXPECT_EQ(get(18, 12), 0) << "the pair's rule keeps main right on the second channel";
    EXPECT_EQ(r->sends[SEND_MAIN_R]->value_text(), value_text(16, get(18, 13)));
}

TEST_F(InputPage, TabModesChooseTheCodeAltFlagAndIcon)
{
    struct row {
        int tab, line;
        int code;
        int alt;
        bool icon;
    };
    for (const row& w : {row{TAB_HPF, 0, 35, 0, true}, row{TAB_HPF, 1, 34, 0, false}, row{TAB_HPF, 2, 34, 1, false},
                         row{TAB_LPF, 0, 37, 0, true}, row{TAB_LPF, 2, 36, 1, false},
                         row{TAB_BAND1, 1, 40, 0, true}, row{TAB_BAND1 + 3, 2, 53, 0, true}}) {
        click_line(w.tab, w.line);
        const std::string at = std::to_string(w.tab) + "/" + std::to_string(w.line);
        EXPECT_EQ(r->edit->checked(), r->tabs[static_cast<size_t>(w.tab)]) << at;
        EXPECT_EQ(r->edit->selected_id, id(w.code)) << at;
        EXPECT_EQ(r->edit->alt, w.alt) << at;
        EXPECT_EQ(icon_shown(), w.icon) << at;
    }
    // The high-pass slope steps between 12 and 24 dB.
    set(34, 8);
    click_line(TAB_HPF, 2);
    encoder(EDIT_ENCODER, 1);
    EXPECT_EQ(get(34), 20);
    EXPECT_EQ(line(TAB_HPF, 2), "24dB");
    run_for(100);
    EXPECT_EQ(eq_graph_get_hpf(r->graph)->shape, 20u);
    // A band tab with no line chosen steps nothing.
    option_box_set_selected(r->tabs[TAB_BAND1 + 2], -1);
    QTest::mouseClick(r->tabs[TAB_BAND1 + 2], Qt::LeftButton, {}, QPoint(r->tabs[TAB_BAND1 + 2]->width() / 2, 8));
    EXPECT_EQ(r->edit->selected_id, -1);
    EXPECT_FALSE(icon_shown());
    // The phase box has no typed value.
    click(r->phase);
    EXPECT_EQ(r->edit->selected_id, id(5));
    EXPECT_FALSE(icon_shown());
}

TEST_F(InputPage, OnlyEncoderTwoStepsTheSelection)
{
    set(4, 20);
    click(r->gain);
    // Encoders 0 and 1 are ignored; only EDIT_ENCODER steps the selection, by one per detent in
    // each direction.
    encoder(0, 1);
    encoder(1, 1);
    EXPECT_EQ(get(4), 20);
    encoder(EDIT_ENCODER, 1);
    EXPECT_EQ(get(4), 21);
    encoder(EDIT_ENCODER, -1);
    EXPECT_EQ(get(4), 20);
    EXPECT_EQ(r->gain->value_text(), "20");
    // Nothing selected: nothing steps.
    r->edit->deselect();
    encoder(EDIT_ENCODER, 1);
    EXPECT_EQ(get(4), 20);
}

TEST_F(InputPage, PlusMinusAndTheirLongPressRepeat)
{
    set(4, 20);
    click(r->gain);
    click(r->pad->plus);
    EXPECT_EQ(get(4), 21);
    click(r->pad->minus);
    EXPECT_EQ(get(4), 20);

    // Holding plus: the first 400 ms step nothing, the next 300 ms repeat three times (20 to 23),
    // and the release adds no click.
    QTest::mousePress(r->pad->plus, Qt::LeftButton);
    run_for(400);
    EXPECT_EQ(get(4), 20) << "the long press itself steps nothing";
    run_for(300);
    EXPECT_EQ(get(4), 23);
    QTest::mouseRelease(r->pad->plus, Qt::LeftButton);
    run_for(300);
    EXPECT_EQ(get(4), 23) << "no click after a long press";
}

TEST_F(InputPage, DragHandleStepsPerDragStepAndKeepsTheRest)
{
    set(4, 20);
    click(r->gain);
    // The gain box sets a drag step of 5 px per value step.
    ASSERT_EQ(r->edit->drag_step, 5);
    drag_handle* h = r->pad->handle;
    const QPoint start(h->width() / 2, h->height() / 2);
    QTest::mousePress(h, Qt::LeftButton, {}, start);
    EXPECT_TRUE(h->lit());
    // 37 px up makes 7 whole steps of 5 (35 px), giving 27; at 39 px it is still 7, and at 40 px
    // the 2 px left over make step 8 (28).
    QTest::mouseMove(h, start - QPoint(0, 37));
    EXPECT_EQ(get(4), 27) << "37 pixels up: 7 steps";
    QTest::mouseMove(h, start - QPoint(0, 39));
    EXPECT_EQ(get(4), 27);
    QTest::mouseMove(h, start - QPoint(0, 40));
    EXPECT_EQ(get(4), 28) << "the 2 pixels left over count";
    // Moving back to 30 px gives 6 steps, 26, so a drag is measured from its start, not from the
    // last move.
    QTest::mouseMove(h, start - QPoint(0, 30));
    EXPECT_EQ(get(4), 26);
    QTest::mouseRelease(h, Qt::LeftButton, {}, start - QPoint(0, 30));
    EXPECT_FALSE(h->lit());

    // A drag cut short by leaving the page is forgotten.
    QTest::mousePress(h, Qt::LeftButton, {}, start);
    // Leaving and reopening the page while the handle is held drops the drag; a later move without
    // a new press changes nothing.
    page_select_layer(0);
    open(0);
    EXPECT_FALSE(h->lit());
    click(r->gain);
    QTest::mouseMove(h, start - QPoint(0, 50));
    EXPECT_EQ(get(4), 26);
}

TEST_F(InputPage, LinkCopiesEverythingButThePanAndUnlinkRecentres)
{
    // Input 4 and input 5 form the pair; code 7 is the pan, given its own values on each channel
    // so the copy can be told apart.
    open(4);
    set(7, value_encode(2, -30));
    for (int code = 0; code < 58; ++code)
        if (code != 7)
            set(code, static_cast<uint16_t>(code * 3 + 1));
    const uint16_t pan5 = value_encode(2, 40);
    set(7, pan5, 5);
    ASSERT_FALSE(chan_linked(app.store, CHAN_INPUT, 4));
    click(r->link);
    for (int code = 0; code < 58; ++code) {
        if (code != 7) {
            EXPECT_EQ(get(code, 5), code * 3 + 1) << code;
        }
    }
    // Linking copies every other code from 4 to 5 and sets the pans of 4 and 5 to 0 and 200.
    EXPECT_EQ(get(7, 4), 0);
    EXPECT_EQ(get(7, 5), 200);
    EXPECT_TRUE(chan_linked(app.store, CHAN_INPUT, 4));
    EXPECT_TRUE(r->link->isChecked());

    click(r->link);
    EXPECT_FALSE(chan_linked(app.store, CHAN_INPUT, 4));
    // Unlinking sets both pans to 100.
    EXPECT_EQ(get(7, 4), 100);
    EXPECT_EQ(get(7, 5), 100);
    EXPECT_FALSE(r->link->isChecked());
    // A mask report with bit 2 set lights the link button of channel 4 again.
    report(ID_INPUT_LINK_MASK, 1 << 2);
    EXPECT_TRUE(r->link->isChecked());
}

TEST_F(InputPage, ResetRestoresTheEqOnly)
{
    for (int code = 0; code < 58; ++code)
        set(code, static_cast<uint16_t>(default_of(id(code)) ^ 0x15));
    click(r->reset);
    for (int code = 0; code < 58; ++code) {
        if (code == 30)
            continue;   // no parameter
        // Reset restores codes 32 and above and leaves the lower codes changed; code 30 is
        // skipped.
        if (code >= 32) {
            EXPECT_EQ(get(code), default_of(id(code))) << code;
        } else {
            EXPECT_NE(get(code), default_of(id(code))) << code;
        }
    }
}

TEST_F(InputPage, BypassAndStripActions)
{
    set(32, 1);
    // Bypass is inverted: word 0 shows the button checked.
    click(r->bypass);
    EXPECT_EQ(get(32), 0);
    EXPECT_TRUE(r->bypass->isChecked());
    click(r->bypass);
    EXPECT_EQ(get(32), 1);
    EXPECT_FALSE(r->bypass->isChecked());

    set(6, 1);
    // The mute button turns code 6 from 1 to 0, which strip_get_mute reports as muted.
    click(r->strip->btn_mute);
    EXPECT_EQ(get(6), 0);
    EXPECT_TRUE(strip_get_mute(r->strip));
    click(r->strip->btn_phantom);
    EXPECT_EQ(get(1), 1);
    click(r->strip->btn_solo);
    EXPECT_TRUE(solo_active(get(19)));
    log.clear();
    // Enter on the input page's own strip keeps the page and logs nothing.
    click(r->strip->btn_enter);
    EXPECT_TRUE(page_shown_is(PAGE_INPUT));
    EXPECT_TRUE(log.empty());
    report(id(8), 1100);
    // A fader report of 1100 moves the strip's fader to -10 dB.
    EXPECT_EQ(strip_get_fader(r->strip), -10.0f);
}

TEST_F(InputPage, GraphDragWritesTheBandAndSelectsItsTab)
{
    // The graph needs one recalculation before its handle positions exist.
    run_for(100);
    eq_graph* g = r->graph;
    const eq_curve* b2 = eq_graph_get_band(g, 1);
    int x, y;
    g->plot.handle_centre(*b2, &x, &y);
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseMove(g, QPoint(x + 60, y - 30));
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(x + 60, y - 30));
    double f, gain;
    // drag_target repeats the graph's own mapping of the end point, giving the frequency and gain
    // the store should hold for codes 43 and 44.
    g->plot.drag_target(*b2, x + 60, y - 30, &f, &gain);
    EXPECT_EQ(get(43), value_encode(22, f));
    EXPECT_EQ(get(44), value_encode(23, gain));
    EXPECT_GT(gain, 0);
    EXPECT_EQ(r->edit->checked(), r->tabs[TAB_BAND1 + 1]);
    EXPECT_EQ(option_box_get_selected(r->tabs[TAB_BAND1 + 1]), 0);
    EXPECT_EQ(r->edit->selected_id, id(43));
    // The curve takes the stored (rounded) value back.
    EXPECT_EQ(b2->freq, param_value(param_values(app.store.values), id(43)));

    // The high-pass handle dragged to the far left is off.
    set(35, 100);
    ASSERT_EQ(line(TAB_HPF, 0), "100Hz");
    const eq_curve* hp = eq_graph_get_hpf(g);
    g->plot.handle_centre(*hp, &x, &y);
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseMove(g, QPoint(0, y));
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(0, y));
    // Dragged to x 0, the high-pass frequency goes to its lowest word, the one value_encode gives
    // for 19.6, which the tab shows as OFF.
    EXPECT_EQ(get(35), value_encode(20, 19.6));
    EXPECT_EQ(line(TAB_HPF, 0), "OFF");
    EXPECT_EQ(r->edit->checked(), r->tabs[TAB_HPF]);
}

// The wheel over a control, as the wheel's filter delivers it.
TEST_F(InputPage, TheWheelStepsTheValueBoxOrTheEqHandleUnderThePointer)
{
    run_for(100);
    set(4, 20);
    // The pan is selected first, so the check shows the wheel moves the selection to the gain box
    // it stepped.
    click(r->strip->pan);   // another control selected first
    EXPECT_EQ(step_deliver(r->gain, QPoint(5, 5), +1), step_route::taken);
    EXPECT_EQ(get(4), 21);
    EXPECT_EQ(r->edit->checked(), r->gain) << "the box stepped is the one selected";

    // Band 2's handle: its gain, its tab selected on the gain line.
    eq_graph* g = r->graph;
    const eq_curve* b2 = eq_graph_get_band(g, 1);
    int x, y;
    g->plot.handle_centre(*b2, &x, &y);
    const uint16_t want = step_value(param_values(app.store.values), id(44), +1, 0);
    EXPECT_EQ(step_deliver(g, QPoint(x, y), +1), step_route::taken);
    EXPECT_EQ(get(44), want);
    EXPECT_EQ(r->edit->checked(), r->tabs[TAB_BAND1 + 1]);
    EXPECT_EQ(option_box_get_selected(r->tabs[TAB_BAND1 + 1]), 1);
    // The high-pass handle: its frequency.
    const eq_curve* hp = eq_graph_get_hpf(g);
    g->plot.handle_centre(*hp, &x, &y);
    // Over the high-pass handle it steps the frequency, here downward.
    const uint16_t hp_want = step_value(param_values(app.store.values), id(35), -1, 0);
    EXPECT_EQ(step_deliver(g, QPoint(x, y), -1), step_route::taken);
    EXPECT_EQ(get(35), hp_want);
    // Away from every handle the graph is empty space.
    EXPECT_EQ(step_deliver(g, QPoint(1, 1), +1), step_route::encoder);
}

TEST_F(InputPage, MixerChangesMoveTheGraphAndTheTabs)
{
    run_for(100);
    report(id(40), value_encode(23, -7.5));
    EXPECT_EQ(line(TAB_BAND1, 1), "-7.5dB");
    const eq_curve* b1 = eq_graph_get_band(r->graph, 0);
    EXPECT_EQ(b1->gain, -7.5);
    int x, y;
    r->graph->plot.handle_centre(*b1, &x, &y);
    // The band handle sits height_of(-7.5) above plot_bottom(), so its y follows the reported
    // gain.
    EXPECT_EQ(y, r->graph->plot.plot_bottom() - r->graph->plot.height_of(-7.5));

    // A Q or frequency of 0 from the mixer is limited to its kind's range.
    report(id(41), 0);
    report(id(39), 0);
    // A reported Q of 0 is limited to 0.6 and a frequency of 0 to 19.7.
    EXPECT_EQ(b1->q, 0.6);
    EXPECT_EQ(b1->freq, 19.7);
    run_for(100);
    // After the next recalculation no response value reaches EQ_RESP_MIN and every summed y stays
    // between -1000 and 1000.
    for (int16_t v : b1->resp)
        ASSERT_GT(v, EQ_RESP_MIN);
    for (int16_t y2 : r->graph->plot.sum_y)
        ASSERT_TRUE(y2 > -1000 && y2 < 1000);
    // Band 4 (codes 55-57) has no tab and no curve.
    report(id(56), value_encode(23, 9));
    // The report on code 56 leaves the band count at 4.
    EXPECT_EQ(eq_graph_band_count(r->graph), 4);
    // Another channel's values change nothing here.
    report(id(40, 9), value_encode(23, 3));
    EXPECT_EQ(line(TAB_BAND1, 1), "-7.5dB");
}

TEST_F(InputPage, TypedValuesAndTheChannelName)
{
    click(r->gain);
    ASSERT_TRUE(icon_shown());
    QTest::mouseClick(edit_icon(), Qt::LeftButton);
    ASSERT_TRUE(edit_text_open());
    // The entry opens prefilled with the bare text of the current value.
    EXPECT_EQ(edit_text_box()->get_text(64), param_text_bare(param_values(app.store.values), id(4)));
    edit_text_box()->setText("42");
    edit_text_commit();
    EXPECT_EQ(get(4), 42);

    // A click on the badge opens a name entry; a name is shown and sent to the engine, while an
    // empty name brings back the default.
    click(r->strip->badge);
    ASSERT_TRUE(edit_text_open());
    edit_text_box()->setText("Kick");
    edit_text_commit();
    EXPECT_EQ(r->strip->badge->text(), "Kick");
    EXPECT_EQ(link_channel_name(app.engine, 0), "Kick");
    click(r->strip->badge);
    edit_text_box()->setText("");
    edit_text_commit();
    EXPECT_EQ(r->strip->badge->text().toStdString(), chan_default_name(CHAN_INPUT, 0));

    // A channel_name message for input 0 renames the badge; one for input 1 is ignored here.
    page_send(page_root(), page_msg::channel_name(0, "Snare"), true);
    EXPECT_EQ(r->strip->badge->text(), "Snare");
    page_send(page_root(), page_msg::channel_name(1, "Other"), true);
    EXPECT_EQ(r->strip->badge->text(), "Snare");
}

TEST_F(InputPage, LongPressOnAnAuxSendTogglesItsPFlag)
{
    set(10, 1000);
    // Holding an aux send for 400 ms toggles its 0x8000 flag; the low word 1000 stays.
    QTest::mousePress(r->sends[SEND_AUX1 + 1], Qt::LeftButton);
    run_for(400);
    QTest::mouseRelease(r->sends[SEND_AUX1 + 1], Qt::LeftButton);
    EXPECT_EQ(get(10), 0x8000 | 1000);
    EXPECT_TRUE(r->sends[SEND_AUX1 + 1]->mark_visible());
    // A short click only selects it.
    click(r->sends[SEND_AUX1 + 1]);
    EXPECT_EQ(get(10), 0x8000 | 1000);
    EXPECT_EQ(r->edit->selected_id, id(10));
}

TEST_F(InputPage, MetersOfChannelTwelveReadTwoWords)
{
    open(12);
    const param_id w12 = static_cast<param_id>(meter_id_of(CHAN_INPUT, 12, nullptr));
    const param_id w14 = static_cast<param_id>(meter_id_of(CHAN_INPUT, 14, nullptr));
    param_take_report(app.store, w12, 0x8000);   // 12 (low byte): 0, 7 segments; 13: -128
    param_take_report(app.store, w14, 0x0EF0);   // 14: -16; 15: 14, 12 segments
    run_for(100);
    // Before the link is alive and the first full read has finished, no meter word is queued and
    // the meters read 0.
    EXPECT_FALSE(app.store.read_set.is_pending(w12)) << "no polling before the first full read";
    EXPECT_EQ(strip_get_meter(r->strip, 0), 0);
    app.shell.link_alive = true;
    app.store.read_finished = true;
    run_for(50);
    // Channel 12 reads both words, its own and channel 14's, once polling starts.
    EXPECT_TRUE(app.store.read_set.is_pending(w12));
    EXPECT_TRUE(app.store.read_set.is_pending(w14));
    EXPECT_EQ(strip_get_meter(r->strip, 0), 70);
    EXPECT_EQ(strip_get_meter(r->strip, 1), 120);
}

TEST_F(InputPage, DynamicsAndRenameButtons)
{
    // Without the dynamics page or the dialog: the holder stays hidden, and
    // a short notice says why nothing opened.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(r->dynamics), static_cast<QAbstractButton*>(r->rename)}) {
        toast_hide();
        click(b);
        EXPECT_FALSE(sub_holder_shown(r->holder));
        EXPECT_TRUE(page_shown_is(PAGE_INPUT));
        EXPECT_TRUE(toast_visible());
    }
    toast_hide();
    int renamed = -1;
    // The hook records type * 100 + channel, so the 100 below means type 1 and channel 0.
    page_rename_dialog_hook() = [&](int type, int ch) { renamed = type * 100 + ch; };
    click(r->rename);
    EXPECT_EQ(renamed, 100);
    EXPECT_FALSE(toast_visible());
}

// A registered dynamics page is prepared on select and shown by the button.
struct InputPageWithDynamics : InputPage {
    // Set here so SetUp, which runs after the constructor, registers the logging dynamics page.
    InputPageWithDynamics() { dynamics_page = true; }
};

TEST_F(InputPageWithDynamics, HolderShowsTheSubPage)
{
    // Opening input 2 already sends the sub-page a select, page 11 with 1,2, while the holder
    // stays hidden.
    open(2);
    EXPECT_FALSE(sub_holder_shown(r->holder));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "select 11 1,2");
    log.clear();
    toast_hide();
    // The button shows the holder with PAGE_IN_CHARTS and sends the same select once more.
    click(r->dynamics);
    EXPECT_TRUE(sub_holder_shown(r->holder));
    EXPECT_FALSE(toast_visible());
    EXPECT_EQ(log, std::vector<std::string>{"select 11 1,2"});
    EXPECT_EQ(holder_current(r->holder)->id(), PAGE_IN_CHARTS);
}

}  // namespace
