/*
 * Holds the EQ graph's curves, axes and pointer state, and turns them into pixel positions. The
 * layout sizes the plot, places the grid lines, builds one evaluation point per pixel column and
 * recomputes every curve. After that, a setter on any curve reaches the graph through
 * eq_schedule_update, which coalesces changes into one recalculate on the timer list. recalculate
 * recomputes only dirty curves, rebuilds sum_y and asks on_redraw. The pointer methods press, drag
 * and release select a handle, move it through drag_target and report events to the page through
 * event_cb.
 */
#include "app/curves/eq_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The first and last entries frame the plot; only the labelled entries carry text.
constexpr eq_grid_entry DEFAULT_FREQ_GRID[] = {
    {14, "", 0},      {20, "20", 0},     {30, "", 0},      {40, "", 0},      {50, "50", 0},
    {60, "", 0},      {70, "", 0},       {80, "", 0},      {90, "", 0},      {100, "100", 0},
    {200, "200", 0},  {300, "", 0},      {400, "", 0},     {500, "500", 0},  {600, "", 0},
    {700, "", 0},     {800, "", 0},      {900, "", 0},     {1000, "1K", 0},  {2000, "2K", 0},
    {3000, "", 0},    {4000, "", 0},     {5000, "5K", 0},  {6000, "", 0},    {7000, "", 0},
    {8000, "", 0},    {9000, "", 0},     {10000, "10K", 0}, {20000, "20K", 0}, {24000, "", 0},
};

// The first and last values become db_min and db_max, so this table also sets the dB range.
constexpr eq_grid_entry DEFAULT_DB_GRID[] = {
    {-12, "-12", 0}, {-9, "", 0}, {-6, "-6", 0}, {-3, "", 0}, {0, "0", 0},
    {3, "", 0},      {6, "+6", 0}, {9, "", 0},   {12, "+12", 0},
};

// Offsets of a grid along an axis of n pixels; the first and last lines fall
// one pixel outside the axis and frame it.
void grid_offsets(std::vector<eq_grid_entry>& grid, int n, const std::function<double(double)>& fraction)
{
    // Needs at least two entries, which the constructor ensures.
    const size_t count = grid.size();
    for (size_t i = 0; i < count; ++i)
        grid[i].offset = static_cast<int32_t>(std::trunc(n * fraction(grid[i].value)));
    // The last line is put n + 1 pixels after the first, whatever its own value. For n = 200 and a
    // first value at fraction 0, the offsets are −1 and 200.
    grid[0].offset -= 1;
    grid[count - 1].offset = n + grid[0].offset + 1;
}

}  // namespace

std::span<const eq_grid_entry> eq_default_freq_grid() { return DEFAULT_FREQ_GRID; }
std::span<const eq_grid_entry> eq_default_db_grid() { return DEFAULT_DB_GRID; }

eq_plot::eq_plot(timer_list* timers, std::span<const eq_grid_entry> fgrid, std::span<const eq_grid_entry> dgrid)
    : timers_(timers)
{
    // Equal frequency ends are accepted, because the frequency axis spans view_fmin … view_fmax
    // and not the grid. The dB ends do divide in every mapping, so equal dB ends are rejected.
    if (fgrid.size() < 2)
        fgrid = DEFAULT_FREQ_GRID;
    if (dgrid.size() < 2 || dgrid.front().value == dgrid.back().value)
        dgrid = DEFAULT_DB_GRID;
    freq_grid.assign(fgrid.begin(), fgrid.end());
    db_grid.assign(dgrid.begin(), dgrid.end());
    db_min = db_grid.front().value;
    db_max = db_grid.back().value;
    // These logarithms are taken once, so a later change of view_fmin or view_fmax does not move
    // the axis.
    ln_fmin = std::log(view_fmin);
    ln_fmax = std::log(view_fmax);
    // Starting the spacing here makes an update within 100 ms of construction wait for the rest of
    // that interval.
    if (timers_ && timers_->clock)
        last_run_ = timers_->clock->now_ms();
}

eq_plot::~eq_plot()
{
    if (timers_)
        timer_stop(*timers_, update_timer_);
}

