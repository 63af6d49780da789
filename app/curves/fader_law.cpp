/*
 * Maps levels to fader travel in thousandths and back through a piecewise-linear law of equally
 * spaced points, and derives the fader's pixel geometry from its metrics. fader_pos_of and
 * fader_value_at each interpolate inside a single law segment. fader_layout produces the travel
 * range, and both fader_y_of and fader_pos_from_y scale by that range, so a drawn position and a
 * dragged one agree.
 */
#include "app/curves/fader_law.h"

#include <algorithm>

const float* fader_law() { return detent_table_of(15).values; }

const float fader_mark_db[FADER_MARK_COUNT] = {
    -120.0f, -50.0f, -40.0f, -30.0f, -20.0f, -10.0f, -5.0f, 0.0f, 5.0f, 10.0f,
};

int32_t fader_pos_of(const float* law, int32_t n, float db)
{
    // The nearest law point decides whether the level lies in the segment below it or the one
    // above. With 61 points (last 60), a level between law[30] and law[31] gives 1000 × (30 +
    // frac) / 60.
    const int32_t e = nearest_index(law, n, db);
    const int32_t last = n - 1;
    if (db == law[e])
        return e * FADER_POS_MAX / last;
    if (db < law[e]) {
        if (e == 0)
            return 0;
        const float frac = (db - law[e - 1]) / (law[e] - law[e - 1]);
        return static_cast<int32_t>(1000.0f * (static_cast<float>(e - 1) + frac) / static_cast<float>(last));
    }
    if (e == last)
        return FADER_POS_MAX;
    const float frac = (db - law[e]) / (law[e + 1] - law[e]);
    return static_cast<int32_t>(1000.0f * (static_cast<float>(e) + frac) / static_cast<float>(last));
}

float fader_value_at(const float* law, int32_t n, int32_t pos)
{
    const int32_t last = n - 1;
    const int32_t p = std::clamp(pos, 0, FADER_POS_MAX);
    // Example with last 60: pos 505 gives segment g 30 (30.3 truncated). into is 505 - 500 = 5
    // thousandths, which times 60 / 1000 is 0.3 of that segment's step.
    const auto g = static_cast<int32_t>(static_cast<double>(last) * p / FADER_POS_MAX);
    if (g >= last)
        return law[last];
    const float step = law[g + 1] - law[g];
    const auto into = static_cast<float>(p - g * FADER_POS_MAX / last);
    return law[g] + step * into * static_cast<float>(last) / 1000.0f;
}

fader_geometry fader_layout(const fader_metrics& m)
{
    fader_geometry g;
    g.slot_x1 = static_cast<int16_t>((m.label_w + m.width + m.label_gap) / 2 + m.offset_x - m.slot_w / 2);
    g.slot_x2 = static_cast<int16_t>(g.slot_x1 + m.slot_w - 1);
    int gap = m.tick_gap_set;
    if (gap < 0) {
        gap = (m.knob_w - m.tick_len - m.slot_w) / 2;
        if (gap < 5)
            gap = 4;
    }
    g.tick_gap = static_cast<int16_t>(gap);
    g.slot_y1 = static_cast<int16_t>(m.pad_top);
    g.slot_y2 = static_cast<int16_t>(m.height - m.pad_bottom - 1);
    g.travel_top = static_cast<int16_t>(m.knob_h / 2 + m.pad_top);
    g.travel_bottom = static_cast<int16_t>(m.height - m.pad_bottom - m.knob_h / 2);
    return g;
}

int fader_y_of(const fader_geometry& g, int32_t pos)
{
    const int span = g.travel_bottom - g.travel_top;
    // Position 0 lands on travel_bottom and 1000 on travel_top. Truncation rounds positions in
    // between towards the bottom.
    return g.travel_bottom - span * pos / FADER_POS_MAX;
}

int32_t fader_pos_from_y(const fader_geometry& g, int y)
{
    const int span = g.travel_bottom - g.travel_top;
    // A travel of no height, with the knob as tall as the padded widget, maps every y to position
    // 0.
    if (span <= 0)
        return 0;
    return std::clamp((g.travel_bottom - y) * FADER_POS_MAX / span, 0, FADER_POS_MAX);
}
