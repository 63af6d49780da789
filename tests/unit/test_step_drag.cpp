/*
 * Checks that a pressed drag turns upward pointer movement into whole steps of the given size and
 * keeps the leftover pixels for later moves.
 */
#include <gtest/gtest.h>

#include "app/curves/step_drag.h"

TEST(StepDrag, WholeStepsAndTheRestKept)
{
    step_drag d;
    EXPECT_EQ(step_drag_move(d, 50, 5), 0) << "not pressed";
    step_drag_press(d, 100);
    EXPECT_EQ(step_drag_move(d, 63, 5), 7) << "37 pixels up: 7 steps up";
    // 37 = 7 × 5 + 2, so the start moves up by 35 pixels to 65 and the 2 are kept.
    EXPECT_EQ(d.start_y, 65);
    EXPECT_EQ(step_drag_move(d, 62, 5), 0);
    EXPECT_EQ(step_drag_move(d, 60, 5), 1) << "the 2 pixels kept count";
    EXPECT_EQ(step_drag_move(d, 71, 5), -2);
    EXPECT_EQ(step_drag_move(d, 68, 0), 2) << "a drag step below 1 counts as 1";
    step_drag_release(d);
    EXPECT_EQ(step_drag_move(d, 0, 5), 0);
}
