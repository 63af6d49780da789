// The EQ graph's curves drawn straight into a 16-bit RGB565 pixel buffer:
// one pixel per column, vertical runs closing gaps, and an optional
// translucent fill down (or up) to the 0 dB line.
#pragma once
#include <cstdint>
#include <span>

#include "app/curves/eq_plot.h"

struct rgb565_canvas {
    uint16_t* px;
    int w, h;
    int stride;   // pixels per row
};

// fg over bg at opacity 0–255, channel by channel in RGB565 units.
uint16_t rgb565_blend(uint16_t bg, uint16_t fg, uint8_t opa);

struct eq_raster_style {
    uint16_t color;
    bool fill;
    uint8_t fill_opa;
};

// heights[i] is the curve's height above the plot bottom in column i (pixel
// x = plot.plot_x + i); the fill reaches the 0 dB line (plot.zero_y).
// Nothing is drawn outside clip, the plot area or the canvas.
void eq_raster_curve(rgb565_canvas& cv, const eq_plot& plot, eq_rect clip, std::span<const int16_t> heights,
                     const eq_raster_style& style);
