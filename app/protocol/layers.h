// Fader layers and channel slots: the two constant layers of strips, and the
// slot table derived from them once (which channel sits in which layer and
// position, and which channels form a fixed stereo pair). Everything that
// maps between slots, channels and strip positions asks here.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "app/catalogue/param_layout.h"

constexpr int LAYER_COUNT = 2;
constexpr int LAYER_MAX_ENTRIES = 15;
constexpr uint8_t LAYER_NONE = 255;      // slot in no layer
constexpr uint8_t POSITION_NONE = 255;   // no strip position (also effect returns' panel position)
// The main output: outputs 8 and 9, a fixed pair that no layer shows.
constexpr int OUTPUT_MAIN_LEFT = 8;
constexpr int OUTPUT_MAIN_RIGHT = 9;

// One strip position of a layer (7 bytes, as the mixer's layer records).
struct layer_entry {
    uint8_t chan_type;     // 0: an empty position
    uint8_t channel;
    uint8_t pair;          // non-zero: the strip shows this channel and the next
    uint8_t unused[3];     // never read
    uint8_t hide;
};
static_assert(sizeof(layer_entry) == 7);

struct layer_desc {
    const char* name;
    std::span<const layer_entry> entries;
};

enum pair_position : uint8_t { PAIR_NONE = 0, PAIR_FIRST = 1, PAIR_SECOND = 2 };

struct chan_slot_info {
    uint8_t chan_type = 0;            // 0: unmapped
    uint8_t channel = 0;
    uint8_t pair = PAIR_NONE;
    uint8_t layer = LAYER_NONE;
    uint8_t position = POSITION_NONE;
    uint8_t panel_position = POSITION_NONE;
    uint8_t hide = 0;
    bool operator==(const chan_slot_info&) const = default;
};

constexpr int DISPLAY_INPUTS = 14;    // inputs 0–13
constexpr int DISPLAY_OUTPUTS = 6;    // outputs 0–5

struct layer_tables {
    bool built = false;
    chan_slot_info by_slot[CHAN_SLOT_COUNT];
    // Number shown in default names of inputs 0–13 and outputs 0–5: the
    // count of visible slots before it in its group, −1 when hidden.
    int8_t display_input[DISPLAY_INPUTS];
    int8_t display_output[DISPLAY_OUTPUTS];
    int visible_strips = 0;           // visible slots among 0–12
    bool operator==(const layer_tables&) const = default;
};

struct chan_ref {
    int chan_type;
    int channel;
    bool operator==(const chan_ref&) const = default;
};

// The two layers: "CH1-13" and "IN-FX-AUX".
const layer_desc& layer_of(int layer);   // layer 0 or 1; others give an empty layer

// Fills t from the layers; a second call on built tables does nothing.
void layer_tables_build(layer_tables& t);
// The process's tables, built on first use.
const layer_tables& layers();

// slot of (type, channel): chan_slot_of of the catalogue.
std::optional<chan_ref> channel_of_slot(int slot);         // none: slot > 45 or unmapped
bool chan_is_hidden(int chan_type, int channel);
bool chan_first_of_pair(int chan_type, int channel);
bool chan_second_of_pair(int chan_type, int channel);
// First (side 1) or second (side 0) channel of a fixed pair.
bool chan_in_pair(int chan_type, int channel, int* side);
std::optional<chan_ref> layer_entry_at(int layer, int position);
// The first entry of the layer whose slot's panel position is p.
std::optional<chan_ref> strip_at_panel_position(int layer, int p);
// Layer of a slot (−1 for a slot above 45 or unmapped) and its panel position.
int layer_of_slot(int slot, int* panel_position);
int visible_strips();
// 0-based display position of input 0–13 or output 0–5, −1 when none.
int layer_display_index(int chan_type, int channel);
