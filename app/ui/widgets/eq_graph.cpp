/*
 * Draws the EQ plot in two layers: paint_plot writes the black ground, the grid and the response
 * curves straight into a 16-bit RGB buffer, then paintEvent lays that buffer into a rounded frame
 * with QPainter and adds the axis texts, the handles and the info box. Mouse presses, moves and
 * releases go to the eq_plot. The plot calls back through on_redraw to schedule a repaint and
 * through event_cb to reach the page's callback. The layout is recomputed from the widget size and
 * the font metrics whenever either changes, and the free functions wrap the widget and its plot
 * for C-style callers.
 */
#include "app/ui/widgets/eq_graph.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/curves/eq_raster.h"
#include "app/ui/ui_context.h"

namespace {

constexpr int RADIUS = 3;
constexpr int DASH_ON = 4, DASH_OFF = 5;
constexpr uint8_t SELECTED_FILL_OPA = 127;
constexpr uint8_t HANDLE_SELECTED_OPA = 153;
constexpr uint8_t HANDLE_BAND_OPA = 153;
constexpr color565 INFO_BG = 0xFB37;
constexpr uint8_t INFO_OPA = 76;
constexpr int INFO_TEXT_SHIFT = 4;

QRect to_qrect(const eq_rect& r) { return QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)); }

// One pixel-wide line on the 16-bit buffer; dashed: 4 pixels drawn, 5 skipped.
void hline(QImage& img, int x1, int x2, int y, uint16_t c, bool dashed)
{
    if (y < 0 || y >= img.height())
        return;
    // The cast relies on two bytes per pixel; paintEvent allocates the buffer as Format_RGB16.
    auto* row = reinterpret_cast<uint16_t*>(img.scanLine(y));
    // The dash phase counts from x1, not from the clipped start, so a clipped line keeps its
    // pattern: with x1 = -3, pixel 0 has phase 3 and is drawn, and pixel 1 has phase 4 and is
    // skipped.
    for (int x = std::max(0, x1); x <= std::min(x2, img.width() - 1); ++x)
        if (!dashed || (x - x1) % (DASH_ON + DASH_OFF) < DASH_ON)
            row[x] = c;
}

void vline(QImage& img, int x, int y1, int y2, uint16_t c, bool dashed)
{
    // Same clipping and dash phase as hline, counted from y1.
    if (x < 0 || x >= img.width())
        return;
    for (int y = std::max(0, y1); y <= std::min(y2, img.height() - 1); ++y)
        if (!dashed || (y - y1) % (DASH_ON + DASH_OFF) < DASH_ON)
            reinterpret_cast<uint16_t*>(img.scanLine(y))[x] = c;
}

void forward_event(eq_graph* g, int code, eq_curve* c)
{
    // Without a registered callback the plot's events are dropped.
    if (g->event_cb)
        g->event_cb(g, code, c, g->event_user);
}

}  // namespace

eq_graph::eq_graph(QWidget* parent, timer_list& timers, std::span<const eq_grid_entry> freq_grid,
                   std::span<const eq_grid_entry> db_grid)
    : QWidget(parent), plot(&timers, freq_grid, db_grid)
{
    // Sizing to the hint before relayout gives the plot a real 304 by 140 area to lay out before
    // the first show.
    resize(sizeHint());
    // The widget is left non-opaque: the painter clips to a rounded frame, so this widget does not
    // paint the corners outside it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // update() only schedules a paint, so several redraw requests before the next paint event give
    // one repaint.
    plot.on_redraw = [this] { update(); };
    plot.event_cb = [this](int code, eq_curve* c) { forward_event(this, code, c); };
    relayout();
}

void eq_graph::relayout()
{
    const QFontMetrics fm(font());
    // Labels are measured with "888" as the axis text width and the font's line height; a font
    // change calls this again.
    plot.layout(width(), height(), fm.horizontalAdvance(QStringLiteral("888")), fm.height());
}

void eq_graph::resizeEvent(QResizeEvent*) { relayout(); }

void eq_graph::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(e);
}

