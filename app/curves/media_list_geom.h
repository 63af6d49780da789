// The arithmetic of the media list (a scrolling list of equal rows): which
// row is first on view, where a tap lands, where scrolling and paging stop,
// and the eased paths of its animations. The offset is the scroll position in
// pixels: 0 with the first row at the top, negative when scrolled down,
// positive while dragged down past the top.
#pragma once
#include <cstdint>

constexpr int MEDIA_LIST_NONE = -1;

struct media_list_first {
    int index = MEDIA_LIST_NONE;   // first visible row, or none past the last row
    int y = 0;                     // its top within the view
};

// The first visible row for an offset.
media_list_first media_list_first_row(int offset, int row_h, int count);

// The row under a point y pixels below the top of the view, or none.
int media_list_row_at(int y, int offset, int row_h, int count);

// The lowest offset: the last row at the bottom of the view, or 0 when all
// rows fit.
int media_list_bottom_offset(int view_h, int row_h, int count);

// The offset after scrolling row `index` into view: unchanged when it is
// fully visible; otherwise the row becomes the first, pulled back so that
// the last row leaves no gap at the bottom.
int media_list_scroll_offset(int offset, int view_h, int row_h, int count, int index);

// The offset one view height up (direction < 0) or down (> 0), kept between
// the first and the last row.
int media_list_page_offset(int offset, int view_h, int row_h, int count, int direction);

// Ease-out path, 0..1 over t = 0..1 (a cubic, fast at the start).
double media_ease_out(double t);

// What follows a drag when the pointer is let go.
enum class media_release_kind { back_to_top, fit_to_top, back_to_bottom, fling };
struct media_release {
    media_release_kind kind;
    int target;        // end offset (not for a fling)
    uint32_t ms;       // duration
};
media_release media_list_release(int offset, int view_h, int row_h, int count);

constexpr uint32_t MEDIA_LIST_BOUNCE_MS = 200;
constexpr uint32_t MEDIA_LIST_FIT_MS = 500;
constexpr uint32_t MEDIA_LIST_FLING_MS = 1000;
// One animation step, as often as the screen is redrawn.
constexpr uint32_t MEDIA_LIST_STEP_MS = 30;

// A fling: from throw_speed pixels per step, eased to 0, each step's speed
// added to the offset; it stops at the first or the last row.
struct media_fling {
    int speed = 0;
    int steps_done = 0;
    bool running = false;
};
// Applies every step due after `elapsed_ms`; returns the new offset and
// clears `running` when the fling is over or reached an end.
int media_fling_advance(media_fling& f, uint32_t elapsed_ms, int offset, int view_h, int row_h, int count);
