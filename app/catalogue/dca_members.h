// The DCA page's member keys and rules: which channels have a key (every
// input, output and effect return of the fader layers but the main output),
// the type lock (a DCA holds channels of one type at a time) and how a key
// sets membership (links are followed; a fixed stereo pair's first channel
// brings its second along). All state lives in the DCA membership words.
#pragma once
#include <vector>

#include "app/protocol/layers.h"
#include "app/protocol/param_store.h"

// Keys in type order input, output, effect return; within a type in layer order.
const std::vector<chan_ref>& dca_member_keys();

// Which channel types a DCA may take next: with nothing checked every type;
// otherwise only the types that already have a checked key.
struct dca_type_lock {
    bool input = false, output = false, fx = false;
    bool any() const { return input || output || fx; }
    void add(int chan_type);
    bool open(int chan_type) const;
};

// The key's channel is a member of DCA d.
bool dca_key_checked(const param_store& s, int d, chan_ref key);
// Sets the key's membership in DCA d to `on` (for the first of a fixed pair,
// the second channel's slot too).
void dca_key_set(param_store& s, int d, chan_ref key, bool on);
// Turns the key's membership over; returns the new state.
bool dca_key_toggle(param_store& s, int d, chan_ref key);
