// The EQ graph: the combined magnitude response of a channel's high-pass
// filter, low-pass filter and parametric bands on a logarithmic frequency
// axis (14 Hz to 24 kHz) and a dB axis, with a draggable handle per curve: a
// band moves in frequency and gain, a pass filter in frequency only. The
// page owns the parameters: the graph reports presses and drags through one
// callback and the page sets the curves back from the parameter store.
// Curve changes are recalculated and redrawn at most once per 100 ms.
#pragma once
#include <QImage>
#include <QWidget>
#include <span>

#include "app/util/core_timers.h"
#include "app/curves/eq_plot.h"
#include "app/util/color565.h"

class eq_graph;
// code 1: a handle was pressed (the curve is now selected); code 2: a drag
// changed the curve's frequency or gain.
using eq_graph_event_fn = void (*)(eq_graph* graph, int code, eq_curve* curve, void* user);

constexpr color565 EQ_GRID_FRAME = 0x738E;
constexpr color565 EQ_GRID_INNER = 0x4A49;
constexpr color565 EQ_SELECTED_CURVE = 0x4A49;
constexpr color565 EQ_HANDLE_SELECTED = 0x07E0;
constexpr color565 EQ_HANDLE_HPF = 0xF800;
constexpr color565 EQ_HANDLE_LPF = 0x001F;
constexpr color565 EQ_HANDLE_BAND = 0xFB37;

class eq_graph : public QWidget {
    Q_OBJECT
public:
    // The record's timing reads `timers` (the core's, driven by its clock).
    eq_graph(QWidget* parent, timer_list& timers, std::span<const eq_grid_entry> freq_grid = {},
             std::span<const eq_grid_entry> db_grid = {});

    eq_graph_event_fn event_cb = nullptr;
    void* event_user = nullptr;
    uint8_t draw_line = 1;
    uint8_t draw_fill = 1;
    uint8_t fill_opa = 102;
    uint8_t frame_lines = 1;
    color565 curve_color = PALETTE_RED;
    eq_plot plot;   // curves, axes, points, selection

    // Test and benchmark hook: paint events handled.
    int paint_count = 0;

    QSize sizeHint() const override { return {304, 140}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void relayout();
    void paint_plot(QImage& img, const QRect& clip);
    QImage canvas_;   // the 16-bit draw buffer, reused between paints
};

// A null grid selects the default one (the counts are used only with tables).
eq_graph* eq_graph_create(QWidget* parent, timer_list& timers, const eq_grid_entry* freq_grid = nullptr,
                          int freq_count = 0, const eq_grid_entry* db_grid = nullptr, int db_count = 0);
void eq_graph_set_event_cb(eq_graph* g, eq_graph_event_fn cb, void* user_data);
void eq_graph_set_color(eq_graph* g, color565 c);
// The new curve's id, or −1 when the graph already has that filter.
int eq_graph_add_hpf(eq_graph* g, double freq, uint32_t shape);
int eq_graph_add_lpf(eq_graph* g, double freq, uint32_t shape);
int eq_graph_add_band(eq_graph* g, double freq, double gain, double q);
eq_curve* eq_graph_get_hpf(const eq_graph* g);
eq_curve* eq_graph_get_lpf(const eq_graph* g);
eq_curve* eq_graph_get_band(const eq_graph* g, int index);   // null past the end
int eq_graph_band_count(const eq_graph* g);
