/*
 * Tests the dynamics page that shows the gate and compressor charts of one input inside the input
 * page's sub-holder. The fixture fills a store with defaults; its notify hook records each
 * announced id in written and forwards a param_changed to the root, so writes from the page's own
 * controls come back to it as well. The real main, home, layer, input and dynamics pages are
 * registered and the rest are logging pages. SetUp opens the strip of input index 2 and clicks the
 * dynamics button. Tests then set codes in the store and check the widgets, or click, drag and
 * step the widgets and check the store and the order of writes.
 */
#include <gtest/gtest.h>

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
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/in_charts_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/toggle_switch.h"
#include "app/ui/widgets/value_box.h"
#include "page_stand_in.h"

namespace {

// The input page of input 3 with its real dynamics page opened by the
// "噪声门／限幅" button, on a 1280 x 800 screen over a core with a manual
// clock whose store announces its changes to the page tree and logs them.
struct InChartsPage : ::testing::Test {
    // Restored in TearDown, so the registrations made here do not leak into other tests.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    std::vector<param_id> written;   // ids announced, in order
    input_record* in = nullptr;
    in_charts_record* r = nullptr;
    // Zero-based index of the channel under test; the helpers use it unless given another channel.
    static constexpr int CH = 2;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, param_defaults());
        // Each store change is recorded, then sent to the root with the device flag as given.
        app.store.hooks.notify = [this](param_id id, uint16_t value, bool from_device) {
            written.push_back(id);
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        links_connect(app.store);
        ui_init(&screen, &screen, clock);
        // Pages reach the store through the core set here; TearDown clears it again.
        ui_set_core(&app);
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        page_register(input_page_desc());
        page_register(in_charts_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        // The layer is selected before the strip is opened, and settle() lets queued events run so
        // the input page is up before its record is read.
        page_select_layer(0);
        page_open_strip(CHAN_INPUT, CH);
        settle();
        in = input_page_record();
        ASSERT_NE(in, nullptr);
        // The dynamics button opens this page in the input page's sub-holder; the asserts check
        // that both the holder and the page are visible.
        QTest::mouseClick(in->dynamics, Qt::LeftButton);
        settle();
        r = in_charts_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(sub_holder_shown(in->holder));
        ASSERT_TRUE(r->page->isVisible());
        // Opening the page announces codes, so the list is cleared and each test sees only its own
        // writes.
        written.clear();
    }
    void TearDown() override
    {
        // Closes any text entry still open before the widgets it could refer to are destroyed.
        edit_text_cancel();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
    }

    void settle() { QCoreApplication::processEvents(); }
    void run_for(uint32_t ms)
    {
        // Steps of 10 ms, so run_for(100) runs the timers 10 times.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    // Static so it can build ids for other channels too, as the neighbouring-channel checks do.
    static param_id id(int code, int ch = CH) { return param_id_of(CHAN_INPUT, ch, code); }
    uint16_t get(int code) const { return param_get(app.store, id(code)); }
    void set(int code, uint16_t v, int ch = CH) { param_set(app.store, id(code, ch), v); }
    // Encoder messages go straight to the dynamics page rather than to the root; the index says
    // which encoder turned.
    void encoder(int step) { page_send(r->page, page_msg::encoder(EDIT_ENCODER, step), false); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

TEST_F(InChartsPage, ShowsTheChannelsGateAndCompressor)
{
    set(2, 1);
    set(3, 50);                                   // gate threshold −50 dB
    set(25, 0);                                   // compressor off
    set(26, value_encode(KIND_RATIO, 4));
    set(29, value_encode(KIND_COMP_THRESHOLD, -32.5));
    // The switch, the chart's active flag, the box text and the chart's own value are all checked,
    // so each view of a code is covered.
    EXPECT_TRUE(r->gate_on->isChecked());
    EXPECT_EQ(r->gate_chart->plot.active, 1);
    EXPECT_EQ(r->gate_threshold->value_text(), "-50dB");
    EXPECT_EQ(gate_chart_get_threshold(r->gate_chart), -50.0f);
    EXPECT_FALSE(r->comp.on->isChecked());
    EXPECT_EQ(r->comp.chart->plot.active, 0);
    EXPECT_EQ(r->comp.ratio->value_text(), "1 : 4");
    EXPECT_EQ(comp_chart_get_ratio(r->comp.chart), 4.0);
    EXPECT_EQ(r->comp.threshold->value_text(), "-32.5dB");
    EXPECT_EQ(comp_chart_get_threshold(r->comp.chart), -32.5);
    EXPECT_EQ(r->gate_title->text().toStdString(), "噪声门");
    EXPECT_EQ(r->comp.title->text().toStdString(), "限幅");

    // Another input's values leave the page alone.
    set(26, value_encode(KIND_RATIO, 10), CH + 1);
    set(3, 20, CH - 1);
    EXPECT_EQ(r->comp.ratio->value_text(), "1 : 4");
    EXPECT_EQ(r->gate_threshold->value_text(), "-50dB");

    // Select announces the gate and compressor codes 2, 3, 25–31 of the channel.
    written.clear();
    // A select makes the page announce its nine codes; since notify records every id, written
    // shows them in announce order: 2, 3, then 25 to 31.
    page_send(r->page, page_msg::select(CHAN_INPUT, CH), true);
    const std::vector<param_id> expect{id(2), id(3), id(25), id(26), id(27), id(28), id(29), id(30), id(31)};
    EXPECT_EQ(written, expect);
}

// A ratio word out of range from the mixer is limited before the chart
// divides by it.
TEST_F(InChartsPage, RatioWordOutOfRangeStaysInTheChart)
{
    const param_id rid = id(26);
    // param_take_report stores the word as a mixer report, and the change is sent to the root by
    // hand as the engine would announce it.
    param_take_report(app.store, rid, 0);
    page_send(page_root(), page_msg::param_changed(rid, 0, true), true);
    // A word of 0 gives a ratio of 1.0.
    EXPECT_EQ(comp_chart_get_ratio(r->comp.chart), 1.0);
    param_take_report(app.store, rid, 0xFFFF);
    page_send(page_root(), page_msg::param_changed(rid, 0xFFFF, true), true);
    const dyn_plot& p = r->comp.chart->plot;
    // Even at 0xFFFF the ratio stays within DYN_RATIO_MAX, and the curve's end point stays between
    // the plot top (plot_y) and plot_bottom().
    EXPECT_LE(comp_chart_get_ratio(r->comp.chart), DYN_RATIO_MAX);
    EXPECT_GE(p.p_end.y, p.plot_y);
    EXPECT_LE(p.p_end.y, p.plot_bottom());
}

TEST_F(InChartsPage, StepsTheSelectedBoxRatioReversed)
{
    set(3, 50);
    // Clicking a box selects it for the pad; plus turns 50 into 49, that is from -50 dB to -49 dB.
    click(r->gate_threshold);
    click(r->pad->plus);
    EXPECT_EQ(get(3), 49) << "up: one dB less negative";
    click(r->pad->minus);
    EXPECT_EQ(get(3), 50);

    // Clockwise on the ratio lowers it by one detent of the ratio table.
    set(26, value_encode(KIND_RATIO, 4));
    click(r->comp.ratio);
    const param_values v(app.store.values);
    // step_value with direction -1 gives the word one detent lower, computed before the encoder
    // moves anything, so clockwise (+1) is checked against it.
    const uint16_t lower = step_value(v, id(26), -1, 0);
    ASSERT_LT(lower, get(26));
    encoder(+1);
    EXPECT_EQ(get(26), lower);
    // Other encoders do nothing.
    page_send(r->page, page_msg::encoder(0, 1), false);
    EXPECT_EQ(get(26), lower);

    // Attack steps the usual way.
    const uint16_t attack = get(27), next = step_value(v, id(27), +1, 0);
    ASSERT_GT(next, attack);
    click(r->comp.attack);
    encoder(+1);
    EXPECT_EQ(get(27), next);
}

TEST_F(InChartsPage, SwitchesToggleTheSections)
{
    set(2, 0);
    click(r->gate_on);
    EXPECT_EQ(get(2), 1);
    EXPECT_TRUE(r->gate_on->isChecked());
    EXPECT_EQ(r->gate_chart->plot.active, 1);
    click(r->gate_on);
    EXPECT_EQ(get(2), 0);
    EXPECT_EQ(r->gate_chart->plot.active, 0);
    set(25, 1);
    click(r->comp.on);
    EXPECT_EQ(get(25), 0);
    EXPECT_FALSE(r->comp.on->isChecked());
}

TEST_F(InChartsPage, CompressorDragWritesThresholdThenRatio)
{
    set(25, 1);
    set(29, value_encode(KIND_COMP_THRESHOLD, -20));
    set(26, value_encode(KIND_RATIO, 2));
    dyn_chart* c = r->comp.chart;
    const dyn_point t = c->plot.p_thr;
    written.clear();
    // Press, move and release at pixel positions taken from the threshold point, moving it 40 px
    // to the left.
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(t.x, t.y));
    QTest::mouseMove(c, QPoint(t.x - 40, t.y));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(t.x - 40, t.y));
    ASSERT_GE(written.size(), 2u);
    // The threshold (code 29) is written before the ratio (code 26), and the ratio keeps its
    // encoded 2 although it is written again.
    EXPECT_EQ(written[0], id(29));
    EXPECT_EQ(written[1], id(26));
    // Moved from -20 dB, the threshold ends below -25 dB, and the stored word decodes to within
    // 0.05 dB of the chart's value.
    EXPECT_LT(value_decode(KIND_COMP_THRESHOLD, get(29)), -25);
    EXPECT_NEAR(value_decode(KIND_COMP_THRESHOLD, get(29)), comp_chart_get_threshold(c), 0.05);
    EXPECT_EQ(get(26), value_encode(KIND_RATIO, 2));
    EXPECT_EQ(r->comp.threshold->value_text(), param_text(param_values(app.store.values), id(29)));

    // Switched off: a drag writes nothing.
    set(25, 0);
    written.clear();
    const dyn_point e = c->plot.p_end;
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(e.x, e.y));
    QTest::mouseMove(c, QPoint(e.x, e.y - 30));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(e.x, e.y - 30));
    EXPECT_TRUE(written.empty());
}

