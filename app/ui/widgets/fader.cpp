/*
 * Holds a fader level as a dB value and its rounding, and maps it to the knob's position through
 * the fader law and the layout geometry. The level changes in three ways: a knob drag and step()
 * emit value_changed, while set_value only shows a value. During a drag, set_value parks the value
 * in pending_db, and the release applies it. relayout turns sizes, padding and font into the
 * geometry and caches the y of each scale mark; it runs on resize, on font change and from every
 * setter that alters a size.
 */
#include "app/ui/widgets/fader.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/ui/res_image.h"
#include "app/ui/step_target.h"
#include "app/ui/ui_context.h"

fader::fader(QWidget* parent) : QWidget(parent)
{
    // Mark positions depend only on the law, so they are computed once; relayout redoes their y.
    for (int i = 0; i < mark_count; ++i)
        mark_pos[i] = fader_pos_of(law, law_count, fader_mark_db[i]);
    resize(sizeHint());
    relayout();
    // A click gives it the keys' focus: the arrow keys then step it.
    setFocusPolicy(Qt::ClickFocus);
    // The step callback ignores the point and returns true for every step.
    step_target_set(this, [this](int s, QPoint) {
        step(s);
        return true;
    });
}

void fader::step(int detents)
{
    if (dragging)
        return;
    // Steps count law entries from the entry nearest the current value, clamped to the table: from
    // index 5, ten steps down give index 0.
    const int at = std::clamp(nearest_index(law, law_count, value_db) + detents, 0, law_count - 1);
    const float db = law[at];
    // At either end of the law the clamp leaves the value as it was, and no signal is sent.
    if (db == value_db)
        return;
    value_db = db;
    // lround rounds halves away from zero: -0.5 dB gives -1.
    value_int = static_cast<int32_t>(std::lround(db));
    emit value_changed(db);
    update();
}

void fader::relayout()
{
    fader_metrics m;
    m.width = width();
    m.height = height();
    m.pad_top = m.pad_bottom = pad;
    // Labels reserve the width of "-00"; with labels off the scale takes no label width.
    m.label_w = show_labels ? QFontMetrics(font()).horizontalAdvance(QStringLiteral("-00")) : 0;
    m.label_gap = label_gap;
    m.offset_x = offset_x;
    m.slot_w = slot_w;
    m.knob_w = knob_w;
    m.knob_h = knob_h;
    m.tick_len = tick_len;
    m.tick_gap_set = tick_gap_set;
    geo = fader_layout(m);
    for (int i = 0; i < mark_count; ++i)
        mark_y[i] = fader_y_of(geo, mark_pos[i]);
}

void fader::set_value(float db)
{
    if (dragging) {
        // Only the latest value set during a drag is kept.
        pending_db = db;
        return;
    }
    value_db = db;
    value_int = static_cast<int32_t>(std::lround(db));
    update();
}

void fader::set_knob_image(const char* path)
{
    if (!path) {
        knob_img.clear();
        // The drawn knob returns to its 30 by 18 size.
        knob_pixels = QImage();
        knob_w = 30;
        knob_h = 18;
    } else {
        knob_img = QString::fromUtf8(path);
        QImage img = res_image(path);
        if (!img.isNull()) {
            knob_pixels = std::move(img);
            knob_w = static_cast<int16_t>(knob_pixels.width());
            knob_h = static_cast<int16_t>(knob_pixels.height());
        } else {
            // An unreadable image falls back to the drawn knob but keeps the previous knob size
            // and the stored path.
            knob_pixels = QImage();
        }
    }
    // The knob size feeds the layout, so the geometry is recomputed.
    relayout();
    update();
}

void fader::set_padding(int px)
{
    pad = px;
    relayout();
    update();
}

void fader::set_show_labels(bool on)
{
    show_labels = on ? 1 : 0;
    relayout();
    update();
}

void fader::set_card(color565 bg, uint8_t opa, int border_w)
{
    card_bg = bg;
    card_opa = opa;
    card_border_w = border_w;
    // The card is not part of the layout, so a repaint is enough.
    update();
}

void fader::set_scale_color(color565 c)
{
    tick_color = c;
    update();
}

void fader::resizeEvent(QResizeEvent*) { relayout(); }

void fader::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(e);
}

QRect fader::knob_rect() const
{
    const int y = fader_y_of(geo, fader_pos_of(law, law_count, value_db));
    // The knob is centred on the slot: with slot_w 4 and knob_w 30 its left edge lies 13 pixels
    // left of slot_x1.
    return {geo.slot_x1 + (slot_w - knob_w) / 2, y - knob_h / 2, knob_w, knob_h};
}

void fader::paint_card(QPainter& p) const
{
    // With no fill and no border there is nothing to draw.
    if (card_opa == 0 && card_border_w <= 0)
        return;
    // A pen is centred on the path, so the rectangle is inset by half the border width to keep the
    // stroke inside the widget, and the radius shrinks by the same amount: a 2-pixel border insets
    // by 1 and uses radius 7.
    const qreal half = card_border_w / 2.0;
    p.setPen(card_border_w > 0 ? QPen(qcolor565(card_border), card_border_w) : QPen(Qt::NoPen));
    p.setBrush(card_opa ? QBrush(qcolor565(card_bg, card_opa)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), card_radius - half,
                      card_radius - half);
}

