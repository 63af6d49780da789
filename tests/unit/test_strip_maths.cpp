#include <gtest/gtest.h>

#include "app/curves/routing_entries.h"
#include "app/curves/strip_maths.h"

namespace {

// A track 200 pixels long (left 10, right 209), so that one pixel is 0.5 %.
pan_track track200() { return pan_track_of(0, 0, 219, 35, 2, 2, 2, 2, 0); }

TEST(PanTrack, GeometryInsideThePaddingAndTheSideInsets)
{
    const pan_track t = pan_track_of(0, 0, 99, 35, 2, 2, 2, 2, 0);
    EXPECT_EQ(t.left, 10);
    EXPECT_EQ(t.right, 89);
    EXPECT_EQ(t.top, 2);
    EXPECT_EQ(t.bottom, 33);
    EXPECT_EQ(t.cx, 49);
    EXPECT_EQ(t.cy, 18);
    // A border counts only where it is drawn (the caller passes 0 otherwise).
    const pan_track b = pan_track_of(0, 0, 99, 35, 2, 2, 2, 2, 1);
    EXPECT_EQ(b.left, 11);
    EXPECT_EQ(b.right, 88);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.bottom, 32);
}

TEST(PanTrack, PointerToValueSnapsTheFirstHundredthToTheMinimum)
{
    const pan_track t = track200();
    ASSERT_EQ(t.right - t.left + 1, 200);
    struct row { int dx; int value; };
    for (const row r : {row{-30, -100},   // left of the track
                        row{0, -100},     // far left
                        row{1, -100},     // 0.5 %: snapped (would be -99)
                        row{2, -98},      // 1 %: not snapped
                        row{100, 0},      // the middle
                        row{150, 50},
                        row{199, 99},     // the last pixel of the track
                        row{260, 100}})   // beyond the right end: limited
        EXPECT_EQ(pan_value_at(t, t.left + r.dx, PAN_MIN, PAN_MAX), r.value) << "dx " << r.dx;
    pan_track empty = t;
    empty.right = static_cast<int16_t>(empty.left - 1);
    EXPECT_EQ(pan_value_at(empty, 50, PAN_MIN, PAN_MAX), PAN_MIN);
}

TEST(PanTrack, ValueToPixelAndKnob)
{
    const pan_track t = pan_track_of(0, 0, 99, 35, 2, 2, 2, 2, 0);   // half width 39
    EXPECT_EQ(pan_x_of(t, 0, PAN_MIN, PAN_MAX), t.cx);
    EXPECT_EQ(pan_x_of(t, 100, PAN_MIN, PAN_MAX), t.cx + 40);
    EXPECT_EQ(pan_x_of(t, -100, PAN_MIN, PAN_MAX), t.cx - 40);   // one left of the track
    EXPECT_EQ(pan_x_of(t, 50, PAN_MIN, PAN_MAX), t.cx + 20);
    // The knob is centred on the value but never starts left of the track.
    EXPECT_EQ(pan_knob_left(t, t.cx), t.cx - 8);
    EXPECT_EQ(pan_knob_left(t, pan_x_of(t, -100, PAN_MIN, PAN_MAX)), t.left);
}

TEST(PanTrack, Text)
{
    EXPECT_EQ(pan_text(-100), "L 100%");
    EXPECT_EQ(pan_text(-7), "L 7%");
    EXPECT_EQ(pan_text(35), "R 35%");
    EXPECT_EQ(pan_text(0), "L = R");
}

