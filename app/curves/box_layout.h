// Layout arithmetic of the value box and the option selector, free of any
// window: the title band, the value (or option) area, the position bars and
// the three option rows. Rectangles are inclusive, as the boxes are drawn.
#pragma once
#include <array>

struct box_rect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    int w() const { return x2 - x1 + 1; }
    int h() const { return y2 - y1 + 1; }
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    bool operator==(const box_rect&) const = default;
};

constexpr int BOX_TITLE_MIN_H = 32;

// Title band height: at least 32, or the main font's line height.
int box_title_height(int line_height);

struct box_areas {
    box_rect title;  // between the borders, title_h high
    box_rect value;  // from under the title to the bottom border
};
box_areas box_areas_of(int width, int height, int border_w, int title_h);

// The position bar across the bottom of an area: its track and the part lit
// at full opacity (empty when nothing is lit). anchor_right lights the part
// from the right edge over (100 - pct) %, as for a low-pass frequency.
struct box_bar {
    box_rect track;
    box_rect lit;
};
box_bar box_bar_of(const box_rect& area, int pct, bool anchor_right);

// The option area cut into three rows by two separators, each border_w high
// and inset by a tenth of the area width.
struct option_rows {
    std::array<box_rect, 3> option;
    std::array<box_rect, 2> separator;
};
option_rows option_rows_of(const box_rect& area, int border_w);
