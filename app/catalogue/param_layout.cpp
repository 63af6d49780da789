/*
 * Maps parameter ids to what they mean. Each channel type owns a contiguous block in which id =
 * first_id + codes × channel + (code − first_code). fill_block walks that formula to stamp each
 * id's descriptor with channel, type, code and value kind from a per-type kind array. The input
 * and output blocks and a few global ids are built at compile time. The effect-return, DCA,
 * mute-group and phantom-group blocks are filled by param_desc_init, so their descriptors read
 * empty until it runs. Alias resolution, slots and meter words derive from the same blocks.
 */
#include "app/catalogue/param_layout.h"

#include <array>

namespace {

// Indexed by chan_type, so entry 0 is an empty block standing for CHAN_NONE.
constexpr chan_block BLOCKS[7] = {
    {0, 0, 0, 0},
    CHAN_BLOCK_INPUT,
    CHAN_BLOCK_FX,
    CHAN_BLOCK_OUTPUT,
    CHAN_BLOCK_DCA,
    CHAN_BLOCK_MUTE_GROUP,
    CHAN_BLOCK_PHANTOM_GROUP,
};

// Marks input code 30, whose id carries the empty descriptor.
constexpr uint8_t NO_PARAM = 0xFF;

// Value kinds by code, from the lowest code of each block.
constexpr uint8_t INPUT_KINDS[58] = {
    0, 0, 1, 5, 3, 40, 0, 2, 15,             // 0–8
    16, 16, 16, 16, 16, 16, 16, 16,          // 9–16 sends to aux 1–8
    16, 16, 17, 17, 16, 16,                  // 17–22
    1, 4, 1, 12, 11, 13, 10, NO_PARAM, 14,   // 23–31
    1, 1, 18, 20, 19, 21,                    // 32–37
    0, 22, 23, 24, 0, 22, 23, 24, 0, 22, 23, 24,
    0, 22, 23, 24, 0, 22, 23, 24,            // 38–57 EQ bands 0–4
};
constexpr uint8_t OUTPUT_KINDS[48] = {
    15, 40, 0, 41, 0, 39, 1, 12, 11, 13, 10, 14,   // 58–69
    17, 17, 1, 1, 18, 20, 19, 21,                  // 70–77
    0, 22, 23, 24, 0, 22, 23, 24, 0, 22, 23, 24, 0, 22, 23, 24,
    0, 22, 23, 24, 0, 22, 23, 24, 0, 22, 23, 24,   // 78–105 EQ bands 0–6
};
constexpr uint8_t FX_KINDS[45] = {
    15, 0,                                   // 106, 107
    16, 16, 16, 16, 16, 16, 16, 16, 16, 16,  // 108–117 sends
    17, 17, 1, 1, 18, 20, 19, 21,            // 118–125
    0, 22, 23, 24, 0, 22, 23, 24, 0, 22, 23, 24,
    0, 22, 23, 24, 0, 22, 23, 24,            // 126–145 EQ bands 0–4
    28, 29, 30, 31, 32,                      // 146–150 effect type and parameters
};
constexpr uint8_t DCA_KINDS[9] = {1, 15, 1, 16, 0, 0, 0, 0, 0};
constexpr uint8_t MUTE_GROUP_KINDS[5] = {1, 0, 0, 0, 0};
constexpr uint8_t PHANTOM_GROUP_KINDS[3] = {1, 0, 0};

using desc_array = std::array<param_desc, PARAM_COUNT>;

constexpr void fill_block(desc_array& t, int type, const uint8_t* kinds)
{
    const chan_block& b = BLOCKS[type];
    for (int n = 0; n < b.channels; ++n) {
        for (int k = 0; k < b.codes; ++k) {
            // For example, input 1 code 8 lands on 64 + 58 × 1 + 8 = 130.
            param_desc& d = t[b.first_id + b.codes * n + k];
            // A NO_PARAM code leaves its id zeroed, so it reads as type CHAN_NONE with kind 0.
            if (kinds[k] == NO_PARAM) {
                d = {};
                continue;
            }
            d = {static_cast<uint8_t>(n), static_cast<uint8_t>(type),
                 static_cast<uint8_t>(b.first_code + k), kinds[k]};
        }
    }
}

// The part of the table that never changes: input and output blocks and the
// global ids with a kind.
constexpr desc_array constant_table()
{
    desc_array t{};
    fill_block(t, CHAN_INPUT, INPUT_KINDS);
    fill_block(t, CHAN_OUTPUT, OUTPUT_KINDS);
    // Global ids get type 0 and channel 0 and carry only a kind. The headphone volume reads as a
    // send level, and both effect programs read as kind 33.
    t[ID_HEADPHONE_VOLUME] = {0, 0, 0, 16};
    t[ID_FX_PROGRAM] = {0, 0, 0, 33};
    t[ID_FX_PROGRAM + 1] = {0, 0, 0, 33};
    // These two ids get kinds 1 (switch) and 45 (index 0–15) without a name in GLOBALS.
    t[2488] = {0, 0, 0, 1};
    t[2489] = {0, 0, 0, 45};
    return t;
}

// constinit makes the constant part ready before any code runs; param_desc_init later writes the
// remaining blocks into this same table.
constinit desc_array desc_table = constant_table();

#define NO_UNIT nullptr
// Rows are indexed by kind, and an empty row has scale 0, which kind_row_of replaces with row 0.
// For kind 15, scale 10 with min −1200 and max 100 spans −120.0 to +10.0 dB in 0.1 dB steps, with
// one decimal shown.
constexpr value_kind_row KIND_ROWS[VALUE_KIND_COUNT] = {
    /* 0 */ {1, 1, 0, 65535, 0, NO_UNIT, 0, {}},
    /* 1 */ {1, 1, 0, 1, 0, NO_UNIT, 100, {}},
    /* 2 */ {1, 1, -100, 100, 0, NO_UNIT, 0, {}},
    /* 3 */ {1, 1, 0, 60, 0, NO_UNIT, 5, {}},
    /* 4 */ {10, 1, 0, 100, 1, "ms", 1, {}},
    /* 5 */ {1, 1, -80, 0, 0, "dB", 5, {}},
    /* 6 */ {1, 1, 3, 200, 0, "mS", 0, {}},
    /* 7 */ {1, 50, 0, 2000, 0, "mS", 0, {}},
    /* 8 */ {1, 1, 0, 5, 0, "", 0, {}},
    /* 9 */ {10, 1, -800, 0, 0, NO_UNIT, 0, {}},
    /* 10 */ {10, 5, -800, 0, 1, "dB", 5, {}},
    /* 11 */ {10, 100, 30, 10000, 1, "mS", 1, {}},
    /* 12 */ {100, 1, 100, 4100, 2, NO_UNIT, 5, {}},
    /* 13 */ {10, 500, 100, 50000, 1, "mS", 1, {}},
    /* 14 */ {10, 1, 0, 200, 1, "dB", 0, {}},
    /* 15 */ {10, 1, -1200, 100, 1, "dB", 1, {}},
    /* 16 */ {10, 1, -1200, 100, 1, "dB", 1, {}},
    /* 17 */ {},
    /* 18 */ {1, 1, 0, 65535, 0, NO_UNIT, 100, {}},
    /* 19 */ {1, 1, 0, 65535, 0, NO_UNIT, 100, {}},
    /* 20 */ {10, 1, 196, 200000, 0, "Hz", 0, {}},
    /* 21 */ {10, 1, 197, 206000, 0, "Hz", 0, {}},
    /* 22 */ {10, 1, 197, 200000, 0, "Hz", 0, {}},
    /* 23 */ {10, 1, -120, 120, 1, "dB", 0, {}},
    /* 24 */ {100, 1, 60, 2808, 2, NO_UNIT, 0, {}},
    /* 25 */ {10, 1, 197, 200000, 0, "Hz", 0, {}},
    /* 26 */ {10, 1, -120, 120, 1, "dB", 0, {}},
    /* 27 */ {100, 1, 60, 2808, 2, NO_UNIT, 0, {}},
    /* 28 */ {1, 1, 1, 32, 0, NO_UNIT, 0, {}},
    /* 29 */ {},
    /* 30 */ {},
    /* 31 */ {},
    /* 32 */ {},
    /* 33 */ {1, 1, 1, 32, 0, NO_UNIT, 0, {}},
    /* 34 */ {},
    /* 35 */ {},
    /* 36 */ {},
    /* 37 */ {},
    /* 38 */ {},
    /* 39 */ {10, 1, 0, 400, 1, "mS", 1, {}},
    /* 40 */ {1, 1, 0, 1, 0, NO_UNIT, 50, {}},
    /* 41 */ {1, 1, 0, 3, 0, NO_UNIT, 20, {}},
    /* 42 */ {},
    /* 43 */ {},
    /* 44 */ {1, 1, 0, 100, 0, NO_UNIT, 5, {}},
    /* 45 */ {1, 1, 0, 15, 0, "", 1, {}},
};
#undef NO_UNIT

// Resolves CODE_FADER, CODE_ON and CODE_SOLO for the types that have them.
int resolve_alias(int chan_type, param_code code)
{
    static constexpr int ALIASES[5][3] = {
        {0, 0, 0},
        {8, 6, 19},         // input
        {106, 107, 118},    // effect return
        {58, 60, 70},       // output
        {153, 154, 155},    // DCA
    };
    // Codes other than 169–171, and types without aliases, pass through unchanged. ALIASES is
    // indexed by type and by code − CODE_FADER, so CODE_SOLO on an output gives 70.
    if (code < CODE_FADER || code > CODE_SOLO || chan_type < CHAN_INPUT || chan_type > CHAN_DCA)
        return code;
    return ALIASES[chan_type][code - CODE_FADER];
}

}  // namespace

