/*
 * Draws an image, rotated by an angle in tenths of a degree, with an optional caption to its
 * right, centring the pair and dimming both while pressed or disabled.
 */
#include "app/ui/widgets/img_key.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/ui/res_image.h"

namespace {
constexpr int CAPTION_GAP = 6;
constexpr double DIM_OPACITY = 0.45;
}  // namespace

img_key::img_key(const char* image_path, QWidget* parent) : QAbstractButton(parent)
{
    set_image(image_path);
    setCursor(Qt::PointingHandCursor);
}

void img_key::set_image(const char* image_path)
{
    const QString p = QString::fromUtf8(image_path);
    // An unchanged path skips the reload and the repaint.
    if (p == path_)
        return;
    path_ = p;
    image_ = res_image(image_path);
    update();
}

void img_key::set_caption(const QString& text)
{
    setText(text);
    // The caption widens sizeHint, so the layout is told to ask again.
    updateGeometry();
    update();
}

void img_key::set_angle(int tenths)
{
    if (tenths == angle_)
        return;
    angle_ = tenths;
    update();
}

QSize img_key::sizeHint() const
{
    QSize s = image_.isNull() ? QSize(48, 48) : image_.size();
    if (!text().isEmpty())
        s.rwidth() += CAPTION_GAP + QFontMetrics(font()).horizontalAdvance(text());
    return s;
}

void img_key::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown() || !isEnabled())
        p.setOpacity(DIM_OPACITY);
    const int text_w = text().isEmpty() ? 0 : CAPTION_GAP + QFontMetrics(font()).horizontalAdvance(text());
    const int img_w = image_.isNull() ? 0 : image_.width();
    // The pair is centred as one block: width 100, a 48-pixel image and a 30-pixel caption (36
    // with the gap) give left 8.
    const int left = (width() - img_w - text_w) / 2;
    if (!image_.isNull()) {
        const QPointF centre(left + img_w / 2.0, height() / 2.0);
        p.save();
        p.translate(centre);
        // angle_ is in tenths of a degree, so 900 turns the image by 90 degrees about its own
        // centre.
        p.rotate(angle_ / 10.0);
        p.drawImage(QPointF(-img_w / 2.0, -image_.height() / 2.0), image_);
        p.restore();
    }
    if (text_w) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(left + img_w + CAPTION_GAP, 0, text_w, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}
