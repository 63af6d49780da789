// Moving a value by one detent (encoder, "+"/"-", drag) and the position of
// a value on a slider or knob. Levels follow a 61-point fader taper,
// frequencies move in 3 % steps, Q in 6 % steps, thresholds in half decibels
// and ratios through a fixed list; other kinds step linearly.
#pragma once
#include <cstdint>

#include "app/catalogue/value_codec.h"

// Step modes of level kinds 15 and 16.
enum step_mode : int {
    STEP_LEVEL = 0,    // move the level
    STEP_FLAG14 = 1,   // set (up) or clear bit 14
    STEP_FLAG15 = 2,   // set (up) or clear bit 15
};
// Step modes of filter-type kinds 18 and 19.
constexpr int STEP_FILTER_FAMILY = 0;
constexpr int STEP_FILTER_SLOPE = 1;

constexpr int FADER_TAPER_COUNT = 61;

// Detents of a kind, ascending, in the unit of the kind; count 0 for the
// kinds that step linearly.
struct detent_table {
    const float* values;
    int count;
};
detent_table detent_table_of(int kind);

// Index of the entry nearest to x; a tie goes to the upper entry.
int nearest_index(const float* table, int count, double x);

// The raw word one detent away from id's current word, without writing.
// Only the sign of direction matters (negative: down), except for effect
// parameters, which move by the whole direction. 0 for ids above PARAM_LAST.
uint16_t step_value(param_values values, uint32_t id, int direction, int mode);
// step_value, written with the ordinary notifying write when it differs from
// the current word; returns the new word either way (0 for ids above PARAM_LAST).
uint16_t param_step(param_store& s, uint32_t id, int direction, int mode);

// Position 0–100 of a raw word on a slider of its kind.
int slider_percent(int kind, uint16_t raw);
int param_slider_percent(param_values values, uint32_t id);
