/*
 * Expands single parameter writes into the extra writes that pairing and grouping call for, and
 * answers link, membership and solo questions from the store's words. links_connect installs
 * linked_write as the store's linked_write hook. linked_write sorts an id by its channel type,
 * then writes the partners of a linked or fixed stereo pair or switches the members of a mute or
 * phantom group, appending each id to be announced to the announce list. Membership is one bit per
 * channel slot in consecutive words. Solo state is a level added to flag bits in one or two words
 * per channel.
 */
#include "app/catalogue/links.h"

#include "app/catalogue/param_layout.h"
#include "app/protocol/layers.h"

namespace {

constexpr int INPUTS = CHAN_BLOCK_INPUT.channels;
constexpr int FX_RETURNS = CHAN_BLOCK_FX.channels;
constexpr int OUTPUTS = CHAN_BLOCK_OUTPUT.channels;
constexpr int DCAS = CHAN_BLOCK_DCA.channels;
constexpr int MUTE_GROUPS = CHAN_BLOCK_MUTE_GROUP.channels;
constexpr int PHANTOM_GROUPS = CHAN_BLOCK_PHANTOM_GROUP.channels;
constexpr int AUX_SEND_FIRST = 9;   // input codes 9–14: aux sends 1–6
constexpr int AUX_SEND_LAST = 14;
// Eight two-bit send modes fill one 16-bit word.
constexpr int STEREO_SEND_MODES = 8;

bool is_input_send(int code)
{
    // These send codes stay per channel when a pair is linked; write_input copies every other code
    // but pan to both channels of the link.
    return (code >= AUX_SEND_FIRST && code <= AUX_SEND_LAST) || code == 17 || code == 18 || code == 21
        || code == 22;
}

// Writes code k of a channel with param_write and returns its id.
param_id put(param_store& s, int chan_type, int channel, int code, uint16_t value)
{
    const param_id id = param_id_of(chan_type, channel, code);
    param_write(s, id, value);
    return id;
}

// Words in a membership field, by group type.
int member_words(int chan_type)
{
    // Five words hold 80 slots, four hold 64 and two hold 32; other types have no membership
    // field.
    switch (chan_type) {
    case CHAN_DCA: return 5;
    case CHAN_MUTE_GROUP: return 4;
    case CHAN_PHANTOM_GROUP: return 2;
    default: return 0;
    }
}

bool member_bit(const param_store& s, int chan_type, int group, int first_code, int slot)
{
    // Slot s sits in word s / 16 at bit s % 16, so slot 37 is bit 5 of the third word.
    if (slot < 0 || slot >= 16 * member_words(chan_type))
        return false;
    const param_id word = param_id_of(chan_type, group, first_code);
    if (word == PARAM_ID_NONE)
        return false;
    return (param_get(s, static_cast<param_id>(word + slot / 16)) >> (slot % 16)) & 1u;
}

// The channel a member slot stands for, by the slot numbering itself: every
// input, effect return and output can be a member, shown on a strip or not.
chan_ref channel_at_slot(int slot)
{
    // Slots run inputs, then effect returns, outputs and DCAs. A slot past the end maps to
    // CHAN_NONE.
    if (slot < CHAN_SLOT_FX)
        return {CHAN_INPUT, slot};
    if (slot < CHAN_SLOT_OUTPUT)
        return {CHAN_FX, slot - CHAN_SLOT_FX};
    if (slot < CHAN_SLOT_DCA)
        return {CHAN_OUTPUT, slot - CHAN_SLOT_OUTPUT};
    if (slot < CHAN_SLOT_COUNT)
        return {CHAN_DCA, slot - CHAN_SLOT_DCA};
    return {CHAN_NONE, 0};
}

// ---------------------------------------------------------------------------
// linked_write, by the type of the id

void write_input(param_store& s, param_id id, int ch, int k, uint16_t v, announce_list& a)
{
    // A linked pair shares everything but pan and sends: a write to channel 5 writes channels 4
    // and 5 and announces both.
    if (chan_linked(s, CHAN_INPUT, ch) && k != CODE_PAN && !is_input_send(k)) {
        a.push_back(put(s, CHAN_INPUT, ch & ~1, k, v));
        a.push_back(put(s, CHAN_INPUT, ch | 1, k, v));
        return;
    }
    // Otherwise only a fixed stereo pair mirrors writes; a channel in neither gets a plain write.
    const bool first = chan_first_of_pair(CHAN_INPUT, ch);
    const bool second = !first && chan_second_of_pair(CHAN_INPUT, ch);
    if (!first && !second) {
        param_write(s, id, v);
        a.push_back(id);
        return;
    }
    const int partner = first ? ch + 1 : ch - 1;
    // Writes this channel's value and the partner's, and returns the partner's id so a branch can
    // announce that one instead.
    auto this_and_partner = [&](uint16_t mine, uint16_t theirs) {
        param_write(s, id, mine);
        return put(s, CHAN_INPUT, partner, k, theirs);
    };
    const bool aux = k >= AUX_SEND_FIRST && k <= AUX_SEND_LAST;
    // Only aux sends 1–6 take a mode, read from the send-mode word at index code − 9; every other
    // code uses mode 0.
    const int mode = aux ? stereo_send_mode(s, ch, k - AUX_SEND_FIRST) : 0;
    if (first) {
        param_id shown = id;
        // On the first channel, mode 1 keeps the send here and zeroes the partner, while mode 2
        // moves it to the second channel. Both words are written, but only the one holding the
        // value is announced.
        if (aux && mode == 1) {
            this_and_partner(v, 0);
        } else if (aux && mode == 2) {   // only the second channel sends
            shown = this_and_partner(0, v);
        } else if (k == 17 || k == 19) {  // left side: the first channel's own
            this_and_partner(v, 0);
        } else if (k == 18 || k == 20) {  // right side: the second channel's
            shown = this_and_partner(0, v);
        } else {
            this_and_partner(v, v);
        }
        a.push_back(shown);
        return;
    }
    // On the second channel, codes 17–20 zero the partner and keep the value here, whichever side
    // the code names. The send modes mirror the first channel's handling, and this channel's own
    // id is the one announced.
    if (k >= 17 && k <= 20) {
        put(s, CHAN_INPUT, partner, k, 0);
        param_write(s, id, v);
    } else if (aux && mode == 2) {
        this_and_partner(v, 0);
    } else if (aux && mode == 1) {
        this_and_partner(0, v);
    } else {
        this_and_partner(v, v);
    }
    a.push_back(id);
}

// Left channel of an output's pair, or −1 when the output is not paired.
int output_pair_left(const param_store& s, int ch)
{
    // A linked output pairs with its even neighbour. Otherwise chan_in_pair reports a fixed pair,
    // and a nonzero side marks ch as its left channel.
    if (chan_linked(s, CHAN_OUTPUT, ch))
        return ch & ~1;
    int side = 0;
    if (chan_in_pair(CHAN_OUTPUT, ch, &side))
        return side ? ch : ch - 1;
    return -1;
}

void write_output(param_store& s, param_id id, int ch, int k, uint16_t v, announce_list& a)
{
    const int left = output_pair_left(s, ch);
    if (left < 0) {
        param_write(s, id, v);
        a.push_back(id);
        return;
    }
    const bool on_left = ch == left;
    // Every code but the two solo words is written to both channels of the pair, and both ids are
    // announced.
    if (k != CODE_OUT_SOLO_LEFT && k != CODE_OUT_SOLO_RIGHT) {
        a.push_back(put(s, CHAN_OUTPUT, left, k, v));
        a.push_back(put(s, CHAN_OUTPUT, left + 1, k, v));
        return;
    }
    // The solo words cross over: left 70 goes with right 71 and left 71 with
    // right 70. Only the pair feeding the left side is announced.
    const int left_code = on_left ? k : (k == CODE_OUT_SOLO_LEFT ? CODE_OUT_SOLO_RIGHT : CODE_OUT_SOLO_LEFT);
    const int right_code = left_code == CODE_OUT_SOLO_LEFT ? CODE_OUT_SOLO_RIGHT : CODE_OUT_SOLO_LEFT;
    const param_id l = put(s, CHAN_OUTPUT, left, left_code, v);
    const param_id r = put(s, CHAN_OUTPUT, left + 1, right_code, v);
    // Example: writing the left solo word on the right channel sets the left channel's right solo
    // word and the right channel's left solo word, and announces neither.
    if (left_code == CODE_OUT_SOLO_LEFT) {
        a.push_back(l);
        a.push_back(r);
    }
}

bool in_other_active_group(const param_store& s, int chan_type, int group, int groups, int on_code,
                           int members_code, int slot)
{
    // Only groups other than this one whose on word is nonzero count.
    for (int g = 0; g < groups; ++g)
        if (g != group && param_get(s, param_id_of(chan_type, g, on_code)) != 0
            && member_bit(s, chan_type, g, members_code, slot))
            return true;
    return false;
}

void switch_mute_group(param_store& s, int group, uint16_t v, announce_list& a)
{
    // Every slot the group's words can hold is scanned; empty slots and DCA slots are passed over.
    for (int slot = 0; slot < 16 * member_words(CHAN_MUTE_GROUP); ++slot) {
        if (!member_bit(s, CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS, slot))
            continue;
        const chan_ref c = channel_at_slot(slot);
        if (c.chan_type != CHAN_INPUT && c.chan_type != CHAN_FX && c.chan_type != CHAN_OUTPUT)
            continue;
        const param_id on = param_id_of(c.chan_type, c.channel, CODE_ON);
        // A member another active group still holds stays muted.
        if (v == 0 && param_get(s, on) == 0
            && in_other_active_group(s, CHAN_MUTE_GROUP, group, MUTE_GROUPS, CODE_MUTE_GROUP_ON,
                                     CODE_MUTE_MEMBERS, slot))
            continue;
        // Group on (v nonzero) writes 0 to the channel's on word, muting it; group off writes 1.
        // Each member is written with param_write and its id announced.
        param_write(s, on, v == 0 ? 1 : 0);
        a.push_back(on);
    }
}

void switch_phantom_group(param_store& s, int group, uint16_t v, announce_list& a)
{
    // Only input slots are scanned, and an input's phantom word takes the group's value directly.
    for (int slot = 0; slot < INPUTS; ++slot) {
        if (!member_bit(s, CHAN_PHANTOM_GROUP, group, CODE_PHANTOM_MEMBERS, slot))
            continue;
        const param_id power = param_id_of(CHAN_INPUT, slot, CODE_PHANTOM);
        // Turning the group off leaves an input powered while another active phantom group still
        // holds it.
        if (v == 0 && param_get(s, power) != 0
            && in_other_active_group(s, CHAN_PHANTOM_GROUP, group, PHANTOM_GROUPS, CODE_PHANTOM_GROUP_ON,
                                     CODE_PHANTOM_MEMBERS, slot))
            continue;
        param_write(s, power, v);
        a.push_back(power);
    }
}

// The word chan_solo_active reads.
param_id solo_word_of(int chan_type, int channel)
{
    if (chan_type == CHAN_OUTPUT && channel == OUTPUT_MAIN_LEFT)
        return param_id_of(CHAN_OUTPUT, channel, CODE_OUT_SOLO_LEFT);
    if (chan_type == CHAN_OUTPUT && channel == OUTPUT_MAIN_RIGHT)
        return param_id_of(CHAN_OUTPUT, channel, CODE_OUT_SOLO_RIGHT);
    // An input that follows a first-of-pair (the second of a fixed pair) reads its right solo
    // word.
    if (chan_type == CHAN_INPUT && channel > 0 && chan_first_of_pair(CHAN_INPUT, channel - 1))
        return param_id_of(CHAN_INPUT, channel, CODE_SOLO_RIGHT);
    return param_id_of(chan_type, channel, CODE_SOLO);
}

// The second solo word of a channel with two.
param_id second_solo_word(int chan_type, int channel)
{
    switch (chan_type) {
    case CHAN_INPUT: return param_id_of(chan_type, channel, CODE_SOLO_RIGHT);
    case CHAN_FX: return param_id_of(chan_type, channel, CODE_FX_SOLO_RIGHT);
    case CHAN_OUTPUT: return param_id_of(chan_type, channel, CODE_OUT_SOLO_RIGHT);
    // Types without a second solo word give PARAM_ID_NONE.
    default: return PARAM_ID_NONE;
    }
}

// Clears a channel's solo down to the first word's flag bits.
void clear_solo_keep_flags(param_store& s, int chan_type, int channel)
{
    const param_id first = param_id_of(chan_type, channel, CODE_SOLO);
    // Both words end with only the first word's flag bits, so the solo level is dropped from each.
    const uint16_t flags = param_get(s, first) & SOLO_FLAGS;
    param_set(s, first, flags);
    param_set(s, second_solo_word(chan_type, channel), flags);
}

}  // namespace

