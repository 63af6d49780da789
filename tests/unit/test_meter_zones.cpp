#include <gtest/gtest.h>

#include "app/curves/meter_zones.h"

namespace {

TEST(MeterZones, ThresholdsFollowTheRange)
{
    EXPECT_EQ(meter_yellow_from(0, 120), 70);
    EXPECT_EQ(meter_red_from(0, 120), 110);
    EXPECT_EQ(meter_yellow_from(0, 100), 58);
    EXPECT_EQ(meter_red_from(0, 100), 91);
    EXPECT_EQ(meter_yellow_from(-60, 0), -25);
    EXPECT_EQ(meter_red_from(-60, 0), -5);
}

TEST(MeterZones, HundredPixelsOverZeroToHundredTwenty)
{
    meter_zones z;
    ASSERT_TRUE(meter_zones_of(100, 0, 120, 70, 110, &z));
    EXPECT_EQ(z.red, 9);
    EXPECT_EQ(z.yellow, 33);
    EXPECT_EQ(z.green, 58);
    EXPECT_EQ(z.band1_first, 5);
    EXPECT_EQ(z.band1_last, 14);
    EXPECT_EQ(z.band2_first, 30);
    EXPECT_EQ(z.band2_last, 53);
}

TEST(MeterZones, BandsAreCappedAtTwentyFourRows)
{
    meter_zones z;
    ASSERT_TRUE(meter_zones_of(600, 0, 120, 70, 110, &z));  // zones 50, 150, 350
    EXPECT_EQ(z.band1_last - z.band1_first + 1, 2 * 12 + 2);
    EXPECT_EQ(z.band2_last - z.band2_first + 1, 2 * 12);
}

TEST(MeterZones, NoZonesWhenOneWouldBeEmpty)
{
    meter_zones z;
    z.red = 77;
    EXPECT_FALSE(meter_zones_of(2, 0, 120, 70, 110, &z));    // yellow would get 0 rows
    EXPECT_FALSE(meter_zones_of(0, 0, 120, 70, 110, &z));
    EXPECT_FALSE(meter_zones_of(100, 5, 5, 5, 5, &z));
    EXPECT_FALSE(meter_zones_of(100, 0, 120, 0, 110, &z));   // green would get 0 rows
    EXPECT_EQ(z.red, 77);
    EXPECT_TRUE(meter_zones_of(3, 0, 120, 70, 110, &z));     // one row each
}

TEST(MeterZones, OneRowZonesRenderWithoutLeavingTheImage)
{
    meter_zones z;
    ASSERT_TRUE(meter_zones_of(3, 0, 3, 1, 2, &z));  // one row each
    const auto px = meter_render(2, 3, z, 0xF800, 0xFFE0, 0x07E0);
    ASSERT_EQ(px.size(), 6u);
    EXPECT_EQ(px[0], 0xF800);
    // The red/yellow band is two rows even when yellow has only one: it ends
    // yellow on the first green row.
    EXPECT_EQ(px[2], 0xF800);
    EXPECT_EQ(px[4], 0xFFE0);
}

TEST(MeterZones, LitTop)
{
    EXPECT_EQ(meter_lit_top(100, 0, 0, 120), 100);
    EXPECT_EQ(meter_lit_top(100, 120, 0, 120), 0);
    EXPECT_EQ(meter_lit_top(100, 60, 0, 120), 50);
    EXPECT_EQ(meter_lit_top(100, 1, 0, 120), 100);   // under one pixel: nothing lit
    EXPECT_EQ(meter_lit_top(100, -30, -60, 0), 50);
}

}  // namespace
