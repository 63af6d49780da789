// A button that is just an image, tinted with a colour while pressed (the
// back buttons of the channel pages).
#pragma once
#include <QAbstractButton>
#include <QImage>

#include "app/util/color565.h"

class image_btn : public QAbstractButton {
    Q_OBJECT
public:
    image_btn(const char* image, color565 pressed_tint, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QImage& image() const { return img_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage img_, pressed_;
};
