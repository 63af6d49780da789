/*
 * Renders the meter's dark and lit images on every resize and paints by copying pixmaps: the dark
 * image over the dirty area, then the lit image over the part of it below the lit top. set_value
 * repaints only the strip between the old and the new top. set_range moves the thresholds and the
 * lit height but leaves the images as they are until the next resize. Zone geometry, rendering and
 * the lit-top row all come from the meter_zones functions.
 */
#include "app/ui/widgets/level_meter.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "app/curves/meter_zones.h"

namespace {

// Qt's own RGB16 conversion replicates bits; the colours are meant to be
// expanded exactly (rgb565_to_888), so convert once per size here.
QImage to_rgb32(const QImage& img565)
{
    QImage out(img565.size(), QImage::Format_RGB32);
    for (int y = 0; y < img565.height(); ++y) {
        const auto* src = reinterpret_cast<const uint16_t*>(img565.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < img565.width(); ++x) {
            const rgb888 c = rgb565_to_888(src[x]);
            dst[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return out;
}

}  // namespace

level_meter::level_meter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
}

void level_meter::set_range(int32_t min, int32_t max)
{
    // A range with min >= max is ignored and leaves all state unchanged.
    if (min >= max)
        return;
    min_ = min;
    max_ = max;
    // The value is kept inside the new range. The thresholds are recomputed, but the images keep
    // their old zones until render_images runs.
    value_ = std::clamp(value_, min_, max_);
    yellow_from = meter_yellow_from(min, max);
    red_from = meter_red_from(min, max);
    update();
}

// The row of the first lit pixel, counted from the top of the lit image.
int level_meter::lit_top() const { return meter_lit_top(lit_img.height(), value_, min_, max_); }

void level_meter::set_value(int32_t v)
{
    v = std::clamp(v, min_, max_);
    if (v == value_)
        return;
    // The top is taken before value_ changes, because it marks one end of the strip to repaint.
    const int before = lit_top();
    value_ = v;
    if (lit_img.isNull())
        return;  // nothing is drawn
    const int after = lit_top();
    // Only the rows between the old and the new top change.
    if (before != after)
        update(0, std::min(before, after), width(), std::abs(after - before));
}

void level_meter::render_images()
{
    // Old images are dropped first, so a failed render leaves all four null and paintEvent draws
    // nothing.
    dark_img = QImage();
    lit_img = QImage();
    dark_pix = QPixmap();
    lit_pix = QPixmap();
    const int w = width(), h = height();
    meter_zones z;
    const bool ok = w > 0 && h > 0 &&
                    meter_zones_of(h, min_, max_, yellow_from, red_from, &z);
    // With images the meter covers its whole area; without, it draws nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, ok);
    if (!ok)
        return;
    auto make = [&](color565 r, color565 y, color565 g) {
        const std::vector<uint16_t> px = meter_render(w, h, z, r, y, g);
        QImage img(w, h, QImage::Format_RGB16);
        // Rows are copied one at a time because a QImage's scan lines may be padded beyond w * 2
        // bytes.
        for (int row = 0; row < h; ++row)
            std::memcpy(img.scanLine(row), px.data() + static_cast<size_t>(row) * w,
                        static_cast<size_t>(w) * 2);
        return img;
    };
    dark_img = make(off_color, off_color, off_color);
    lit_img = make(METER_RED, METER_YELLOW, METER_GREEN);
    dark_pix = QPixmap::fromImage(to_rgb32(dark_img));
    lit_pix = QPixmap::fromImage(to_rgb32(lit_img));
}

void level_meter::resizeEvent(QResizeEvent*) { render_images(); }

void level_meter::paintEvent(QPaintEvent* e)
{
    if (dark_pix.isNull())
        return;
    QPainter p(this);
    const QRect area = e->rect() & rect();
    // The dark image covers the whole dirty area first. The lit image is then laid only over the
    // dirty rows at or below the lit top, so updating a thin strip copies only that strip.
    p.drawPixmap(area, dark_pix, area);
    const QRect lit = area & QRect(0, lit_top(), width(), height());
    if (!lit.isEmpty())
        p.drawPixmap(lit, lit_pix, lit);
}

level_meter* meter_create(QWidget* parent) { return new level_meter(parent); }
void meter_set_range(level_meter* m, int32_t min, int32_t max) { m->set_range(min, max); }
void meter_set_value(level_meter* m, int32_t v) { m->set_value(v); }
int32_t meter_get_value(const level_meter* m) { return m->value(); }
