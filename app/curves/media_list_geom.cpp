/*
 * Computes the scroll geometry of a list of equal rows from an offset, keeping no state except the
 * media_fling passed in. media_list_bottom_offset gives the lowest offset, and scrolling into
 * view, paging and the fling all share it, so they stop at the same place. media_list_release
 * picks what follows a drag; for a fling, media_fling_advance is then called repeatedly with the
 * elapsed time.
 */
#include "app/curves/media_list_geom.h"

#include <algorithm>

media_list_first media_list_first_row(int offset, int row_h, int count)
{
    media_list_first f;
    if (row_h <= 0 || count <= 0)
        return f;
    if (offset >= 0) {
        f.index = 0;
        f.y = offset;
        return f;
    }
    // Example: offset -70 with row_h 30 gives row 2, its top at -10, partly above the view.
    const int index = -offset / row_h;
    if (index >= count)
        return f;
    f.index = index;
    f.y = -(-offset % row_h);
    return f;
}

int media_list_row_at(int y, int offset, int row_h, int count)
{
    if (row_h <= 0)
        return MEDIA_LIST_NONE;
    const int in_list = y - offset;
    if (in_list < 0)
        return MEDIA_LIST_NONE;
    const int row = in_list / row_h;
    return row < count ? row : MEDIA_LIST_NONE;
}

int media_list_bottom_offset(int view_h, int row_h, int count)
{
    return std::min(0, view_h - count * row_h);
}

int media_list_scroll_offset(int offset, int view_h, int row_h, int count, int index)
{
    if (index < 0 || index >= count)
        return offset;
    const int top = offset + index * row_h;
    if (top >= 0 && top + row_h <= view_h)
        return offset;
    // The row goes to the top, but never past the bottom offset: row 8 of 10 rows 30 high in a
    // 100-pixel view asks for -240 and gets -200.
    return std::max(-index * row_h, media_list_bottom_offset(view_h, row_h, count));
}

int media_list_page_offset(int offset, int view_h, int row_h, int count, int direction)
{
    const int bottom = media_list_bottom_offset(view_h, row_h, count);
    // When all rows fit, paging in either direction returns to the top.
    if (bottom == 0)
        return 0;
    const int next = direction < 0 ? offset + view_h : offset - view_h;
    return std::clamp(next, bottom, 0);
}

double media_ease_out(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1.0 - t;
    return 1.0 - u * u * u;
}

media_release media_list_release(int offset, int view_h, int row_h, int count)
{
    if (offset > 0)
        return {media_release_kind::back_to_top, 0, MEDIA_LIST_BOUNCE_MS};
    // Rows that all fit ease back to 0 even after a drag upwards.
    if (count * row_h <= view_h)
        return {media_release_kind::fit_to_top, 0, MEDIA_LIST_FIT_MS};
    const int bottom = view_h - count * row_h;
    if (offset < bottom)
        return {media_release_kind::back_to_bottom, bottom, MEDIA_LIST_BOUNCE_MS};
    return {media_release_kind::fling, offset, MEDIA_LIST_FLING_MS};
}

int media_fling_advance(media_fling& f, uint32_t elapsed_ms, int offset, int view_h, int row_h, int count)
{
    if (!f.running)
        return offset;
    const int bottom = media_list_bottom_offset(view_h, row_h, count);
    // The 1000 ms fling holds 33 steps of 30 ms.
    const int last_step = static_cast<int>(MEDIA_LIST_FLING_MS / MEDIA_LIST_STEP_MS);
    // steps_done carries over between calls, so only steps not yet applied run, and a late call
    // catches up several at once.
    const int due = std::min(last_step, static_cast<int>(elapsed_ms / MEDIA_LIST_STEP_MS));
    for (; f.steps_done < due; ++f.steps_done) {
        const double t = static_cast<double>(f.steps_done + 1) / last_step;
        // Each step adds speed × (1 - t)^3, truncated towards zero, so the movement dies out as t
        // reaches 1.
        offset += static_cast<int>(f.speed * (1.0 - media_ease_out(t)));
        if (offset >= 0 || offset <= bottom) {
            offset = std::clamp(offset, bottom, 0);
            f.running = false;
            return offset;
        }
    }
    if (f.steps_done >= last_step)
        f.running = false;
    return offset;
}
