#include "app/protocol/defaults.h"

#include <array>

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/layers.h"

namespace {

// Raw words of a fresh mixer (encodings of the value kinds): unity level,
// filters parked at their "OFF" ends, EQ bands flat, pan centre.
constexpr uint16_t LEVEL_0DB = 1200;
constexpr uint16_t HPF_OFF = 0x80C4;     // 19.6 Hz
constexpr uint16_t LPF_OFF = 20600;      // above the audible top
constexpr uint16_t HPF_12DB = 8;         // Butterworth, 12 dB/oct
constexpr uint16_t LPF_12DB = 9;
constexpr uint16_t EQ_FLAT = 500;        // 0.0 dB
constexpr uint16_t EQ_Q_1 = 100;
constexpr uint16_t PAN_CENTRE = 100;
constexpr uint16_t GATE_OPEN = 80;       // −80 dB
constexpr uint16_t PREAMP_GAIN = 20;
constexpr uint16_t RATIO_3 = 30;         // 3 : 1
constexpr uint16_t ATTACK_10MS = 100;
constexpr uint16_t RELEASE_200MS = 2000;

constexpr int INPUT_CODES = CHAN_BLOCK_INPUT.codes;
constexpr int OUTPUT_CODES = CHAN_BLOCK_OUTPUT.codes;
constexpr int FX_CODES = CHAN_BLOCK_FX.codes;
constexpr int INPUTS = CHAN_BLOCK_INPUT.channels;
constexpr int OUTPUTS = CHAN_BLOCK_OUTPUT.channels;
constexpr int FX_RETURNS = CHAN_BLOCK_FX.channels;
constexpr uint32_t INPUT_FIRST_ID = CHAN_BLOCK_INPUT.first_id;
constexpr uint32_t OUTPUT_FIRST_ID = CHAN_BLOCK_OUTPUT.first_id;
constexpr uint32_t FX_FIRST_ID = CHAN_BLOCK_FX.first_id;
constexpr int FX_FIRST_CODE = CHAN_BLOCK_FX.first_code;

// Input block, codes 0–57.
constexpr std::array<uint16_t, INPUT_CODES> INPUT_BLOCK = {
    0, 0, 0, GATE_OPEN, PREAMP_GAIN, 1, 1, PAN_CENTRE, LEVEL_0DB,   // 0–8
    0, 0, 0, 0, 0, 0, 0, 0,                                         // 9–16 aux sends
    LEVEL_0DB, LEVEL_0DB, 0, 0, 0, 0,                               // 17–22 main, solo, effects
    0, 0, 0, RATIO_3, ATTACK_10MS, RELEASE_200MS, 0, 0, 0,          // 23–31 compressor
    1, 0, HPF_12DB, HPF_OFF, LPF_12DB, LPF_OFF,                     // 32–37 EQ on, filters
    0, 100, EQ_FLAT, EQ_Q_1, 0, 400, EQ_FLAT, EQ_Q_1, 0, 1000, EQ_FLAT, EQ_Q_1,
    0, 4000, EQ_FLAT, EQ_Q_1, 0, 10000, EQ_FLAT, EQ_Q_1,            // 38–57 five bands
};

// Output block, codes 58–105.
constexpr std::array<uint16_t, OUTPUT_CODES> OUTPUT_BLOCK = {
    LEVEL_0DB, 1, 1, 0, 0, 0,                                       // 58–63
    0, RATIO_3, ATTACK_10MS, RELEASE_200MS, 0, 0,                   // 64–69 compressor
    0, 0, 1, 0, HPF_12DB, HPF_OFF, LPF_12DB, LPF_OFF,               // 70–77
    0, 60, EQ_FLAT, EQ_Q_1, 0, 150, EQ_FLAT, EQ_Q_1, 0, 400, EQ_FLAT, EQ_Q_1,
    0, 1000, EQ_FLAT, EQ_Q_1, 0, 2500, EQ_FLAT, EQ_Q_1, 0, 6000, EQ_FLAT, EQ_Q_1,
    0, 12000, EQ_FLAT, EQ_Q_1,                                      // 78–105 seven bands
};

// Effect return block, codes 106–150 (the effect type is set per unit below).
constexpr std::array<uint16_t, FX_CODES> FX_BLOCK = {
    LEVEL_0DB, 1, 0, 0, 0, 0, 0, 0, 0, 0,                           // 106–115
    LEVEL_0DB, LEVEL_0DB, 0, 0, 1, 0, HPF_12DB, HPF_OFF, LPF_12DB, LPF_OFF,   // 116–125
    0, 100, EQ_FLAT, EQ_Q_1, 0, 400, EQ_FLAT, EQ_Q_1, 0, 1000, EQ_FLAT, EQ_Q_1,
    0, 4000, EQ_FLAT, EQ_Q_1, 0, 10000, EQ_FLAT, EQ_Q_1,            // 126–145 five bands
    1, 0, 78, 0, 0,                                                 // 146–150 hall reverb
};

constexpr uint32_t GLOBALS_LOW_END = 64;       // ids 0–63: system words and meters
constexpr uint32_t GLOBALS_MID = 2052;         // ids 2052–2087 between outputs and effects
constexpr uint32_t GLOBALS_MID_END = 2088;
constexpr uint32_t GLOBALS_HIGH = 2178;        // ids 2178–2206 after the effects
constexpr uint32_t BASE_LIST_LAST_ID = 2206;

// Rows that differ from the generated blocks, applied last.
constexpr default_entry OVERRIDES[] = {
    {2053, 900},                    // headphone volume −30.0 dB
    {FX_FIRST_ID + FX_CODES + (CODE_FX_TYPE - FX_FIRST_CODE), 17},   // effect 2: its own hall reverb
    {2194, 13398}, {2196, 1}, {2199, 1000}, {2202, 128},
};

constexpr size_t BASE_LIST_LEN = (BASE_LIST_LAST_ID + 1) + std::size(OVERRIDES) + 1;

constexpr std::array<default_entry, BASE_LIST_LEN> make_base_list()
{
    std::array<default_entry, BASE_LIST_LEN> list{};
    size_t at = 0;
    auto row = [&](uint32_t id, uint16_t v) { list[at++] = {id, static_cast<int16_t>(v)}; };
    for (uint32_t id = 0; id < GLOBALS_LOW_END; ++id)
        row(id, 0);
    for (int n = 0; n < INPUTS; ++n)
        for (int k = 0; k < INPUT_CODES; ++k)
            row(INPUT_FIRST_ID + INPUT_CODES * n + k, INPUT_BLOCK[k]);
    for (int n = 0; n < OUTPUTS; ++n)
        for (int k = 0; k < OUTPUT_CODES; ++k)
            row(OUTPUT_FIRST_ID + OUTPUT_CODES * n + k, OUTPUT_BLOCK[k]);
    for (uint32_t id = GLOBALS_MID; id < GLOBALS_MID_END; ++id)
        row(id, id >= 2056 && id <= 2071 ? 100 : 0);
    for (int n = 0; n < FX_RETURNS; ++n)
        for (int k = 0; k < FX_CODES; ++k)
            row(FX_FIRST_ID + FX_CODES * n + k, FX_BLOCK[k]);
    for (uint32_t id = GLOBALS_HIGH; id <= BASE_LIST_LAST_ID; ++id)
        row(id, 0);
    for (const default_entry& e : OVERRIDES)
        list[at++] = e;
    list[at++] = {DEFAULT_LIST_END, 0};
    return list;
}

constexpr auto BASE_LIST = make_base_list();
static_assert(BASE_LIST.back().id == DEFAULT_LIST_END);

// Effect preset lists: sixteen rows of (effect number, two values, two zero words).
struct preset_row {
    uint16_t effect, p1, p2;
};
constexpr int PRESET_ROWS = 16;
constexpr preset_row PRESETS_UNIT_1[PRESET_ROWS] = {
    {1, 0, 78},   {2, 0, 78},   {3, 8, 80},   {4, 0, 78},   {5, 0, 78},   {6, 30, 50},
    {7, 30, 50},  {8, 30, 50},  {9, 30, 50},  {10, 30, 50}, {11, 78, 50}, {12, 35, 50},
    {13, 25, 50}, {14, 35, 50}, {15, 35, 50}, {16, 35, 50},
};
constexpr preset_row PRESETS_UNIT_2[PRESET_ROWS] = {
    {1, 0, 78},   {2, 0, 78},   {3, 8, 80},   {4, 0, 78},   {5, 0, 78},   {6, 30, 50},
    {7, 30, 50},  {8, 30, 50},  {9, 30, 50},  {10, 70, 50}, {11, 78, 50}, {12, 25, 50},
    {13, 35, 50}, {14, 30, 50}, {15, 35, 50}, {16, 30, 50},
};
constexpr preset_row USER_PROGRAM = {1, 0, 78};
constexpr int PRESET_WORDS = 5;

constexpr uint32_t PRESETS_1_FIRST = 2511;
constexpr uint32_t USER_1_FIRST = 2591;
constexpr uint32_t PRESETS_END_WORD = 2671;
constexpr uint32_t PRESETS_2_FIRST = 2672;
constexpr uint32_t USER_2_FIRST = 2752;

constexpr int MUTE_GROUP_FACTORY = 3;
constexpr int ICON_SLOTS = 65;              // ids 2421–2485
constexpr uint16_t ICON_CHANNEL = 23;
constexpr uint16_t COLOUR_FACTORY = 3;
constexpr uint32_t COLOUR_LAST = 2420;

struct builder {
    uint16_t* words;
    int count;

