#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/curves/dyn_plot.h"
#include "app/util/clock.h"
#include "app/util/core_timers.h"

namespace {

// Both charts at their creation size, 320 × 240, in a font that measures
// the labels 24 (or 32 for the gate's "8888") × 16 pixels.
struct DynPlot : ::testing::Test {
    manual_clock clock;
    timer_list timers;
    int changes = 0, redraws = 0;

    void SetUp() override { timers_init(timers, clock); }

    std::unique_ptr<dyn_plot> comp()
    {
        auto p = std::make_unique<dyn_plot>(DYN_COMP, &timers, comp_input_grid(), comp_output_grid());
        wire(*p);
        p->layout(320, 240, 24, 16);
        return p;
    }
    std::unique_ptr<dyn_plot> gate()
    {
        auto p = std::make_unique<dyn_plot>(DYN_GATE, &timers, std::span<const dyn_grid_entry>{}, gate_level_grid());
        wire(*p);
        p->layout(320, 240, 32, 16);
        return p;
    }
    void wire(dyn_plot& p)
    {
        p.on_changed = [this] { ++changes; };
        p.on_redraw = [this] { ++redraws; };
    }
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(timers);
        }
    }
};

// Compressor plot: x = 24 + 4 + 2 = 30, y = 2 + 8 = 10, 280 × 212, made
// square by moving 34 pixels right: (64, 10) 212 × 212, bottom at 222.
TEST_F(DynPlot, CompressorLayoutIsSquareWithGridOffsets)
{
    auto c = comp();
    EXPECT_EQ(c->plot_x, 64);
    EXPECT_EQ(c->plot_y, 10);
    EXPECT_EQ(c->plot_w, 212);
    EXPECT_EQ(c->plot_h, 212);
    EXPECT_EQ(c->sq_left, 34);
    EXPECT_EQ(c->sq_right, 34);
    EXPECT_EQ(c->sq_top, 0);
    // −80 … 10 over 212 pixels: −20 at round(212 × 60 / 90) = 141.
    EXPECT_EQ(c->x_grid[0].offset, 0);
    EXPECT_EQ(c->x_grid[6].offset, 141);
    EXPECT_EQ(c->x_grid[9].offset, 212);
    EXPECT_EQ(c->y_grid[1].offset, 24);   // −70: 212 × 10 / 90 = 23.6
}

// The transfer curve's points, worked out by hand: on equal −80 … 10 axes
// the 1:1 line's height is its pixel column, so with t = 212 (thr + 80) / 90
// the threshold point is (64 + round t, 222 − round t) and the end point
// (276, 222 − round((212 − t) / ratio + t)).
TEST_F(DynPlot, CompressorPointsForThresholdAndRatio)
{
    struct row {
        double threshold, ratio;
        dyn_point thr, end;
    };
    const row rows[] = {
        {-20, 2, {205, 81}, {276, 45}},     // t = 141.33: end 222 − round(176.67)
        {-20, 1, {205, 81}, {276, 10}},     // one straight diagonal
        {-40, 4, {158, 128}, {276, 98}},    // t = 94.22: end 222 − round(123.67)
        {0, 20, {252, 34}, {276, 32}},      // t = 188.44: end 222 − round(189.62)
        {-80, 3, {64, 222}, {276, 151}},    // t = 0: end 222 − round(70.67)
    };
    auto c = comp();
    for (const row& r : rows) {
        c->set_threshold(r.threshold);
        c->set_ratio(r.ratio);
        EXPECT_EQ(c->p_start, (dyn_point{64, 222})) << r.threshold << " " << r.ratio;
        EXPECT_EQ(c->p_thr, r.thr) << r.threshold << " " << r.ratio;
        EXPECT_EQ(c->p_end, r.end) << r.threshold << " " << r.ratio;
    }
    // Ratio 2 from −20: the end lies 15 dB of output-axis pixels above the
    // threshold point.
    c->set_threshold(-20);
    c->set_ratio(2);
    EXPECT_NEAR(c->p_thr.y - c->p_end.y, c->py(15) - c->py(0), 1.0);
}

