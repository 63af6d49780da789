// The window-free half of the EQ graph: its curves, the logarithmic
// frequency axis and the dB axis with their grids, the evaluation points
// (one per pixel column), the summed curve as pixel heights, the coalesced
// recalculation on a 100 ms timer, and the handles' press-and-drag logic.
// The widget (app/ui/widgets/eq_graph.h) measures its font, draws, and
// forwards pointer events here.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/util/core_timers.h"
#include "app/curves/eq_curves.h"

constexpr uint32_t EQ_UPDATE_MS = 100;
constexpr int EQ_HIT_MARGIN = 16;     // pixels around a handle's square that still grab it
constexpr int EQ_INFO_W = 64;

struct eq_grid_entry {
    double value;      // Hz or dB
    char label[8];     // up to 7 characters; empty: an unlabelled line
    int32_t offset;    // pixel offset of the line, written by the layout
};

// The default grids: 30 frequencies from 14 Hz to 24 kHz, 9 levels from
// −12 to +12 dB.
std::span<const eq_grid_entry> eq_default_freq_grid();
std::span<const eq_grid_entry> eq_default_db_grid();

// Events the graph reports to its page.
enum eq_graph_event_code : int {
    EQ_EVENT_PRESSED = 1,   // a handle was pressed; the curve is now selected
    EQ_EVENT_CHANGED = 2,   // a drag changed the curve's frequency or gain
};

// A rectangle in the graph's own pixels, both corners inclusive.
struct eq_rect {
    int x1, y1, x2, y2;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    int w() const { return x2 - x1 + 1; }
    int h() const { return y2 - y1 + 1; }
};

class eq_plot final : public eq_curve_owner {
public:
    // A null grid selects the default one; a grid needs at least two entries
    // (the dB grid two different values), else the default is used.
    eq_plot(timer_list* timers, std::span<const eq_grid_entry> freq_grid = {},
            std::span<const eq_grid_entry> db_grid = {});
    ~eq_plot() override;
    eq_plot(const eq_plot&) = delete;
    eq_plot& operator=(const eq_plot&) = delete;

    // ---- the graph record ----
    std::function<void(int code, eq_curve* curve)> event_cb;   // the page's callback
    uint16_t next_band_id = 0;
    uint8_t sum_hpf = 1, sum_lpf = 1;
    int16_t pad_left = 2, pad_top = 2, pad_right = 2, pad_bottom = 2;
    int32_t label_w = 0, label_h = 0, label_gap = 4;
    int32_t plot_x = 0, plot_y = 0, plot_w = 1, plot_h = 1;
    int32_t zero_y = 0;
    int32_t width = 0, height = 0;   // the object's size at the last layout
    double view_fmin = 14.0, view_fmax = 24000.0;
    double drag_fmin = 19.7, drag_fmax = 20000.0;
    double db_min = -12, db_max = 12;
    double ln_fmax = 0, ln_fmin = 0;
    std::vector<eq_point> points;
    std::vector<eq_grid_entry> freq_grid, db_grid;
    std::unique_ptr<eq_curve> hpf, lpf;
    std::vector<std::unique_ptr<eq_curve>> bands;
    std::vector<int16_t> sum_y;
    uint8_t update_pending = 0;
    eq_curve* selected = nullptr;
    uint8_t show_info = 0;
    int16_t last_x = 0, last_y = 0;
    uint8_t pressed = 0;

    // Asked to redraw after a recalculation or a change of selection.
    std::function<void()> on_redraw;
    // How many recalculations ran (a test and benchmark hook).
    int recalc_count = 0;

    // Layout for an object of w × h pixels whose font measures "888" as
    // label_w × label_h: plot area, grid offsets, point table, every curve
    // and the sum recomputed, redraw asked.
    void layout(int w, int h, int text_w, int text_h);

    int add_hpf(double freq, uint32_t shape);   // curve id, −1 when it exists
    int add_lpf(double freq, uint32_t shape);
    int add_band(double freq, double gain, double q);
    eq_curve* band(int index) const;             // null past the end
    int band_count() const { return static_cast<int>(bands.size()); }

    // Every dirty curve recomputed, the sum, the redraw.
    void recalculate();

    // ---- mapping ----
    int column_of(double f) const;         // pixel column of a frequency
    int height_of(double db) const;        // pixels above the plot bottom
    int plot_bottom() const { return plot_y + plot_h - 1; }
    eq_rect plot_rect() const { return {plot_x, plot_y, plot_x + plot_w - 1, plot_bottom()}; }
    // Centre of a curve's handle and its square (diameter 2 × label_h).
    void handle_centre(const eq_curve& c, int* x, int* y) const;
    eq_rect handle_rect(const eq_curve& c) const;
    // The selected curve's info box and its text.
    eq_rect info_rect(const eq_curve& c) const;
    static std::string info_text(const eq_curve& c);
    // The curve whose handle the point (object pixels) grabs, in the order
    // high-pass, low-pass, bands; null when none.
    eq_curve* hit(int x, int y) const;
    // Where a drag to (x, y) puts a curve: the frequency of the pointer's
    // column and, for a band, the gain of its row, limited to the curve's range.
    void drag_target(const eq_curve& c, int x, int y, double* freq, double* gain) const;

    // ---- pointer (object pixels) ----
    void press(int x, int y);
    void drag(int x, int y);
    void release();

    // eq_curve_owner
    std::span<const eq_point> eq_points() const override { return points; }
    void eq_schedule_update() override;

private:
    eq_curve* add_curve(eq_curve c);
    void update_sum();

    timer_list* timers_;
    timer_id update_timer_ = TIMER_NONE;
    uint32_t last_run_ = 0;
};

// Pixel heights (above the plot bottom) of responses in hundredths of a dB.
int16_t eq_plot_height_of_x100(const eq_plot& g, int32_t x100);
