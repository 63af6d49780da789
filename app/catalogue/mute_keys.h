// The channel keys of the mute groups page: which channels have a key, which
// keys a stereo pair hides, and how a key sets group membership (a channel
// heading a pair brings its partner along).
#pragma once
#include <span>

#include "app/protocol/param_store.h"

struct chan_key {
    int chan_type;
    int channel;
};

// Five sections: inputs 1–12; inputs 13 and 25; the two effect returns;
// outputs 1–6; the main output pair.
constexpr int MUTE_KEY_SECTIONS = 5;
std::span<const chan_key> mute_key_section(int section);

// The first channel of a pair linked by its link mask or of a fixed pair.
bool chan_heads_pair(const param_store& s, int chan_type, int channel);
// The second channel of such a pair: its key is hidden.
bool mute_key_hidden(const param_store& s, int chan_type, int channel);
// Sets or clears the channel's bit in mute group `group`, and its partner's
// when the channel heads a pair.
void mute_key_set_member(param_store& s, int group, int chan_type, int channel, bool on);