void links_connect(param_store& s)
{
    // The descriptor table has to be ready before linked_write maps ids with param_desc_of.
    param_desc_init();
    s.hooks.linked_write = linked_write;
}

void linked_write(param_store& s, param_id id, uint16_t value, announce_list& a)
{
    const param_desc d = param_desc_of(id);
    switch (d.type) {
    case CHAN_INPUT:
        write_input(s, id, d.channel, d.code, value, a);
        return;
    case CHAN_OUTPUT:
        write_output(s, id, d.channel, d.code, value, a);
        return;
    case CHAN_MUTE_GROUP:
        param_write(s, id, value);
        a.push_back(id);
        // The group's own word is written and announced first, then its members follow.
        if (d.code == CODE_MUTE_GROUP_ON)
            switch_mute_group(s, d.channel, value, a);
        return;
    case CHAN_PHANTOM_GROUP:
        param_write(s, id, value);
        a.push_back(id);
        if (d.code == CODE_PHANTOM_GROUP_ON)
            switch_phantom_group(s, d.channel, value, a);
        return;
    default:
        // Every other type is a plain write of the one id, announced.
        param_write(s, id, value);
        a.push_back(id);
        return;
    }
}

bool chan_linked(const param_store& s, int chan_type, int channel)
{
    // Only valid inputs and outputs can be linked. Pair bit channel / 2 is shared, so channel 5
    // reads bit 2, the same bit as channel 4.
    if (channel < 0 || !chan_valid(chan_type, channel))
        return false;
    if (chan_type == CHAN_INPUT)
        return (param_get(s, ID_INPUT_LINK_MASK) >> (channel / 2)) & 1u;
    if (chan_type == CHAN_OUTPUT)
        return (param_get(s, ID_OUTPUT_LINK_MASK) >> (channel / 2)) & 1u;
    return false;
}

