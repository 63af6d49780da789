/*
 * Builds a per-slot table from two constant fader layers and answers every slot, channel and
 * strip-position lookup from it. layers() builds the table once, on first use, and each query
 * reads that single copy. The build runs in a fixed order: it clears all slots, fills them from
 * each layer entry (a pair entry fills the next slot too), forces the main-output pair, then
 * derives the display numbers and the visible-strip count. Anything changed in the layer arrays
 * therefore reaches all lookups.
 */
#include "app/protocol/layers.h"

#include <iterator>

#include "app/catalogue/param_layout.h"

namespace {

// Every strip is built with hide 0 and zeroed unused bytes, so all listed channels start out
// visible.
constexpr layer_entry strip(int chan_type, int channel, bool pair = false)
{
    return {static_cast<uint8_t>(chan_type), static_cast<uint8_t>(channel), pair ? uint8_t{1} : uint8_t{0},
            {0, 0, 0}, 0};
}
// A chan_type of 0 marks an empty position; layer_entry_at returns none for it.
constexpr layer_entry EMPTY = {0, 0, 0, {0, 0, 0}, 0};

// Inputs 1 to 12 and the stereo input 13/14.
constexpr layer_entry LAYER_1[] = {
    strip(CHAN_INPUT, 0),  strip(CHAN_INPUT, 1),  strip(CHAN_INPUT, 2),  strip(CHAN_INPUT, 3),
    strip(CHAN_INPUT, 4),  strip(CHAN_INPUT, 5),  strip(CHAN_INPUT, 6),  strip(CHAN_INPUT, 7),
    strip(CHAN_INPUT, 8),  strip(CHAN_INPUT, 9),  strip(CHAN_INPUT, 10), strip(CHAN_INPUT, 11),
    strip(CHAN_INPUT, 12, true),
};

// The "DIGI" stereo input, DCA 1 and 2, four empty places, aux outputs 1 to
// 6, effect returns 1 and 2.
constexpr layer_entry LAYER_2[] = {
    strip(CHAN_INPUT, 24, true), strip(CHAN_DCA, 0),    strip(CHAN_DCA, 1),    EMPTY,
    EMPTY,                       EMPTY,                 EMPTY,                 strip(CHAN_OUTPUT, 0),
    strip(CHAN_OUTPUT, 1),       strip(CHAN_OUTPUT, 2), strip(CHAN_OUTPUT, 3), strip(CHAN_OUTPUT, 4),
    strip(CHAN_OUTPUT, 5),       strip(CHAN_FX, 0),     strip(CHAN_FX, 1),
};
// LAYER_2 has exactly 15 entries, the most a layer may hold.
static_assert(std::size(LAYER_2) <= LAYER_MAX_ENTRIES);

const layer_desc LAYERS[LAYER_COUNT] = {
    {"CH1-13", LAYER_1},
    {"IN-FX-AUX", LAYER_2},
};
// An empty span, so loops over an out-of-range layer run zero times.
const layer_desc NO_LAYER = {"", {}};

// Slot of a channel that has one (types 1–4 within their blocks), else −1.
int slot_or_none(int chan_type, int channel)
{
    // The type range is checked before chan_valid, so only types up to CHAN_DCA ever get a slot.
    if (chan_type < CHAN_INPUT || chan_type > CHAN_DCA || !chan_valid(chan_type, channel))
        return -1;
    return chan_slot_of(chan_type, channel);
}

const chan_slot_info* info_of(int chan_type, int channel)
{
    const int s = slot_or_none(chan_type, channel);
    // This calls layers(), so the builder must not use it: doing so would re-enter the static
    // initialiser. The builder calls slot_or_none instead.
    return s < 0 ? nullptr : &layers().by_slot[s];
}

// Numbers the visible slots of one group consecutively; hidden ones get −1.
void number_group(const layer_tables& t, int first_slot, int8_t* out, int count)
{
    // Example: visible, hidden, visible in one group gives 0, −1, 1.
    int8_t next = 0;
    for (int k = 0; k < count; ++k)
        out[k] = t.by_slot[first_slot + k].hide ? int8_t{-1} : next++;
}

}  // namespace

const layer_desc& layer_of(int layer)
{
    return layer >= 0 && layer < LAYER_COUNT ? LAYERS[layer] : NO_LAYER;
}

