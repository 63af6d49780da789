/*
 * Computes the geometry of a dynamics chart: a compressor's transfer curve of input against output
 * level, or a gate's envelope of level against time. The constructor fixes the axis ranges from
 * the grids, layout fits a square plot and places the grid lines, and compute_points turns the
 * parameters into the pixel points the handles and lines are drawn at. The setters clamp a value
 * and redraw at once, while the level marker and drags go through schedule_redraw, which folds
 * requests into one timer. Dragging a handle rewrites threshold with ratio, or threshold with
 * attack or hold, and calls on_changed only when a value moved.
 */
#include "app/curves/dyn_plot.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<dyn_grid_entry, 10> COMP_INPUT = {{{-80, "-80", 0}, {-70, "", 0}, {-60, "-60", 0},
                                                        {-50, "", 0}, {-40, "-40", 0}, {-30, "", 0},
                                                        {-20, "-20", 0}, {-10, "", 0}, {0, "0", 0},
                                                        {10, "10", 0}}};
constexpr std::array<dyn_grid_entry, 10> COMP_OUTPUT = {{{-80, "", 0}, {-70, "-70", 0}, {-60, "-60", 0},
                                                         {-50, "-50", 0}, {-40, "-40", 0}, {-30, "-30", 0},
                                                         {-20, "-20", 0}, {-10, "-10", 0}, {0, "0", 0},
                                                         {10, "10", 0}}};
constexpr std::array<dyn_grid_entry, 7> GATE_LEVEL = {{{-120, "", 0}, {-100, "-100", 0}, {-80, "-80", 0},
                                                       {-60, "-60", 0}, {-40, "-40", 0}, {-20, "-20", 0},
                                                       {0, "0", 0}}};
constexpr std::array<dyn_grid_entry, 6> COMP_DEFAULT = {
    {{-80, "-80", 0}, {-60, "-60", 0}, {-40, "-40", 0}, {-20, "-20", 0}, {0, "0", 0}, {20, "20", 0}}};
constexpr std::array<dyn_grid_entry, 9> GATE_DEFAULT = {{{-80, "-80", 0}, {-70, "-70", 0}, {-60, "-60", 0},
                                                         {-50, "-50", 0}, {-40, "-40", 0}, {-30, "-30", 0},
                                                         {-20, "-20", 0}, {-10, "-10", 0}, {0, "0", 0}}};
constexpr int GATE_TIME_SPAN = 5000;
constexpr double COMP_UNITY_LOW = -10, COMP_UNITY_HIGH = 0;   // the 1:1 line runs through these levels
constexpr double GATE_START_THRESHOLD = -40;
constexpr int ATTACK_UNITS = 10;   // the attack counts ten time-axis units per unit

// A grid needs two entries with distinct finite ends, since the ends become the axis range that px
// and py divide by.
bool usable(std::span<const dyn_grid_entry> g)
{
    return g.size() >= 2 && g.front().value != g.back().value && std::isfinite(g.front().value) &&
           std::isfinite(g.back().value);
}

std::vector<dyn_grid_entry> grid_or(std::span<const dyn_grid_entry> g, std::span<const dyn_grid_entry> fallback)
{
    return usable(g) ? std::vector<dyn_grid_entry>(g.begin(), g.end())
                     : std::vector<dyn_grid_entry>(fallback.begin(), fallback.end());
}

int16_t to16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }
int16_t round16(double v) { return to16(std::round(v)); }
int16_t trunc16(double v) { return to16(std::trunc(v)); }

}  // namespace

std::span<const dyn_grid_entry> comp_input_grid() { return COMP_INPUT; }
std::span<const dyn_grid_entry> comp_output_grid() { return COMP_OUTPUT; }
std::span<const dyn_grid_entry> gate_level_grid() { return GATE_LEVEL; }

