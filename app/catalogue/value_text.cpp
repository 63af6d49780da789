/*
 * Turns raw parameter words into the texts the operator reads and typed text back into raw words.
 * value_text_mode gives special forms to pan, ratio, levels, filter types, frequencies, EQ gains,
 * effect type and two switch-like kinds, and otherwise decodes the word and prints it with the
 * kind row's decimals and unit. Typed text goes through text_to_raw: the kind's parser, chosen by
 * parser_of, is tried first and its number is rounded and encoded by parsed_to_raw; failing that,
 * a plain integer is taken as the raw word by integer_to_raw. Effect parameters (kinds 29 and 30)
 * are formatted and bounded by the effect type stored for the same channel.
 */
#include "app/catalogue/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/catalogue/effects.h"
#include "app/catalogue/param_layout.h"
#include "app/util/text_util.h"
#include "app/util/translate.h"
#include "app/util/value_parse.h"

namespace {

// Texts fill a 24-byte buffer with its terminator.
constexpr size_t TEXT_MAX = 23;

// printf-style number formats, independent of the process locale (Qt sets
// the user's locale, which would turn "0.5" into "0,5").
std::string fmt(double x, std::chars_format f, int precision)
{
    // std::to_chars writes no terminator, so the string is built from buf up to r.ptr.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, f, precision);
    return std::string(buf, r.ptr);
}
std::string fmt_fixed(double x, int decimals) { return fmt(x, std::chars_format::fixed, decimals); }
std::string fmt_general(double x, int precision) { return fmt(x, std::chars_format::general, precision); }

std::string finish(std::string s) { return utf8_cut(s, TEXT_MAX); }

std::string freq_text_mode(uint16_t raw, bool bare)
{
    // Same decoding as kinds 20–22 and 25 in value_decode, done in float.
    const float f = (raw & 0x8000) ? static_cast<float>(raw & 0x7FFF) / 10.0f : static_cast<float>(raw);
    // Working in whole tenths avoids float comparisons: 19.7 Hz is t = 197 and 20 kHz is t =
    // 200000, and a word of 0 reads "OFF".
    const long t = std::lround(10.0f * f);   // tenths of a hertz
    if (t < 197 || t > 200000)
        return "OFF";
    std::string s;
    // Under 100 Hz a whole value drops its decimal (500 gives "50"), otherwise one decimal
    // ("47.5"); 100–999 Hz print whole hertz; from 1000 Hz the value is kHz with three significant
    // digits, so 1000 gives "1k" and 1234 gives "1.23k".
    if (t <= 999)
        s = (t % 10 == 0) ? std::to_string(t / 10) : fmt_fixed(f, 1);
    else if (t <= 9999)
        s = std::to_string(std::lround(f));
    else
        s = fmt_general(static_cast<double>(std::lround(f)) / 1000.0, 3) + "k";
    if (!bare)
        s += "Hz";
    return s;
}

std::string value_text_mode(int kind, uint16_t raw, bool bare)
{
    switch (kind) {
    // The ±0.001 value_decode adds keeps trunc on the whole percentage; decoded 0 reads "L = R".
    case 2: {
        const int e = static_cast<int>(std::trunc(value_decode(kind, raw)));
        if (e < 0)
            return "L " + std::to_string(-e) + "%";
        if (e == 0)
            return "L = R";
        return "R " + std::to_string(e) + "%";
    }
    case 12:
        // The word is tenths of the ratio: 25 reads "1 : 2.5".
        return "1 : " + fmt_general(raw / 10.0, 6);
    case 14: case 15: case 16:
        // A level whose value bits are zero reads "-∞" whatever its flags; otherwise the flags are
        // cleared before the common formatting below.
        if ((raw & LEVEL_MASK) == 0)
            return "-∞";
        raw &= LEVEL_MASK;
        break;
    case 18: case 19:
        // Only the family line is returned; filter_text also gives the slope.
        return filter_text(raw).family;
    case 20: case 21: case 22: case 25:
        return freq_text_mode(raw, bare);
    case 23: case 26:
        // The word is promoted to int before the subtraction, so 470 reads "-3.0dB".
        return fmt_fixed((raw - 500) / 10.0, 1) + "dB";
    case 28:
        return finish(fx_type_name(raw));
    case 40:
        return lang_lookup(raw == 0 ? "反相" : "正相");
    case 41:
        // Zero shows the translated off text, any other word its number.
        return raw == 0 ? std::string(lang_lookup("关")) : std::to_string(raw);
    default:
        break;
    }
    const value_kind_row& row = kind_row_of(kind);
    const double x = value_decode(kind, raw);
    std::string s;
    // Row decimals other than 1 or 2 print the value rounded to a whole number.
    if (row.decimals == 2)
        s = fmt_fixed(x, 2);
    else if (row.decimals == 1)
        s = fmt_fixed(x, 1);
    else
        s = std::to_string(std::lround(x));
    if (!bare && row.unit)
        s += row.unit;
    return finish(s);
}

std::string param_text_mode(param_values values, uint32_t id, bool bare)
{
    const uint16_t raw = id < PARAM_COUNT ? values[id] : 0;
    const int kind = param_kind_of(id);
    // Effect parameter texts depend on the effect type word of the same channel's effect return; a
    // type id outside the store counts as type 0.
    if (kind == 29 || kind == 30) {
        const param_id type_id = param_id_of(CHAN_FX, param_chan_of(id), CODE_FX_TYPE);
        const int type = type_id < PARAM_COUNT ? values[type_id] : 0;
        return finish(kind == 29 ? fx_param1_text(type, raw) : fx_param2_text(type, raw));
    }
    return value_text_mode(kind, raw, bare);
}

// The row's range of a scaled value.
double clamp_row(const value_kind_row& row, double v)
{
    return std::clamp(v, static_cast<double>(row.min), static_cast<double>(row.max));
}

// clamp(round(v)): the bounds are whole, so limiting first gives the same
// result and keeps huge typed numbers away from integer conversions.
double round_limited(const value_kind_row& row, double v) { return std::round(clamp_row(row, v)); }

enum class parser { none, number, pan, db, ms, ratio, freq };

// Level kinds have a dB parser only when alt is 0; kinds answering none can still take a plain
// integer in text_to_raw.
parser parser_of(int kind, int alt)
{
    switch (kind) {
    case 2: return parser::pan;
    case 3: case 24: case 27: return parser::number;
    case 5: case 10: case 23: case 26: return parser::db;
    case 11: case 13: case 39: return parser::ms;
    case 12: return parser::ratio;
    case 14: case 15: case 16: return alt == 0 ? parser::db : parser::none;
    case 20: case 21: case 22: case 25: return parser::freq;
    default: return parser::none;
    }
}

bool run_parser(parser p, const char* text, float* x)
{
    switch (p) {
    case parser::number: return text_parse_number(text, x);
    case parser::pan: return text_parse_pan(text, x);
    case parser::db: return text_parse_db(text, x);
    case parser::ms: return text_parse_ms(text, x);
    case parser::ratio: return text_parse_ratio(text, x);
    case parser::freq: return text_parse_freq(text, x);
    case parser::none: return false;
    }
    return false;
}

// The raw word of a recognised number x for a kind with a parser.
uint16_t parsed_to_raw(int kind, double x, uint16_t current)
{
    const value_kind_row& row = kind_row_of(kind);
    switch (kind) {
    case 2:
        return value_encode(2, round_limited(row, x));
    case 3:
        return static_cast<uint16_t>(round_limited(row, x));
    case 5: case 10:
        return value_encode(kind, round_limited(row, x * row.scale) / row.scale);
    case 12:
        // The ratio is rounded to hundredths, then to tenths for the word: 2.46 gives 246, then
        // 24.6, then 25.
        return static_cast<uint16_t>(std::lround(round_limited(row, 100 * x) / 100 * 10));
    case 14: case 15: case 16:
        return static_cast<uint16_t>(value_encode(kind, round_limited(row, 10 * x) / 10)
                                     | (current & LEVEL_FLAGS));
    case 24: case 27:
        return value_encode(kind, round_limited(row, 100 * x) / 100);
    default:   // 11, 13, 39, frequencies, EQ gains: tenths
        return value_encode(kind, round_limited(row, 10 * x) / 10);
    }
}

// A plain integer typed for a kind without a parser is the raw word itself,
// limited to the kind's range (raw and scaled units coincide for those
// kinds) or, for effect parameters, to the effect type's range.
uint16_t integer_to_raw(const char* text, int kind, int alt, int fx_type)
{
    // from_chars accepts no leading '+', so it is skipped; a number too large for long long
    // saturates to the INT32 bound of its sign before clamping, and any other failure leaves v at
    // 0.
    long long v = 0;
    std::string t = trim(text);
    const char* b = t.c_str() + (t[0] == '+' ? 1 : 0);
    if (std::from_chars(b, t.c_str() + t.size(), v).ec == std::errc::result_out_of_range)
        v = t[0] == '-' ? INT32_MIN : INT32_MAX;
    long long lo = 0;
    long long hi = 65535;
    // Effect parameters are bounded by the effect type's maximum; kinds without a parser in either
    // mode use the row range; kinds with a parser in another mode, such as levels with alt
    // non-zero, take any word from 0 to 65535.
    if (kind == 29 || kind == 30) {
        hi = kind == 29 ? fx_param1_max(fx_type) : fx_param2_max(fx_type);
    } else if (parser_of(kind, alt) == parser::none && parser_of(kind, 0) == parser::none) {
        const value_kind_row& row = kind_row_of(kind);
        lo = row.min;
        hi = row.max;
    }
    return static_cast<uint16_t>(std::clamp(v, lo, hi) & 0xFFFF);
}

}  // namespace

