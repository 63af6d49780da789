// The channel colours that ID_CHAN_COLOUR indexes (0-8): the tint of a
// channel's icon on the mixing pages. Index 3, every channel's default, is
// the strip's own icon tint.
#pragma once
#include "app/util/color565.h"

constexpr int CHAN_COLOUR_COUNT = 9;

// Values of 9 or more (and negative ones) read as 0.
color565 chan_colour(int index);
