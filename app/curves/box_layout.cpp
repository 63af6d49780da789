/*
 * Computes the inclusive rectangles of the value box, its position bar and the option rows from
 * plain sizes.
 */
#include "app/curves/box_layout.h"

#include <algorithm>

int box_title_height(int line_height) { return std::max(BOX_TITLE_MIN_H, line_height); }

box_areas box_areas_of(int width, int height, int bw, int title_h)
{
    box_areas a;
    // With width 200, height 100, border 2 and title 32 the title spans rows 2-33 and the value
    // area rows 34-97, both from column 2 to 197.
    a.title = {bw, bw, width - bw - 1, bw + title_h - 1};
    a.value = {bw, bw + title_h, width - bw - 1, height - bw - 1};
    return a;
}

box_bar box_bar_of(const box_rect& area, int pct, bool anchor_right)
{
    box_bar b;
    b.track = {area.x1 + 2, area.y2 - 5, area.x2 - 2, area.y2 - 2};
    const int w = std::max(0, b.track.w());
    const int p = std::clamp(pct, 0, 100);
    b.lit = b.track;
    if (!anchor_right) {
        // With a track of columns 4-195 (192 wide) and pct 50, the lit part is 4-99; pct 0 gives
        // x2 = 3, an empty rectangle.
        b.lit.x2 = b.track.x1 + p * w / 100 - 1;
    } else {
        b.lit.x1 = b.track.x2 - (100 - p) * w / 100 + 1;
    }
    return b;
}

option_rows option_rows_of(const box_rect& area, int bw)
{
    option_rows r;
    const int space = area.h() - 2 * bw;
    const int first = space / 3;
    const int second = space * 2 / 3;
    const int inset = area.w() / 10;
    const int top = area.y1;
    r.separator[0] = {area.x1 + inset, top + first, area.x2 - inset, top + first + bw - 1};
    r.separator[1] = {area.x1 + inset, top + bw + second, area.x2 - inset, top + 2 * bw + second - 1};
    r.option[0] = {area.x1, top, area.x2, top + first - 1};
    r.option[1] = {area.x1, top + first + bw, area.x2, top + bw + second - 1};
    r.option[2] = {area.x1, top + 2 * bw + second, area.x2, area.y2};
    return r;
}
