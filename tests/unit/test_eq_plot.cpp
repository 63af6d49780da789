/*
 * Tests for eq_plot and eq_raster. eq_plot lays out a log-frequency by dB plot, holds band,
 * high-pass and low-pass curves, recalculates their summed response on a timer, and turns presses
 * and drags on curve handles into changes and events. eq_raster draws column heights into an
 * RGB565 canvas. In the fixture a manual clock drives a timer_list, so run_for fires due timers
 * after each 10 ms step. layout has to run before plot coordinates, grids and the point table mean
 * anything. add_page_curves builds the page's four bands and both pass filters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/util/clock.h"
#include "app/util/core_timers.h"
#include "app/curves/eq_plot.h"
#include "app/curves/eq_raster.h"

namespace {

// A 304 × 140 graph whose font measures "888" as 24 × 16 pixels: plot at
// (30, 10), 264 × 112 pixels, 0 dB 56 pixels above the bottom.
struct EqPlot : ::testing::Test {
    manual_clock clock;
    timer_list timers;
    std::unique_ptr<eq_plot> g;
    // Each (event code, curve) pair from event_cb, in order.
    std::vector<std::pair<int, eq_curve*>> events;

    void SetUp() override
    {
        timers_init(timers, clock);
        g = std::make_unique<eq_plot>(&timers);
        g->event_cb = [this](int code, eq_curve* c) { events.push_back({code, c}); };
        g->layout(304, 140, 24, 16);
    }
    // A length that is not a multiple of 10 is rounded up to the next step, so timers fire at most
    // 10 ms late.
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(timers);
        }
    }
    // The page's usual curves.
    void add_page_curves()
    {
        for (double f : {50.0, 223.6, 1000.0, 4472.0})
            g->add_band(f, 0, 1);
        g->add_hpf(23, 8);
        g->add_lpf(16000, 9);
    }
};

// Inner frequency offsets are truncated: 20 Hz gives 264 × ln(20/14)/ln(24000/14) = 12.6, stored
// as 12, and 1 kHz gives 151.3, stored as 151. The first line of each grid sits at −1 and the last
// at the plot's size, so the two frame the plot. dB lines are 14 pixels apart, 112/8.
TEST_F(EqPlot, LayoutGridsAndPointTable)
{
    EXPECT_EQ(g->plot_x, 30);
    EXPECT_EQ(g->plot_y, 10);
    EXPECT_EQ(g->plot_w, 264);
    EXPECT_EQ(g->plot_h, 112);
    EXPECT_EQ(g->zero_y, 56);
    ASSERT_EQ(g->freq_grid.size(), 30u);
    ASSERT_EQ(g->db_grid.size(), 9u);
    EXPECT_EQ(g->db_min, -12);
    EXPECT_EQ(g->db_max, 12);
    // Hand-computed offsets; the first and last lines frame the plot.
    const std::vector<std::pair<double, int>> freq{{14, -1}, {20, 12}, {100, 69}, {1000, 151}, {10000, 232},
                                                   {20000, 257}, {24000, 264}};
    for (const auto& [f, off] : freq) {
        for (const eq_grid_entry& e : g->freq_grid) {
            if (e.value == f) {
                EXPECT_EQ(e.offset, off) << f;
            }
        }
    }
    const std::vector<int> db{-1, 14, 28, 42, 56, 70, 84, 98, 112};
    for (size_t i = 0; i < db.size(); ++i)
        EXPECT_EQ(g->db_grid[i].offset, db[i]) << g->db_grid[i].value;
    EXPECT_STREQ(g->freq_grid[18].label, "1K");
    EXPECT_STREQ(g->db_grid[6].label, "+6");

    // There is one point per column, spaced like the grid. The last is 14 × (24000/14)^(263/264),
    // about 23332 Hz.
    ASSERT_EQ(g->points.size(), 264u);
    EXPECT_DOUBLE_EQ(g->points[0].f, 14.0);
    EXPECT_NEAR(g->points.back().f, 23332.48, 0.01);
    EXPECT_EQ(g->sum_y.size(), 264u);
}

// A 100 × 10 object leaves no height for a plot, so the height is kept at one pixel while the
// width is still 60.
TEST_F(EqPlot, CustomGridsAndTooSmallAnObject)
{
    const eq_grid_entry db[] = {{-24, "-24", 0}, {0, "0", 0}, {24, "24", 0}};
    eq_plot custom(&timers, {}, db);
    custom.layout(100, 10, 24, 16);   // no room for a plot: one pixel each way
    EXPECT_EQ(custom.db_min, -24);
    EXPECT_EQ(custom.db_max, 24);
    EXPECT_EQ(custom.plot_w, 60);
    EXPECT_EQ(custom.plot_h, 1);
    // All entries share one value, so the grid has no range and the default nine-entry dB grid
    // replaces it.
    const eq_grid_entry flat[] = {{0, "", 0}, {0, "", 0}};
    eq_plot fallback(&timers, {}, flat);   // a grid without a range: the default
    EXPECT_EQ(fallback.db_grid.size(), 9u);
}

// add_band returns the band's 1-based id. A second high-pass or low-pass is refused with −1, and
// the first one keeps its frequency. band() is 0-based and gives nullptr outside 0 … band_count()
// − 1.
TEST_F(EqPlot, AddingCurves)
{
    EXPECT_EQ(g->add_band(50, 0, 1), 1);
    EXPECT_EQ(g->add_band(223.6, 0, 1), 2);
    EXPECT_EQ(g->add_hpf(23, 8), 0);
    EXPECT_EQ(g->add_hpf(40, 8), -1);
    EXPECT_EQ(g->add_lpf(16000, 9), 1);
    EXPECT_EQ(g->add_lpf(8000, 9), -1);
    EXPECT_EQ(g->hpf->freq, 23);
    EXPECT_EQ(g->lpf->freq, 16000);
    EXPECT_EQ(g->band_count(), 2);
    EXPECT_EQ(g->band(1)->id, 2);
    EXPECT_EQ(g->band(2), nullptr);
    EXPECT_EQ(g->band(-1), nullptr);
}

// Adding curves only sets update_pending; the first recalculation comes on the timer's tick at 100
// ms, not at 90. Later changes within 100 ms of a recalculation wait for the next one: 50 + 40 +
// 10 ms puts it exactly 100 ms after the one before.
TEST_F(EqPlot, RecalculationsAreCoalescedOnTheTimer)
{
    int redraws = 0;
    g->on_redraw = [&] { ++redraws; };
    add_page_curves();
    EXPECT_EQ(g->recalc_count, 0);
    EXPECT_EQ(g->update_pending, 1);
    run_for(90);
    EXPECT_EQ(g->recalc_count, 0) << "the first recalculation waits for the timer's first run";
    run_for(10);
    EXPECT_EQ(g->recalc_count, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(g->update_pending, 0);

    // Changes within 100 ms of a recalculation: one more, 100 ms after it.
    for (int i = 0; i < 5; ++i) {
        eq_curve_set_gain(*g->band(i % 4), 1.0 + i);
        run_for(10);
    }
    // Five changes on four bands, 10 ms apart, are still waiting for the next recalculation.
    EXPECT_EQ(g->recalc_count, 1);
    run_for(40);
    EXPECT_EQ(g->recalc_count, 1);
    run_for(10);
    EXPECT_EQ(g->recalc_count, 2);
    EXPECT_EQ(redraws, 2);

    // A burst in one pass (a scene recall) after a quiet spell: one
    // recalculation, at once.
    run_for(500);
    // After 500 quiet ms, this burst is handled by a single timers_run with no clock advance, and
    // it clears every curve's dirty flag.
    for (int i = 0; i < 4; ++i) {
        eq_curve_set_freq(*g->band(i), 100.0 * (i + 1));
        eq_curve_set_q(*g->band(i), 2.0);
    }
    eq_curve_set_shape(*g->hpf, 20);
    timers_run(timers);
    EXPECT_EQ(g->recalc_count, 3);
    EXPECT_EQ(redraws, 3);
    for (auto* c : {g->hpf.get(), g->lpf.get(), g->band(0), g->band(3)})
        EXPECT_EQ(c->dirty, 0);
    // A value written again unchanged costs nothing.
    eq_curve_set_freq(*g->band(0), 100.0);
    run_for(300);
    EXPECT_EQ(g->recalc_count, 3);
}

// Pass filters at their off positions and bands at 0 dB put every column on zero_y.
TEST_F(EqPlot, FlatSettingsLieOnTheZeroLine)
{
    add_page_curves();
    eq_curve_set_freq(*g->hpf, 19.6);
    eq_curve_set_freq(*g->lpf, 20001);
    run_for(100);
    for (int16_t y : g->sum_y)
        ASSERT_EQ(y, g->zero_y);
    // A band lifts the sum; leaving the high-pass out of the sum ignores it.
    eq_curve_set_gain(*g->band(2), 12);
    eq_curve_set_freq(*g->hpf, 1000);
    // With the 1 kHz high-pass left out of the sum, the lowest column stays on zero_y while the
    // +12 dB band lifts the 1 kHz column.
    g->sum_hpf = 0;
    run_for(100);
    const size_t col = static_cast<size_t>(g->column_of(1000));
    EXPECT_EQ(g->sum_y[col], g->height_of(12));
    EXPECT_EQ(g->sum_y[0], g->zero_y);
}

// drag_target maps a pointer to a frequency and gain for one curve. Past either side, the
// frequency is clamped to that curve's range: the low-pass reaches its off value 20001 on the
// right and the high-pass its off value 19.6 on the left, while bands stop at 20000 and 19.7.
TEST_F(EqPlot, DragMappingAtTheEdges)
{
    add_page_curves();
    const eq_rect pr = g->plot_rect();
    double f = 0, gain = 0;
    // Far right: the last column's frequency, limited by each curve's range.
    EXPECT_LT(g->points.back().f, 24000);
    g->drag_target(*g->band(0), pr.x2 + 50, 0, &f, &gain);
    EXPECT_EQ(f, 20000);
    g->drag_target(*g->lpf, pr.x2 + 50, 0, &f, &gain);
    EXPECT_EQ(f, 20001) << "the low-pass handle reaches its off position";
    g->drag_target(*g->hpf, pr.x2 + 50, 0, &f, &gain);
    EXPECT_EQ(f, 20000);
    // Far left.
    g->drag_target(*g->hpf, -100, 0, &f, &gain);
    EXPECT_EQ(f, 19.6) << "the high-pass handle reaches its off position";
    g->drag_target(*g->band(0), -100, 0, &f, &gain);
    EXPECT_EQ(f, 19.7);
    // Above the plot: the top row, never db_max; below: db_min.
    g->drag_target(*g->band(0), 100, -30, &f, &gain);
    // The top row is 111 of 112 pixels above the bottom, so gain stops one step short of +12.
    EXPECT_DOUBLE_EQ(gain, -12 + 24.0 * 111 / 112);
    g->drag_target(*g->band(0), 100, 500, &f, &gain);
    EXPECT_EQ(gain, -12);
    // Inside: the column under the pointer (one to the right of plot_x).
    g->drag_target(*g->band(0), pr.x1 + 99, 0, &f, &gain);
    EXPECT_EQ(f, g->points[100].f);
    // Pass filters always sit on the 0 dB line.
    g->drag_target(*g->lpf, 100, 0, &f, &gain);
    EXPECT_EQ(gain, 0);
}

// A 32 × 32 handle takes hits up to 16 pixels beyond each side, so +16 hits and +17 misses. The
// corner is rounded: (x1 − 16, y1 − 15) hits, but (x1 − 16, y1 − 16) does not.
TEST_F(EqPlot, HandlesGrabSixteenPixelsAroundTheirSquare)
{
    g->add_band(1000, 0, 1);
    const eq_rect h = g->handle_rect(*g->band(0));
    EXPECT_EQ(h.w(), 32);
    EXPECT_EQ(h.h(), 32);
    const int cy = (h.y1 + h.y2) / 2;
    EXPECT_EQ(g->hit(h.x2 + 16, cy), g->band(0));
    EXPECT_EQ(g->hit(h.x2 + 17, cy), nullptr);
    EXPECT_EQ(g->hit(h.x1 - 16, cy), g->band(0));
    EXPECT_EQ(g->hit(h.x1 - 17, cy), nullptr);
    EXPECT_EQ(g->hit(h.x1 - 16, h.y1 - 15), g->band(0));
    EXPECT_EQ(g->hit(h.x1 - 16, h.y1 - 16), nullptr) << "the rounded corner pixel";
}

// Four handles on one spot. Moving a filter's frequency moves its handle away and uncovers the
// next in turn.
TEST_F(EqPlot, OverlappingHandlesAreTestedHighPassLowPassThenBands)
{
    g->add_band(1000, 0, 1);
    g->add_band(1000, 0, 1);
    g->add_hpf(1000, 8);
    g->add_lpf(1000, 9);
    const eq_rect h = g->handle_rect(*g->band(1));
    const int x = (h.x1 + h.x2) / 2, y = (h.y1 + h.y2) / 2;
    EXPECT_EQ(g->hit(x, y), g->hpf.get());
    eq_curve_set_freq(*g->hpf, 20);
    EXPECT_EQ(g->hit(x, y), g->lpf.get());
    eq_curve_set_freq(*g->lpf, 18000);
    EXPECT_EQ(g->hit(x, y), g->band(0));
}

// A press on a handle raises PRESSED, selects the curve and shows its info. A drag raises CHANGED
// only if frequency or gain actually changes. After release, drags do nothing, and a press that
// hits no handle clears the selection.
TEST_F(EqPlot, PressDragAndRelease)
{
    add_page_curves();
    run_for(100);
    eq_curve* b = g->band(1);
    int x, y;
    g->handle_centre(*b, &x, &y);
    g->press(x, y);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(int(EQ_EVENT_PRESSED), b));
    EXPECT_EQ(g->selected, b);
    EXPECT_EQ(g->show_info, 1);

    g->drag(x, y);   // not moved
    EXPECT_EQ(events.size(), 1u);
    g->drag(x + 40, y - 28);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(int(EQ_EVENT_CHANGED), b));
    // The column one right of the pointer, counted from plot_x.
    EXPECT_EQ(b->freq, g->points[static_cast<size_t>(x + 40 + 1 - g->plot_x)].f);
    // Gain is −12 plus 24 times the pointer's height above the plot bottom, divided by plot_h.
    EXPECT_DOUBLE_EQ(b->gain, -12 + 24.0 * (g->plot_y + g->plot_h - (y - 28)) / g->plot_h);
    EXPECT_EQ(b->q, 1) << "a drag never changes Q";
    // One pixel lower: a new gain.
    g->drag(x + 40, y - 27);
    EXPECT_EQ(events.size(), 3u);

    g->release();
    EXPECT_EQ(g->selected, nullptr);
    EXPECT_EQ(g->show_info, 0);
    EXPECT_EQ(g->pressed, 0);
    g->drag(x, y);
    EXPECT_EQ(events.size(), 3u);

    // A press that misses every handle drops the selection.
    g->press(x, y);
    g->press(0, 0);
    EXPECT_EQ(g->selected, nullptr);
    EXPECT_EQ(g->pressed, 0);
}

// A pass filter at 19.9 Hz shows OFF. Frequencies show one decimal below 100 Hz, whole numbers
// below 1 kHz and one decimal of k above. A band adds gain and Q lines, with Q 1.41 shown as 1.4.
TEST_F(EqPlot, InfoTextAndBox)
{
    struct row {
        double f;
        bool band;
        const char* text;
    };
    for (const row& r : {row{19.9, false, "OFF"}, row{50, false, "F:50.0"}, row{223.6, false, "F:224"},
                         row{4472, false, "F:4.5k"}, row{16000, false, "F:16.0k"},
                         row{1000, true, "F:1k\nG:-3.5\nQ:1.4"}}) {
        eq_curve c = eq_curve_make(r.band ? EQ_KIND_BAND : EQ_KIND_LPF, r.f, r.band ? -3.5 : 0, 1.41, 9);
        EXPECT_EQ(eq_plot::info_text(c), r.text) << r.f;
    }

    // The band at 20 kHz with −12 dB sits near the right and bottom edges, so its box has to be
    // moved.
    g->add_band(100, 0, 1);
    g->add_band(20000, -12, 1);
    const eq_rect h = g->handle_rect(*g->band(0));
    const eq_rect box = g->info_rect(*g->band(0));
    EXPECT_EQ(box.x1, h.x2 + 8);
    EXPECT_EQ(box.y1, h.y1 + 8);
    EXPECT_EQ(box.w(), 64);
    EXPECT_EQ(box.h(), 48);
    // Near the right edge it goes left of the handle, near the bottom up.
    const eq_rect h2 = g->handle_rect(*g->band(1));
    const eq_rect box2 = g->info_rect(*g->band(1));
    // Moved to 10 pixels left of the handle and raised by 49.
    EXPECT_EQ(box2.x2, h2.x1 - 10);
    EXPECT_EQ(box2.y1, h2.y1 + 8 - 49);
}

// Blend alpha 255 gives the second colour and 0 the first. eq_raster_curve draws each column's
// height counted up from plot_bottom, plus part of the step to the next column, so the curve has
// no gaps. In fill mode it also paints down to the 0 dB line, blended, and keeps inside the clip
// rectangle.
TEST(EqRaster, BlendAndRuns)
{
    EXPECT_EQ(rgb565_blend(0x0000, 0xFFFF, 255), 0xFFFF);
    EXPECT_EQ(rgb565_blend(0x1234, 0xFFFF, 0), 0x1234);
    // Thirteen 32nds of white on black: red 31 × 13/32 → 12, green 63 × 13/32 → 25, blue → 12.
    EXPECT_EQ(rgb565_blend(0x0000, 0xFFFF, 102), (12 << 11) | (25 << 5) | 12);   // mix 13/32

    manual_clock clock;
    timer_list timers;
    timers_init(timers, clock);
    eq_plot g(&timers);
    g.layout(304, 140, 24, 16);
    std::vector<uint16_t> px(304 * 140, 0);
    rgb565_canvas cv{px.data(), 304, 140, 304};
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 304 + static_cast<size_t>(x)]; };
    const int bottom = g.plot_bottom();
    // Steps of +5, −1 and −6 between the four columns.
    const int16_t heights[] = {56, 61, 60, 54};
    eq_raster_curve(cv, g, {0, 0, 303, 139}, heights, {0xF800, false, 0});
    const int x0 = g.plot_x;
    EXPECT_EQ(at(x0, bottom - 56), 0xF800);
    // 5 steps up: two in the previous column, three in this one.
    EXPECT_EQ(at(x0, bottom - 57), 0xF800);
    EXPECT_EQ(at(x0, bottom - 58), 0xF800);
    EXPECT_EQ(at(x0, bottom - 59), 0);
    for (int h = 59; h <= 61; ++h)
        EXPECT_EQ(at(x0 + 1, bottom - h), 0xF800) << h;
    EXPECT_EQ(at(x0 + 1, bottom - 58), 0);
    // One step: a single pixel.
    EXPECT_EQ(at(x0 + 2, bottom - 60), 0xF800);
    EXPECT_EQ(at(x0 + 2, bottom - 61), 0);
    // 6 steps down: three and three.
    EXPECT_EQ(at(x0 + 2, bottom - 57), 0xF800);
    EXPECT_EQ(at(x0 + 2, bottom - 56), 0);
    EXPECT_EQ(at(x0 + 3, bottom - 56), 0xF800);
    EXPECT_EQ(at(x0 + 3, bottom - 54), 0xF800);

    // Fill down to the 0 dB line (inclusive), blended; the clip holds.
    std::fill(px.begin(), px.end(), 0);
    const int16_t high[] = {80, 40};
    // The clip ends at plot_x, so only the first column can be drawn.
    eq_raster_curve(cv, g, {0, 0, x0, 139}, high, {0x07E0, true, 255});
    for (int h = 56; h <= 80; ++h)
        EXPECT_EQ(at(x0, bottom - h), 0x07E0) << h;
    EXPECT_EQ(at(x0, bottom - 55), 0);
    EXPECT_EQ(at(x0 + 1, bottom - 40), 0) << "outside the clip";
}

}  // namespace
