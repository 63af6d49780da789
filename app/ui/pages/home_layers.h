// The fader layers as the home page reads them: which channels each layer's
// strips show, straight from the layer tables.
#pragma once
#include <span>

#include "app/protocol/layers.h"

using home_layer_entry = layer_entry;

int home_layer_count();
// Entries of a layer by strip position; empty for other layer numbers.
std::span<const home_layer_entry> home_layer_entries(int layer);