void layer_tables_build(layer_tables& t)
{
    if (t.built)
        return;
    // Clearing resets every slot to chan_type 0 and layer LAYER_NONE, which the queries read as
    // unmapped.
    for (chan_slot_info& s : t.by_slot)
        s = {};
    for (int l = 0; l < LAYER_COUNT; ++l) {
        const auto entries = LAYERS[l].entries;
        for (size_t pos = 0; pos < entries.size(); ++pos) {
            const layer_entry& e = entries[pos];
            const int s = slot_or_none(e.chan_type, e.channel);
            if (s < 0)
                continue;
            chan_slot_info& info = t.by_slot[s];
            info.chan_type = e.chan_type;
            info.channel = e.channel;
            info.hide = e.hide;
            info.layer = static_cast<uint8_t>(l);
            info.position = static_cast<uint8_t>(pos);
            // Effect returns get no panel position, so strip_at_panel_position never matches them
            // by a real position.
            info.panel_position = e.chan_type == CHAN_FX ? POSITION_NONE : static_cast<uint8_t>(pos);
            if (!e.pair)
                continue;
            info.pair = PAIR_FIRST;
            // Keeps a pair on the last slot from writing past the table.
            if (s + 1 < CHAN_SLOT_COUNT) {
                chan_slot_info& right = t.by_slot[s + 1];
                // The second slot copies layer, positions and hide from the first; only its
                // channel and pair side differ.
                right = info;
                right.channel = static_cast<uint8_t>(e.channel + 1);
                right.pair = PAIR_SECOND;
            }
        }
    }
    // The main outputs are set after the layers because no layer lists them. Their layer stays
    // LAYER_NONE, so layer_of_slot returns −1 for them.
    chan_slot_info& main_left = t.by_slot[CHAN_SLOT_OUTPUT + OUTPUT_MAIN_LEFT];
    chan_slot_info& main_right = t.by_slot[CHAN_SLOT_OUTPUT + OUTPUT_MAIN_LEFT + 1];
    main_left.chan_type = main_right.chan_type = CHAN_OUTPUT;
    main_left.channel = OUTPUT_MAIN_LEFT;
    main_right.channel = OUTPUT_MAIN_LEFT + 1;
    main_left.pair = PAIR_FIRST;
    main_right.pair = PAIR_SECOND;

    // Outputs are numbered from their own slots (28–33), not from slots 14–19,
    // which are inputs.
    number_group(t, 0, t.display_input, DISPLAY_INPUTS);
    number_group(t, CHAN_SLOT_OUTPUT, t.display_output, DISPLAY_OUTPUTS);
    t.visible_strips = 0;
    // Only slots 0–12 are counted, whatever the layers hold beyond them.
    for (int s = 0; s <= 12; ++s)
        t.visible_strips += t.by_slot[s].hide ? 0 : 1;
    t.built = true;
}

const layer_tables& layers()
{
    // A function-local static runs the build once, and C++ makes that initialisation thread-safe.
    static const layer_tables t = [] {
        layer_tables b;
        layer_tables_build(b);
        return b;
    }();
    return t;
}

std::optional<chan_ref> channel_of_slot(int slot)
{
    if (slot < 0 || slot >= CHAN_SLOT_COUNT)
        return std::nullopt;
    const chan_slot_info& s = layers().by_slot[slot];
    // A slot cleared by the build and never filled holds chan_type 0.
    if (s.chan_type == CHAN_NONE)
        return std::nullopt;
    return chan_ref{s.chan_type, s.channel};
}

bool chan_is_hidden(int chan_type, int channel)
{
    const chan_slot_info* s = info_of(chan_type, channel);
    return s && s->hide;
}

bool chan_first_of_pair(int chan_type, int channel)
{
    const chan_slot_info* s = info_of(chan_type, channel);
    return s && s->pair == PAIR_FIRST;
}

bool chan_second_of_pair(int chan_type, int channel)
{
    const chan_slot_info* s = info_of(chan_type, channel);
    return s && s->pair == PAIR_SECOND;
}

bool chan_in_pair(int chan_type, int channel, int* side)
{
    const chan_slot_info* s = info_of(chan_type, channel);
    if (!s || s->pair == PAIR_NONE)
        return false;
    // The first channel reports side 1 and the second side 0.
    if (side)
        *side = s->pair == PAIR_FIRST ? 1 : 0;
    return true;
}

std::optional<chan_ref> layer_entry_at(int layer, int position)
{
    const auto entries = layer_of(layer).entries;
    if (position < 0 || static_cast<size_t>(position) >= entries.size())
        return std::nullopt;
    const layer_entry& e = entries[static_cast<size_t>(position)];
    if (e.chan_type == CHAN_NONE)
        return std::nullopt;
    return chan_ref{e.chan_type, e.channel};
}

std::optional<chan_ref> strip_at_panel_position(int layer, int p)
{
    for (const layer_entry& e : layer_of(layer).entries) {
        const chan_slot_info* s = info_of(e.chan_type, e.channel);
        // Entries are scanned in layer order, so the first one whose slot has position p wins.
        if (s && s->panel_position == p)
            return chan_ref{e.chan_type, e.channel};
    }
    return std::nullopt;
}

int layer_of_slot(int slot, int* panel_position)
{
    if (slot < 0 || slot >= CHAN_SLOT_COUNT)
        return -1;
    const chan_slot_info& s = layers().by_slot[slot];
    if (s.chan_type == CHAN_NONE)
        return -1;
    if (panel_position)
        *panel_position = s.panel_position;
    // The panel position is written before the layer check, so it is set even when −1 is returned.
    return s.layer == LAYER_NONE ? -1 : s.layer;
}

int visible_strips() { return layers().visible_strips; }

int layer_display_index(int chan_type, int channel)
{
    const layer_tables& t = layers();
    // The tables are indexed by channel number, which matches numbering each group from its first
    // slot.
    if (chan_type == CHAN_INPUT && channel >= 0 && channel < DISPLAY_INPUTS)
        return t.display_input[channel];
    if (chan_type == CHAN_OUTPUT && channel >= 0 && channel < DISPLAY_OUTPUTS)
        return t.display_output[channel];
    return -1;
}
