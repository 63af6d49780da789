/*
 * Rasterises an EQ curve into an RGB565 buffer, one pixel per column taken from heights. A steep
 * step between neighbouring columns is closed by a vertical run split across both columns. With
 * fill on, each column is also blended towards the zero row through rgb565_blend. Every write
 * stays inside one rectangle: the caller's clip, the plot area and the canvas intersected.
 */
#include "app/curves/eq_raster.h"

#include <algorithm>

uint16_t rgb565_blend(uint16_t bg, uint16_t fg, uint8_t opa)
{
    // Opacity is rounded to 33 levels: opa 255 gives (259 >> 3) = 32, the foreground alone; opa 3
    // gives 0, the background unchanged.
    const int mix = (opa + 4) >> 3;   // 0 … 32
    auto channel = [mix](int b, int f) { return b + (f - b) * mix / 32; };
    const int r = channel(bg >> 11, fg >> 11);
    const int g = channel((bg >> 5) & 0x3F, (fg >> 5) & 0x3F);
    const int b = channel(bg & 0x1F, fg & 0x1F);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

void eq_raster_curve(rgb565_canvas& cv, const eq_plot& plot, eq_rect clip, std::span<const int16_t> heights,
                     const eq_raster_style& style)
{
    const eq_rect pr = plot.plot_rect();
    const eq_rect c{std::max({clip.x1, pr.x1, 0}), std::max({clip.y1, pr.y1, 0}),
                    std::min({clip.x2, pr.x2, cv.w - 1}), std::min({clip.y2, pr.y2, cv.h - 1})};
    if (c.x1 > c.x2 || c.y1 > c.y2)
        return;
    auto set = [&](int x, int y) {
        if (c.contains(x, y))
            cv.px[static_cast<size_t>(y) * static_cast<size_t>(cv.stride) + static_cast<size_t>(x)] = style.color;
    };
    auto run = [&](int x, int from, int to) {   // inclusive, either direction
        for (int y = std::min(from, to); y <= std::max(from, to); ++y)
            set(x, y);
    };
    const int bottom = plot.plot_bottom();
    // The zero row is measured up from the plot bottom, the same way each curve y is.
    const int zero = bottom - plot.zero_y;
    int prev = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        const int x = plot.plot_x + static_cast<int>(i);
        const int y = bottom - heights[i];
        const int d = y - prev;
        // Example: prev 10 and y 15 give d 5 and half 2, so rows 11 to 12 go in column x - 1 and
        // rows 13 to 15 in column x.
        if (i > 0 && (d > 1 || d < -1)) {
            // The first half of the steps in the previous column, the rest here.
            const int sign = d > 0 ? 1 : -1;
            const int steps = d * sign, half = steps / 2;
            if (half > 0)
                run(x - 1, prev + sign, prev + sign * half);
            run(x, prev + sign * (half + 1), y);
        } else {
            set(x, y);
        }
        // Only x is checked here, because the loop bounds clip yy to c, so the direct index stays
        // inside the clip rectangle.
        if (style.fill && x >= c.x1 && x <= c.x2) {
            for (int yy = std::max(std::min(y, zero), c.y1); yy <= std::min(std::max(y, zero), c.y2); ++yy) {
                uint16_t& p = cv.px[static_cast<size_t>(yy) * static_cast<size_t>(cv.stride) + static_cast<size_t>(x)];
                p = rgb565_blend(p, style.color, style.fill_opa);
            }
        }
        prev = y;
    }
}