bool chan_link_is_left(const param_store& s, int chan_type, int channel)
{
    return chan_linked(s, chan_type, channel) && channel % 2 == 0;
}

void set_chan_linked(param_store& s, int chan_type, int channel, bool on)
{
    if (!chan_valid(chan_type, channel) || (chan_type != CHAN_INPUT && chan_type != CHAN_OUTPUT))
        return;
    const param_id mask = chan_type == CHAN_INPUT ? ID_INPUT_LINK_MASK : ID_OUTPUT_LINK_MASK;
    // Either channel of a pair sets the same bit, and only that bit of the mask changes.
    const uint16_t bit = static_cast<uint16_t>(1u << (channel / 2));
    const uint16_t old = param_get(s, mask);
    param_set(s, mask, on ? old | bit : old & ~bit);
}

int stereo_send_mode(const param_store& s, int channel, int i)
{
    if (i < 0 || i >= STEREO_SEND_MODES)
        return 0;
    param_id word;
    // Only the fixed pairs 12/13 and 24/25 have send modes, each pair in its own word. Any other
    // channel, or an index outside 0–7, is mode 0.
    if (channel == 12 || channel == 13)
        word = ID_STEREO_SEND_MODE;
    else if (channel == 24 || channel == 25)
        word = ID_STEREO_SEND_MODE_DIGI;
    else
        return 0;
    // Field i takes bits 2i and 2i + 1, so i = 3 reads bits 6–7 and gives 0 to 3.
    return (param_get(s, word) >> (2 * i)) & 3;
}