dyn_plot::dyn_plot(dyn_chart_kind k, timer_list* timers, std::span<const dyn_grid_entry> xg,
                   std::span<const dyn_grid_entry> yg)
    : kind(k), timers_(timers)
{
    if (kind == DYN_COMP) {
        x_grid = grid_or(xg, COMP_DEFAULT);
        y_grid = grid_or(yg, COMP_DEFAULT);
    } else {
        threshold = GATE_START_THRESHOLD;
        y_grid = grid_or(yg, GATE_DEFAULT);
        if (usable(xg)) {
            x_grid.assign(xg.begin(), xg.end());
        } else {
            // With GATE_DEFAULT's nine entries the time axis gets nine unlabelled lines at 0, 625,
            // 1250 and so on up to 5000.
            const int n = static_cast<int>(y_grid.size());
            for (int i = 0; i < n; ++i)
                x_grid.push_back({static_cast<double>(i * GATE_TIME_SPAN / (n - 1)), "", 0});
        }
    }
    x_min = x_grid.front().value;
    x_max = x_grid.back().value;
    y_min = y_grid.front().value;
    y_max = y_grid.back().value;
}

dyn_plot::~dyn_plot()
{
    // The pending redraw is stopped because its lambda captures this.
    if (timers_)
        timer_stop(*timers_, redraw_timer_);
}

void dyn_plot::layout(int w, int h, int text_w, int text_h)
{
    label_w = to16(text_w);
    label_h = to16(text_h);
    plot_x = to16(label_w + label_gap + pad_left);
    plot_y = to16(pad_top + label_h / 2);
    int pw = w - label_h / 2 - pad_right - plot_x;
    int bottom_margin = label_h;
    // The gate's bottom margin is a full label height only when some time grid line carries a
    // label; the synthesised grid has none.
    if (kind == DYN_GATE)
        bottom_margin = std::any_of(x_grid.begin(), x_grid.end(), [](const dyn_grid_entry& e) { return e.label[0]; })
                            ? label_h
                            : label_h / 2;
    int ph = h - plot_y - bottom_margin - pad_bottom;
    // A chart squeezed below its margins still keeps a one-pixel plot: the
    // mapping divides by its size.
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    sq_left = sq_top = sq_right = sq_bottom = 0;
    // The plot is made square and the surplus split into margins: 300 by 200 becomes 200 by 200
    // with 50 pixels on each side and plot_x moved 50 right.
    if (pw < ph) {
        const int surplus = ph - pw;
        ph = pw;
        sq_top = to16(surplus / 2);
        sq_bottom = to16(surplus - surplus / 2);
        plot_y = to16(plot_y + sq_top);
    } else if (ph < pw) {
        const int surplus = pw - ph;
        pw = ph;
        sq_left = to16(surplus / 2);
        sq_right = to16(surplus - surplus / 2);
        plot_x = to16(plot_x + sq_left);
    }
    plot_w = to16(pw);
    plot_h = to16(ph);

    auto offsets = [](std::vector<dyn_grid_entry>& g, int size, double lo, double hi) {
        for (auto& e : g)
            e.offset = std::lround(size * (e.value - lo) / (hi - lo));
        // The front entry is the axis minimum, so its offset is 0 and the last line lands exactly
        // on the far edge.
        g.back().offset = size + g.front().offset;
    };
    offsets(x_grid, plot_w, x_min, x_max);
    offsets(y_grid, plot_h, y_min, y_max);
    compute_points();
}

double dyn_plot::px(double v) const { return plot_w * (v - x_min) / (x_max - x_min); }
double dyn_plot::py(double v) const { return plot_h * (v - y_min) / (y_max - y_min); }

double dyn_plot::unity_height(double at_px) const
{
    const double x0 = px(COMP_UNITY_LOW), x1 = px(COMP_UNITY_HIGH);
    const double y0 = py(COMP_UNITY_LOW), y1 = py(COMP_UNITY_HIGH);
    // The 1:1 line through -10 and 0 dB, extended over the whole width; with equal axis scales it
    // is the diagonal.
    return y1 + (at_px - x1) * (y1 - y0) / (x1 - x0);
}

double dyn_plot::value_at(int column) const
{
    // Takes an absolute column, so callers pass pixel coordinates such as p1.x, not offsets inside
    // the plot.
    return x_min + static_cast<double>(column - plot_x) * (x_max - x_min) / plot_w;
}

