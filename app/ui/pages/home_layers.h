// The fader layers as the home page reads them: which channels each layer's
// strips show. Stands in for the layer tables of the parameter store until
// they exist; only these two functions need to point at them then.
#pragma once
#include <cstdint>
#include <span>

struct home_layer_entry {
    uint8_t chan_type;  // 0: an empty position
    uint8_t channel;
    uint8_t pair;       // the strip shows this channel and the next
};

int home_layer_count();
// Entries of a layer by strip position; empty for other layer numbers.
std::span<const home_layer_entry> home_layer_entries(int layer);
