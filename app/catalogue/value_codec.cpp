/*
 * Converts between raw 16-bit parameter words and real values, one encoding per kind. value_decode
 * reads a word; value_limit clamps a real value to the kind row's minimum and maximum divided by
 * its scale; value_encode limits first and only then calls encode_unlimited, so the encoder never
 * sees an out-of-range value. param_value chains decode and limit for an id of the store.
 * Filter-type codes come from two constant tables, one row per slope and one code per family, and
 * meter bytes map to lit segments through a table built at compile time.
 */
#include "app/catalogue/value_codec.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/catalogue/param_layout.h"

namespace {

// Both constants are the top bit; which meaning applies depends on the kind.
constexpr uint16_t SIGN_BIT = 0x8000;   // compressor threshold: negative
constexpr uint16_t TENTHS_BIT = 0x8000; // frequency: tenths of a hertz
constexpr int PAN_CENTRE = 100;
constexpr int EQ_GAIN_ZERO = 500;

// round() of the C library rounds half away from zero, as the encodings need.
int round_int(double x) { return static_cast<int>(std::lround(x)); }
int trunc_int(double x) { return static_cast<int>(std::trunc(x)); }

// Expects x already limited by value_limit. For pan, the 0.001 nudge undoes the one value_decode
// adds: 25.001 gives trunc(25.002) + 100 = 125, and -25.001 gives trunc(-25.002) + 100 = 75.
int encode_unlimited(int kind, double x)
{
    switch (kind) {
    case 2:
        if (x > 0)
            return trunc_int(x + 0.001) + PAN_CENTRE;
        if (x < 0)
            return trunc_int(x - 0.001) + PAN_CENTRE;
        return PAN_CENTRE;
    case 4: case 11: case 12: case 13: case 39:
        return round_int(10 * x);
    case 9:
        return trunc_int(x);
    case 5:
        return -round_int(x);
    // Sign and magnitude rather than two's complement: -3.5 gives b = -35 and the word 35 |
    // 0x8000.
    case 10: {
        const int b = round_int(10 * x);
        return b < 0 ? (-b) | SIGN_BIT : b;
    }
    // Level words count tenths from 1200 at 0 dB, so -10 dB encodes as 1100; flag bits are not set
    // here.
    case 14: case 15: case 16:
        return round_int(10 * x) + LEVEL_ZERO_DB;
    // Below 100 Hz the word holds tenths with the top bit set (47.5 Hz gives 475 | 0x8000); from
    // 100 Hz it holds whole hertz, capped at 65535.
    case 20: case 21: case 22: case 25:
        if (x < 0)
            return 0;
        if (x < 100)
            return round_int(10 * x) | TENTHS_BIT;
        return std::min(round_int(x), 65535);
    case 23: case 26:
        // EQ gains count tenths from 500 at 0 dB: -3.0 dB gives 470.
        return std::clamp(round_int(10 * x) + EQ_GAIN_ZERO, 0, 65535);
    case 24: case 27:
        return round_int(100 * x);
    default:
        return trunc_int(x);
    }
}

// Row index is the slope (0–6); the first field marks whether slope stepping offers it, the three
// codes are by family.
constexpr filter_code_row HIGH_PASS[FILTER_SLOPES] = {
    {1, {8, 10, 12}}, {0, {14, 16, 18}}, {1, {20, 22, 24}}, {0, {46, 48, 50}},
    {0, {52, 54, 56}}, {0, {58, 60, 62}}, {0, {26, 28, 30}},
};
constexpr filter_code_row LOW_PASS[FILTER_SLOPES] = {
    {1, {9, 11, 13}}, {0, {15, 17, 19}}, {1, {21, 23, 25}}, {0, {47, 49, 51}},
    {0, {53, 55, 57}}, {0, {59, 61, 63}}, {0, {27, 29, 31}},
};
constexpr const char* SLOPE_TEXTS[FILTER_SLOPES] = {
    "12dB", "18dB", "24dB", "30dB", "36dB", "42dB", "48dB",
};
constexpr const char* FAMILY_TEXTS[3] = {"巴特沃斯", "贝塞尔", "林克-瑞尔"};

// Each byte is read as a signed two's-complement reading (200 becomes -56, segment 0), then mapped
// through ascending ranges: 0 lights 7 segments, 5 lights 9, 14 and above light 12.
constexpr std::array<uint8_t, 256> segment_table()
{
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const int v = b < 128 ? b : b - 256;
        int seg;
        if (v <= -31) seg = 0;
        else if (v <= -21) seg = 1;
        else if (v <= -11) seg = 2;
        else if (v <= -8) seg = 3;
        else if (v <= -5) seg = 4;
        else if (v <= -3) seg = 5;
        else if (v <= -1) seg = 6;
        else if (v <= 1) seg = 7;
        else if (v <= 3) seg = 8;
        else if (v <= 6) seg = 9;
        else if (v <= 9) seg = 10;
        else if (v <= 13) seg = 11;
        else seg = 12;
        t[b] = static_cast<uint8_t>(seg);
    }
    return t;
}
constexpr std::array<uint8_t, 256> SEGMENTS = segment_table();

}  // namespace

