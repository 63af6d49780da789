// The default value of every parameter: what the store holds at start-up
// until the mixer's own values are read (and all it holds without a mixer),
// what a control returns to when reset, and the content of the default scene
// file. The simulator starts from the same table.
#pragma once
#include <cstdint>
#include <span>

#include "app/protocol/param_store.h"

// One row of the base default list; ids may repeat, a later row wins.
struct default_entry {
    uint32_t id;
    int16_t value;   // stored as the low 16 bits of the parameter word
};
constexpr uint32_t DEFAULT_LIST_END = 0xFFFF;

// The base default list over ids 0 to 2206, ended by an entry with id 0xFFFF.
std::span<const default_entry> base_default_list();

// Fills the first count words with the default values; ids at or above count
// are skipped.
void build_defaults(uint16_t* words, int count);

// The defaults table (PARAM_COUNT words), built once on first use.
const uint16_t* param_defaults();
// Its entry for id; 0 above the last id.
uint16_t default_of(uint32_t id);
