/*
 * Turns vertical drag travel into whole detents, keeping the unused pixels in start_y between
 * moves until release.
 */
#include "app/curves/step_drag.h"

void step_drag_press(step_drag& d, int y)
{
    d.start_y = y;
    d.dragging = true;
}

int step_drag_move(step_drag& d, int y, int drag_step)
{
    if (!d.dragging)
        return 0;
    const int step = drag_step < 1 ? 1 : drag_step;
    const int steps = (y - d.start_y) / step;   // truncated towards zero
    d.start_y += steps * step;
    return -steps;
}

void step_drag_release(step_drag& d) { d.dragging = false; }