void eq_graph::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    plot.press(p.x(), p.y());
}

void eq_graph::mouseMoveEvent(QMouseEvent* e)
{
    // Moves are forwarded whatever the button; the constructor does not turn on mouse tracking, so
    // Qt delivers them only while a button is held.
    const QPoint p = e->position().toPoint();
    plot.drag(p.x(), p.y());
}

void eq_graph::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        plot.release();
}

// Background, grid and curves into the 16-bit buffer.
void eq_graph::paint_plot(QImage& img, const QRect& clip)
{
    // The whole buffer is repainted each time; only the curve rasteriser receives the clip.
    img.fill(Qt::black);
    const int px = plot.plot_x, py = plot.plot_y, pw = plot.plot_w, ph = plot.plot_h;
    const int bottom = plot.plot_bottom();
    const uint16_t frame = EQ_GRID_FRAME, inner = EQ_GRID_INNER;
    for (size_t i = 0; i < plot.freq_grid.size(); ++i) {
        // The first and last grid entries form the frame: they are solid in the frame colour and
        // skipped when frame_lines is 0. The inner lines are dashed.
        const bool edge = i == 0 || i + 1 == plot.freq_grid.size();
        if (edge && !frame_lines)
            continue;
        vline(img, px + plot.freq_grid[i].offset, py, py + ph, edge ? frame : inner, !edge);
    }
    for (size_t i = 0; i < plot.db_grid.size(); ++i) {
        const bool edge = i == 0 || i + 1 == plot.db_grid.size();
        if (edge && !frame_lines)
            continue;
        // dB offsets count upward from the plot's bottom edge.
        const int y = bottom - plot.db_grid[i].offset;
        // The top and bottom frame lines run one pixel past the plot on both sides.
        if (edge)
            hline(img, px - 1, px + pw + 1, y, frame, false);
        else
            hline(img, px, px + pw, y, inner, true);
    }

    // The stride is in pixels: bytesPerLine includes Qt's 4-byte row padding, so a 305-pixel row
    // of 610 bytes takes 612 bytes, a stride of 306.
    rgb565_canvas cv{reinterpret_cast<uint16_t*>(img.bits()), img.width(), img.height(),
                     static_cast<int>(img.bytesPerLine() / 2)};
    // QRect's right() and bottom() are inclusive, so each side of the clip is passed as its last
    // pixel.
    const eq_rect c{clip.left(), clip.top(), clip.right(), clip.bottom()};
    if (draw_line || draw_fill)
        eq_raster_curve(cv, plot, c, plot.sum_y, {curve_color, draw_fill != 0, fill_opa});
    if (plot.show_info && plot.selected) {
        // The selected curve's own response is turned, point by point, into the same form as
        // plot.sum_y and drawn over the sum with a fixed colour and fill.
        std::vector<int16_t> own(plot.selected->resp.size());
        for (size_t i = 0; i < own.size(); ++i)
            own[i] = eq_plot_height_of_x100(plot, plot.selected->resp[i]);
        eq_raster_curve(cv, plot, c, own, {EQ_SELECTED_CURVE, true, SELECTED_FILL_OPA});
    }
}

