/*
 * Shows one image centred in the button and switches to a tinted copy while the button is held
 * down; with no readable image nothing is drawn and the size hint is 32 by 32.
 */
#include "app/ui/widgets/image_btn.h"

#include <QPainter>

#include "app/ui/res_image.h"
#include "app/ui/ui_context.h"

image_btn::image_btn(const char* image, color565 pressed_tint, QWidget* parent)
    : QAbstractButton(parent), img_(res_image(image))
{
    if (!img_.isNull()) {
        pressed_ = img_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&pressed_);
        // SourceIn keeps the image's alpha and replaces its colour with the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pressed_.rect(), qcolor565(pressed_tint));
    }
    setCursor(Qt::PointingHandCursor);
}

QSize image_btn::sizeHint() const { return img_.isNull() ? QSize(32, 32) : img_.size(); }

void image_btn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& img = isDown() ? pressed_ : img_;
    p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
}
