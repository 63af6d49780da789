/*
 * Passes the layer tables through unchanged for the home page.
 */
#include "app/ui/pages/home_layers.h"

int home_layer_count() { return LAYER_COUNT; }

std::span<const home_layer_entry> home_layer_entries(int layer) { return layer_of(layer).entries; }
