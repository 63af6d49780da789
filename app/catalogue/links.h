// Rules over many parameters: stereo links of adjacent channels, the fixed
// stereo pairs, solo to the monitor bus (where a DCA solo excludes all
// others), DCA / mute-group / phantom-group membership bit fields indexed by
// chan_slot, and linked_write, the propagation param_set applies to every
// write made on the surface. All state lives in the parameter store.
#pragma once
#include <cstdint>

#include "app/protocol/param_store.h"

constexpr uint16_t SOLO_LEVEL = 1200;       // 0.0 dB on the monitor bus
constexpr uint16_t SOLO_LEVEL_MASK = 0x3FFF;
constexpr uint16_t SOLO_SUPPRESS = 0x4000;
constexpr uint16_t SOLO_FLAGS = 0xC000;     // suppress and mode bits, kept by the operations

// Codes beyond the aliases that the rules address by number.
constexpr int CODE_PHANTOM = 1;             // input: +48 V
constexpr int CODE_PAN = 7;
constexpr int CODE_SOLO_RIGHT = 20;         // input: second solo word
constexpr int CODE_OUT_SOLO_LEFT = 70;
constexpr int CODE_OUT_SOLO_RIGHT = 71;
constexpr int CODE_FX_SOLO_RIGHT = 119;
constexpr int CODE_DCA_MEMBERS = 156;       // 5 words, 80 slots
constexpr int CODE_MUTE_GROUP_ON = 161;
constexpr int CODE_MUTE_MEMBERS = 162;      // 4 words, 64 slots
constexpr int CODE_PHANTOM_GROUP_ON = 166;
constexpr int CODE_PHANTOM_MEMBERS = 167;   // 2 words, 32 slots

// Installs linked_write as the store's link rule (and completes the id
// descriptors it relies on).
void links_connect(param_store& s);

// param_set's link rule: performs every write a change implies with
// param_write and lists the ids to announce, in order.
void linked_write(param_store& s, param_id id, uint16_t value, announce_list& announce);

// Link masks: bit k links channels 2k and 2k+1 (inputs and outputs only).
bool chan_linked(const param_store& s, int chan_type, int channel);
bool chan_link_is_left(const param_store& s, int chan_type, int channel);
void set_chan_linked(param_store& s, int chan_type, int channel, bool on);

// Aux-send mode i (0–7) of the fixed pairs 12/13 and 24/25: 0 both channels
// send, 1 only the first, 2 only the second. 0 for other channels.
int stereo_send_mode(const param_store& s, int channel, int i);

// Membership bit `slot` of a group's field, starting at first_code; with
// follow, the linked partner of an input or output slot changes too.
void set_member_bit(param_store& s, int chan_type, int group, int first_code, int slot, bool on,
                    bool follow);
bool dca_has_member(const param_store& s, int dca, int slot);
bool mute_group_has_member(const param_store& s, int group, int slot);
bool phantom_group_has_member(const param_store& s, int group, int slot);
void dca_set_member(param_store& s, int dca, int slot, bool on);
void mute_group_set_member(param_store& s, int group, int slot, bool on);

// Monitor level set and not suppressed.
inline bool solo_active(uint16_t word) { return (word & SOLO_LEVEL_MASK) != 0 && !(word & SOLO_SUPPRESS); }
bool chan_solo_active(const param_store& s, int chan_type, int channel);
void chan_set_solo(param_store& s, int chan_type, int channel, bool on);
void dca_set_solo(param_store& s, int dca, bool on);
// A channel's solo button: toggles its solo; a channel solo ends every DCA solo.
void chan_toggle_solo(param_store& s, int chan_type, int channel);