std::string value_text(int kind, uint16_t raw) { return value_text_mode(kind, raw, false); }
std::string value_text_bare(int kind, uint16_t raw) { return value_text_mode(kind, raw, true); }

std::string param_text(param_values values, uint32_t id) { return param_text_mode(values, id, false); }
std::string param_text_bare(param_values values, uint32_t id) { return param_text_mode(values, id, true); }

std::string freq_text(uint16_t raw) { return freq_text_mode(raw, false); }
std::string freq_text_bare(uint16_t raw) { return freq_text_mode(raw, true); }

// High-pass codes are tried before low-pass codes.
filter_texts filter_text(uint16_t raw)
{
    int family = 0;
    int slope = 0;
    if (!filter_code_find(raw, FILTER_TABLE_HIGH_PASS, &family, &slope)
        && !filter_code_find(raw, FILTER_TABLE_LOW_PASS, &family, &slope))
        return {};
    // Both lines share one 24-byte buffer: family, terminator, slope.
    std::string fam = utf8_cut(lang_lookup(filter_family_text(family)), TEXT_MAX);
    std::string slp = filter_slope_text(slope);
    // The slope gets what the family leaves of 23 bytes after its terminator: a 9-byte family
    // leaves 13, and a 23-byte family leaves none.
    return {fam, utf8_cut(slp, TEXT_MAX - std::min(TEXT_MAX, fam.size() + 1))};
}

// A null text is not recognised. Parser first, so text a parser reads never reaches the integer
// path.
typed_value text_to_raw(const char* text, int kind, uint16_t current, int alt, int fx_type)
{
    if (!text)
        return {false, current};
    float x = 0;
    if (run_parser(parser_of(kind, alt), text, &x))
        return {true, parsed_to_raw(kind, x, current)};
    if (text_is_int(text))
        return {true, integer_to_raw(text, kind, alt, fx_type)};
    return {false, current};
}

// An id outside the store gives 0, not a current word; fx_type is read only for effect parameters.
uint16_t text_to_value(const char* text, param_values values, uint32_t id, int alt)
{
    if (id >= PARAM_COUNT)
        return 0;
    const int kind = param_kind_of(id);
    int fx_type = 0;
    if (kind == 29 || kind == 30) {
        const param_id type_id = param_id_of(CHAN_FX, param_chan_of(id), CODE_FX_TYPE);
        fx_type = type_id < PARAM_COUNT ? values[type_id] : 0;
    }
    return text_to_raw(text, kind, values[id], alt, fx_type).raw;
}