void dyn_plot::compute_points()
{
    const int bottom = plot_bottom();
    if (kind == DYN_COMP) {
        const double thr_px = px(threshold), thr_h = unity_height(thr_px);
        p_start = {round16(plot_x + std::round(px(x_min))), round16(bottom - std::round(unity_height(px(x_min))))};
        p_thr = {round16(plot_x + std::round(thr_px)), round16(bottom - std::round(thr_h))};
        // Above the threshold the curve rises one pixel per ratio pixels: with the threshold 100
        // pixels from the right edge and ratio 2, the end sits 50 pixels above the threshold
        // point.
        p_end = {round16(plot_x + std::round(px(x_max))),
                 round16(bottom - std::round((px(x_max) - thr_px) / ratio + thr_h))};
    } else {
        auto tx = [this](double v) { return std::trunc(plot_w * (v - x_min) / (x_max - x_min)); };
        p0 = {plot_x, to16(bottom)};
        // Attack counts ten time units each, so attack 100 on a 0-5000 axis 200 pixels wide puts
        // p1 40 pixels in.
        p1 = {trunc16(plot_x + tx(attack * ATTACK_UNITS)), trunc16(bottom - std::trunc(py(threshold)))};
        // Hold and release start from the truncated pixel of the previous point turned back into
        // time, so each segment begins where the last one was drawn.
        p2 = {trunc16(plot_x + tx(value_at(p1.x) + hold)), p1.y};
        p3 = {trunc16(plot_x + tx(value_at(p2.x) + release)), to16(bottom)};
    }
    compute_level();
}

// The marker sits on the transfer curve at the input level (compressor), or
// marks the level's height across the envelope (gate).
void dyn_plot::compute_level()
{
    const int bottom = plot_bottom();
    if (kind == DYN_COMP) {
        // The level is stored unclamped; only the marker is pinned to the axis ends.
        const double in = std::clamp(level, x_min, x_max);
        const double h = in <= threshold ? unity_height(px(in))
                                         : unity_height(px(threshold)) + (px(in) - px(threshold)) / ratio;
        p_level = {round16(plot_x + std::round(px(in))), round16(bottom - std::round(h))};
    } else {
        const double in = std::clamp(level, y_min, y_max);
        p_level = {plot_x, trunc16(bottom - std::trunc(py(in)))};
    }
}

void dyn_plot::redraw_now()
{
    if (on_redraw)
        on_redraw();
}

void dyn_plot::schedule_redraw()
{
    // Requests while one is pending are folded into it; the timer lambda clears the flag before
    // redrawing.
    if (update_pending)
        return;
    update_pending = 1;
    auto run = [this] {
        redraw_timer_ = TIMER_NONE;
        update_pending = 0;
        ++redraw_count;
        redraw_now();
    };
    // Without a timer list the redraw runs at once, which still counts it in redraw_count.
    if (!timers_) {
        run();
        return;
    }
    redraw_timer_ = timer_start(*timers_, DYN_REDRAW_MS, run);
}

void dyn_plot::set_active(bool on)
{
    active = on ? 1 : 0;
    if (!active)
        drag_handle = 0;
    redraw_now();
}

void dyn_plot::set_threshold(double db)
{
    if (std::isnan(db))
        return;
    // The compressor threshold lives on the input axis, the gate threshold on the level axis.
    threshold = kind == DYN_COMP ? std::clamp(db, x_min, x_max) : std::clamp(db, y_min, y_max);
    compute_points();
    redraw_now();
}

void dyn_plot::set_ratio(double r)
{
    if (std::isnan(r))
        return;
    ratio = std::clamp(r, DYN_RATIO_MIN, DYN_RATIO_MAX);
    compute_points();
    redraw_now();
}

void dyn_plot::set_attack(double v)
{
    if (std::isnan(v))
        return;
    // The cap keeps attack times ten inside the time axis.
    attack = std::clamp(v, 0.0, (x_max - x_min) / ATTACK_UNITS);
    compute_points();
    redraw_now();
}

void dyn_plot::set_hold(double v)
{
    if (std::isnan(v))
        return;
    hold = std::clamp(v, 0.0, x_max - x_min);
    compute_points();
    redraw_now();
}

