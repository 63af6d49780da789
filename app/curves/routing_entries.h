// Which entries a routing panel shows for a 64-bit slot mask: the inputs,
// outputs and effect returns whose chan_slot bits are set, a fixed stereo
// input pair shown once by its first channel. Free of any window.
#pragma once
#include <array>
#include <cstdint>

#include "app/catalogue/param_layout.h"

constexpr int ROUTING_IN_COUNT = CHAN_BLOCK_INPUT.channels;
constexpr int ROUTING_OUT_COUNT = CHAN_BLOCK_OUTPUT.channels;
constexpr int ROUTING_EFX_COUNT = CHAN_BLOCK_FX.channels;

enum routing_row : int { ROUTING_ROW_IN = 0, ROUTING_ROW_OUT = 1, ROUTING_ROW_EFX = 2 };
constexpr int ROUTING_ROWS = 3;

struct routing_view {
    std::array<bool, ROUTING_IN_COUNT> in{};
    std::array<bool, ROUTING_OUT_COUNT> out{};
    std::array<bool, ROUTING_EFX_COUNT> efx{};
    bool operator==(const routing_view&) const = default;
    bool row_shown(int row) const;
};

// Bit i of mask_lo is slot i, bit i of mask_hi slot 32 + i; slots above 45
// and DCA slots show nothing.
routing_view routing_view_of(uint32_t mask_lo, uint32_t mask_hi);

// The main output's panel: bit k of the aux volume link word is aux output
// k + 1 (slot 28 + k).
void routing_masks_of_aux_link(uint16_t word, uint32_t* mask_lo, uint32_t* mask_hi);
