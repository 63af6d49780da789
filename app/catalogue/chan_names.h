// Channel names: the default name of every channel, its short strip label and
// the name shown to the operator (the user's name, else the default).
#pragma once
#include <functional>
#include <string>

// What naming needs from the modules that own the facts: the frame codec's
// channel name table and the layer tables. An empty member keeps the default.
struct chan_name_hooks {
    // The user name of a slot below 64; empty when none is set.
    // Default: no user names.
    std::function<std::string(int slot)> user_name;
    // The 0-based display position of input 0–13 or output 0–5 from the layer
    // tables, −1 when they have no entry. Default: −1, which numbers channel
    // n as n + 1 (what the tables give while no strip is hidden).
    std::function<int(int chan_type, int channel)> display_index;
    // True for the first channel of a fixed stereo pair. Default: this
    // surface's pairs, inputs 12/13 and 24/25 and outputs 8/9.
    std::function<bool(int chan_type, int channel)> first_of_pair;
};

// Replaces the hooks; members left empty get their defaults.
void chan_names_connect(chan_name_hooks hooks);

// The number shown for a channel: n + 1, or one more than the display
// position for inputs 0–13 and outputs 0–5 that have one.
int chan_display_number(int chan_type, int channel);

// Texts pass through the translation lookup. Channel types without names and
// channels outside their block give the empty text.
std::string chan_default_name(int chan_type, int channel);
std::string chan_short_name(int chan_type, int channel);
std::string chan_display_name(int chan_type, int channel);
