// The level meter: a thin vertical bar lit from the bottom over three colour
// zones (green, yellow, red). The zones are rendered once per size into a
// dark and a lit image; a redraw only copies the dark image and the lit rows,
// and an unchanged value costs nothing.
#pragma once
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

#include "app/util/color565.h"

class level_meter : public QWidget {
    Q_OBJECT
public:
    explicit level_meter(QWidget* parent = nullptr);

    // Ignored unless min < max. The zones follow the new range at the next
    // size change; the lit height follows it at once.
    void set_range(int32_t min, int32_t max);
    void set_value(int32_t v);
    int32_t value() const { return value_; }
    int32_t range_min() const { return min_; }
    int32_t range_max() const { return max_; }
    int32_t yellow_threshold() const { return yellow_from; }
    int32_t red_threshold() const { return red_from; }
    // RGB16 images of the content area; null while the meter is too small.
    const QImage& dark_image() const { return dark_img; }
    const QImage& lit_image() const { return lit_img; }

    QSize sizeHint() const override { return {8, 100}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void render_images();
    int lit_top() const;

    int32_t yellow_from = 70;
    int32_t red_from = 110;
    QImage dark_img;
    QImage lit_img;
    QPixmap dark_pix;                     // the images in the screen's format, for cheap blits
    QPixmap lit_pix;
    int32_t min_ = 0;
    int32_t max_ = 120;
    int32_t value_ = 0;
    color565 off_color = 0x0000;
};

level_meter* meter_create(QWidget* parent);
void meter_set_range(level_meter* m, int32_t min, int32_t max);
void meter_set_value(level_meter* m, int32_t v);
int32_t meter_get_value(const level_meter* m);
