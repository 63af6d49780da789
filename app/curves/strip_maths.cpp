/*
 * Computes the channel strip's pan track and converts between pointer x, pan value and knob x. It
 * also formats the pan text and lays the level meters out against the fader travel. pan_track_of
 * produces the track every other pan function reads. strip_meters_of takes the meter count and box
 * share for the same mode.
 */
#include "app/curves/strip_maths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/util/translate.h"

pan_track pan_track_of(int x1, int y1, int x2, int y2, int pad_left, int pad_top, int pad_right,
                       int pad_bottom, int border)
{
    pan_track t;
    t.left = static_cast<int16_t>(x1 + border + pad_left + 8);
    t.right = static_cast<int16_t>(x2 - pad_right - border - 8);
    t.top = static_cast<int16_t>(y1 + border + pad_top);
    t.bottom = static_cast<int16_t>(y2 - border - pad_bottom);
    t.cx = (t.left + t.right) / 2;
    t.cy = (t.top + t.bottom) / 2 + 1;
    return t;
}

int pan_value_at(const pan_track& t, int x, int min, int max)
{
    // The width is inclusive: left 10 and right 109 give span 100, so x 10 is f 0 and x 60 is f
    // 0.5.
    const int span = t.right - t.left + 1;
    if (span <= 0)
        return min;
    float f = static_cast<float>(x - t.left) / static_cast<float>(span);
    if (f < PAN_SNAP_FRACTION)
        f = 0.0f;
    // The value is rounded and then clamped, so with -100 to 100, f 0.5 gives 0 and x past the
    // right edge still gives 100.
    const int v = min + static_cast<int>(std::lround(static_cast<float>(max - min) * f));
    return std::clamp(v, min, max);
}

int pan_x_of(const pan_track& t, int value, int min, int max)
{
    const int half_range = (max - min) / 2;
    if (half_range <= 0)
        return t.cx;
    const int mid = (min + max) / 2;
    const int half_w = (t.right - t.left) / 2;
    // Example: half width 49, range -100 to 100 and value 50 give off 50 × 50 / 100 = 25, to the
    // right of the waist.
    const int off = (half_w + 1) * std::abs(value - mid) / half_range;
    return value < mid ? t.cx - off : t.cx + off;
}

int pan_knob_left(const pan_track& t, int value_x)
{
    // Only the left edge is held on the track; near the right end the knob may reach past t.right.
    return std::max<int>(value_x - PAN_KNOB_W / 2, t.left);
}

std::string pan_text(int value)
{
    if (value < 0)
        return tr_format("L %d%%", -value);
    if (value > 0)
        return tr_format("R %d%%", value);
    return lang_lookup("L = R");
}

int strip_meter_count(int mode)
{
    switch (mode) {
    case 1: return 2;
    case 2: return 4;
    default: return 1;
    }
}

int strip_meter_box_percent(int mode) { return mode == 2 ? 24 : 16; }

strip_meter_layout strip_meters_of(int mode, int box_w, int travel_top, int travel_bottom)
{
    strip_meter_layout l;
    l.box_percent = strip_meter_box_percent(mode);
    l.count = strip_meter_count(mode);
    // The meters start one pixel above the travel top, and h reaches one pixel below the travel
    // bottom.
    const int y = travel_top - 1;
    const int h = travel_bottom - travel_top + 2;
    switch (mode) {
    case 1: {
        // Two meters with a 4-pixel gap; an odd leftover pixel is dropped by the division.
        const int w = (box_w - 4) / 2;
        l.meters[0] = {0, y, w, h};
        l.meters[1] = {w + 4, y, w, h};
        break;
    }
    case 2: {
        // Four meters with gaps of 2, 4 and 2 pixels: box_w 48 gives w 10 at x 0, 12, 26 and 38.
        const int w = (box_w - 8) / 4;
        l.meters[0] = {0, y, w, h};
        l.meters[1] = {w + 2, y, w, h};
        l.meters[2] = {2 * w + 6, y, w, h};
        l.meters[3] = {3 * w + 8, y, w, h};
        break;
    }
    default:
        // One meter over the box's content, inside its padding of 4.
        l.box_pad_x = 4;
        l.meters[0] = {4, y, box_w - 8, h};
        break;
    }
    return l;
}

// The shown value falls by 5 per call but never below the new reading: current 80 with 3 segments
// gives 75, with 9 it gives 90.
int32_t meter_fall(int32_t current, int segments) { return std::max(segments * 10, current - 5); }