void set_member_bit(param_store& s, int chan_type, int group, int first_code, int slot, bool on,
                    bool follow)
{
    const param_id first = param_id_of(chan_type, group, first_code);
    if (first == PARAM_ID_NONE || slot < 0 || slot >= 16 * member_words(chan_type))
        return;
    const param_id word = static_cast<param_id>(first + slot / 16);
    const uint16_t bit = static_cast<uint16_t>(1u << (slot % 16));
    const uint16_t old = param_get(s, word);
    param_set(s, word, on ? old | bit : old & ~bit);
    // With follow set, a linked input or output also sets its partner's slot (channel ^ 1). That
    // call passes follow as false, so it stops after one step.
    if (!follow)
        return;
    const auto c = channel_of_slot(slot);
    if (!c || (c->chan_type != CHAN_INPUT && c->chan_type != CHAN_OUTPUT)
        || !chan_linked(s, c->chan_type, c->channel))
        return;
    set_member_bit(s, chan_type, group, first_code, chan_slot_of(c->chan_type, c->channel ^ 1), on, false);
}

bool dca_has_member(const param_store& s, int dca, int slot)
{
    return member_bit(s, CHAN_DCA, dca, CODE_DCA_MEMBERS, slot);
}

bool mute_group_has_member(const param_store& s, int group, int slot)
{
    return member_bit(s, CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS, slot);
}

