/*
 * Tests eq_graph against a manual clock. The fixture advances time in 10 ms ticks and runs due
 * timers and Qt events after each tick, so recalculations and paints can be counted exactly. SetUp
 * builds a graph with four flat bands, a high-pass and a low-pass curve, and records every event
 * the graph reports through its callback. It then lets 100 ms pass so the initial drawing is done
 * before a test starts. Tests change curves, drive the mouse, or grab the painted image and read
 * pixels at points computed from the plot's own geometry.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "app/util/clock.h"
#include "app/util/core_timers.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/eq_graph.h"

namespace {

struct EqGraph : ::testing::Test {
    manual_clock clock;
    timer_list timers;
    QWidget window;
    eq_graph* g = nullptr;
    // Each reported event, with its code and the curve it concerns, in arrival order.
    std::vector<std::pair<int, eq_curve*>> events;

    void SetUp() override
    {
        timers_init(timers, clock);
        window.resize(600, 300);
        g = eq_graph_create(&window, timers);
        g->setGeometry(10, 10, 560, 260);
        eq_graph_set_event_cb(
            g, [](eq_graph*, int code, eq_curve* c, void* user) {
                static_cast<EqGraph*>(user)->events.push_back({code, c});
            },
            this);
        // Four bands at 0 dB gain and Q 1, each frequency about 4.47 times the previous one.
        for (double f : {50.0, 223.6, 1000.0, 4472.1})
            eq_graph_add_band(g, f, 0, 1);
        eq_graph_add_hpf(g, 23, 8);
        eq_graph_add_lpf(g, 16000, 9);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        run_for(100);
        settle();
    }
    void settle() { QCoreApplication::processEvents(); }
    // Works in whole 10 ms ticks, so ms is rounded up: run_for(5) runs one tick and run_for(15)
    // runs two.
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(timers);
            settle();
        }
    }
};

TEST_F(EqGraph, CreationDefaults)
{
    eq_graph* fresh = eq_graph_create(&window, timers);
    EXPECT_EQ(fresh->size(), QSize(304, 140));
    EXPECT_EQ(fresh->curve_color, PALETTE_RED);
    EXPECT_EQ(fresh->fill_opa, 102);
    EXPECT_EQ(eq_graph_band_count(fresh), 0);
    EXPECT_EQ(eq_graph_get_hpf(fresh), nullptr);
    EXPECT_EQ(eq_graph_add_band(fresh, 100, 0, 1), 1);
    EXPECT_EQ(eq_graph_add_hpf(fresh, 30, 8), 0);
    // A second high-pass is refused with -1.
    EXPECT_EQ(eq_graph_add_hpf(fresh, 30, 8), -1);
    EXPECT_EQ(eq_graph_add_lpf(fresh, 9000, 9), 1);
    // After adding one band, index 1 yields null.
    EXPECT_EQ(eq_graph_get_band(fresh, 1), nullptr);
}

TEST_F(EqGraph, ChangesWithinOneHundredMillisecondsCostOneRecalculationAndOneRedraw)
{
    // Lets any earlier scheduled work finish so the counts below start from a quiet graph.
    run_for(200);
    const int recalcs = g->plot.recalc_count, paints = g->paint_count;
    // A recalculation now; then four more changes inside the next 100 ms.
    eq_curve_set_gain(*eq_graph_get_band(g, 0), 3);
    // The first change after a quiet period is recalculated and painted within one tick.
    run_for(10);
    ASSERT_EQ(g->plot.recalc_count, recalcs + 1);
    const int paints_after_first = g->paint_count;
    EXPECT_EQ(paints_after_first, paints + 1);
    eq_curve_set_gain(*eq_graph_get_band(g, 1), -3);
    run_for(20);
    eq_curve_set_freq(*eq_graph_get_band(g, 2), 2000);
    eq_curve_set_q(*eq_graph_get_band(g, 2), 4);
    run_for(20);
    eq_curve_set_shape(*eq_graph_get_hpf(g), 24);
    run_for(40);
    // At this point 90 ms have passed since the first recalculation, and the four later changes
    // are still held back. The next 20 ms crosses the 100 ms mark and applies them in one
    // recalculation and one paint.
    EXPECT_EQ(g->plot.recalc_count, recalcs + 1);
    EXPECT_EQ(g->paint_count, paints_after_first);
    run_for(20);
    EXPECT_EQ(g->plot.recalc_count, recalcs + 2);
    EXPECT_EQ(g->paint_count, paints_after_first + 1);
    // Nothing further runs once the held changes are applied.
    run_for(300);
    EXPECT_EQ(g->plot.recalc_count, recalcs + 2);
    EXPECT_EQ(g->paint_count, paints_after_first + 1);
}

TEST_F(EqGraph, PressDragAndReleaseReportToThePage)
{
    eq_curve* b = eq_graph_get_band(g, 2);
    const eq_rect h = g->plot.handle_rect(*b);
    // A press 16 px to the right of the handle's rectangle, at its vertical middle, still grabs
    // the band.
    const QPoint grab(h.x2 + 16, (h.y1 + h.y2) / 2);   // in the grab margin
    QTest::mousePress(g, Qt::LeftButton, {}, grab);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, EQ_EVENT_PRESSED);
    EXPECT_EQ(events[0].second, b);
    // Moving left and up raises the gain and lowers the frequency below the band's 1000 Hz start.
    QTest::mouseMove(g, grab + QPoint(-40, -20));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, EQ_EVENT_CHANGED);
    EXPECT_GT(b->gain, 0);
    EXPECT_LT(b->freq, 1000);
    QTest::mouseRelease(g, Qt::LeftButton, {}, grab + QPoint(-40, -20));
    EXPECT_EQ(g->plot.selected, nullptr);
    // After release, moving the mouse reports nothing more.
    QTest::mouseMove(g, grab);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(EqGraph, DrawsTheGridCurveAndHandles)
{
    // Everything flat: the curve lies on the 0 dB line.
    eq_curve_set_freq(*eq_graph_get_hpf(g), 19.6);
    eq_curve_set_freq(*eq_graph_get_lpf(g), 20001);
    run_for(200);
    const QImage img = g->grab().toImage();
    const eq_plot& p = g->plot;
    // zero_y is counted up from the plot's bottom; subtracting it gives the widget row of the 0 dB
    // line.
    const int zero = p.plot_bottom() - p.zero_y;
    const int x = p.plot_x + p.column_of(100) + 2;   // away from handles and grid lines
    EXPECT_EQ(img.pixelColor(x, zero), qcolor565(PALETTE_RED));
    EXPECT_EQ(img.pixelColor(x, p.plot_y - 1), qcolor565(EQ_GRID_FRAME)) << "the top frame line";
    EXPECT_EQ(img.pixelColor(x, p.plot_y + 5), QColor(Qt::black));
    // The selected band's handle turns green.
    eq_curve* b = eq_graph_get_band(g, 3);
    int cx, cy;
    p.handle_centre(*b, &cx, &cy);
    // Sampled half a label height up and to the left of the handle centre, so the check looks at
    // the handle's colour rather than the curve through its centre.
    const QColor before = g->grab().toImage().pixelColor(cx - p.label_h / 2, cy - p.label_h / 2);
    QTest::mousePress(g, Qt::LeftButton, {}, QPoint(cx, cy));
    settle();
    const QColor during = g->grab().toImage().pixelColor(cx - p.label_h / 2, cy - p.label_h / 2);
    EXPECT_NE(before, during);
    EXPECT_GT(during.green(), during.red());
    QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(cx, cy));
}

}  // namespace
