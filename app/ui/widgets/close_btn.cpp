/*
 * Paints the round close button: an antialiased circle with a 2-pixel border whose fill switches
 * while the button is held down, and a round-capped cross over its centre.
 */
#include "app/ui/widgets/close_btn.h"

#include <QPainter>

#include "app/ui/ui_context.h"

namespace {
constexpr color565 CROSS = 0xC618;
constexpr color565 BG = 0x5AEB;
constexpr color565 PRESSED = 0xF800;
constexpr int BORDER_W = 2;
}  // namespace

close_btn::close_btn(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void close_btn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the border width because the pen is centred on the ellipse outline; without it
    // the outer pixel of the border would be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(BORDER_W / 2.0, BORDER_W / 2.0, -BORDER_W / 2.0, -BORDER_W / 2.0);
    p.setPen(QPen(qcolor565(CROSS), BORDER_W));
    p.setBrush(qcolor565(isDown() ? PRESSED : BG));
    p.drawEllipse(r);
    // The cross: a third of the button across.
    const QPointF c = r.center();
    // Each arm of the cross runs from -a to +a: at 48 pixels a is 8, so the cross spans 16 pixels.
    const qreal a = width() / 6.0;
    p.setPen(QPen(qcolor565(CROSS), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
    p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
}
