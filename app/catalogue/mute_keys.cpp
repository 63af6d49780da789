/*
 * Gives the mute groups page its five fixed key lists and decides, from the fixed-pair tests and
 * the link masks, which channel heads a pair and which has its key hidden. Membership is written
 * so that a key heading a pair sets both channels' bits.
 */
#include "app/catalogue/mute_keys.h"

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/layers.h"

namespace {

constexpr chan_key INPUT_KEYS[] = {{CHAN_INPUT, 0}, {CHAN_INPUT, 1}, {CHAN_INPUT, 2},  {CHAN_INPUT, 3},
                                   {CHAN_INPUT, 4}, {CHAN_INPUT, 5}, {CHAN_INPUT, 6},  {CHAN_INPUT, 7},
                                   {CHAN_INPUT, 8}, {CHAN_INPUT, 9}, {CHAN_INPUT, 10}, {CHAN_INPUT, 11}};
constexpr chan_key STEREO_INPUT_KEYS[] = {{CHAN_INPUT, 12}, {CHAN_INPUT, 24}};
constexpr chan_key FX_KEYS[] = {{CHAN_FX, 0}, {CHAN_FX, 1}};
constexpr chan_key OUTPUT_KEYS[] = {{CHAN_OUTPUT, 0}, {CHAN_OUTPUT, 1}, {CHAN_OUTPUT, 2},
                                    {CHAN_OUTPUT, 3}, {CHAN_OUTPUT, 4}, {CHAN_OUTPUT, 5}};
constexpr chan_key MAIN_KEYS[] = {{CHAN_OUTPUT, OUTPUT_MAIN_LEFT}, {CHAN_OUTPUT, OUTPUT_MAIN_RIGHT}};

// Only inputs and outputs have link masks; other types pair only through chan_first_of_pair or
// chan_second_of_pair.
bool linkable(int chan_type) { return chan_type == CHAN_INPUT || chan_type == CHAN_OUTPUT; }

}  // namespace

std::span<const chan_key> mute_key_section(int section)
{
    switch (section) {
    case 0: return INPUT_KEYS;
    case 1: return STEREO_INPUT_KEYS;
    case 2: return FX_KEYS;
    case 3: return OUTPUT_KEYS;
    case 4: return MAIN_KEYS;
    default: return {};
    }
}

bool chan_heads_pair(const param_store& s, int chan_type, int channel)
{
    if (chan_first_of_pair(chan_type, channel))
        return true;
    // A link bit pairs an even channel with the next one. With inputs 4 and 5 linked, 4 heads the
    // pair here and 5 is hidden below.
    return linkable(chan_type) && channel % 2 == 0 && chan_linked(s, chan_type, channel);
}

bool mute_key_hidden(const param_store& s, int chan_type, int channel)
{
    if (chan_second_of_pair(chan_type, channel))
        return true;
    return linkable(chan_type) && channel % 2 == 1 && chan_linked(s, chan_type, channel);
}

void mute_key_set_member(param_store& s, int group, int chan_type, int channel, bool on)
{
    // Follow stays off because the partner is written by the next step, which also reaches the
    // fixed pairs.
    set_member_bit(s, CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS, chan_slot_of(chan_type, channel), on, false);
    if (chan_heads_pair(s, chan_type, channel))
        set_member_bit(s, CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS, chan_slot_of(chan_type, channel + 1), on,
                       false);
}
