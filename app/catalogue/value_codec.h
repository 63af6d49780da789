// How a raw 16-bit parameter word encodes the real value of its kind (dB, Hz,
// ms, ratio, Q, pan), the filter-type codes, and meter bytes as segments.
#pragma once
#include <cstdint>
#include <span>

#include "app/protocol/param_store.h"

// Every value of the store, read-only: the surface's store or the simulator's.
using param_values = std::span<const uint16_t, PARAM_COUNT>;

// Real value of a raw word, in the unit of the kind.
double value_decode(int kind, uint16_t raw);
// Raw word of a real value. The value is first limited to the kind's range,
// so the result always fits 16 bits (negative delay words come back in
// two's complement).
uint16_t value_encode(int kind, double real);
// The real value limited to the kind's range (row minimum and maximum ÷ scale).
double value_limit(int kind, double real);

// Real value of id's current word, limited to its kind's range: safe to
// divide by or take the logarithm of, whatever the mixer reported.
double param_value(param_values values, uint32_t id);

// Level words (kinds 14–16): bits 14 and 15 are flags beside the value.
constexpr uint16_t LEVEL_FLAGS = 0xC000;
constexpr uint16_t LEVEL_MASK = 0x3FFF;
constexpr uint16_t LEVEL_ZERO_DB = 1200;

enum filter_family : int {
    FILTER_BUTTERWORTH = 0,
    FILTER_BESSEL = 1,
    FILTER_LINKWITZ_RILEY = 2,
};
constexpr int FILTER_SLOPES = 7;
constexpr int FILTER_TABLE_HIGH_PASS = 0;   // kind 18
constexpr int FILTER_TABLE_LOW_PASS = 1;    // kind 19

struct filter_code_row {
    uint8_t offered;    // the slope is offered to slope stepping
    uint8_t codes[3];   // by family
};

// The seven rows (slope 0–6) of a table; nullptr for a table other than 0 and 1.
const filter_code_row* filter_code_table(int table);
const char* filter_slope_text(int slope);   // "12dB" … "48dB"; "" outside 0–6
const char* filter_family_text(int family); // untranslated; "" outside 0–2
// Finds code in the table, slope by slope, families in order.
bool filter_code_find(int code, int table, int* family, int* slope);
// The code of (family, slope); −1 when either is outside the table.
int filter_code_of(int table, int family, int slope);

// Lit segments (0–12) of a signed 8-bit meter reading.
int meter_segments(uint8_t byte);
