#include "app/ui/pages/home_layers.h"

#include "app/catalogue/param_layout.h"

namespace {

// Layer 1 "CH1-13": inputs 1 to 12 and the stereo input 13/14.
constexpr home_layer_entry layer_1[] = {
    {CHAN_INPUT, 0, 0},  {CHAN_INPUT, 1, 0},  {CHAN_INPUT, 2, 0},  {CHAN_INPUT, 3, 0},
    {CHAN_INPUT, 4, 0},  {CHAN_INPUT, 5, 0},  {CHAN_INPUT, 6, 0},  {CHAN_INPUT, 7, 0},
    {CHAN_INPUT, 8, 0},  {CHAN_INPUT, 9, 0},  {CHAN_INPUT, 10, 0}, {CHAN_INPUT, 11, 0},
    {CHAN_INPUT, 12, 1},
};

// Layer 2 "IN-FX-AUX": the "DIGI" stereo input, DCA 1 and 2, four empty
// places, aux outputs 1 to 6, effect returns 1 and 2.
constexpr home_layer_entry layer_2[] = {
    {CHAN_INPUT, 24, 1}, {CHAN_DCA, 0, 0},    {CHAN_DCA, 1, 0},    {CHAN_NONE, 0, 0},
    {CHAN_NONE, 0, 0},   {CHAN_NONE, 0, 0},   {CHAN_NONE, 0, 0},   {CHAN_OUTPUT, 0, 0},
    {CHAN_OUTPUT, 1, 0}, {CHAN_OUTPUT, 2, 0}, {CHAN_OUTPUT, 3, 0}, {CHAN_OUTPUT, 4, 0},
    {CHAN_OUTPUT, 5, 0}, {CHAN_FX, 0, 0},     {CHAN_FX, 1, 0},
};

}  // namespace

int home_layer_count() { return 2; }

std::span<const home_layer_entry> home_layer_entries(int layer)
{
    switch (layer) {
    case 0: return layer_1;
    case 1: return layer_2;
    default: return {};
    }
}
