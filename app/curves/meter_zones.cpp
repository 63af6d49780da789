/*
 * Divides a meter's height into red, yellow and green rows in proportion to value thresholds. It
 * renders them once into a pixel buffer with gradient bands at the two boundaries, and gives the
 * lit height for a value. meter_render fills rows straight from the counts meter_zones_of
 * produced, so it is given zones only after that call returned true.
 */
#include "app/curves/meter_zones.h"

#include <algorithm>
#include <cstddef>

// With min 0 and max 120, yellow starts at 70 and red at 110.
int32_t meter_yellow_from(int32_t min, int32_t max) { return min + (max - min) * 7 / 12; }
int32_t meter_red_from(int32_t min, int32_t max) { return min + (max - min) * 11 / 12; }

bool meter_zones_of(int h, int32_t min, int32_t max, int32_t yellow_from, int32_t red_from,
                    meter_zones* out)
{
    if (h <= 0 || max <= min)
        return false;
    // 64-bit arithmetic keeps the products of value and height from overflowing over wide ranges.
    const int64_t range = int64_t{max} - min;
    // Example: h 120, range 0 to 120 and thresholds 70 and 110 give green 70, yellow 40 and red
    // the remaining 10 rows.
    const int g = static_cast<int>((int64_t{yellow_from} - min) * h / range);
    const int y = static_cast<int>((int64_t{red_from} - yellow_from) * h / range);
    const int r = h - g - y;
    if (g <= 0 || y <= 0 || r <= 0)
        return false;
    meter_zones z;
    z.red = r;
    z.yellow = y;
    z.green = g;
    // Band half-widths are half the smaller neighbouring zone, capped at 12: red 10 and yellow 40
    // give d 5 and band 1 on rows 5 to 16.
    const int d = std::min({r, y, 24}) / 2;
    z.band1_first = r - d;
    z.band1_last = r + d + 1;
    const int e = std::min({y, g, 24}) / 2;
    z.band2_first = r + y - e;
    z.band2_last = r + y + e - 1;
    *out = z;
    return true;
}

namespace {

void fill_rows(std::vector<uint16_t>& px, int w, int first, int last, color565 c)
{
    std::fill(px.begin() + static_cast<std::ptrdiff_t>(first) * w,
              px.begin() + static_cast<std::ptrdiff_t>(last + 1) * w, c);
}

void gradient_rows(std::vector<uint16_t>& px, int w, int h, int first, int last, color565 top,
                   color565 bottom)
{
    const int n = last - first + 1;
    for (int i = 0; i < n; ++i) {
        const int row = first + i;
        // Rows outside the image are skipped, so a band reaching past either edge is cut off
        // there.
        if (row < 0 || row >= h)
            continue;
        // The mix rises from 0 on the band's first row to 255 on its last; a one-row band uses 0.
        const auto mix = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
        fill_rows(px, w, row, row, rgb565_mix(bottom, top, mix));
    }
}

}  // namespace

std::vector<uint16_t> meter_render(int w, int h, const meter_zones& z, color565 red,
                                   color565 yellow, color565 green)
{
    std::vector<uint16_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    fill_rows(px, w, 0, z.red - 1, red);
    fill_rows(px, w, z.red, z.red + z.yellow - 1, yellow);
    fill_rows(px, w, z.red + z.yellow, h - 1, green);
    // An empty band (a zone of one row) has first > last and paints nothing.
    gradient_rows(px, w, h, z.band1_first, z.band1_last, red, yellow);
    gradient_rows(px, w, h, z.band2_first, z.band2_last, yellow, green);
    return px;
}

int meter_lit_top(int h, int32_t value, int32_t min, int32_t max)
{
    if (max <= min)
        return h;
    // Example: h 120, range 0 to 120 and value 60 light rows 60 downwards.
    return h - static_cast<int>((int64_t{value} - min) * h / (int64_t{max} - min));
}
