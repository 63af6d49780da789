// The channel strip's maths, free of any window: the pan slider's bow-tie
// track (pointer to value with the snap at the left end, value to pixel),
// the pan text, where the level meters sit beside the fader, and how a
// meter falls between readings.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int PAN_MIN = -100;
constexpr int PAN_MAX = 100;
constexpr int PAN_KNOB_W = 16;
constexpr int PAN_KNOB_INSET = 5;
// The first hundredth of the track snaps to the minimum, so a finger at the
// very left edge always reaches "L 100%".
constexpr float PAN_SNAP_FRACTION = 0.01f;

// Track geometry of a pan slider in widget pixels (inclusive).
struct pan_track {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int cx = 0, cy = 0;   // the bow tie's waist
};

// The track inside the rectangle (x1, y1)-(x2, y2): 8 pixels in from the
// padding and border at the sides, on the padding at top and bottom.
pan_track pan_track_of(int x1, int y1, int x2, int y2, int pad_left, int pad_top, int pad_right,
                       int pad_bottom, int border);

// Value under a pointer x; the first 1 % of the track gives min. A track
// without width gives min.
int pan_value_at(const pan_track& t, int x, int min, int max);
// The value's x on the track: the waist ± (half width + 1) × the share of
// half the range.
int pan_x_of(const pan_track& t, int value, int min, int max);
// Left edge of the 16-pixel knob centred on value_x, never left of the track.
int pan_knob_left(const pan_track& t, int value_x);

// "L 100%", "R 35%", "L = R" (translated).
std::string pan_text(int value);

// Meter modes of a strip: 0 one meter, 1 two, 2 four.
constexpr int STRIP_METERS_MAX = 4;
int strip_meter_count(int mode);

struct meter_rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const meter_rect&) const = default;
};

// The meter box and its meters: the box is a share of the fader row; the
// meters span the fader's travel (one pixel beyond it at each end) so a
// level and the fader position line up.
struct strip_meter_layout {
    int box_percent = 16;   // of the fader row's width
    int box_pad_x = 0;      // horizontal padding of the box
    int count = 1;
    std::array<meter_rect, STRIP_METERS_MAX> meters{};  // relative to the box
};
// box_w is the meter box's outer width; travel_top and travel_bottom are
// the fader's knob-centre range (the box and the fader share their top).
strip_meter_layout strip_meters_of(int mode, int box_w, int travel_top, int travel_bottom);
int strip_meter_box_percent(int mode);

// The next shown meter value: the new reading (segments × 10) when it is
// higher, else a fall of 5 from the current value.
int32_t meter_fall(int32_t current, int segments);