void dyn_plot::set_release(double v)
{
    if (std::isnan(v))
        return;
    release = std::clamp(v, 0.0, x_max - x_min);
    compute_points();
    redraw_now();
}

void dyn_plot::set_level(double db)
{
    if (std::isnan(db))
        return;
    const dyn_point before = p_level;
    level = db;
    compute_level();
    // The marker moves on screen only when its pixel does.
    if (level_shown && p_level == before)
        return;
    // Any report after hide_level shows the marker again, even at the same pixel.
    level_shown = true;
    schedule_redraw();
}

void dyn_plot::hide_level()
{
    if (!level_shown)
        return;
    level_shown = false;
    schedule_redraw();
}

dyn_point dyn_plot::handle_point(int handle) const
{
    // Handle 1 is the threshold point for a compressor and the end of hold for a gate; any other
    // number gives the ratio end or the end of attack.
    if (kind == DYN_COMP)
        return handle == 1 ? p_thr : p_end;
    return handle == 1 ? p2 : p1;
}

void dyn_plot::pointer_press(int x, int y)
{
    if (!active)
        return;
    const int half = handle_d() / 2;
    drag_handle = 0;
    // Handle 1 is tried first, so it wins where both squares overlap.
    for (int h : {1, 2}) {
        const dyn_point c = handle_point(h);
        if (std::abs(x - c.x) <= half && std::abs(y - c.y) <= half) {
            drag_handle = h;
            break;
        }
    }
    // A compressor redraws on every press, grabbed or not; a grabbed handle also schedules a later
    // redraw.
    if (kind == DYN_COMP)
        redraw_now();
    if (drag_handle)
        schedule_redraw();
}

void dyn_plot::pointer_drag(int x, int y)
{
    if (!active || !drag_handle)
        return;
    bool changed = false;
    if (kind == DYN_COMP) {
        x = std::clamp(x, static_cast<int>(plot_x), plot_x + plot_w);
        y = std::clamp(y, plot_y + 1, plot_y + plot_h);
        if (drag_handle == 1) {
            const double t = x_min + (x - plot_x) * (x_max - x_min) / plot_w;
            // The threshold moves only when its tenth of a dB changes.
            if (std::trunc(10 * t) != std::trunc(10 * threshold)) {
                threshold = t;
                changed = true;
            }
        } else {
            // Keeping the pointer at least one pixel above the threshold point keeps the divisor
            // below positive.
            y = std::min(y, p_thr.y - 1);
            // The ratio is horizontal run over vertical rise, cut to tenths: 100 pixels of run
            // over a 40-pixel rise gives 2.5.
            double r = std::trunc(10.0 * (plot_x + plot_w - p_thr.x) / (p_thr.y - y)) / 10;
            r = std::clamp(r, DYN_RATIO_MIN, DYN_RATIO_MAX);
            if (std::lround(10 * r) != std::lround(10 * ratio)) {
                ratio = r;
                changed = true;
            }
        }
    } else {
        x = std::clamp(x, static_cast<int>(plot_x), plot_x + plot_w - 1);
        y = std::clamp(y, static_cast<int>(plot_y), plot_y + plot_h);
        const double before[3] = {threshold, attack, hold};
        // Either gate handle sets the threshold from the pointer height; the horizontal position
        // then sets hold for handle 1 or attack for the other.
        threshold = y_min + (plot_y + plot_h - y) * (y_max - y_min) / plot_h;
        if (drag_handle == 1)
            hold = std::max(DYN_GATE_HOLD_MIN, value_at(x) - value_at(p1.x));
        else
            attack = value_at(x) / ATTACK_UNITS;
        changed = before[0] != threshold || before[1] != attack || before[2] != hold;
    }
    compute_points();
    // Only a change goes to the page: a still pointer sends nothing twice.
    if (changed && on_changed)
        on_changed();
    // The redraw is scheduled on every drag event, changed or not.
    schedule_redraw();
}

void dyn_plot::pointer_release()
{
    // Release drops any grab and redraws at once rather than through the timer.
    drag_handle = 0;
    redraw_now();
}
