// The window-free half of the dynamics charts: the compressor's static
// transfer curve (1:1 up to the threshold, slope 1/ratio above it) and the
// gate's schematic envelope (attack ramp, hold, release ramp), their square
// plot area and axis grids, the points of the curve, the handles and their
// drag logic, the moving input-level marker and the coalesced redraw (at
// most ten redraws a second while dragging or metering). The widget
// (app/ui/widgets/dyn_chart.h) measures its font, paints and forwards the
// pointer here.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/util/core_timers.h"

constexpr uint32_t DYN_REDRAW_MS = 100;
constexpr double DYN_RATIO_MIN = 1.0;
constexpr double DYN_RATIO_MAX = 20.0;
constexpr double DYN_GATE_HOLD_MIN = 2.0;
constexpr int DYN_LABEL_GAP = 4;

struct dyn_grid_entry {
    double value;     // dB, or ms on the gate's time axis
    char label[8];    // up to 7 characters; empty: an unlabelled line
    int32_t offset;   // pixel offset of the line, written by the layout
};

// The grids the pages pass.
std::span<const dyn_grid_entry> comp_input_grid();    // −80 … 10 dB, 10 entries
std::span<const dyn_grid_entry> comp_output_grid();   // −80 … 10 dB, 10 entries
std::span<const dyn_grid_entry> gate_level_grid();    // −120 … 0 dB, 7 entries

enum dyn_chart_kind : int { DYN_COMP = 0, DYN_GATE = 1 };

struct dyn_point {
    int16_t x = 0, y = 0;   // relative to the object
    bool operator==(const dyn_point&) const = default;
};

class dyn_plot {
public:
    // An empty or unusable grid (fewer than two entries, or equal ends)
    // takes the kind's default; the gate's time axis without a table gets as
    // many unlabelled entries as its level axis, 0 … 5000.
    dyn_plot(dyn_chart_kind kind, timer_list* timers, std::span<const dyn_grid_entry> x_grid = {},
             std::span<const dyn_grid_entry> y_grid = {});
    ~dyn_plot();
    dyn_plot(const dyn_plot&) = delete;
    dyn_plot& operator=(const dyn_plot&) = delete;

    const dyn_chart_kind kind;
    uint8_t active = 1;
    std::vector<dyn_grid_entry> x_grid, y_grid;
    int16_t pad_left = 2, pad_top = 2, pad_right = 2, pad_bottom = 2;
    int16_t sq_left = 0, sq_top = 0, sq_right = 0, sq_bottom = 0;
    int16_t label_w = 0, label_h = 0;
    int16_t label_gap = DYN_LABEL_GAP;
    int16_t plot_x = 0, plot_y = 0, plot_w = 1, plot_h = 1;
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
    uint8_t update_pending = 0;
    int drag_handle = 0;   // 0 none; 1 or 2 the handle held

    // Compressor.
    double threshold = -20;   // the gate's starts at −40
    double ratio = 2.0;
    dyn_point p_start, p_thr, p_end;
    // Gate, in time-axis units (the attack counts ten units per unit).
    double attack = 80, hold = 1000, release = 1500;
    dyn_point p0, p1, p2, p3;

    // The input level marker: hidden until a level is given.
    bool level_shown = false;
    double level = 0;
    dyn_point p_level;

    // Asked to repaint (setters at once, drags and the marker coalesced).
    std::function<void()> on_redraw;
    // A drag changed the chart's values (the page writes them).
    std::function<void()> on_changed;
    // Coalesced redraws that ran (a test and benchmark hook).
    int redraw_count = 0;

    // Layout for an object of w × h pixels whose font measures the kind's
    // label ("888", "8888") as text_w × text_h; the points follow.
    void layout(int w, int h, int text_w, int text_h);
    int16_t plot_bottom() const { return static_cast<int16_t>(plot_y + plot_h); }

    // Setters limit what they are given (a value from the link may be
    // anything): the ratio to 1 … 20, the threshold to the input axis
    // (compressor) or the level axis (gate), each time to 0 … the time
    // axis's span (the attack a tenth of it); a value that is not a number
    // changes nothing. The points are recomputed and the chart repainted.
    void set_active(bool on);
    void set_threshold(double db);
    void set_ratio(double r);
    void set_attack(double v);
    void set_hold(double v);
    void set_release(double v);
    // The marker at an input level in dB (limited to the axis).
    void set_level(double db);
    void hide_level();

    // ---- mapping ----
    double px(double v) const;   // input/time axis value → pixels from the plot's left
    double py(double v) const;   // output/level axis value → pixels above the plot bottom
    // Height of the compressor's 1:1 line above the plot bottom at pixel column px.
    double unity_height(double at_px) const;
    // Gate: the time-axis value at a pixel column of the object.
    double value_at(int column) const;
    // Compressor: output level drawn for an input level (the transfer curve).
    double curve_output(double in_db) const;

    // Handle centres: compressor 1 "T" p_thr, 2 "R" p_end; gate 1 "T" p2, 2 "D" p1.
    dyn_point handle_point(int handle) const;
    int handle_d() const { return label_h; }

    // ---- pointer (object pixels) ----
    void pointer_press(int x, int y);
    void pointer_drag(int x, int y);
    void pointer_release();

    // Points from the values and the layout.
    void compute_points();
    void schedule_redraw();

private:
    void compute_level();
    void redraw_now();

    timer_list* timers_;
    timer_id redraw_timer_ = TIMER_NONE;
};