void fader::paint_scale(QPainter& p) const
{
    const QColor tick = qcolor565(tick_color);
    const int left_x2 = geo.slot_x1 - geo.tick_gap;
    const int left_x1 = left_x2 - tick_len;
    const int right_x1 = geo.slot_x2 + geo.tick_gap + 1;
    const QFontMetrics fm(font());
    p.setPen(tick);
    for (int i = 0; i < mark_count; ++i) {
        const int y = mark_y[i];
        // Both ticks span tick_len + 1 pixels; the left one ends tick_gap pixels before the slot
        // and the right one starts tick_gap + 1 after slot_x2.
        p.fillRect(left_x1, y, left_x2 - left_x1 + 1, 1, tick);
        p.fillRect(right_x1, y, tick_len + 1, 1, tick);
        if (!show_labels)
            continue;
        // The first mark is labelled minus infinity; the others show their dB truncated to an
        // integer.
        const QString text = i == 0 ? QStringLiteral("-∞")
                                    : QString::number(static_cast<int>(fader_mark_db[i]));
        const int right = left_x1 - label_gap;
        const QRect box(0, y - fm.height() / 2, right, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void fader::paint_knob(QPainter& p, const QRect& r) const
{
    if (!knob_pixels.isNull()) {
        p.drawImage(r.topLeft(), knob_pixels);
        return;
    }
    // The drawn knob is a vertical gradient in a rounded rectangle inset by half a pixel, so its
    // 1-pixel border lies on whole pixels.
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    grad.setColorAt(0, qcolor565(0xA514, 178));
    grad.setColorAt(1, qcolor565(0x3186, 178));
    p.setPen(QPen(qcolor565(0xFFFF, 127), 1));
    p.setBrush(grad);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // The grip is a dark line and a light line, each 60 % of the knob wide and centred: a 30-pixel
    // knob gets an 18-pixel grip starting 6 pixels in.
    const int line_w = r.width() * 60 / 100;
    const int x = r.left() + (r.width() - line_w) / 2;
    const int y = r.top() + r.height() / 2;
    p.fillRect(x, y, line_w, 1, qcolor565(0x2104, 178));
    p.fillRect(x, y + 1, line_w, 1, qcolor565(0x7BCF, 204));
}

void fader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_card(p);

    // A radius of half the slot width rounds both ends of the slot.
    const qreal round = slot_w / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor565(slot_color));
    p.drawRoundedRect(QRectF(geo.slot_x1, geo.slot_y1, slot_w, geo.slot_y2 - geo.slot_y1 + 1), round, round);

    // Antialiasing is off for the scale so the 1-pixel ticks stay single pixel rows.
    p.setRenderHint(QPainter::Antialiasing, false);
    paint_scale(p);
    p.setRenderHint(QPainter::Antialiasing);

    const QRect knob = knob_rect();
    // knob.top() + knob_h / 2 gives back the value's y exactly, since knob_rect subtracted the
    // same knob_h / 2.
    const int centre_y = knob.top() + knob_h / 2;
    // The fill runs from the knob centre down to the slot's bottom and is skipped when the centre
    // lies below the slot.
    if (centre_y <= geo.slot_y2) {
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor565(fill_color));
        p.drawRoundedRect(QRectF(geo.slot_x1, centre_y, slot_w, geo.slot_y2 - centre_y + 1), round, round);
    }
    paint_knob(p, knob);
    if (hasFocus()) {
        // The fader the arrow keys step.
        p.setPen(QPen(qcolor565(FADER_FOCUS_MARK), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(knob).adjusted(-2, -2, 2, 2), 4, 4);
    }
}

void fader::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // Ignoring the event lets Qt pass the press on to the parent widget.
    if (e->button() != Qt::LeftButton || !knob_rect().contains(at)) {
        // Not ours: the page underneath may scroll.
        e->ignore();
        return;
    }
    // The press alone changes no value; the value follows from the first move.
    dragging = 1;
    last_pointer = at;
    update();
}

void fader::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    if (at == last_pointer)
        return;
    last_pointer = at;
    // The value comes from the pointer's absolute y, not from its distance to the press point.
    const float db = fader_value_at(law, law_count, fader_pos_from_y(geo, at.y()));
    // Moves that land on the same law value emit nothing.
    if (db == value_db)
        return;
    value_db = db;
    value_int = static_cast<int32_t>(std::lround(db));
    emit value_changed(db);
    update();
}

void fader::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging) {
        e->ignore();
        return;
    }
    // dragging is cleared first so set_value applies the pending value instead of deferring it
    // again.
    dragging = 0;
    if (pending_db) {
        const float db = *pending_db;
        pending_db.reset();
        // The pending value is shown without emitting value_changed.
        set_value(db);
    }
    update();
}

fader* fader_create(QWidget* parent) { return new fader(parent); }
void fader_set_value(fader* f, float db) { f->set_value(db); }
float fader_get_value(const fader* f) { return f->value(); }
void fader_set_knob_image(fader* f, const char* path) { f->set_knob_image(path); }
int16_t fader_travel_top(const fader* f) { return f->travel_top(); }
int16_t fader_travel_bottom(const fader* f) { return f->travel_bottom(); }
