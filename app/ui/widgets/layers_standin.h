// Temporary: the few names of the layer tables and link rules that the strip
// and the layer page use, until app/protocol/layers.h and
// app/catalogue/links.h reach this branch. Same names and signatures; the
// bodies are the plain cases only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "app/catalogue/param_layout.h"
#include "app/protocol/param_store.h"

constexpr int LAYER_COUNT = 2;

struct layer_entry {
    uint8_t chan_type;
    uint8_t channel;
    uint8_t pair;
    uint8_t unused[3];
    uint8_t hide;
};

struct layer_desc {
    const char* name;
    std::span<const layer_entry> entries;
};

// Returns the table of layer 0 or 1. Any other number gets a nameless layer with no entries, so
// callers can loop over entries without a range check.
inline const layer_desc& layer_of(int layer)
{
    // Type 1 channels 0 ... 12 in order, with only the last entry marked as a pair.
    static constexpr layer_entry l1[] = {
        {1, 0, 0, {}, 0}, {1, 1, 0, {}, 0}, {1, 2, 0, {}, 0}, {1, 3, 0, {}, 0}, {1, 4, 0, {}, 0},
        {1, 5, 0, {}, 0}, {1, 6, 0, {}, 0}, {1, 7, 0, {}, 0}, {1, 8, 0, {}, 0}, {1, 9, 0, {}, 0},
        {1, 10, 0, {}, 0}, {1, 11, 0, {}, 0}, {1, 12, 1, {}, 0},
    };
    static constexpr layer_entry l2[] = {
        {1, 24, 1, {}, 0}, {4, 0, 0, {}, 0}, {4, 1, 0, {}, 0}, {0, 0, 0, {}, 0}, {0, 0, 0, {}, 0},
        {0, 0, 0, {}, 0}, {0, 0, 0, {}, 0}, {3, 0, 0, {}, 0}, {3, 1, 0, {}, 0}, {3, 2, 0, {}, 0},
        {3, 3, 0, {}, 0}, {3, 4, 0, {}, 0}, {3, 5, 0, {}, 0}, {2, 0, 0, {}, 0}, {2, 1, 0, {}, 0},
    };
    static const layer_desc layers[] = {{"CH1-13", l1}, {"IN-FX-AUX", l2}, {"", {}}};
    return layers[layer == 0 ? 0 : layer == 1 ? 1 : 2];
}

struct chan_ref {
    int chan_type;
    int channel;
    bool operator==(const chan_ref&) const = default;
};

// Maps a flat slot to a type and index by slot bands. Slots below CHAN_SLOT_FX are inputs numbered
// by the slot itself; each later band subtracts its own first slot. Slots outside 0 ... 45 give no
// channel.
inline std::optional<chan_ref> channel_of_slot(int slot)
{
    if (slot < 0 || slot > 45)
        return std::nullopt;
    if (slot < CHAN_SLOT_FX)
        return chan_ref{CHAN_INPUT, slot};
    if (slot < CHAN_SLOT_OUTPUT)
        return chan_ref{CHAN_FX, slot - CHAN_SLOT_FX};
    if (slot < CHAN_SLOT_DCA)
        return chan_ref{CHAN_OUTPUT, slot - CHAN_SLOT_OUTPUT};
    return chan_ref{CHAN_DCA, slot - CHAN_SLOT_DCA};
}

// True only for the left channel of the fixed pairs listed here.
inline bool chan_first_of_pair(int chan_type, int channel)
{
    return (chan_type == CHAN_INPUT && (channel == 12 || channel == 24))
        || (chan_type == CHAN_OUTPUT && channel == 8);
}

constexpr uint16_t SOLO_LEVEL = 1200;
constexpr int CODE_PHANTOM = 1;
constexpr int CODE_PAN = 7;
constexpr int CODE_DCA_MEMBERS = 156;

// Active when the low 14 bits hold a nonzero level and bit 14 is clear. Bits 14 and 15 are not
// part of the level.
inline bool solo_active(uint16_t word) { return (word & 0x3FFF) != 0 && !(word & 0x4000); }

inline bool chan_linked(const param_store& s, int chan_type, int channel)
{
    // Only inputs and outputs have link masks. Any other type gets 0 and is never linked.
    const param_id mask = chan_type == CHAN_INPUT ? ID_INPUT_LINK_MASK
                        : chan_type == CHAN_OUTPUT ? ID_OUTPUT_LINK_MASK : 0;
    // One mask bit per channel pair: channel 5 reads bit 2, the same bit as channel 4. Channels
    // outside 0 ... 31 are never linked.
    return mask && channel >= 0 && channel < 32 && (param_get(s, mask) >> (channel / 2) & 1);
}

inline bool chan_link_is_left(const param_store& s, int chan_type, int channel)
{
    // The even channel of a linked pair is its left side.
    return chan_linked(s, chan_type, channel) && channel % 2 == 0;
}

inline bool chan_solo_active(const param_store& s, int chan_type, int channel)
{
    return solo_active(param_get(s, param_id_of(chan_type, channel, CODE_SOLO)));
}

inline void chan_toggle_solo(param_store& s, int chan_type, int channel)
{
    const param_id id = param_id_of(chan_type, channel, CODE_SOLO);
    const uint16_t w = param_get(s, id);
    // Keeps the top two bits and swaps the level between SOLO_LEVEL and 0, so an active solo turns
    // off and an inactive one turns on at SOLO_LEVEL.
    param_set(s, id, static_cast<uint16_t>((w & 0xC000) | (solo_active(w) ? 0 : SOLO_LEVEL)));
}

inline void dca_set_solo(param_store& s, int dca, bool on)
{
    // Writes the whole word, so unlike chan_toggle_solo it clears any upper bits.
    param_set(s, param_id_of(CHAN_DCA, dca, CODE_SOLO), on ? SOLO_LEVEL : 0);
}

inline bool dca_has_member(const param_store& s, int dca, int slot)
{
    // Membership is a bitmap spread over consecutive codes, 16 slots per word: slot 20 reads bit 4
    // of code CODE_DCA_MEMBERS + 1.
    const param_id id = param_id_of(CHAN_DCA, dca, CODE_DCA_MEMBERS + slot / 16);
    return param_get(s, id) >> (slot % 16) & 1;
}
