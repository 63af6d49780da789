/*
 * Covers the output channel page and its compressor sub page: the volume-link routing panel, the
 * writes made when a channel is opened, scrolling the tab row to band seven, the EQ reset, the
 * strip buttons and value boxes, the compressor's id requests and chart drag, and the headphone
 * volume popup's timing. Every store change passes through the `notify` hook, so `written` records
 * the order of writes, and `report` plays the mixer's side by acking and taking a value before it
 * is broadcast. Time moves only through `run_for`, which advances the manual clock and runs the
 * core's timers.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/protocol/defaults.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/outcomp_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/routing_panel.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/toggle_switch.h"
#include "app/ui/widgets/value_box.h"
#include "page_stand_in.h"

namespace {

// The real home, layer, output and output compressor pages on a 1280 x 800
// screen, logging stand-ins for the others, over a core with a manual clock
// whose store announces (and logs) its changes to the page tree.
struct OutputPage : ::testing::Test {
    // Taken when the fixture is constructed, before SetUp registers any page, so that TearDown can
    // put the table back and no registration carries over into the next test.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    std::vector<param_id> written;
    output_record* r = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, param_defaults());
        // Writes that bypass this hook leave `written` empty, which is how the compressor test
        // tells a quiet write from an announced one.
        app.store.hooks.notify = [this](param_id id, uint16_t value, bool from_device) {
            written.push_back(id);
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        links_connect(app.store);
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        page_register(output_page_desc());
        page_register(outcomp_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_INPUT, PAGE_EFX, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        // Whatever page_register_complete prints is captured and thrown away, so it does not
        // clutter the test output.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        // Opening a strip creates the page record, so `r` can only be read after `open(0)`.
        page_select_layer(1);
        open(0);
        r = output_page_record();
        ASSERT_NE(r, nullptr);
        // Setup's own writes and page log entries are cleared, so each test sees only what it
        // causes.
        written.clear();
        log.clear();
    }
    void TearDown() override
    {
        // The text edit and the headphone popup are closed before the page root is deleted.
        edit_text_cancel();
        headphone_popup_close();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
    }

    void settle() { QCoreApplication::processEvents(); }
    void open(int channel)
    {
        page_open_strip(CHAN_OUTPUT, channel);
        settle();
    }
    void run_for(uint32_t ms)
    {
        // Steps of 10 ms with the timers run after each step; a length that is not a multiple of
        // 10 rounds up. For example, 15 ms runs two steps and advances 20 ms.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // A negative `ch` means the channel of the open page, so this needs `r` to be set, which SetUp
    // ensures.
    param_id id(int code, int ch = -1) const { return param_id_of(CHAN_OUTPUT, ch < 0 ? r->channel : ch, code); }
    uint16_t get(int code) const { return param_get(app.store, id(code)); }
    void set(int code, uint16_t v) { param_set(app.store, id(code), v); }
    void report(param_id pid, uint16_t v)
    {
        // The mixer had confirmed what was written here before it reports.
        app.store.write_set.ack(pid);
        // The store takes the value first; only then is the page tree told, with `from_device`
        // true, just as a mixer report arrives.
        param_take_report(app.store, pid, v);
        page_send(page_root(), page_msg::param_changed(pid, v, true), true);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void click_line(int tab, int line)
    {
        option_box* b = r->tabs[static_cast<size_t>(tab)];
        // A click at the centre of the line's rectangle selects that line of the tab.
        const box_rect o = b->option_rect(line);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint((o.x1 + o.x2) / 2, (o.y1 + o.y2) / 2));
    }
    // Whether a tab lies wholly inside the scrolling row's view.
    bool tab_in_view(int t) const
    {
        const QWidget* b = r->tabs[static_cast<size_t>(t)];
        // The tab's origin is mapped into viewport coordinates; `contains` on a rectangle fails if
        // any part lies outside the view.
        const QRect in_view(b->mapTo(r->tab_scroll->viewport(), QPoint(0, 0)), b->size());
        return r->tab_scroll->viewport()->rect().contains(in_view);
    }
};

TEST_F(OutputPage, MainOutputShowsTheAuxOutputsOfItsVolumeLink)
{
    param_set(app.store, ID_AUX_VOLUME_LINK, 0b000101);   // aux 1 and aux 3
    // Channel 8 is the main output; opening it also queues a read of the link, checked below.
    open(8);
    ASSERT_NE(r->strip->route_panel, nullptr);
    EXPECT_TRUE(r->strip->routing_shown);
    const routing_view& v = r->strip->route_panel->view();
    EXPECT_TRUE(v.out[0]);
    EXPECT_FALSE(v.out[1]);
    EXPECT_TRUE(v.out[2]);
    EXPECT_TRUE(app.store.read_set.is_pending(ID_AUX_VOLUME_LINK));
    EXPECT_EQ(r->strip->meter_mode, 1) << "the main pair shows two meters";
    // The mixer changes the link: the panel follows; an aux output shows none.
    report(ID_AUX_VOLUME_LINK, 0b000010);
    EXPECT_TRUE(r->strip->route_panel->view().out[1]);
    EXPECT_FALSE(r->strip->route_panel->view().out[0]);
    // On aux output 3 the routing view is empty and the link control is hidden.
    open(3);
    EXPECT_EQ(r->strip->route_panel->view(), routing_view{});
    EXPECT_TRUE(r->aux_link->isHidden());
}

TEST_F(OutputPage, SelectAnnouncesTheChannelAndShowsItsValues)
{
    open(4);
    set(63, value_encode(39, 12.5));
    set(59, 0);
    set(60, 0);
    EXPECT_EQ(r->delay->value_text(), "12.5mS");
    EXPECT_TRUE(strip_get_mute(r->strip));
    set(104, value_encode(23, -6));   // band 7's gain
    EXPECT_EQ(r->tabs[OUT_TAB_BAND1 + 6]->option(1), "-6.0dB");
    EXPECT_EQ(eq_graph_get_band(r->graph, 6)->gain, -6.0);
    written.clear();
    // Opening the same channel again writes its 48 parameters, codes 58 to 105, in order, as the
    // first entries of `written`.
    open(4);
    ASSERT_GE(written.size(), 48u);
    for (int code = 58; code <= 105; ++code)
        EXPECT_EQ(written[static_cast<size_t>(code - 58)], id(code));
}

TEST_F(OutputPage, BandSevenIsReachedByScrolling)
{
    // At the start the row shows its first tabs: band seven is out of view, and only the right
    // arrow is visible.
    EXPECT_FALSE(tab_in_view(OUT_TAB_BAND1 + 6));
    EXPECT_TRUE(r->arrow_left->isHidden());
    EXPECT_FALSE(r->arrow_right->isHidden());
    click(r->arrow_right);
    // The scroll is waited for for up to 2000 ms; the right arrow hides once the end of the row is
    // reached.
    ASSERT_TRUE(QTest::qWaitFor([this] { return r->arrow_right->isHidden(); }, 2000));
    EXPECT_TRUE(tab_in_view(OUT_TAB_BAND1 + 6));
    EXPECT_FALSE(r->arrow_left->isHidden());
    // Band 7's gain line steps codes 80 + 4 × 6.
    set(104, value_encode(23, 0));
    click_line(OUT_TAB_BAND1 + 6, 1);
    click(r->pad->plus);
    EXPECT_GT(get(104), value_encode(23, 0));
    // The row is checked right after this call, with no wait, and is back at its first tab.
    output_scroll_tabs(*r, false, false);
    EXPECT_TRUE(r->arrow_left->isHidden());
    EXPECT_TRUE(tab_in_view(OUT_TAB_HPF));
}

TEST_F(OutputPage, ResetRestoresTheEqOnly)
{
    // Each code is moved 7 above its default; 61 and 63 lie outside the EQ and must keep their
    // raised values after the reset.
    for (int code : {61, 63, 72, 75, 80, 104})
        set(code, static_cast<uint16_t>(default_of(id(code)) + 7));
    set(59, 0);
    click(r->reset);
    for (int code : {72, 75, 80, 104})
        EXPECT_EQ(get(code), default_of(id(code))) << code;
    EXPECT_EQ(get(61), default_of(id(61)) + 7);
    EXPECT_EQ(get(63), default_of(id(63)) + 7);
    EXPECT_EQ(get(59), 0);
}

TEST_F(OutputPage, StripAndBoxes)
{
    set(60, 1);
    click(r->strip->btn_mute);
    EXPECT_EQ(get(60), 0);
    set(72, 1);
    click(r->bypass);
    EXPECT_EQ(get(72), 0);
    // Code 72 is 0 after the click, and the bypass box reads checked with it.
    EXPECT_TRUE(r->bypass->isChecked());
    set(63, value_encode(39, 1));
    click(r->delay);
    click(r->pad->plus);
    EXPECT_GT(get(63), value_encode(39, 1));
    // Phase is stepped, never typed.
    click(r->phase);
    // Passes either when no edit icon exists or when it is hidden.
    EXPECT_FALSE(edit_icon() && edit_icon()->isVisible());
    // No send overview is registered here: a notice, the holder stays hidden.
    click(r->sends);
    EXPECT_FALSE(sub_holder_shown(r->holder));
}

// The ASSERTs in `open_compressor` end only this helper on failure, not the calling test, as with
// any gtest fatal assertion in a function the test calls.
struct OutputCompressor : OutputPage {
    outcomp_record* c = nullptr;
    void open_compressor()
    {
        click(r->compressor);
        settle();
        c = outcomp_page_record();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(sub_holder_shown(r->holder));
        ASSERT_EQ(holder_current(r->holder)->id(), PAGE_OUTCOMP);
    }
};

// Output 3 (channel index 2) owns ids 1514 + 48 × 2 + code: its compressor
// codes 64–69 are ids 1674–1679.
TEST_F(OutputCompressor, OpeningRequestsTheOutputsCompressorIds)
{
    open(2);
    // Pending reads are cleared, so only the requests made by opening the compressor are counted.
    app.store.read_set = {};
    written.clear();
    open_compressor();
    for (param_id pid = 1674; pid <= 1679; ++pid) {
        EXPECT_TRUE(app.store.read_set.is_pending(pid)) << pid;
        EXPECT_NE(std::find(written.begin(), written.end(), pid), written.end()) << pid;
    }
    EXPECT_EQ(id(64), 1674);
    EXPECT_FALSE(app.store.read_set.is_pending(1673));
    // Neither of the neighbouring ids is requested, so the request covers the range exactly.
    EXPECT_FALSE(app.store.read_set.is_pending(1680));
}

TEST_F(OutputCompressor, MixerSwitchesTheCompressorOffAndTheSwitchWritesQuietly)
{
    open_compressor();
    // Reports switching on and then off: both the switch and the chart's active flag follow each
    // report.
    report(id(64), 1);
    EXPECT_TRUE(c->comp.on->isChecked());
    EXPECT_EQ(c->comp.chart->plot.active, 1);
    report(id(64), 0);
    EXPECT_FALSE(c->comp.on->isChecked());
    EXPECT_EQ(c->comp.chart->plot.active, 0);
    written.clear();
    // The switch sets code 64 to 1 without a notify, yet the chart is still redrawn as active.
    click(c->comp.on);
    EXPECT_EQ(get(64), 1);
    EXPECT_TRUE(written.empty()) << "a quiet write";
    EXPECT_EQ(c->comp.chart->plot.active, 1);
}

TEST_F(OutputCompressor, ChartDragAndRatioStepping)
{
    open_compressor();
    report(id(64), 1);
    set(65, value_encode(KIND_RATIO, 2));
    set(68, value_encode(KIND_COMP_THRESHOLD, -20));
    // The chart's end point is dragged up to 2 px above the threshold point.
    const dyn_point e = c->comp.chart->plot.p_end;
    written.clear();
    QTest::mousePress(c->comp.chart, Qt::LeftButton, {}, QPoint(e.x, e.y));
    QTest::mouseMove(c->comp.chart, QPoint(e.x, c->comp.chart->plot.p_thr.y - 2));
    QTest::mouseRelease(c->comp.chart, Qt::LeftButton, {}, QPoint(e.x, c->comp.chart->plot.p_thr.y - 2));
    // A single drag writes threshold code 68 first and then ratio code 65; the ratio comes to 20.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], id(68));
    EXPECT_EQ(written[1], id(65));
    EXPECT_EQ(get(65), value_encode(KIND_RATIO, 20));
    EXPECT_EQ(c->comp.ratio->value_text(), "1 : 20");

    // Computed before the edit: the value one step below the current ratio of 20.
    const uint16_t lower = step_value(param_values(app.store.values), id(65), -1, 0);
    click(c->comp.ratio);
    page_send(c->page, page_msg::encoder(EDIT_ENCODER, +1), false);
    EXPECT_EQ(get(65), lower) << "clockwise lowers the ratio";
    click(c->panel.close);
    EXPECT_FALSE(sub_holder_shown(r->holder));
    // Closing the panel leaves no parameter selected in the editor.
    EXPECT_EQ(c->edit->selected_id, -1);
}

TEST_F(OutputPage, HeadphonePopupStaysTwoSecondsAfterTheLastReport)
{
    report(ID_HEADPHONE_VOLUME, value_encode(16, -20));
    // Shown after a report, the popup has no plus button.
    headphone_popup_show();
    headphone_popup* p = headphone_popup_widget();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->label->text().toStdString(), "耳机音量: -20.0dB");
    EXPECT_TRUE(p->plus->isHidden());
    // 1500 ms into the first two seconds, then the second report; 1900 ms after it the popup is
    // still up, and at 2100 ms it is gone.
    run_for(1500);
    report(ID_HEADPHONE_VOLUME, value_encode(16, -10));
    headphone_popup_show();
    run_for(1900);
    EXPECT_TRUE(p->isVisible()) << "the second report restarts the two seconds";
    EXPECT_EQ(p->label->text().toStdString(), "耳机音量: -10.0dB");
    run_for(200);
    EXPECT_FALSE(p->isVisible());
}

TEST_F(OutputPage, HeadphonePopupOpenedByTheOperatorSteps)
{
    param_set(app.store, ID_HEADPHONE_VOLUME, value_encode(16, -30));
    EXPECT_EQ(r->headphone->label()->text().toStdString(), "耳机音量: -30.0dB");
    click(r->headphone);
    headphone_popup* p = headphone_popup_widget();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isVisible());
    ASSERT_FALSE(p->plus->isHidden());
    // The target is worked out before the click as the value one step up.
    const uint16_t up = step_value(param_values(app.store.values), ID_HEADPHONE_VOLUME, +1, 0);
    click(p->plus);
    EXPECT_EQ(param_get(app.store, ID_HEADPHONE_VOLUME), up);
    const std::string shown = "耳机音量: " + param_text(param_values(app.store.values), ID_HEADPHONE_VOLUME);
    EXPECT_EQ(p->label->text().toStdString(), shown);
    EXPECT_EQ(r->headphone->label()->text().toStdString(), shown) << "the page's button follows";
    // Held open: a report does not start the hiding.
    headphone_popup_show();
    run_for(3000);
    EXPECT_TRUE(p->isVisible());
    click(p->close);
    EXPECT_FALSE(p->isVisible());
}

}  // namespace
