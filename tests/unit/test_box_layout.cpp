#include <gtest/gtest.h>

#include "app/curves/box_layout.h"
#include "app/util/color565.h"

namespace {

TEST(BoxLayout, TitleBandAndValueArea)
{
    EXPECT_EQ(box_title_height(17), 32);
    EXPECT_EQ(box_title_height(40), 40);
    const box_areas a = box_areas_of(120, 90, 2, 32);
    EXPECT_EQ(a.title, (box_rect{2, 2, 117, 33}));
    EXPECT_EQ(a.value, (box_rect{2, 34, 117, 87}));
}

TEST(BoxLayout, BarsFromTheLeftAndFromTheRight)
{
    const box_rect area{2, 34, 117, 87};
    struct row { int pct; bool right; int lit_x1, lit_x2; };
    const row rows[] = {
        {0, false, 4, 3},      // nothing lit: only the track
        {50, false, 4, 59},    // 112 px track, 56 lit
        {100, false, 4, 115},  // the whole track
        {130, false, 4, 115},
        {100, true, 116, 115}, // from the right over 0 %: nothing lit
        {0, true, 4, 115},     // from the right over 100 %: the whole track
        {75, true, 88, 115},   // 28 px from the right edge
    };
    for (const row& r : rows) {
        const box_bar b = box_bar_of(area, r.pct, r.right);
        EXPECT_EQ(b.track, (box_rect{4, 82, 115, 85}));
        EXPECT_EQ(b.lit.x1, r.lit_x1) << r.pct << (r.right ? " right" : " left");
        EXPECT_EQ(b.lit.x2, r.lit_x2) << r.pct << (r.right ? " right" : " left");
    }
}

TEST(BoxLayout, OptionRowsTileTheArea)
{
    const box_rect area{2, 34, 117, 127};  // 94 high: 90 shared out after two 2-px separators
    const option_rows r = option_rows_of(area, 2);
    EXPECT_EQ(r.option[0], (box_rect{2, 34, 117, 63}));
    EXPECT_EQ(r.separator[0], (box_rect{13, 64, 106, 65}));
    EXPECT_EQ(r.option[1], (box_rect{2, 66, 117, 95}));
    EXPECT_EQ(r.separator[1], (box_rect{13, 96, 106, 97}));
    EXPECT_EQ(r.option[2], (box_rect{2, 98, 117, 127}));

    // Any height: rows and separators follow each other without gap or overlap.
    for (int h = 10; h < 200; ++h) {
        const option_rows o = option_rows_of({0, 0, 99, h - 1}, 2);
        EXPECT_EQ(o.option[0].y1, 0);
        EXPECT_EQ(o.separator[0].y1, o.option[0].y2 + 1) << h;
        EXPECT_EQ(o.option[1].y1, o.separator[0].y2 + 1) << h;
        EXPECT_EQ(o.separator[1].y1, o.option[1].y2 + 1) << h;
        EXPECT_EQ(o.option[2].y1, o.separator[1].y2 + 1) << h;
        EXPECT_EQ(o.option[2].y2, h - 1);
    }
}

TEST(Color565, StorageAndMixing)
{
    EXPECT_EQ(rgb888_to_565(0x9E9E9E), 0x9CF3);
    EXPECT_EQ(rgb565_mix(0xF800, 0x001F, 255), 0xF800);
    EXPECT_EQ(rgb565_mix(0xF800, 0x001F, 0), 0x001F);
    EXPECT_EQ(rgb565_lighten(0x0000, 255), 0xFFFF);
    EXPECT_EQ(rgb565_lighten(0xE002, 76), 0xEA6B);  // scheme 1's border
}

}  // namespace