TEST_F(InChartsPage, GateDragWritesTheThresholdAndKeepsTheEnvelope)
{
    set(2, 1);
    set(3, 40);
    dyn_chart* g = r->gate_chart;
    // p2 is the threshold point the drag starts from.
    const dyn_point t = g->plot.p2;
    written.clear();
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(t.x, t.y));
    // The pointer goes 300 px to the left and down to the plot bottom, past the scale's end.
    QTest::mouseMove(g, QPoint(t.x - 300, g->plot.plot_bottom()));   // far left, bottom
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(t.x - 300, g->plot.plot_bottom()));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), id(3));
    // The threshold is limited to -120 dB, the lowest the gate takes here.
    EXPECT_EQ(get(3), value_encode(KIND_GATE_THRESHOLD, -120));
    // After the drag the chart's hold and attack are back at GATE_SHOWN_HOLD and
    // GATE_SHOWN_ATTACK.
    EXPECT_EQ(g->plot.hold, GATE_SHOWN_HOLD) << "the envelope is re-applied";
    EXPECT_EQ(g->plot.attack, GATE_SHOWN_ATTACK);
}

TEST_F(InChartsPage, CloseHidesTheHolderAndDeselects)
{
    // Selecting the release box gives a selected id of 0 or more, so the close step has a
    // selection to clear.
    click(r->comp.release);
    EXPECT_GE(r->edit->selected_id, 0);
    click(r->panel.close);
    EXPECT_FALSE(sub_holder_shown(in->holder));
    EXPECT_EQ(r->edit->selected_id, -1);
    // Closing hides only the sub-holder; the input page stays shown.
    EXPECT_TRUE(page_shown_is(PAGE_INPUT));
}

