/*
 * Draws a horizontal pan control as a bow tie whose halves meet at the centre. The tie is lit from
 * the waist to the value, a knob marks the value, and a glow shows while the control is checked.
 * pan_track_of recomputes the track geometry on each resize, and pan_value_at and pan_x_of convert
 * between value and x. A drag sets the value from the pointer and emits value_changed. While a
 * drag runs, steps are dropped and the last set_value is kept in pending, then applied on release.
 */
#include "app/ui/widgets/pan_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/ui/step_target.h"
#include "app/ui/ui_context.h"

pan_slider::pan_slider(QWidget* parent) : QAbstractButton(parent)
{
    resize(sizeHint());
    relayout();
    step_target_set(this, [this](int s, QPoint) {
        step(s);
        return true;
    });
}

void pan_slider::step(int units)
{
    // Steps during a drag are dropped rather than queued, and only an actual change emits
    // value_changed.
    const int v = std::clamp(value_ + units, min, max);
    if (dragging || v == value_)
        return;
    value_ = v;
    update();
    emit value_changed(v);
}

void pan_slider::relayout()
{
    // The track spans the widget, inset by pad on every side.
    track_ = pan_track_of(0, 0, width() - 1, height() - 1, pad, pad, pad, pad, 0);
}

void pan_slider::resizeEvent(QResizeEvent*) { relayout(); }

void pan_slider::set_value(int v)
{
    v = std::clamp(v, min, max);
    // A value arriving mid-drag would fight the pointer, so only the last one is kept and it is
    // applied when the drag ends.
    if (dragging) {
        pending = v;
        return;
    }
    if (v == value_)
        return;
    value_ = v;
    update();
}

void pan_slider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const pan_track& t = track_;
    if (isChecked()) {
        // The glow stays inside the widget: rings fading towards the edges.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // At most glow_w / 2 rings, and never more than half the smaller side. Alpha grows inward:
        // with 3 rings the alphas are 21, 42 and 63.
        const int rings = std::min({glow_w / 2, width() / 2, height() / 2});
        for (int i = 0; i < rings; ++i) {
            p.setBrush(qcolor565(glow_color, 255 * (i + 1) / (rings + 1) / 3));
            p.drawRoundedRect(QRectF(rect()).adjusted(i, i, -i, -i), 6, 6);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    // The bow tie: one triangle from each end of the track to the waist.
    QPainterPath tie;
    const QPoint waist(t.cx, t.cy);
    tie.addPolygon(QPolygonF(QPolygon({QPoint(t.left, t.top), QPoint(t.left, t.bottom + 1), waist})));
    tie.closeSubpath();
    tie.addPolygon(QPolygonF(QPolygon({QPoint(t.right, t.top), QPoint(t.right, t.bottom + 1), waist})));
    tie.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tie, qcolor565(items_color));

    // The lit part between the waist and the value.
    const int vx = pan_x_of(t, value_, min, max);
    if (vx != t.cx) {
        p.save();
        const int x1 = std::min(vx, t.cx), x2 = std::max(vx, t.cx);
        // Clipping the same path to the columns between the waist and the value lights only that
        // part of the tie.
        p.setClipRect(QRect(x1, 0, x2 - x1 + 1, height()));
        p.fillPath(tie, qcolor565(indicator_color));
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // The knob: a framed column with the knob colour inside.
    const QRect knob(pan_knob_left(t, vx), t.top, PAN_KNOB_W, t.bottom - t.top + 1);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(qcolor565(knob_frame_color));
    p.drawRect(knob.adjusted(0, 0, -1, -1));
    const QRect inner = knob.adjusted(PAN_KNOB_INSET, PAN_KNOB_INSET, -PAN_KNOB_INSET, -PAN_KNOB_INSET);
    // The inner fill is skipped when the insets leave no room.
    if (inner.isValid())
        p.fillRect(inner, qcolor565(isChecked() ? knob_checked_color : knob_color));
}

void pan_slider::mousePressEvent(QMouseEvent* e)
{
    // The base class handles the press first, so button press and check behaviour stay intact.
    QAbstractButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    last_pointer = e->position().toPoint();
    dragging = 1;
}

void pan_slider::mouseMoveEvent(QMouseEvent* e)
{
    QAbstractButton::mouseMoveEvent(e);
    if (!dragging)
        return;
    const QPoint at = e->position().toPoint();
    if (at == last_pointer)
        return;
    last_pointer = at;
    // A track with no width cannot map x to a value.
    if (track_.right - track_.left + 1 <= 0)
        return;
    const int v = pan_value_at(track_, at.x(), min, max);
    if (v == value_)
        return;
    value_ = v;
    update();
    emit value_changed(v);
}

void pan_slider::mouseReleaseEvent(QMouseEvent* e)
{
    const bool was_dragging = dragging != 0;
    // dragging is cleared before the pending value is applied, so set_value takes it instead of
    // storing it again.
    dragging = 0;
    if (pending) {
        const int v = *pending;
        pending.reset();
        set_value(v);
    }
    QAbstractButton::mouseReleaseEvent(e);
    // drag_ended follows only a release that ends a left-button drag.
    if (was_dragging)
        emit drag_ended();
}