void eq_plot::layout(int w, int h, int text_w, int text_h)
{
    width = w;
    height = h;
    label_w = text_w;
    label_h = text_h;
    // For example, with label_w 20 the plot starts at 20 + 4 + 2 = 26.
    plot_x = label_w + label_gap + pad_left;
    plot_y = pad_top + label_h / 2;
    // A graph too small for a plot keeps one pixel, so no mapping divides by 0.
    plot_w = std::max(1, w - label_h / 2 - pad_right - plot_x);
    plot_h = std::max(1, h - plot_y - label_h - pad_bottom);
    // With the default −12 … +12 dB and plot_h 178, 0 dB lies 89 pixels up.
    zero_y = static_cast<int32_t>(std::lround((0 - db_min) * plot_h / (db_max - db_min)));

    const double ln_span = ln_fmax - ln_fmin;
    grid_offsets(freq_grid, plot_w, [&](double f) { return (std::log(f) - ln_fmin) / ln_span; });
    grid_offsets(db_grid, plot_h, [&](double v) { return (v - db_min) / (db_max - db_min); });

    points.resize(static_cast<size_t>(plot_w));
    for (int i = 0; i < plot_w; ++i)
        points[static_cast<size_t>(i)] = eq_point_at(std::exp(ln_fmin + static_cast<double>(i) / plot_w * ln_span));
    sum_y.assign(static_cast<size_t>(plot_w), 0);

    // Every curve is recomputed, dirty or not, because the number of points has changed.
    for (eq_curve* c : {hpf.get(), lpf.get()})
        if (c)
            eq_curve_compute(*c);
    for (auto& b : bands)
        eq_curve_compute(*b);
    update_sum();
    if (on_redraw)
        on_redraw();
}

// Setting graph lets the curve's setters call back into this graph. A new pass filter replaces the
// one in its slot. Pointers returned stay valid while the curve is owned here, because each curve
// lives in its own heap block.
eq_curve* eq_plot::add_curve(eq_curve c)
{
    c.graph = this;
    std::unique_ptr<eq_curve>* slot = nullptr;
    if (c.kind == EQ_KIND_HPF)
        slot = &hpf;
    else if (c.kind == EQ_KIND_LPF)
        slot = &lpf;
    eq_curve* out;
    if (slot) {
        *slot = std::make_unique<eq_curve>(std::move(c));
        out = slot->get();
    } else {
        bands.push_back(std::make_unique<eq_curve>(std::move(c)));
        out = bands.back().get();
    }
    // A new curve is dirty, so the scheduled pass computes it.
    eq_schedule_update();
    return out;
}

int eq_plot::add_hpf(double freq, uint32_t shape)
{
    // Only one high-pass filter is allowed; the second call adds nothing.
    if (hpf)
        return -1;
    eq_curve c = eq_curve_make(EQ_KIND_HPF, freq, 0, 1, shape);
    c.id = 0;
    return add_curve(std::move(c))->id;
}

int eq_plot::add_lpf(double freq, uint32_t shape)
{
    if (lpf)
        return -1;
    eq_curve c = eq_curve_make(EQ_KIND_LPF, freq, 0, 1, shape);
    c.id = 1;
    return add_curve(std::move(c))->id;
}

int eq_plot::add_band(double freq, double gain, double q)
{
    eq_curve c = eq_curve_make(EQ_KIND_BAND, freq, gain, q, 0);
    // Band ids start at 1 and are never reused; the low-pass filter also has id 1, so only kind
    // tells the two apart.
    c.id = ++next_band_id;
    return add_curve(std::move(c))->id;
}

eq_curve* eq_plot::band(int index) const
{
    // The index is the position in bands, not the band's id.
    return index >= 0 && index < band_count() ? bands[static_cast<size_t>(index)].get() : nullptr;
}

// The first change after a quiet spell is recalculated at the next timer
// pass; later ones wait until 100 ms after the last recalculation, so a
// burst costs one recalculation per 100 ms at most.
void eq_plot::eq_schedule_update()
{
    // While an update is pending, later changes only leave their curves dirty; the pending pass
    // picks them up.
    if (update_pending)
        return;
    update_pending = 1;
    // Without a timer list or clock, the recalculation runs at once, inside the setter.
    if (!timers_ || !timers_->clock) {
        recalculate();
        return;
    }
    const uint32_t since = ms_since(timers_->clock->now_ms(), last_run_);
    // For example, a last run 30 ms ago gives a delay of 70 ms; a run 150 ms ago gives 0.
    const uint32_t delay = since >= EQ_UPDATE_MS ? 0 : EQ_UPDATE_MS - since;
    update_timer_ = timer_start(*timers_, delay, [this] {
        // Cleared first, so update_timer_ names only a timer that is still waiting.
        update_timer_ = TIMER_NONE;
        recalculate();
    });
}