// The markers follow the channel's meter byte while the link is up.
TEST_F(InChartsPage, LevelMarkerFollowsTheMeter)
{
    int byte = 0;
    // meter_id_of returns the word holding the channel's meter and writes the byte within it to
    // the out parameter; byte 0 is the low byte that takes the report below.
    const param_id w = static_cast<param_id>(meter_id_of(CHAN_INPUT, CH, &byte));
    ASSERT_EQ(byte, 0);
    param_take_report(app.store, w, 0x00F6);   // −10 dB on input 3
    run_for(100);
    // Meters are polled only once the link is alive and the store's first full read has finished;
    // before that neither chart shows a marker.
    EXPECT_FALSE(r->comp.chart->plot.level_shown) << "no marker before the first full read";
    app.shell.link_alive = true;
    app.store.read_finished = true;
    run_for(50);
    // After the two flags are set, 50 ms is enough for the word to be queued for reading and for
    // both charts to show -10.
    EXPECT_TRUE(app.store.read_set.is_pending(w));
    EXPECT_TRUE(r->comp.chart->plot.level_shown);
    EXPECT_EQ(r->comp.chart->plot.level, -10);
    EXPECT_EQ(r->gate_chart->plot.level, -10);
    // Closed: the timer ends by itself.
    click(r->panel.close);
    run_for(100);
    param_take_report(app.store, w, 0x00EC);
    run_for(100);
    EXPECT_EQ(r->comp.chart->plot.level, -10);
}

}  // namespace
