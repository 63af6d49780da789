// The level meter's maths, free of any window: the three colour zones
// (green at the bottom, yellow, red at the top) with soft bands between them,
// rendered once into 16-bit pixel buffers, and the height of the lit column.
#pragma once
#include <cstdint>
#include <vector>

#include "app/util/color565.h"

constexpr color565 METER_RED = 0xD0A2;
constexpr color565 METER_YELLOW = 0xBD20;
constexpr color565 METER_GREEN = 0x0406;

// Zone boundaries for a range: yellow from 7/12, red from 11/12 of it.
int32_t meter_yellow_from(int32_t min, int32_t max);
int32_t meter_red_from(int32_t min, int32_t max);

// Rows of a meter H pixels high, counted from the top.
struct meter_zones {
    int red = 0, yellow = 0, green = 0;  // heights; red rows come first
    int band1_first = 0, band1_last = 0; // red/yellow soft band, inclusive
    int band2_first = 0, band2_last = 0; // yellow/green soft band, inclusive
};

// False (zones untouched) when a zone would have no rows or the range is empty.
bool meter_zones_of(int height, int32_t min, int32_t max, int32_t yellow_from, int32_t red_from,
                    meter_zones* out);

// Paints a width x height image, row-major, top row first. A band runs from
// the upper zone's colour on its first row to the lower zone's on its last.
std::vector<uint16_t> meter_render(int width, int height, const meter_zones& z, color565 red,
                                   color565 yellow, color565 green);

// First lit row: height for a value at min (nothing lit), 0 at max.
int meter_lit_top(int height, int32_t value, int32_t min, int32_t max);
