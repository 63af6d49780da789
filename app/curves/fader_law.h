// The fader's maths, free of any window: the 61-point law that spreads
// -120 ... +10 dB over the travel (most of the length goes to -10 ... +10 dB),
// value <-> travel position in thousandths, and the pixel geometry.
// Arithmetic is single precision where the law is interpolated, so values
// land exactly where the mixer's own surface puts them.
#pragma once
#include <cstdint>

#include "app/catalogue/param_step.h"

constexpr int FADER_LAW_COUNT = FADER_TAPER_COUNT;
constexpr int FADER_MARK_COUNT = 10;
constexpr int FADER_POS_MAX = 1000;  // positions are thousandths of the travel

// Levels in dB at equally spaced travel points, bottom to top: the
// catalogue's fader taper, so the fader and the level kind agree.
const float* fader_law();
// dB values of the scale marks; the first is labelled "-∞".
extern const float fader_mark_db[FADER_MARK_COUNT];

// Travel position (0 ... 1000) of a level.
int32_t fader_pos_of(const float* law, int32_t law_count, float db);
// Level at a travel position; the inverse of fader_pos_of inside each law segment.
float fader_value_at(const float* law, int32_t law_count, int32_t pos);

// What the geometry is computed from.
struct fader_metrics {
    int width = 0, height = 0;
    int pad_top = 0, pad_bottom = 0;
    int label_w = 0;       // width of "-00", or 0 without labels
    int label_gap = 4;
    int offset_x = 0;
    int slot_w = 4;
    int knob_w = 30, knob_h = 18;
    int tick_len = 10;
    int tick_gap_set = -1; // negative: derived from the knob width
};

// Pixel geometry relative to the widget. The knob centre travels from
// travel_bottom (position 0) to travel_top (position 1000).
struct fader_geometry {
    int16_t slot_x1 = 0, slot_y1 = 0, slot_x2 = 0, slot_y2 = 0;
    int16_t tick_gap = 0;
    int16_t travel_top = 0, travel_bottom = 0;
};

fader_geometry fader_layout(const fader_metrics& m);

// Drawing and dragging share one travel span, travel_bottom - travel_top, so
// position 1000 puts the knob centre exactly on travel_top and a drag to the
// pixel of a drawn position gives that position back (within a pixel's worth).
int fader_y_of(const fader_geometry& g, int32_t pos);
// Position under a pointer y, limited to 0 ... 1000.
int32_t fader_pos_from_y(const fader_geometry& g, int y);