// A ratio or threshold word out of range never divides by zero nor draws
// outside the plot; what is not a number is ignored.
TEST_F(DynPlot, SettersLimitOutsideValues)
{
    auto c = comp();
    c->set_ratio(0);
    EXPECT_EQ(c->ratio, 1.0);
    EXPECT_EQ(c->p_end, (dyn_point{276, 10}));
    c->set_ratio(-3);
    EXPECT_EQ(c->ratio, 1.0);
    c->set_ratio(1e9);
    EXPECT_EQ(c->ratio, 20.0);
    c->set_ratio(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c->ratio, 20.0);
    c->set_threshold(-900);
    EXPECT_EQ(c->threshold, -80);
    c->set_threshold(std::numeric_limits<double>::infinity());
    EXPECT_EQ(c->threshold, 10);
    for (const dyn_point& p : {c->p_start, c->p_thr, c->p_end}) {
        EXPECT_GE(p.x, c->plot_x);
        EXPECT_LE(p.x, c->plot_x + c->plot_w);
        EXPECT_GE(p.y, c->plot_y);
        EXPECT_LE(p.y, c->plot_bottom());
    }
    auto g = gate();
    g->set_threshold(-1000);
    EXPECT_EQ(g->threshold, -120);
    g->set_hold(-5);
    EXPECT_EQ(g->hold, 0);
}

TEST_F(DynPlot, UnusableGridsFallBackToTheDefaults)
{
    const dyn_grid_entry flat[] = {{-10, "a", 0}, {-10, "b", 0}};
    dyn_plot c(DYN_COMP, &timers, flat, {});
    EXPECT_EQ(c.x_min, -80);
    EXPECT_EQ(c.x_max, 20);
    EXPECT_EQ(c.y_grid.size(), 6u);
    dyn_plot g(DYN_GATE, &timers);
    ASSERT_EQ(g.y_grid.size(), 9u);
    ASSERT_EQ(g.x_grid.size(), 9u);
    EXPECT_EQ(g.x_grid[1].value, 625);   // 1 × 5000 / 8
    EXPECT_EQ(g.x_grid[8].value, 5000);
    EXPECT_EQ(g.threshold, -40);
    // A chart squeezed to nothing keeps a one-pixel plot.
    c.layout(3, 3, 24, 16);
    EXPECT_EQ(c.plot_w, 1);
    EXPECT_EQ(c.plot_h, 1);
}

TEST_F(DynPlot, RatioHandleDragLimits)
{
    auto c = comp();
    c->pointer_press(c->p_end.x + 3, c->p_end.y - 3);
    ASSERT_EQ(c->drag_handle, 2);
    // Just above the threshold point: 71 pixels across one pixel up, 20 at most.
    c->pointer_drag(c->p_end.x, c->p_thr.y - 1);
    EXPECT_EQ(c->ratio, 20.0);
    EXPECT_EQ(changes, 1);
    // Below the threshold point counts as one pixel above it.
    c->pointer_drag(c->p_end.x, c->plot_bottom());
    EXPECT_EQ(c->ratio, 20.0);
    EXPECT_EQ(changes, 1);
    // Far up (past the top): 71 across 70 up, 1.0.
    c->pointer_drag(c->p_end.x, -500);
    EXPECT_EQ(c->ratio, 1.0);
    EXPECT_EQ(changes, 2);
    // A quarter of the way: trunc(10 × 71 / 20) / 10 = 3.5.
    c->pointer_drag(c->p_end.x, c->p_thr.y - 20);
    EXPECT_EQ(c->ratio, 3.5);
    c->pointer_release();
    EXPECT_EQ(c->drag_handle, 0);
}

TEST_F(DynPlot, ThresholdHandleDragStoresOnlyNewTenths)
{
    auto c = comp();
    c->pointer_press(c->p_thr.x, c->p_thr.y);
    ASSERT_EQ(c->drag_handle, 1);   // "T" is tested before "R"
    c->pointer_drag(c->plot_x + 53, 0);     // −80 + 53 × 90 / 212 = −57.5
    EXPECT_NEAR(c->threshold, -57.5, 1e-9);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c->p_thr.x, c->plot_x + 53);
    c->pointer_drag(c->plot_x + 53, 100);   // same column: nothing new
    EXPECT_EQ(changes, 1);
    c->pointer_drag(10000, 0);              // limited to the plot's right edge
    EXPECT_EQ(c->threshold, 10);
    // A press away from both handles grabs nothing.
    c->pointer_release();
    c->pointer_press(c->plot_x + 5, c->plot_y + 5);
    EXPECT_EQ(c->drag_handle, 0);
}

TEST_F(DynPlot, InactiveChartIgnoresDrags)
{
    auto c = comp();
    c->set_active(false);
    const dyn_point thr = c->p_thr;
    c->pointer_press(thr.x, thr.y);
    EXPECT_EQ(c->drag_handle, 0);
    c->pointer_drag(thr.x + 40, thr.y);
    EXPECT_EQ(c->threshold, -20);
    EXPECT_EQ(changes, 0);
    // Switched off mid-drag: the rest of the drag is ignored too.
    c->set_active(true);
    c->pointer_press(thr.x, thr.y);
    c->set_active(false);
    c->pointer_drag(thr.x + 40, thr.y);
    EXPECT_EQ(c->threshold, -20);
}

