// Stepping by a vertical drag: every `drag step` pixels of travel is one
// detent; dragging up steps up. The travel left over after the whole steps
// is kept for the next move.
#pragma once

struct step_drag {
    int start_y = 0;
    bool dragging = false;
};

void step_drag_press(step_drag& d, int y);
// The signed number of detents for the pointer now at y (positive: up), the
// start moved by the pixels they used. 0 when not dragging. A drag step
// below 1 counts as 1.
int step_drag_move(step_drag& d, int y, int drag_step);
void step_drag_release(step_drag& d);