bool phantom_group_has_member(const param_store& s, int group, int slot)
{
    return member_bit(s, CHAN_PHANTOM_GROUP, group, CODE_PHANTOM_MEMBERS, slot);
}

void dca_set_member(param_store& s, int dca, int slot, bool on)
{
    set_member_bit(s, CHAN_DCA, dca, CODE_DCA_MEMBERS, slot, on, true);
}

void mute_group_set_member(param_store& s, int group, int slot, bool on)
{
    set_member_bit(s, CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS, slot, on, true);
}

bool chan_solo_active(const param_store& s, int chan_type, int channel)
{
    const param_id w = solo_word_of(chan_type, channel);
    // A type with no solo word reads as not soloed.
    return w != PARAM_ID_NONE && solo_active(param_get(s, w));
}

void chan_set_solo(param_store& s, int chan_type, int channel, bool on)
{
    // Invalid channels and types ordered after CHAN_DCA are ignored.
    if (!chan_valid(chan_type, channel) || chan_type > CHAN_DCA)
        return;
    if (chan_type == CHAN_DCA) {
        dca_set_solo(s, channel, on);
        return;
    }
    // The new value is the first word's flag bits plus SOLO_LEVEL, or the flags alone when turning
    // off.
    const uint16_t level = on ? SOLO_LEVEL : 0;
    if (chan_type == CHAN_OUTPUT && (channel == OUTPUT_MAIN_LEFT || channel == OUTPUT_MAIN_RIGHT)) {
        // Main left feeds only the left side, main right only the right.
        const int own = channel == OUTPUT_MAIN_LEFT ? CODE_OUT_SOLO_LEFT : CODE_OUT_SOLO_RIGHT;
        const int other = channel == OUTPUT_MAIN_LEFT ? CODE_OUT_SOLO_RIGHT : CODE_OUT_SOLO_LEFT;
        const param_id w = param_id_of(CHAN_OUTPUT, channel, own);
        param_set(s, w, static_cast<uint16_t>((param_get(s, w) & SOLO_FLAGS) + level));
        // The opposite word is cleared with param_set_quiet rather than param_set.
        param_set_quiet(s, param_id_of(CHAN_OUTPUT, channel, other), 0);
        return;
    }
    const param_id first = param_id_of(chan_type, channel, CODE_SOLO);
    const uint16_t w = static_cast<uint16_t>((param_get(s, first) & SOLO_FLAGS) + level);
    param_set(s, first, w);
    // Both solo words take the same value, computed from the first word's flags.
    param_set(s, second_solo_word(chan_type, channel), w);
}

void dca_set_solo(param_store& s, int dca, bool on)
{
    if (!chan_valid(CHAN_DCA, dca))
        return;
    // Turning a DCA solo on first clears every other active solo: inputs and effect returns keep
    // their flags, outputs go through chan_set_solo, and other DCAs are zeroed. Turning it off
    // clears only this DCA.
    if (on) {
        for (int n = 0; n < INPUTS; ++n)
            if (chan_solo_active(s, CHAN_INPUT, n))
                clear_solo_keep_flags(s, CHAN_INPUT, n);
        for (int n = 0; n < FX_RETURNS; ++n)
            if (chan_solo_active(s, CHAN_FX, n))
                clear_solo_keep_flags(s, CHAN_FX, n);
        for (int n = 0; n < OUTPUTS; ++n)
            if (chan_solo_active(s, CHAN_OUTPUT, n))
                chan_set_solo(s, CHAN_OUTPUT, n, false);
        for (int d = 0; d < DCAS; ++d)
            if (d != dca && chan_solo_active(s, CHAN_DCA, d))
                param_set(s, param_id_of(CHAN_DCA, d, CODE_SOLO), 0);
    }
    param_set(s, param_id_of(CHAN_DCA, dca, CODE_SOLO), on ? SOLO_LEVEL : 0);
}

void chan_toggle_solo(param_store& s, int chan_type, int channel)
{
    if (chan_type == CHAN_DCA) {
        dca_set_solo(s, channel, !chan_solo_active(s, CHAN_DCA, channel));
        return;
    }
    chan_set_solo(s, chan_type, channel, !chan_solo_active(s, chan_type, channel));
    // A channel that this toggle leaves soloed switches off every soloing DCA, so toggling a
    // channel solo on ends any DCA solo.
    if (!chan_solo_active(s, chan_type, channel))
        return;
    for (int d = 0; d < DCAS; ++d)
        if (chan_solo_active(s, CHAN_DCA, d))
            dca_set_solo(s, d, false);
}