// Kinds 9 and 39 read the word as a signed 16-bit count of tenths; level kinds mask off the two
// flag bits before removing the zero offset.
double value_decode(int kind, uint16_t raw)
{
    double x;
    switch (kind) {
    case 2:
        x = raw - PAN_CENTRE;
        if (raw > PAN_CENTRE)
            x += 0.001;
        else if (raw < PAN_CENTRE)
            x -= 0.001;
        break;
    case 4: case 11: case 12: case 13:
        x = raw / 10.0;
        break;
    case 9: case 39:
        x = static_cast<int16_t>(raw) / 10.0;
        break;
    case 5:
        x = -static_cast<double>(raw);
        break;
    case 10:
        x = (raw & SIGN_BIT) ? -(raw & ~SIGN_BIT & 0xFFFF) / 10.0 : raw / 10.0;
        break;
    case 14: case 15: case 16:
        x = ((raw & LEVEL_MASK) - LEVEL_ZERO_DB) / 10.0;
        break;
    case 20: case 21: case 22: case 25:
        // The top bit selects tenths of a hertz, the inverse of the frequency case in
        // encode_unlimited.
        x = (raw & TENTHS_BIT) ? (raw & ~TENTHS_BIT & 0xFFFF) / 10.0 : raw;
        break;
    case 23: case 26:
        x = (raw - EQ_GAIN_ZERO) / 10.0;
        break;
    case 24: case 27:
        x = raw / 100.0;
        break;
    default:
        x = raw;
        break;
    }
    // No "-0.0" in texts: a negative zero (threshold 0x8000, gate 0) reads as 0.
    return x + 0.0;
}

// The NaN check is needed because std::clamp passes NaN through unchanged; NaN lands on the lower
// bound instead.
double value_limit(int kind, double real)
{
    const value_kind_row& row = kind_row_of(kind);
    const double lo = static_cast<double>(row.min) / row.scale;
    const double hi = static_cast<double>(row.max) / row.scale;
    if (std::isnan(real))
        return lo;
    return std::clamp(real, lo, hi);
}

uint16_t value_encode(int kind, double real)
{
    // Masking the int before the cast keeps negative encodings as their two's-complement 16-bit
    // pattern.
    return static_cast<uint16_t>(encode_unlimited(kind, value_limit(kind, real)) & 0xFFFF);
}

// Ids at or past PARAM_COUNT give 0.0 without touching the span.
double param_value(param_values values, uint32_t id)
{
    if (id >= PARAM_COUNT)
        return 0.0;
    const int kind = param_kind_of(id);
    return value_limit(kind, value_decode(kind, values[id]));
}

const filter_code_row* filter_code_table(int table)
{
    if (table == FILTER_TABLE_HIGH_PASS)
        return HIGH_PASS;
    if (table == FILTER_TABLE_LOW_PASS)
        return LOW_PASS;
    return nullptr;
}

const char* filter_slope_text(int slope)
{
    return slope >= 0 && slope < FILTER_SLOPES ? SLOPE_TEXTS[slope] : "";
}

const char* filter_family_text(int family)
{
    return family >= 0 && family < 3 ? FAMILY_TEXTS[family] : "";
}

// Returns the first match, searching slope by slope; either out-pointer may be null and is then
// skipped, and an unknown table gives false.
bool filter_code_find(int code, int table, int* family, int* slope)
{
    const filter_code_row* rows = filter_code_table(table);
    if (!rows)
        return false;
    for (int s = 0; s < FILTER_SLOPES; ++s) {
        for (int f = 0; f < 3; ++f) {
            if (rows[s].codes[f] == code) {
                if (family)
                    *family = f;
                if (slope)
                    *slope = s;
                return true;
            }
        }
    }
    return false;
}

int filter_code_of(int table, int family, int slope)
{
    const filter_code_row* rows = filter_code_table(table);
    if (!rows || family < 0 || family > 2 || slope < 0 || slope >= FILTER_SLOPES)
        return -1;
    return rows[slope].codes[family];
}

// Every byte value indexes the 256-entry table, so no range check is needed.
int meter_segments(uint8_t byte) { return SEGMENTS[byte]; }