const chan_block* chan_block_of(int chan_type)
{
    if (chan_type < CHAN_INPUT || chan_type > CHAN_PHANTOM_GROUP)
        return nullptr;
    return &BLOCKS[chan_type];
}

bool chan_valid(int chan_type, int channel)
{
    const chan_block* b = chan_block_of(chan_type);
    return b && channel >= 0 && channel < b->channels;
}

param_id param_id_of(int chan_type, int channel, param_code code)
{
    if (!chan_valid(chan_type, channel))
        return PARAM_ID_NONE;
    const chan_block& b = BLOCKS[chan_type];
    // Aliases resolve before the range check, so CODE_FADER on output 1 becomes code 58 and then
    // id 1572 + 48 × 1 + 0 = 1620.
    code = resolve_alias(chan_type, code);
    // Code 151 lies past the effect-return block's last code (106 + 45 − 1 = 150). It is sent to
    // its own global id here, before the range check would reject it.
    if (chan_type == CHAN_FX && code == CODE_FX_PROGRAM)
        return ID_FX_PROGRAM + channel;
    if (code < b.first_code || code >= b.first_code + b.codes)
        return PARAM_ID_NONE;
    return static_cast<param_id>(b.first_id + b.codes * channel + (code - b.first_code));
}

param_id fx_param_id_of(int channel, param_code code)
{
    // The range excludes the aliases, which lie above 151, so only effect-return codes reach
    // param_id_of.
    if (code < 106 || code > CODE_FX_PROGRAM)
        return PARAM_ID_NONE;
    return param_id_of(CHAN_FX, channel, code);
}

