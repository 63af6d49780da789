/*
 * Moves a parameter one step up or down and places values on a 0–100 slider. step_value chooses a
 * method by value kind. Switches go straight to 0 or 1, and thresholds, ratios, faders, sends,
 * filter frequencies and EQ settings move along detent tables. Filter types cycle family or slope,
 * effect parameters move within the effect type's limits, and other kinds step along their
 * value-kind row. param_step writes a changed result through param_set, so the store's link rule
 * runs, and slider_percent uses the same tables.
 */
#include "app/catalogue/param_step.h"

#include <algorithm>
#include <cmath>

#include "app/catalogue/effects.h"
#include "app/catalogue/param_layout.h"

namespace {

constexpr int THRESHOLD_COUNT = 161;
constexpr int RATIO_COUNT = 28;
constexpr int EQ_FREQ_COUNT = 236;
constexpr int FILTER_FREQ_COUNT = 237;
constexpr int EQ_GAIN_COUNT = 241;
constexpr int Q_COUNT = 67;

constexpr float RATIOS[RATIO_COUNT] = {
    1, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2, 2.2f, 2.4f, 2.6f,
    2.8f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 7, 8, 10, 12, 16, 20,
};

constexpr float FADER_TAPER[FADER_TAPER_COUNT] = {
    -120, -110, -100, -90, -80, -70, -60, -50, -48.3f, -46.7f, -45, -43.3f, -41.7f,
    -40, -38.6f, -37.1f, -35.7f, -34.3f, -32.9f, -31.4f, -30, -28.3f, -26.7f, -25,
    -23.3f, -21.7f, -20, -18.3f, -16.7f, -15, -13.3f, -11.7f, -10, -9.3f, -8.6f,
    -7.9f, -7.1f, -6.4f, -5.7f, -5, -4.4f, -3.9f, -3.3f, -2.8f, -2.2f, -1.7f, -1.1f,
    -0.6f, 0, 0.7f, 1.4f, 2.1f, 2.9f, 3.6f, 4.3f, 5, 6, 7, 8, 9, 10,
};

struct detent_tables {
    float threshold[THRESHOLD_COUNT];
    float eq_freq[EQ_FREQ_COUNT];
    float high_pass[FILTER_FREQ_COUNT];
    float low_pass[FILTER_FREQ_COUNT];
    float eq_gain[EQ_GAIN_COUNT];
    float q[Q_COUNT];

