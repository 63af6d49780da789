// The dynamics charts: the compressor's transfer curve with a "T" handle at
// the threshold and an "R" handle at the right end, and the gate's envelope
// with a "D" handle at the end of the attack and a "T" handle at the end of
// the hold; both square, on a black ground, with axis texts and a grid, and
// a marker of the channel's input level. The page owns the parameters: the
// chart reports drags with value_changed and the page writes the values it
// reads back (threshold, ratio) and sets the chart from the store.
#pragma once
#include <QWidget>
#include <span>

#include "app/curves/dyn_plot.h"
#include "app/util/color565.h"
#include "app/util/core_timers.h"

constexpr color565 DYN_GRID_EDGE = 0x630C;
constexpr color565 DYN_GRID_INNER = 0x4208;
constexpr uint8_t DYN_FILL_OPA_ON = 153;
constexpr uint8_t DYN_FILL_OPA_OFF = 76;

class dyn_chart : public QWidget {
    Q_OBJECT
public:
    // Redraws are coalesced on `timers` (the core's, driven by its clock).
    dyn_chart(QWidget* parent, timer_list& timers, dyn_chart_kind kind, std::span<const dyn_grid_entry> x_grid = {},
              std::span<const dyn_grid_entry> y_grid = {});

    dyn_plot plot;
    color565 indicator = PALETTE_LIGHT_BLUE;   // draws the curve
    // Test and benchmark hook: paint events handled.
    int paint_count = 0;

    QSize sizeHint() const override { return {320, 240}; }

signals:
    // A drag changed the chart's values (only on user action).
    void value_changed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void relayout();
};

// A null grid (or a count of 0) selects the chart's default.
dyn_chart* comp_chart_create(QWidget* parent, timer_list& timers, const dyn_grid_entry* x_grid = nullptr,
                             int x_count = 0, const dyn_grid_entry* y_grid = nullptr, int y_count = 0);
dyn_chart* gate_chart_create(QWidget* parent, timer_list& timers, const dyn_grid_entry* x_grid = nullptr,
                             int x_count = 0, const dyn_grid_entry* y_grid = nullptr, int y_count = 0);
void dyn_chart_set_active(dyn_chart* c, bool on);
void dyn_chart_set_color(dyn_chart* c, color565 colour);
// The input level marker, in dB; hidden until first set.
void dyn_chart_set_level(dyn_chart* c, double db);
void dyn_chart_hide_level(dyn_chart* c);

void comp_chart_set_threshold(dyn_chart* c, double db);
void comp_chart_set_ratio(dyn_chart* c, double r);
double comp_chart_get_threshold(const dyn_chart* c);
double comp_chart_get_ratio(const dyn_chart* c);

void gate_chart_set_threshold(dyn_chart* c, double db);
void gate_chart_set_attack(dyn_chart* c, double v);
void gate_chart_set_hold(dyn_chart* c, double v);
void gate_chart_set_release(dyn_chart* c, double v);
float gate_chart_get_threshold(const dyn_chart* c);
