// Channel copy: every parameter of one input (or output) channel written to
// other channels of the same kind, as ordinary writes through the store, so
// the sync engine sends them like any other change.
#pragma once
#include <span>

#include "app/protocol/param_store.h"

// Copies source's whole parameter block to each target of the same type
// (CHAN_INPUT or CHAN_OUTPUT). The source itself is passed over, and so is
// an input that is the source's stereo partner while their pair is linked
// (the pair already shares its values). Returns the number of channels written.
int chan_copy(param_store& s, int chan_type, int source, std::span<const int> targets);
