// What each parameter id means: the channel blocks and their id arithmetic,
// the four-byte descriptor of every id, the value kinds with their ranges,
// the global ids the mixer pages use and the meter words.
#pragma once
#include <cstdint>

#include "app/protocol/param_store.h"

enum chan_type : int {
    CHAN_NONE = 0,
    CHAN_INPUT = 1,
    CHAN_FX = 2,
    CHAN_OUTPUT = 3,
    CHAN_DCA = 4,
    CHAN_MUTE_GROUP = 5,
    CHAN_PHANTOM_GROUP = 6,
};

using param_code = int;

// Codes that resolve to the fader, on switch and solo word of any channel
// type that has them (inputs, effect returns, outputs, DCAs).
constexpr param_code CODE_FADER = 169;
constexpr param_code CODE_ON = 170;
constexpr param_code CODE_SOLO = 171;

// Code 151 of an effect return lives outside its block, at ID_FX_PROGRAM + n.
constexpr param_code CODE_FX_PROGRAM = 151;
constexpr param_code CODE_FX_TYPE = 146;
constexpr param_code CODE_FX_PARAM1 = 147;
constexpr param_code CODE_FX_PARAM2 = 148;

// The id of no parameter: it lies inside the store but carries the empty descriptor.
constexpr param_id PARAM_ID_NONE = 2508;

// Global ids used by the mixer pages.
constexpr param_id ID_HEADPHONE_VOLUME = 2053;
constexpr param_id ID_INPUT_LINK_MASK = 2335;
constexpr param_id ID_OUTPUT_LINK_MASK = 2336;
// Aux-send modes of the fixed stereo input pairs: 2337 for 12/13, 2339 for 24/25.
constexpr param_id ID_STEREO_SEND_MODE = 2337;
constexpr param_id ID_STEREO_SEND_MODE_DIGI = 2339;
constexpr param_id ID_FX_PROGRAM = 2343;      // + effect return 0–1
constexpr param_id ID_CHAN_COLOUR = 2356;     // + chan_slot (< 64)
constexpr param_id ID_CHAN_ICON = 2421;       // + chan_slot (< 64)
constexpr param_id ID_AUX_VOLUME_LINK = 2492;

// Channel slots: the global channel number of names, colours, icons and
// membership bits. Mute and phantom groups have none.
constexpr int CHAN_SLOT_COUNT = 46;
constexpr int CHAN_SLOT_FX = 26;
constexpr int CHAN_SLOT_OUTPUT = 28;
constexpr int CHAN_SLOT_DCA = 38;

struct chan_block {
    int channels;      // channel count
    int first_code;    // lowest parameter code of the type
    int codes;         // parameter codes (ids) per channel
    param_id first_id; // id of channel 0, lowest code
};

// The blocks of the six channel types: the one place their sizes are written.
constexpr chan_block CHAN_BLOCK_INPUT{26, 0, 58, 64};
constexpr chan_block CHAN_BLOCK_FX{2, 106, 45, 2088};
constexpr chan_block CHAN_BLOCK_OUTPUT{10, 58, 48, 1572};
constexpr chan_block CHAN_BLOCK_DCA{8, 152, 9, 2208};
constexpr chan_block CHAN_BLOCK_MUTE_GROUP{8, 161, 5, 2281};
constexpr chan_block CHAN_BLOCK_PHANTOM_GROUP{4, 166, 3, 2322};

// The block of a channel type 1–6; nullptr for any other type.
const chan_block* chan_block_of(int chan_type);
// True when the type is 1–6 and the channel lies within its block.
bool chan_valid(int chan_type, int channel);

// Id of code k of channel n. Aliases resolve first. A type outside 1–6, a
// channel outside the type's block or a code outside the type's range gives
// PARAM_ID_NONE; effect-return code 151 gives ID_FX_PROGRAM + n.
param_id param_id_of(int chan_type, int channel, param_code code);
// param_id_of(CHAN_FX, …) for codes 106–151 only (aliases are not codes here).
param_id fx_param_id_of(int channel, param_code code);

// Four bytes per id, in this order.
struct param_desc {
    uint8_t channel;
    uint8_t type;   // chan_type; 0 = not part of a channel block
    uint8_t code;
    uint8_t kind;   // value_kind
};

// Completes the descriptor table: the effect-return, DCA, mute-group and
// phantom-group blocks (the input and output blocks and the global ids are
// constant data). Run once at start-up before any parameter is read; running
// it again changes nothing.
void param_desc_init();
// The descriptor of id; ids above PARAM_LAST read as the empty descriptor.
param_desc param_desc_of(uint32_t id);
// The whole table, PARAM_COUNT entries.
const param_desc* param_desc_table();

int param_chan_of(uint32_t id);
int param_type_of(uint32_t id);
int param_code_of(uint32_t id);
int param_kind_of(uint32_t id);

constexpr int VALUE_KIND_COUNT = 46;

// One row of the value-kind table. min and max are in scaled units (real
// value × scale); a null unit means the row has no unit text at all, while
// "" appends nothing.
struct value_kind_row {
    int32_t scale;
    int32_t step;
    int32_t min;
    int32_t max;
    int32_t decimals;
    const char* unit;
    int32_t drag_step;   // pixels of vertical drag per step; 0 means 5
    int32_t reserved[2];
};

const value_kind_row* value_kind_table();   // VALUE_KIND_COUNT rows
// The row of a kind: row 0 when the kind is above 45 (or negative) or its scale is 0.
const value_kind_row& kind_row_of(int kind);
const value_kind_row& kind_row_of_id(uint32_t id);
// Drag step of the id's kind, 5 when the row gives 0.
int drag_step_of(uint32_t id);

// EQ band index of a frequency, gain or Q code: 0–4 for inputs and effect
// returns, 0–6 for outputs; −1 for codes outside the EQ ranges.
int eq_band_of(param_code code);

// Input n → n, effect return n → 26 + n, output n → 28 + n, DCA n → 38 + n;
// 0 for any other type and for a channel outside its type's block.
int chan_slot_of(int chan_type, int channel);

// Meter word of a channel and which byte of it (0 = low byte) holds its
// reading; −1 for channel types without a meter and channels outside their block.
int meter_id_of(int chan_type, int channel, int* byte);