TEST(StripMeters, LayoutByModeOverTheFaderTravel)
{
    // Travel 28 ... 328: the meters run from y 27 over 302 rows.
    const strip_meter_layout one = strip_meters_of(0, 19, 28, 328);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.box_percent, 16);
    EXPECT_EQ(one.box_pad_x, 4);
    EXPECT_EQ(one.meters[0], (meter_rect{4, 27, 11, 302}));

    const strip_meter_layout two = strip_meters_of(1, 19, 28, 328);
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.box_percent, 16);
    EXPECT_EQ(two.box_pad_x, 0);
    EXPECT_EQ(two.meters[0], (meter_rect{0, 27, 7, 302}));
    EXPECT_EQ(two.meters[1], (meter_rect{11, 27, 7, 302}));

    const strip_meter_layout four = strip_meters_of(2, 29, 28, 328);
    EXPECT_EQ(four.count, 4);
    EXPECT_EQ(four.box_percent, 24);
    EXPECT_EQ(four.box_pad_x, 0);
    const int xs[] = {0, 7, 16, 23};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four.meters[static_cast<size_t>(i)], (meter_rect{xs[i], 27, 5, 302})) << i;
}

TEST(StripMeters, FallFivePerTickRiseAtOnce)
{
    EXPECT_EQ(meter_fall(0, 12), 120);
    EXPECT_EQ(meter_fall(60, 9), 90);
    EXPECT_EQ(meter_fall(60, 0), 55);
    // From 12 segments to none: 24 ticks down to 0.
    int v = meter_fall(0, 12);
    int ticks = 0;
    while (v > 0) {
        v = meter_fall(v, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 24);
    EXPECT_EQ(meter_fall(3, 0), 0);
}

TEST(Routing, EntriesOfSetSlots)
{
    EXPECT_EQ(routing_view_of(0, 0), routing_view{});
    EXPECT_FALSE(routing_view_of(0, 0).row_shown(ROUTING_ROW_IN));

    // Inputs 0 and 5, effect return 1 (slot 27), aux 3 (slot 31), main L/R (36, 37).
    const routing_view v = routing_view_of((1u << 0) | (1u << 5) | (1u << 27) | (1u << 31), (1u << 4) | (1u << 5));
    routing_view want;
    want.in[0] = want.in[5] = true;
    want.efx[1] = true;
    want.out[3] = want.out[8] = want.out[9] = true;
    EXPECT_EQ(v, want);
    EXPECT_TRUE(v.row_shown(ROUTING_ROW_IN));
    EXPECT_TRUE(v.row_shown(ROUTING_ROW_OUT));
    EXPECT_TRUE(v.row_shown(ROUTING_ROW_EFX));
}

TEST(Routing, FixedPairShownOnceAndDcaSlotsShowNothing)
{
    // Inputs 12/13 and 24/25 (fixed pairs): only the first channel's entry.
    const routing_view pairs = routing_view_of((1u << 12) | (1u << 13) | (1u << 24) | (1u << 25), 0);
    routing_view want;
    want.in[12] = want.in[24] = true;
    EXPECT_EQ(pairs, want);
    // Linked inputs 2/3 are no fixed pair: both show.
    const routing_view linked = routing_view_of((1u << 2) | (1u << 3), 0);
    EXPECT_TRUE(linked.in[2] && linked.in[3]);
    // Inputs on no layer (14-23), DCA slots 38-45 and slots above 45 have no entry.
    EXPECT_EQ(routing_view_of(1u << 17, 0), routing_view{});
    const routing_view none = routing_view_of(0, 0xFFFFFFC0u);
    EXPECT_EQ(none, routing_view{});
    EXPECT_FALSE(none.row_shown(ROUTING_ROW_OUT));
}

TEST(Routing, AuxVolumeLinkBitsAreAuxOutputs)
{
    uint32_t lo = 0, hi = 0;
    routing_masks_of_aux_link(0x0001, &lo, &hi);   // aux 1
    EXPECT_EQ(lo, 1u << 28);
    EXPECT_EQ(hi, 0u);
    routing_masks_of_aux_link(0x0030, &lo, &hi);   // aux 5 and 6: slots 32, 33
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 0x3u);
    routing_view want;
    want.out[4] = want.out[5] = true;
    EXPECT_EQ(routing_view_of(lo, hi), want);
}

}  // namespace