void eq_plot::recalculate()
{
    for (eq_curve* c : {hpf.get(), lpf.get()})
        if (c && c->dirty)
            eq_curve_compute(*c);
    for (auto& b : bands)
        if (b->dirty)
            eq_curve_compute(*b);
    update_sum();
    ++recalc_count;
    // Cleared before on_redraw, so a change made during the redraw schedules a new pass.
    update_pending = 0;
    if (timers_ && timers_->clock)
        last_run_ = timers_->clock->now_ms();
    if (on_redraw)
        on_redraw();
}

void eq_plot::update_sum()
{
    std::vector<const eq_curve*> curves;
    // The pass filters count toward the sum only when sum_hpf and sum_lpf are set; the bands
    // always count.
    curves.push_back(sum_hpf ? hpf.get() : nullptr);
    curves.push_back(sum_lpf ? lpf.get() : nullptr);
    for (const auto& b : bands)
        curves.push_back(b.get());
    std::vector<int32_t> total;
    eq_curve_sum(curves, points.size(), total);
    sum_y.resize(total.size());
    for (size_t i = 0; i < total.size(); ++i)
        sum_y[i] = eq_plot_height_of_x100(*this, total[i]);
}

int16_t eq_plot_height_of_x100(const eq_plot& g, int32_t x100)
{
    // For example, 600 (6 dB) on −12 … +12 dB with plot_h 178 gives 18 × 178 / 24 = 133.5, which
    // rounds to 134.
    const double y = std::round((x100 / 100.0 - g.db_min) * g.plot_h / (g.db_max - g.db_min));
    return static_cast<int16_t>(std::clamp(y, -32768.0, 32767.0));
}

int eq_plot::column_of(double f) const
{
    // Zero, negative and NaN frequencies map to column 0 instead of taking a logarithm.
    if (!(f > 0))
        return 0;
    // For example, 1 kHz on 14 Hz … 24 kHz with plot_w 266 gives 0.573 × 266, truncated to column
    // 152.
    const double x = std::trunc(plot_w * (std::log(f) - ln_fmin) / (ln_fmax - ln_fmin));
    return static_cast<int>(std::clamp(x, -1e6, 1e6));
}

int eq_plot::height_of(double db) const
{
    const double y = std::round((db - db_min) * plot_h / (db_max - db_min));
    return static_cast<int>(std::clamp(y, -1e6, 1e6));
}

void eq_plot::handle_centre(const eq_curve& c, int* x, int* y) const
{
    *x = plot_x + column_of(c.freq);
    *y = plot_bottom() - height_of(c.is_pass ? 0.0 : c.gain);
}

eq_rect eq_plot::handle_rect(const eq_curve& c) const
{
    int x, y;
    handle_centre(c, &x, &y);
    // The square is 2 × label_h on a side, so the centre is one pixel right of and below its
    // middle.
    return {x - label_h, y - label_h, x + label_h - 1, y + label_h - 1};
}

eq_rect eq_plot::info_rect(const eq_curve& c) const
{
    const eq_rect h = handle_rect(c);
    const int half_r = label_h / 2;
    // The box opens to the right of the handle, 64 pixels wide and three text lines tall.
    eq_rect box{h.x2 + half_r, h.y1 + half_r, 0, 0};
    box.x2 = box.x1 + EQ_INFO_W - 1;
    box.y2 = box.y1 + 3 * label_h - 1;
    // If the box passes the plot's right edge, it flips to the handle's left. If it passes the
    // bottom, it moves up by its own height.
    if (box.x2 > plot_rect().x2) {
        box.x2 = h.x1 - (label_h / 2 + 2);
        box.x1 = box.x2 - EQ_INFO_W + 1;
    }
    if (box.y2 > plot_bottom()) {
        const int up = box.h() + 1;
        box.y1 -= up;
        box.y2 -= up;
    }
    return box;
}

