/*
 * Turns a 64-bit channel-slot mask into the routing panel's flags. channel_of_slot maps each set
 * bit to a channel, which is marked in the input, output or effect array by its channel number.
 * row_shown then reports whether a row holds any entry.
 */
#include "app/curves/routing_entries.h"

#include <algorithm>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/links.h"
#include "app/protocol/layers.h"

bool routing_view::row_shown(int row) const
{
    auto any = [](const auto& a) { return std::find(a.begin(), a.end(), true) != a.end(); };
    switch (row) {
    case ROUTING_ROW_IN: return any(in);
    case ROUTING_ROW_OUT: return any(out);
    case ROUTING_ROW_EFX: return any(efx);
    default: return false;
    }
}

routing_view routing_view_of(uint32_t mask_lo, uint32_t mask_hi)
{
    routing_view v;
    for (int i = 0; i < 64; ++i) {
        const uint32_t word = i < 32 ? mask_lo : mask_hi;
        // Slot i is bit i mod 32 of the low word for i below 32, else of the high word.
        if (!(word >> (i % 32) & 1u))
            continue;
        const auto ch = channel_of_slot(i);
        if (!ch)
            continue;
        const int n = ch->channel;
        switch (ch->chan_type) {
        case CHAN_OUTPUT:
            if (n >= 0 && n < ROUTING_OUT_COUNT)
                v.out[static_cast<size_t>(n)] = true;
            break;
        case CHAN_FX:
            if (n >= 0 && n < ROUTING_EFX_COUNT)
                v.efx[static_cast<size_t>(n)] = true;
            break;
        case CHAN_INPUT:
            // The second channel of a fixed pair is shown by the first.
            if (n >= 0 && n < ROUTING_IN_COUNT && !(n > 0 && chan_first_of_pair(CHAN_INPUT, n - 1)))
                v.in[static_cast<size_t>(n)] = true;
            break;
        default:
            break;
        }
    }
    return v;
}

// The word's low four bits move up to the slots starting at CHAN_SLOT_OUTPUT; the remaining bits
// shift down into the high word from bit 0.
void routing_masks_of_aux_link(uint16_t word, uint32_t* mask_lo, uint32_t* mask_hi)
{
    *mask_lo = static_cast<uint32_t>(word & 0xFu) << CHAN_SLOT_OUTPUT;
    *mask_hi = static_cast<uint32_t>(word >> 4);
}