void param_desc_init()
{
    fill_block(desc_table, CHAN_FX, FX_KINDS);
    fill_block(desc_table, CHAN_DCA, DCA_KINDS);
    fill_block(desc_table, CHAN_MUTE_GROUP, MUTE_GROUP_KINDS);
    fill_block(desc_table, CHAN_PHANTOM_GROUP, PHANTOM_GROUP_KINDS);
}

param_desc param_desc_of(uint32_t id)
{
    // Ids from PARAM_COUNT up read as the empty descriptor: type 0, kind 0.
    return id < PARAM_COUNT ? desc_table[id] : param_desc{};
}

const param_desc* param_desc_table() { return desc_table.data(); }

int param_chan_of(uint32_t id) { return param_desc_of(id).channel; }
int param_type_of(uint32_t id) { return param_desc_of(id).type; }
int param_code_of(uint32_t id) { return param_desc_of(id).code; }
int param_kind_of(uint32_t id) { return param_desc_of(id).kind; }

const value_kind_row* value_kind_table() { return KIND_ROWS; }

const value_kind_row& kind_row_of(int kind)
{
    // Negative or too-large kinds and empty rows (scale 0, such as kinds 17 and 29–32) fall back
    // to row 0, the raw-word row.
    if (kind < 0 || kind >= VALUE_KIND_COUNT || KIND_ROWS[kind].scale == 0)
        return KIND_ROWS[0];
    return KIND_ROWS[kind];
}

const value_kind_row& kind_row_of_id(uint32_t id) { return kind_row_of(param_kind_of(id)); }

int drag_step_of(uint32_t id)
{
    const int step = kind_row_of_id(id).drag_step;
    return step == 0 ? 5 : step;
}

int eq_band_of(param_code code)
{
    // Four codes per band, counted from each type's first EQ code: input code 43 gives (43 − 38) /
    // 4 = 1.
    if (code >= 38 && code <= 60)
        return (code - 38) / 4;
    if (code >= 78 && code <= 108)
        return (code - 78) / 4;
    if (code >= 126 && code <= 148)
        return (code - 126) / 4;
    return -1;
}

int chan_slot_of(int chan_type, int channel)
{
    // An invalid channel gives 0, the same slot as input 0; mute and phantom groups also end in 0
    // below.
    if (!chan_valid(chan_type, channel))
        return 0;
    switch (chan_type) {
    case CHAN_INPUT: return channel;
    case CHAN_FX: return CHAN_SLOT_FX + channel;
    case CHAN_OUTPUT: return CHAN_SLOT_OUTPUT + channel;
    case CHAN_DCA: return CHAN_SLOT_DCA + channel;
    default: return 0;
    }
}

int meter_id_of(int chan_type, int channel, int* byte)
{
    int id = -1;
    int half = 0;
    if (chan_valid(chan_type, channel)) {
        switch (chan_type) {
        // Two inputs share a meter word, one byte each: input 5 reads byte 1 of ID_METER_FIRST +
        // 2.
        case CHAN_INPUT: id = ID_METER_FIRST + channel / 2; half = channel % 2; break;
        case CHAN_FX: id = 41 + channel; break;
        case CHAN_OUTPUT: id = 43 + channel / 2; half = channel % 2; break;
        default: break;
        }
    }
    // byte may be null, and it is written only when a meter word was found.
    if (byte && id >= 0)
        *byte = half;
    return id;
}