// Gate plot: x = 32 + 4 + 2 = 38, y = 10, bottom margin 8 (unlabelled time
// axis): 272 × 220, squared to (64, 10) 220 × 220, bottom 230; time axis
// 0 … 5000 in 7 entries, level axis −120 … 0.
TEST_F(DynPlot, GatePointsOfThePageSettings)
{
    auto g = gate();
    EXPECT_EQ(g->plot_x, 64);
    EXPECT_EQ(g->plot_w, 220);
    EXPECT_EQ(g->plot_h, 220);
    ASSERT_EQ(g->x_grid.size(), 7u);
    EXPECT_EQ(g->x_grid[1].value, 833);
    g->set_attack(80);
    g->set_hold(2300);
    g->set_release(1400);
    EXPECT_EQ(g->p0, (dyn_point{64, 230}));
    // attack: trunc(220 × 800 / 5000) = 35; threshold −40: trunc(220 × 80 / 120) = 146.
    EXPECT_EQ(g->p1, (dyn_point{99, 84}));
    // hold from the value at column 99 (795.45): trunc(220 × 3095.45 / 5000) = 136.
    EXPECT_EQ(g->p2, (dyn_point{200, 84}));
    // release: 136 + trunc(220 × 1400 / 5000) = 197.
    EXPECT_EQ(g->p3, (dyn_point{261, 230}));
}

TEST_F(DynPlot, GateDrags)
{
    auto g = gate();
    g->set_hold(2300);
    // "T" to the far left: the hold is at least 2; the threshold follows the height.
    g->pointer_press(g->p2.x, g->p2.y);
    ASSERT_EQ(g->drag_handle, 1);
    g->pointer_drag(-100, g->plot_y + 55);   // a quarter down: −30 dB
    EXPECT_EQ(g->hold, 2);
    EXPECT_DOUBLE_EQ(g->threshold, -30);
    EXPECT_EQ(changes, 1);
    // With the hold at 2 the handles overlap and "T" wins a press on "D".
    g->pointer_press(g->p1.x, g->p1.y);
    EXPECT_EQ(g->drag_handle, 1);
    g->pointer_release();
    // "D": the attack is a tenth of the time at the pointer.
    g->set_hold(2300);
    g->pointer_press(g->p1.x, g->p1.y);
    ASSERT_EQ(g->drag_handle, 2);
    g->pointer_drag(g->plot_x + 44, g->plot_bottom() + 50);   // 1000 ms, the bottom: −120 dB
    EXPECT_DOUBLE_EQ(g->attack, 100);
    EXPECT_DOUBLE_EQ(g->threshold, -120);
    EXPECT_EQ(g->p1.x, g->plot_x + 44);
}

// A drag asks for a redraw at most once per 100 ms; setters repaint at once.
TEST_F(DynPlot, DragRedrawsAreCoalesced)
{
    auto c = comp();
    c->pointer_press(c->p_thr.x, c->p_thr.y);
    redraws = 0;
    for (int i = 1; i <= 30; ++i) {
        c->pointer_drag(c->p_thr.x + 1, c->p_thr.y);
        run_for(10);
    }
    // 300 ms of drag at a move every 10 ms: three redraws, no more.
    EXPECT_EQ(c->redraw_count, 3);
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(changes, 30);
    run_for(200);
    EXPECT_EQ(c->redraw_count, 3);
    c->pointer_release();
    c->set_ratio(4);
    EXPECT_EQ(redraws, 5);   // release and the setter: at once
}

// The level marker rides on the transfer curve and redraws only when its
// pixel moves, coalesced like a drag.
TEST_F(DynPlot, LevelMarkerOnTheCurve)
{
    auto c = comp();   // threshold −20, ratio 2
    EXPECT_FALSE(c->level_shown);
    c->set_level(-50);   // below the threshold: on the 1:1 line
    EXPECT_TRUE(c->level_shown);
    EXPECT_EQ(c->p_level, (dyn_point{64 + 71, 222 - 71}));   // round(212 × 30 / 90) = 71
    c->set_level(10);    // the right end: the end point
    EXPECT_EQ(c->p_level, c->p_end);
    c->set_level(99);    // past the axis: limited to it
    EXPECT_EQ(c->p_level, c->p_end);
    run_for(100);
    EXPECT_EQ(c->redraw_count, 1);
    for (int i = 0; i < 10; ++i) {   // the same pixel again and again
        c->set_level(10);
        run_for(50);
    }
    EXPECT_EQ(c->redraw_count, 1);
    c->hide_level();
    run_for(100);
    EXPECT_EQ(c->redraw_count, 2);
    EXPECT_FALSE(c->level_shown);

    auto g = gate();
    g->set_level(-60);
    EXPECT_EQ(g->p_level.y, 230 - 110);
}

}  // namespace
