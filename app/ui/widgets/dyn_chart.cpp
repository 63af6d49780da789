/*
 * A widget that draws either a compressor transfer curve or a gate envelope, using the geometry
 * and values held in its dyn_plot. It passes size and font changes to plot.layout, and left-button
 * pointer events to the plot. The plot calls back through on_redraw to repaint and on_changed to
 * emit value_changed. The paint goes in this order: rounded black background, axis texts, grid,
 * filled curve clipped to the plot area, input level mark, then the two handles. The free
 * functions at the end let pages set and read values; each one forwards to the plot, except the
 * indicator colour, which the widget keeps itself.
 */
#include "app/ui/widgets/dyn_chart.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/ui_context.h"

namespace {

constexpr int RADIUS = 3;
constexpr color565 HANDLE_BORDER_ON = rgb888_to_565(0xFF9800);   // palette orange
constexpr color565 HANDLE_BORDER_OFF = PALETTE_GREY;
constexpr color565 LEVEL_MARK = 0xFFFF;
constexpr int LEVEL_DASH = 4;

// This sample string is measured in the current font and passed to plot.layout with the font
// height: three digits for the compressor, four for the gate.
QString label_text(dyn_chart_kind k) { return k == DYN_COMP ? QStringLiteral("888") : QStringLiteral("8888"); }

}  // namespace

dyn_chart::dyn_chart(QWidget* parent, timer_list& timers, dyn_chart_kind kind, std::span<const dyn_grid_entry> x_grid,
                     std::span<const dyn_grid_entry> y_grid)
    : QWidget(parent), plot(kind, &timers, x_grid, y_grid)
{
    // The widget is sized before layout so that the first relayout computes geometry for the
    // hinted size, not the default one.
    resize(sizeHint());
    // Both callbacks are set before relayout, so any redraw or change the plot reports during
    // layout already reaches the widget.
    plot.on_redraw = [this] { update(); };
    plot.on_changed = [this] { emit value_changed(); };
    relayout();
}

void dyn_chart::relayout()
{
    const QFontMetrics fm(font());
    plot.layout(width(), height(), fm.horizontalAdvance(label_text(plot.kind)), fm.height());
    update();
}

void dyn_chart::resizeEvent(QResizeEvent*) { relayout(); }

void dyn_chart::changeEvent(QEvent* e)
{
    // A new font changes the measured label width and height, so the plot geometry is computed
    // again.
    if (e->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(e);
}

void dyn_chart::mousePressEvent(QMouseEvent* e)
{
    // Only the left button starts an interaction with the plot.
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    plot.pointer_press(p.x(), p.y());
}

void dyn_chart::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // Moves are passed on without checking buttons; without mouse tracking, Qt sends them only
    // while a button is held.
    plot.pointer_drag(p.x(), p.y());
}

void dyn_chart::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        plot.pointer_release();
}

