/*
 * Paints a checkable pill-shaped switch whose track colour and knob side follow isChecked, with
 * the knob drawn grey while the button is held down.
 */
#include "app/ui/widgets/toggle_switch.h"

#include <QPainter>

#include "app/ui/ui_context.h"

namespace {
constexpr color565 TRACK_OFF = 0x52CB;
constexpr int KNOB_INSET = 3;
}  // namespace

toggle_switch::toggle_switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void toggle_switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps antialiased edges inside the widget; a radius of half the height
    // rounds both ends fully.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor565(isChecked() ? on_colour : TRACK_OFF));
    p.drawRoundedRect(track, r, r);
    // The knob diameter is the track height minus both insets: a 30-pixel widget gives a 29-pixel
    // track and a 23-pixel knob.
    const qreal d = track.height() - 2 * KNOB_INSET;
    const qreal x = isChecked() ? track.right() - KNOB_INSET - d : track.left() + KNOB_INSET;
    p.setBrush(isDown() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + KNOB_INSET, d, d));
}
