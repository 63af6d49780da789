/*
 * Checks the fader law that maps levels in dB to integer positions 0 to 1000 and back, and the
 * layout that turns fader metrics into slot, tick and travel pixels. The pos_of and value_at
 * helpers bind both conversions to the built-in table of FADER_LAW_COUNT points, in which law
 * point i sits at position i * 1000 / 60. The geometry tests join pointer rows to positions
 * through fader_pos_from_y and positions back to rows through fader_y_of. Both directions must
 * agree over one travel span.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/curves/fader_law.h"

namespace {

// Both helpers pass the shared table and its count, so every test below reads the same law.
int32_t pos_of(float db) { return fader_pos_of(fader_law(), FADER_LAW_COUNT, db); }
float value_at(int32_t p) { return fader_value_at(fader_law(), FADER_LAW_COUNT, p); }

TEST(FaderLaw, PositionsOfLevels)
{
    // Pins the four table entries the rows below rely on: point 0 is the bottom, 48 is 0 dB and 60
    // is the top.
    ASSERT_EQ(fader_law()[0], -120.0f);
    ASSERT_EQ(fader_law()[9], -46.7f);
    ASSERT_EQ(fader_law()[48], 0.0f);
    ASSERT_EQ(fader_law()[60], 10.0f);
    struct row { float db; int32_t pos; };
    const row rows[] = {
        {-120.0f, 0},    {-130.0f, 0},     // below the law clamps to the bottom
        {-50.0f, 116},   {-40.0f, 216},    // law points 7 and 13: i * 1000 / 60
        {-45.5f, 161},   // between -46.7 (point 9) and -45 (point 10)
        {-46.0f, 156},   // nearer to point 9 and above it: interpolated upwards
        {-115.0f, 8},    {0.0f, 800},      {0.35f, 808}  /* a tie goes to the upper point */,
        {10.0f, 1000},   {11.0f, 1000},
    };
    for (const row& r : rows)
        EXPECT_EQ(pos_of(r.db), r.pos) << r.db;
    // Every table point must land exactly on its own position, e.g. point 9 (-46.7 dB) on 9 * 1000
    // / 60 = 150 in integer division.
    for (int i = 0; i < FADER_LAW_COUNT; ++i)
        EXPECT_EQ(pos_of(fader_law()[i]), i * 1000 / 60) << "law point " << i;
}

TEST(FaderLaw, LevelsAtPositions)
{
    EXPECT_EQ(value_at(0), -120.0f);
    EXPECT_EQ(value_at(5), -117.0f);  // -120 + 10 * 5 * 60 / 1000
    EXPECT_EQ(value_at(800), 0.0f);   // exactly law point 48
    EXPECT_EQ(value_at(1000), 10.0f);
    // Positions outside 0..1000 clamp to the ends of the law.
    EXPECT_EQ(value_at(-3), -120.0f);
    EXPECT_EQ(value_at(1400), 10.0f);
}

TEST(FaderLaw, DraggedLevelsClimbAndMapBackToTheirPosition)
{
    float prev = value_at(0);
    // Walks every position: levels may repeat but never fall, and mapping a level back may miss
    // its position by at most one step of rounding.
    for (int32_t p = 1; p <= 1000; ++p) {
        const float v = value_at(p);
        EXPECT_GE(v, prev) << "position " << p;
        EXPECT_LE(std::abs(pos_of(v) - p), 1) << "position " << p << " level " << v;
        prev = v;
    }
}

// A 130 x 130 fader with 16-pixel padding and a 20-pixel label; other fields keep the defaults of
// fader_metrics, and the tick gap of 8 below matches a knob width of 30 as in TickGapRules.
fader_metrics metrics_130()
{
    fader_metrics m;
    m.width = 130;
    m.height = 130;
    m.pad_top = m.pad_bottom = 16;
    m.label_w = 20;
    return m;
}