    detent_tables()
    {
        for (int k = 0; k < THRESHOLD_COUNT; ++k)
            threshold[k] = -80.0f + 0.5f * k;
        // 3 % steps from 20 Hz: one decimal below 100 Hz, whole hertz above.
        eq_freq[0] = 19.7f;
        // Entries 1–234 are 20 × 1.03^k rounded, so k = 1 gives 20.6 Hz; entry 0 and the last
        // entry are set outside the loop.
        for (int k = 0; k <= 233; ++k) {
            const double f = 20.0 * std::pow(1.03, k);
            eq_freq[1 + k] = static_cast<float>(f < 100 ? std::round(f * 10) / 10 : std::round(f));
        }
        eq_freq[EQ_FREQ_COUNT - 1] = 20000.0f;
        // The filters' off positions lie one detent beyond the EQ range.
        high_pass[0] = 19.6f;
        // The high-pass table is the EQ table shifted up one place, with its extra detent at index
        // 0. The low-pass table adds its extra detent at the top.
        std::copy(eq_freq, eq_freq + EQ_FREQ_COUNT, high_pass + 1);
        std::copy(eq_freq, eq_freq + EQ_FREQ_COUNT, low_pass);
        low_pass[FILTER_FREQ_COUNT - 1] = 20600.0f;
        // Gain runs from −12.0 to +12.0 dB in 0.1 dB steps, with index 120 at 0 dB.
        for (int k = 0; k < EQ_GAIN_COUNT; ++k)
            eq_gain[k] = static_cast<float>((k - 120) / 10.0);
        // 6 % steps from 0.6, with a true 1.0 in place of 1.014.
        for (int k = 0; k < Q_COUNT; ++k)
            q[k] = static_cast<float>(std::round(0.6 * std::pow(1.06, k) * 1000) / 1000);
        q[9] = 1.0f;
    }
};

const detent_tables& tables()
{
    // Built on first use; C++ runs the initialisation of a function-local static only once, even
    // with concurrent callers.
    static const detent_tables t;
    return t;
}

int limit(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

// Index of x in a table whose ends are clamped first.
int detent_index(const detent_table& t, double x)
{
    if (x <= t.values[0])
        return 0;
    if (x >= t.values[t.count - 1])
        return t.count - 1;
    return nearest_index(t.values, t.count, x);
}

uint16_t step_filter(int kind, uint16_t raw, int direction, int mode)
{
    const int table = kind == 18 ? FILTER_TABLE_HIGH_PASS : FILTER_TABLE_LOW_PASS;
    int family = 0;
    int slope = 0;
    if (!filter_code_find(raw, table, &family, &slope))
        return kind == 18 ? 8 : 9;   // Butterworth, 12 dB
    const filter_code_row* rows = filter_code_table(table);
    if (mode == STEP_FILTER_FAMILY) {
        const long long f = static_cast<long long>(family) + direction;
        // Family wraps within 0–2: family 0 stepped down becomes 2, and family 2 stepped up
        // becomes 0.
        family = f < 0 ? 2 : f > 2 ? 0 : static_cast<int>(f);
    } else if (mode == STEP_FILTER_SLOPE) {
        const int dir = direction > 0 ? 1 : -1;
        // Next offered slope in the direction, wrapping round to the far end.
        for (int k = 1; k <= FILTER_SLOPES; ++k) {
            // The double modulo keeps a downward step in range, so slope 0 with dir −1 gives
            // FILTER_SLOPES − 1. Slopes that are not offered are skipped.
            const int s = ((slope + dir * k) % FILTER_SLOPES + FILTER_SLOPES) % FILTER_SLOPES;
            if (rows[s].offered) {
                slope = s;
                break;
            }
        }
    }
    return static_cast<uint16_t>(filter_code_of(table, family, slope));
}

uint16_t step_level(int kind, uint16_t raw, int direction, int mode, int s)
{
    switch (mode) {
    case STEP_FLAG15:
        // A positive direction sets bit 15 or 14 and any other direction clears it, leaving the
        // rest of the word unchanged.
        return static_cast<uint16_t>(direction <= 0 ? raw & ~0x8000 : raw | 0x8000);
    case STEP_FLAG14:
        return static_cast<uint16_t>(direction <= 0 ? raw & ~0x4000 : raw | 0x4000);
    case STEP_LEVEL: {
        // Only the level bits are decoded and replaced, so the flag bits survive. The level snaps
        // to the nearest taper entry and then moves one entry: 0 dB steps up to 0.7 dB, while −120
        // dB stepped down stays at −120.
        const double x = value_decode(kind, raw & LEVEL_MASK);
        const int e = limit(nearest_index(FADER_TAPER, FADER_TAPER_COUNT, x) + s, 0, FADER_TAPER_COUNT - 1);
        return static_cast<uint16_t>((raw & ~LEVEL_MASK) | value_encode(kind, FADER_TAPER[e]));
    }
    default:
        return raw;
    }
}

uint16_t step_linear(int kind, uint16_t raw, int s)
{
    const value_kind_row& row = kind_row_of(kind);
    // Works in scaled integer units: kind 14 at 5.0 dB is p = 50, one step up is 51 and encodes as
    // 5.1 dB. The result is clamped to the row's min and max.
    const long long p = std::llround(value_decode(kind, raw) * row.scale);
    const int q = limit(p + static_cast<long long>(s) * row.step, row.min, row.max);
    return value_encode(kind, static_cast<double>(q) / row.scale);
}

}  // namespace

detent_table detent_table_of(int kind)
{
    const detent_tables& t = tables();
    switch (kind) {
    case 10: return {t.threshold, THRESHOLD_COUNT};
    case 12: return {RATIOS, RATIO_COUNT};
    case 15: case 16: return {FADER_TAPER, FADER_TAPER_COUNT};
    case 20: return {t.high_pass, FILTER_FREQ_COUNT};
    case 21: return {t.low_pass, FILTER_FREQ_COUNT};
    case 22: case 25: return {t.eq_freq, EQ_FREQ_COUNT};
    case 23: case 26: return {t.eq_gain, EQ_GAIN_COUNT};
    case 24: case 27: return {t.q, Q_COUNT};
    default: return {nullptr, 0};
    }
}

int nearest_index(const float* table, int count, double x)
{
    if (count <= 0 || x <= table[0])
        return 0;
    if (x >= table[count - 1])
        return count - 1;
    for (int i = 1; i < count; ++i) {
        if (table[i - 1] <= x && x <= table[i])
            return (x - table[i - 1] < table[i] - x) ? i - 1 : i;
    }
    return count - 1;   // x is NaN
}

uint16_t step_value(param_values values, uint32_t id, int direction, int mode)
{
    if (id >= PARAM_COUNT)
        return 0;
    const int kind = param_kind_of(id);
    const uint16_t raw = values[id];
    // Only the sign of direction counts here, and a direction of 0 steps up; effect parameters
    // alone add the full direction.
    const int s = direction < 0 ? -1 : 1;
    const detent_table t = detent_table_of(kind);
    switch (kind) {
    case 1:
        // A switch is set from the direction rather than toggled: up gives 1, down gives 0.
        return direction >= 0 ? 1 : 0;
    case 10: case 12: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: {
        const int e = limit(detent_index(t, value_decode(kind, raw)) + s, 0, t.count - 1);
        return value_encode(kind, t.values[e]);
    }
    case 15: case 16:
        return step_level(kind, raw, direction, mode, s);
    case 18: case 19:
        return step_filter(kind, raw, direction, mode);
    case 29: case 30: {
        const param_id type_id = param_id_of(CHAN_FX, param_chan_of(id), CODE_FX_TYPE);
        const int type = type_id < PARAM_COUNT ? values[type_id] : 0;
        const int max = kind == 29 ? fx_param1_max(type) : fx_param2_max(type);
        return static_cast<uint16_t>(limit(static_cast<long long>(raw) + direction, 0, max));
    }
    default:
        return step_linear(kind, raw, s);
    }
}

uint16_t param_step(param_store& s, uint32_t id, int direction, int mode)
{
    if (id >= PARAM_COUNT)
        return 0;
    const uint16_t v = step_value(s.values, id, direction, mode);
    // Unchanged values are not written, so stepping at a limit causes no write.
    if (v != s.values[id])
        param_set(s, static_cast<param_id>(id), v);
    return v;
}

int slider_percent(int kind, uint16_t raw)
{
    const detent_table t = detent_table_of(kind);
    const double x = value_decode(kind, raw);
    if (t.count > 0) {
        if (x <= t.values[0])
            return 0;
        if (x >= t.values[t.count - 1])
            return 100;
        // The detent index is scaled with integer division: a threshold of −40 dB is index 80 of
        // 160, and 80 × 100 / 160 = 50.
        return nearest_index(t.values, t.count, x) * 100 / (t.count - 1);
    }
    const value_kind_row& row = kind_row_of(kind);
    if (row.min == row.max)
        return 0;
    // Limited to the row so that a word outside the range stays on the slider.
    const long long p = std::clamp<long long>(std::llround(x * row.scale), row.min, row.max);
    // Pan at 0 gives (0 + 100) × 100 / 200 = 50.
    return static_cast<int>((p - row.min) * 100 / (row.max - row.min));
}

int param_slider_percent(param_values values, uint32_t id)
{
    // An id outside the store is placed as raw 0 of kind 0, the empty descriptor's kind.
    return slider_percent(param_kind_of(id), id < PARAM_COUNT ? values[id] : 0);
}