std::string eq_plot::info_text(const eq_curve& c)
{
    char buf[64];
    const double f = c.freq;
    // Any curve, a band included, shows OFF below 20 Hz. For example, 1500 Hz prints as "F:1.5k".
    if (f < 20)
        std::snprintf(buf, sizeof buf, "OFF");
    else if (f < 100)
        std::snprintf(buf, sizeof buf, "F:%.1f", f);
    else if (f < 1000)
        std::snprintf(buf, sizeof buf, "F:%d", static_cast<int>(std::lround(f)));
    else if (f < 10000)
        std::snprintf(buf, sizeof buf, "F:%.2gk", f / 1000);
    else
        std::snprintf(buf, sizeof buf, "F:%.1fk", f / 1000);
    std::string text = buf;
    if (!c.is_pass) {
        std::snprintf(buf, sizeof buf, "\nG:%.1f\nQ:%.2g", c.gain, c.q);
        text += buf;
    }
    return text;
}

eq_curve* eq_plot::hit(int x, int y) const
{
    std::vector<eq_curve*> order{hpf.get(), lpf.get()};
    for (const auto& b : bands)
        order.push_back(b.get());
    // The first match wins, so a pass filter's handle takes precedence over a band that overlaps
    // it.
    for (eq_curve* c : order) {
        if (!c)
            continue;
        eq_rect r = handle_rect(*c);
        r = {r.x1 - EQ_HIT_MARGIN, r.y1 - EQ_HIT_MARGIN, r.x2 + EQ_HIT_MARGIN, r.y2 + EQ_HIT_MARGIN};
        // A rounded area of radius 1: only the four corner pixels are outside.
        const bool corner = (x == r.x1 || x == r.x2) && (y == r.y1 || y == r.y2);
        if (r.contains(x, y) && !corner)
            return c;
    }
    return nullptr;
}

void eq_plot::drag_target(const eq_curve& c, int x, int y, double* freq, double* gain) const
{
    // The row counts up from the plot's bottom. For example, row 89 of 178 gives −12 + 24 × 89 /
    // 178 = 0 dB.
    const int col = std::clamp(x + 1 - plot_x, 0, plot_w - 1);
    const int row = std::clamp(plot_y + plot_h - y, 0, plot_h - 1);
    // Before the first layout there are no points, so the frequency stays where it is.
    double f = points.empty() ? c.freq : points[static_cast<size_t>(col)].f;
    double g = 0;
    switch (c.kind) {
    case EQ_KIND_BAND:
        g = db_min + (db_max - db_min) * row / plot_h;
        f = std::clamp(f, drag_fmin, drag_fmax);
        break;
    case EQ_KIND_LPF:
        // A pass filter can be dragged to its own off frequency (20001 Hz low-pass, 19.6 Hz
        // high-pass), which switches it off; bands stop at 19.7 … 20000 Hz.
        f = std::clamp(f, drag_fmin, EQ_LPF_OFF_HZ);
        break;
    default:
        f = std::clamp(f, EQ_HPF_OFF_HZ, drag_fmax);
        break;
    }
    *freq = f;
    *gain = g;
}

void eq_plot::press(int x, int y)
{
    eq_curve* c = hit(x, y);
    if (!c) {
        // Pressing away from every handle drops the selection, and redraws only if one was held.
        const bool had = selected != nullptr;
        pressed = 0;
        selected = nullptr;
        if (had && on_redraw)
            on_redraw();
        return;
    }
    selected = c;
    show_info = 1;
    pressed = 1;
    last_x = static_cast<int16_t>(x);
    last_y = static_cast<int16_t>(y);
    if (event_cb)
        event_cb(EQ_EVENT_PRESSED, c);
    if (on_redraw)
        on_redraw();
}

void eq_plot::drag(int x, int y)
{
    if (!selected || !pressed)
        return;
    // A repeat of the same pixel does nothing.
    if (x == last_x && y == last_y)
        return;
    last_x = static_cast<int16_t>(x);
    last_y = static_cast<int16_t>(y);
    double f, g;
    drag_target(*selected, x, y, &f, &g);
    eq_curve_set_freq(*selected, f);
    eq_curve_set_gain(*selected, g);
    // dirty stays set until the next recalculation, so this reports a change from this move or
    // from an earlier one still pending.
    if (selected->dirty && event_cb)
        event_cb(EQ_EVENT_CHANGED, selected);
}

void eq_plot::release()
{
    // Releasing drops the selection and its info box, and redraws only if something was shown.
    const bool had = selected != nullptr || show_info;
    selected = nullptr;
    show_info = 0;
    pressed = 0;
    // The info box goes with the selection.
    if (had && on_redraw)
        on_redraw();
}