TEST(FaderLaw, GeometryOfTheDefaultFader)
{
    const fader_geometry g = fader_layout(metrics_130());
    // (20 + 130 + 4) / 2 - 2 = 75, so the slot spans pixels 75 to 78.
    EXPECT_EQ(g.slot_x1, (20 + 130 + 4) / 2 - 2);
    EXPECT_EQ(g.slot_x2, g.slot_x1 + 3);
    EXPECT_EQ(g.tick_gap, 8);  // (30 - 10 - 4) / 2
    EXPECT_EQ(g.slot_y1, 16);
    EXPECT_EQ(g.slot_y2, 113);
    // The travel is 80 pixels: 25 = pad_top 16 + 9 and 105 = 130 - 16 - 9, half of an 18-pixel
    // knob kept free at each end.
    EXPECT_EQ(g.travel_top, 25);
    EXPECT_EQ(g.travel_bottom, 105);
}

TEST(FaderLaw, TickGapRules)
{
    struct row { int knob_w, tick_gap_set, gap; };
    // With no gap set (-1) the gap follows from the knob width, e.g. (24 - 10 - 4) / 2 = 5 and 9 /
    // 2 = 4 for 23, and a width of 10 still gives 4; a set gap, even 0, is used as it is.
    for (const row r : {row{30, -1, 8}, row{24, -1, 5}, row{23, -1, 4}, row{10, -1, 4}, row{30, 2, 2},
                        row{30, 0, 0}}) {
        fader_metrics m = metrics_130();
        m.knob_w = r.knob_w;
        m.tick_gap_set = r.tick_gap_set;
        EXPECT_EQ(fader_layout(m).tick_gap, r.gap) << r.knob_w << " " << r.tick_gap_set;
    }
}

// A 200-pixel travel: knob height 18, padding 16, 200 + 18 + 32 high.
fader_geometry travel_200()
{
    fader_metrics m = metrics_130();
    m.height = 250;
    const fader_geometry g = fader_layout(m);
    EXPECT_EQ(g.travel_bottom - g.travel_top, 200);
    return g;
}

TEST(FaderLaw, PointerPositions)
{
    const fader_geometry g = travel_200();
    // 200 pixels for 1000 positions make 5 positions per pixel, so 160 pixels up reach 800, which
    // is 0 dB.
    EXPECT_EQ(fader_pos_from_y(g, g.travel_bottom), 0);
    EXPECT_EQ(fader_pos_from_y(g, g.travel_bottom - 1), 5);
    EXPECT_EQ(value_at(fader_pos_from_y(g, g.travel_bottom - 1)), -117.0f);
    EXPECT_EQ(fader_pos_from_y(g, g.travel_bottom - 160), 800);
    EXPECT_EQ(fader_pos_from_y(g, g.travel_top), 1000);
    EXPECT_EQ(fader_pos_from_y(g, g.travel_bottom + 30), 0);  // below the travel
    EXPECT_EQ(fader_pos_from_y(g, 0), 1000);                  // above it
}

// Drawing and dragging use the same span: the knob at +10 dB sits exactly on
// travel_top (inside the padding), and each pixel maps back to itself.
TEST(FaderLaw, DrawingAndDraggingShareTheTravel)
{
    const fader_geometry g = travel_200();
    EXPECT_EQ(fader_y_of(g, 1000), g.travel_top);
    EXPECT_EQ(fader_y_of(g, 0), g.travel_bottom);
    EXPECT_EQ(fader_y_of(g, 800), g.travel_bottom - 160);
    // Every pixel of the travel, both ends included, maps to a position and back to the same
    // pixel.
    for (int y = g.travel_top; y <= g.travel_bottom; ++y)
        EXPECT_EQ(fader_y_of(g, fader_pos_from_y(g, y)), y) << y;
}

TEST(FaderLaw, DegenerateTravelGivesBottom)
{
    fader_metrics m = metrics_130();
    m.height = 40;  // travel shorter than the knob
    const fader_geometry g = fader_layout(m);
    // With no usable travel, any row yields position 0, the bottom.
    EXPECT_LE(g.travel_bottom - g.travel_top, 0);
    EXPECT_EQ(fader_pos_from_y(g, 5), 0);
}

}  // namespace