void dyn_chart::paintEvent(QPaintEvent*)
{
    // Counts the paints made by this widget.
    ++paint_count;
    const dyn_plot& d = plot;
    QPainter p(this);
    {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()), RADIUS, RADIUS);
        p.setRenderHint(QPainter::Antialiasing);
        // Antialiasing is on only for the rounded fill, then turned off so the grid lines stay
        // sharp single pixels.
        p.fillPath(frame, Qt::black);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const int bottom = d.plot_bottom();
    const int lh = d.label_h;

    // Axis texts: levels right-aligned left of the plot, centred on their
    // line (the lowest just above it); the x axis centred under its lines.
    p.setPen(Qt::white);
    // For the compressor, or when the first x label has text, the lowest y label sits above its
    // line instead of centred on it. With lh = 16 and a line at y = 200, the top is 184 rather
    // than 192.
    const bool lowest_above = d.kind == DYN_COMP || d.x_grid.front().label[0];
    for (size_t i = 0; i < d.y_grid.size(); ++i) {
        const dyn_grid_entry& g = d.y_grid[i];
        if (!g.label[0])
            continue;
        // Grid offsets count upward from the plot's bottom.
        const int y = bottom - g.offset;
        const int top = i == 0 && lowest_above ? y - lh : y - lh / 2;
        p.drawText(QRect(d.sq_left + d.pad_left, top, d.label_w, lh), Qt::AlignRight | Qt::AlignVCenter, g.label);
    }
    for (const dyn_grid_entry& g : d.x_grid) {
        if (!g.label[0])
            continue;
        const int x = d.plot_x + g.offset;
        // Two pixels are added to the text width so the centred label is not clipped by its box.
        const int w = fontMetrics().horizontalAdvance(QString::fromLatin1(g.label)) + 2;
        p.drawText(QRect(x - w / 2, d.plot_y + d.plot_h, w, lh), Qt::AlignCenter, g.label);
    }

    // Grid: the first and last line of each axis brighter.
    for (size_t i = 0; i < d.x_grid.size(); ++i) {
        const bool edge = i == 0 || i + 1 == d.x_grid.size();
        p.setPen(qcolor565(edge ? DYN_GRID_EDGE : DYN_GRID_INNER));
        const int x = d.plot_x + d.x_grid[i].offset;
        p.drawLine(x, d.plot_y, x, d.plot_y + d.plot_h);
    }
    for (size_t i = 0; i < d.y_grid.size(); ++i) {
        const bool edge = i == 0 || i + 1 == d.y_grid.size();
        p.setPen(qcolor565(edge ? DYN_GRID_EDGE : DYN_GRID_INNER));
        const int y = bottom - d.y_grid[i].offset;
        // The edge lines reach one pixel past both ends, from plot_x to plot_x + plot_w + 1. Inner
        // lines run from plot_x + 1 to plot_x + plot_w, leaving the edge verticals drawn over
        // them.
        p.drawLine(edge ? d.plot_x : d.plot_x + 1, y, edge ? d.plot_x + d.plot_w + 1 : d.plot_x + d.plot_w, y);
    }

    // The curve, clipped to the plot: each segment filled down to the
    // object's bottom, and its line while the section is on.
    p.save();
    // The clip is one pixel wider and taller than the plot so the edge lines at plot_x + plot_w
    // and at the bottom stay inside it.
    p.setClipRect(QRect(d.plot_x, d.plot_y, d.plot_w + 1, d.plot_h + 1));
    std::vector<dyn_point> pts;
    // The compressor has three points, so two segments; the gate has four, so three segments.
    if (d.kind == DYN_COMP)
        pts = {d.p_start, d.p_thr, d.p_end};
    else
        pts = {d.p0, d.p1, d.p2, d.p3};
    // The fill is stronger while the section is active and fainter while it is off.
    const QColor fill = qcolor565(indicator, d.active ? DYN_FILL_OPA_ON : DYN_FILL_OPA_OFF);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const dyn_point a = pts[i], b = pts[i + 1];
        // A zero-width or backward segment gets no fill, though its line is still drawn while the
        // section is active.
        if (b.x <= a.x)
            continue;
        // Each fill is a quad down to the widget's bottom; the clip cuts it off at the plot's
        // lower edge.
        const QPoint poly[] = {{a.x, a.y}, {b.x, b.y}, {b.x, height()}, {a.x, height()}};
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPolygon(poly, 4);
    }
    if (d.active) {
        p.setPen(qcolor565(indicator));
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            p.drawLine(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    }
    // The input level: a dot on the transfer curve, or a dashed line at its
    // height across the gate's envelope.
    if (d.level_shown) {
        if (d.kind == DYN_COMP) {
            // The dot's radius is a quarter of the label height, at least 2: lh = 16 gives 4.
            const int r = std::max(2, lh / 4);
            p.setPen(Qt::NoPen);
            p.setBrush(qcolor565(LEVEL_MARK));
            p.setRenderHint(QPainter::Antialiasing);
            p.drawEllipse(QPoint(d.p_level.x, d.p_level.y), r, r);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            QPen pen(qcolor565(LEVEL_MARK));
            pen.setDashPattern({static_cast<qreal>(LEVEL_DASH), static_cast<qreal>(LEVEL_DASH)});
            p.setPen(pen);
            p.drawLine(d.plot_x, d.p_level.y, d.plot_x + d.plot_w, d.p_level.y);
        }
    }
    // Restoring drops the curve clip before the handles set their own wider clip.
    p.restore();

    // Handles, in the plot enlarged by half a handle.
    const int dia = d.handle_d(), half = dia / 2;
    // The clip is half a handle larger on each side, so a handle sitting on the plot edge is drawn
    // whole but nothing beyond that.
    p.setClipRect(QRect(d.plot_x - half, d.plot_y - half, d.plot_w + dia + 1, d.plot_h + dia + 1));
    p.setRenderHint(QPainter::Antialiasing);
    // Handle 1 is marked T; handle 2 is marked R for the compressor and D for the gate.
    const char* letters[2] = {"T", d.kind == DYN_COMP ? "R" : "D"};
    for (int h : {1, 2}) {
        const dyn_point c = d.handle_point(h);
        const QRect r(c.x - half, c.y - half, dia, dia);
        p.setPen(qcolor565(d.active ? HANDLE_BORDER_ON : HANDLE_BORDER_OFF));
        p.setBrush(Qt::black);
        p.drawEllipse(r);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(letters[h - 1]));
    }
}