void eq_graph::paintEvent(QPaintEvent* e)
{
    ++paint_count;
    // The buffer is reallocated only when the widget size changes.
    if (canvas_.size() != size())
        canvas_ = QImage(size(), QImage::Format_RGB16);
    paint_plot(canvas_, e->rect());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), RADIUS, RADIUS);
    // This clip path also covers the axis texts and the info box; the handles replace it with the
    // plot rectangle until restore.
    p.setClipPath(frame);
    p.drawImage(0, 0, canvas_);

    // Axis texts.
    p.setPen(Qt::white);
    const int lh = plot.label_h;
    for (const eq_grid_entry& g : plot.db_grid) {
        // An entry with an empty label draws only its grid line.
        if (!g.label[0])
            continue;
        const int y = plot.plot_bottom() - g.offset;
        p.drawText(QRect(plot.pad_left, y - lh / 2, plot.label_w, lh), Qt::AlignRight | Qt::AlignVCenter, g.label);
    }
    for (const eq_grid_entry& g : plot.freq_grid) {
        if (!g.label[0])
            continue;
        const int x = plot.plot_x + g.offset;
        // Each frequency text is centred under its grid line in a box two pixels wider than the
        // text.
        const int w = fontMetrics().horizontalAdvance(QString::fromLatin1(g.label)) + 2;
        p.drawText(QRect(x - w / 2, plot.plot_y + plot.plot_h, w, lh), Qt::AlignCenter, g.label);
    }

    // Handles, clipped to the plot: high-pass, low-pass, then the bands.
    p.save();
    p.setClipRect(to_qrect(plot.plot_rect()));
    auto handle = [&](const eq_curve* c, color565 colour, uint8_t opa, const QString& label) {
        if (!c)
            return;
        // The selected curve's handle takes the selection colour and opacity in place of its own.
        if (c == plot.selected) {
            colour = EQ_HANDLE_SELECTED;
            opa = HANDLE_SELECTED_OPA;
        }
        const QRect r = to_qrect(plot.handle_rect(*c));
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor565(colour, opa));
        p.drawEllipse(r);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, label);
    };
    // Drawing order sets the stacking: band handles lie over the pass-filter handles, and a later
    // band lies over an earlier one.
    handle(plot.hpf.get(), EQ_HANDLE_HPF, 255, QStringLiteral("H"));
    handle(plot.lpf.get(), EQ_HANDLE_LPF, 255, QStringLiteral("L"));
    // Band labels count from 1.
    for (int i = 0; i < plot.band_count(); ++i)
        handle(plot.band(i), EQ_HANDLE_BAND, HANDLE_BAND_OPA, QString::number(i + 1));
    p.restore();

    // Drawn after restore, the info box is limited only by the rounded frame, not by the plot
    // area.
    if (plot.show_info && plot.selected) {
        const QRect box = to_qrect(plot.info_rect(*plot.selected));
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor565(INFO_BG, INFO_OPA));
        p.drawRoundedRect(box, RADIUS, RADIUS);
        p.setPen(Qt::white);
        p.drawText(box.adjusted(INFO_TEXT_SHIFT, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(eq_plot::info_text(*plot.selected)));
    }
}

eq_graph* eq_graph_create(QWidget* parent, timer_list& timers, const eq_grid_entry* freq_grid, int freq_count,
                          const eq_grid_entry* db_grid, int db_count)
{
    std::span<const eq_grid_entry> f, d;
    // A grid is used only when its pointer is non-null and its count is positive; otherwise the
    // plot receives an empty span.
    if (freq_grid && freq_count > 0)
        f = {freq_grid, static_cast<size_t>(freq_count)};
    if (db_grid && db_count > 0)
        d = {db_grid, static_cast<size_t>(db_count)};
    return new eq_graph(parent, timers, f, d);
}

void eq_graph_set_event_cb(eq_graph* g, eq_graph_event_fn cb, void* user_data)
{
    g->event_cb = cb;
    g->event_user = user_data;
}

void eq_graph_set_color(eq_graph* g, color565 c)
{
    g->curve_color = c;
    // The new colour shows only after a repaint.
    g->update();
}

// Each add returns the plot's result unchanged.
int eq_graph_add_hpf(eq_graph* g, double freq, uint32_t shape) { return g->plot.add_hpf(freq, shape); }
int eq_graph_add_lpf(eq_graph* g, double freq, uint32_t shape) { return g->plot.add_lpf(freq, shape); }
int eq_graph_add_band(eq_graph* g, double freq, double gain, double q) { return g->plot.add_band(freq, gain, q); }
eq_curve* eq_graph_get_hpf(const eq_graph* g) { return g->plot.hpf.get(); }
eq_curve* eq_graph_get_lpf(const eq_graph* g) { return g->plot.lpf.get(); }
eq_curve* eq_graph_get_band(const eq_graph* g, int index) { return g->plot.band(index); }
int eq_graph_band_count(const eq_graph* g) { return g->plot.band_count(); }
