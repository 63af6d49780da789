#include "app/curves/chan_colour.h"

namespace {

constexpr color565 COLOURS[CHAN_COLOUR_COUNT] = {
    0xFFFF,   // white
    0xF800,   // red
    0xFD20,   // orange
    0xCE54,   // sand (default)
    0x07E0,   // green
    0x07FF,   // cyan
    0x341F,   // blue
    0xA81F,   // violet
    0xF81F,   // magenta
};

}  // namespace

color565 chan_colour(int index)
{
    return COLOURS[index >= 0 && index < CHAN_COLOUR_COUNT ? index : 0];
}