namespace {

dyn_chart* create(QWidget* parent, timer_list& timers, dyn_chart_kind kind, const dyn_grid_entry* x_grid, int x_count,
                  const dyn_grid_entry* y_grid, int y_count)
{
    // A null array or a count of zero or less gives an empty span.
    std::span<const dyn_grid_entry> x, y;
    if (x_grid && x_count > 0)
        x = {x_grid, static_cast<size_t>(x_count)};
    if (y_grid && y_count > 0)
        y = {y_grid, static_cast<size_t>(y_count)};
    return new dyn_chart(parent, timers, kind, x, y);
}

}  // namespace

dyn_chart* comp_chart_create(QWidget* parent, timer_list& timers, const dyn_grid_entry* x_grid, int x_count,
                             const dyn_grid_entry* y_grid, int y_count)
{
    return create(parent, timers, DYN_COMP, x_grid, x_count, y_grid, y_count);
}

dyn_chart* gate_chart_create(QWidget* parent, timer_list& timers, const dyn_grid_entry* x_grid, int x_count,
                             const dyn_grid_entry* y_grid, int y_count)
{
    return create(parent, timers, DYN_GATE, x_grid, x_count, y_grid, y_count);
}

void dyn_chart_set_active(dyn_chart* c, bool on) { c->plot.set_active(on); }

// The colour is kept on the widget rather than in the plot, so a repaint is all that is needed.
void dyn_chart_set_color(dyn_chart* c, color565 colour)
{
    c->indicator = colour;
    c->update();
}

void dyn_chart_set_level(dyn_chart* c, double db) { c->plot.set_level(db); }
void dyn_chart_hide_level(dyn_chart* c) { c->plot.hide_level(); }

void comp_chart_set_threshold(dyn_chart* c, double db) { c->plot.set_threshold(db); }
void comp_chart_set_ratio(dyn_chart* c, double r) { c->plot.set_ratio(r); }
// The getters read the plot's fields directly; the gate threshold is narrowed to float.
double comp_chart_get_threshold(const dyn_chart* c) { return c->plot.threshold; }
double comp_chart_get_ratio(const dyn_chart* c) { return c->plot.ratio; }

void gate_chart_set_threshold(dyn_chart* c, double db) { c->plot.set_threshold(db); }
void gate_chart_set_attack(dyn_chart* c, double v) { c->plot.set_attack(v); }
void gate_chart_set_hold(dyn_chart* c, double v) { c->plot.set_hold(v); }
void gate_chart_set_release(dyn_chart* c, double v) { c->plot.set_release(v); }
float gate_chart_get_threshold(const dyn_chart* c) { return static_cast<float>(c->plot.threshold); }