    void put(uint32_t id, uint16_t v)
    {
        if (id < static_cast<uint32_t>(count) && id < PARAM_COUNT)
            words[id] = v;
    }
    void code(int chan_type, int channel, int c, uint16_t v)
    {
        const param_id id = param_id_of(chan_type, channel, c);
        if (id != PARAM_ID_NONE)
            put(id, v);
    }
    void preset(uint32_t at, const preset_row& row)
    {
        const uint16_t five[PRESET_WORDS] = {row.effect, row.p1, row.p2, 0, 0};
        for (int w = 0; w < PRESET_WORDS; ++w)
            put(at + static_cast<uint32_t>(w), five[w]);
    }
    void presets(uint32_t first, const preset_row (&rows)[PRESET_ROWS])
    {
        for (int r = 0; r < PRESET_ROWS; ++r)
            preset(first + PRESET_WORDS * static_cast<uint32_t>(r), rows[r]);
    }
    void repeat(uint32_t first, const preset_row& row)
    {
        for (int r = 0; r < PRESET_ROWS; ++r)
            preset(first + PRESET_WORDS * static_cast<uint32_t>(r), row);
    }
};

}  // namespace

std::span<const default_entry> base_default_list() { return BASE_LIST; }

void build_defaults(uint16_t* words, int count)
{
    if (!words || count <= 0)
        return;
    builder b{words, count};
    // 1. The base list.
    for (int i = 0; i < count; ++i)
        words[i] = 0;
    for (const default_entry& e : BASE_LIST) {
        if (e.id == DEFAULT_LIST_END)
            break;
        b.put(e.id, static_cast<uint16_t>(e.value));
    }
    // 2–4. Faders down, sends to aux 1–6 and effects off.
    for (int n = 0; n < INPUTS; ++n)
        for (int c : {CODE_FADER, 9, 10, 11, 12, 13, 14, 21, 22})
            b.code(CHAN_INPUT, n, c, 0);
    for (int n = 0; n < FX_RETURNS; ++n)
        for (int c : {CODE_FADER, 108, 109, 110, 111, 112, 113})
            b.code(CHAN_FX, n, c, 0);
    for (int n = 0; n < 6; ++n)
        b.code(CHAN_OUTPUT, n, CODE_FADER, 0);
    b.code(CHAN_DCA, 0, CODE_FADER, 0);
    b.code(CHAN_DCA, 1, CODE_FADER, 0);
    // 5–7. High-pass filters off, solo words, attack times.
    for (int n = 0; n < INPUTS; ++n) {
        b.code(CHAN_INPUT, n, 35, HPF_OFF);
        b.code(CHAN_INPUT, n, 19, 0x8000);   // solo off, mode flag set
        b.code(CHAN_INPUT, n, 20, 0x8000);
        b.code(CHAN_INPUT, n, 27, 100);
    }
    for (int n = 0; n < FX_RETURNS; ++n) {
        b.code(CHAN_FX, n, 123, HPF_OFF);
        b.code(CHAN_FX, n, 118, 0);
        b.code(CHAN_FX, n, 119, 0);
    }
    for (int n = 0; n < OUTPUTS; ++n) {
        b.code(CHAN_OUTPUT, n, 75, HPF_OFF);
        b.code(CHAN_OUTPUT, n, 70, 0);
        b.code(CHAN_OUTPUT, n, 71, 0);
        b.code(CHAN_OUTPUT, n, 66, 100);
    }
    // 8. A stereo strip sends its left channel left and its right channel right.
    for (int n = 0; n + 1 < INPUTS; ++n)
        if (chan_first_of_pair(CHAN_INPUT, n)) {
            b.code(CHAN_INPUT, n, 18, 0);
            b.code(CHAN_INPUT, n + 1, 17, 0);
        }
    // 9. Main left's first and main right's second solo word; DCAs 1 and 2.
    b.put(1968, LEVEL_0DB);
    b.put(2017, LEVEL_0DB);
    b.put(1969, 0);
    b.put(2016, 0);
    b.put(2208, 1);
    b.put(2217, 1);
    b.put(2209, LEVEL_0DB);
    b.put(2218, LEVEL_0DB);
    b.put(2210, 0);
    b.put(2219, 0);
    b.put(2510, 0);
    // 10–11. Effect presets and user programs.
    b.presets(PRESETS_1_FIRST, PRESETS_UNIT_1);
    b.repeat(USER_1_FIRST, USER_PROGRAM);
    b.put(PRESETS_END_WORD, 0);
    b.presets(PRESETS_2_FIRST, PRESETS_UNIT_2);
    b.repeat(USER_2_FIRST, USER_PROGRAM);
    // 12. Program 1 on both effects.
    b.code(CHAN_FX, 0, CODE_FX_PROGRAM, 1);
    b.code(CHAN_FX, 1, CODE_FX_PROGRAM, 1);
    // 13. Headphones at −30 dB; the system words after the effects start at 0,
    // over the base list's rows.
    b.put(ID_HEADPHONE_VOLUME, 900);
    for (uint32_t id = 2056; id <= 2071; ++id)
        b.put(id, 100);
    for (uint32_t id = 2072; id <= 2087; ++id)
        b.put(id, 0);
    for (uint32_t id = 2179; id <= 2206; ++id)
        b.put(id, 0);
    // 14–15. Colours; icons for every slot but effect returns and DCAs.
    for (uint32_t id = ID_CHAN_COLOUR; id <= COLOUR_LAST; ++id)
        b.put(id, COLOUR_FACTORY);
    for (int s = 0; s < ICON_SLOTS; ++s) {
        const auto c = channel_of_slot(s);
        const bool bare = c && (c->chan_type == CHAN_FX || c->chan_type == CHAN_DCA);
        b.put(ID_CHAN_ICON + static_cast<uint32_t>(s), bare ? 0 : ICON_CHANNEL);
    }
    // 16. Mute group 3 (the fourth) holds the strips of both layers but the
    // effects and DCAs, and the mains.
    const param_id members = param_id_of(CHAN_MUTE_GROUP, MUTE_GROUP_FACTORY, CODE_MUTE_MEMBERS);
    auto add_member = [&](int chan_type, int channel) {
        const int slot = chan_slot_of(chan_type, channel);
        const uint32_t word = members + static_cast<uint32_t>(slot / 16);
        if (word < static_cast<uint32_t>(count))
            b.put(word, static_cast<uint16_t>(words[word] | (1u << (slot % 16))));
    };
    for (int n = 0; n <= 13; ++n)
        add_member(CHAN_INPUT, n);
    add_member(CHAN_INPUT, 24);
    add_member(CHAN_INPUT, 25);
    for (int n = 0; n <= 5; ++n)
        add_member(CHAN_OUTPUT, n);
    add_member(CHAN_OUTPUT, 8);
    add_member(CHAN_OUTPUT, 9);
}

const uint16_t* param_defaults()
{
    static const std::array<uint16_t, PARAM_COUNT> table = [] {
        std::array<uint16_t, PARAM_COUNT> t{};
        build_defaults(t.data(), PARAM_COUNT);
        return t;
    }();
    return table.data();
}

uint16_t default_of(uint32_t id) { return id < PARAM_COUNT ? param_defaults()[id] : 0; }
