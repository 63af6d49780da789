/*
 * Lists the DCA page's member keys once and maps each key onto DCA membership bits in the store.
 * Checking reads the key's own slot; setting may also touch a fixed partner's slot.
 */
#include "app/catalogue/dca_members.h"

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"

namespace {

std::vector<chan_ref> build_keys()
{
    std::vector<chan_ref> keys;
    for (int type : {CHAN_INPUT, CHAN_OUTPUT, CHAN_FX})
        for (int l = 0; l < LAYER_COUNT; ++l)
            for (const layer_entry& e : layer_of(l).entries) {
                if (e.chan_type != type)
                    continue;
                // Main left and right are skipped; every other output, input and effect return
                // found in a layer gets a key.
                if (type == CHAN_OUTPUT && (e.channel == OUTPUT_MAIN_LEFT || e.channel == OUTPUT_MAIN_RIGHT))
                    continue;
                keys.push_back({e.chan_type, e.channel});
            }
    return keys;
}

}  // namespace

const std::vector<chan_ref>& dca_member_keys()
{
    // Built on the first call and kept for the life of the process.
    static const std::vector<chan_ref> keys = build_keys();
    return keys;
}

void dca_type_lock::add(int chan_type)
{
    switch (chan_type) {
    case CHAN_INPUT: input = true; break;
    case CHAN_OUTPUT: output = true; break;
    case CHAN_FX: fx = true; break;
    default: break;
    }
}

bool dca_type_lock::open(int chan_type) const
{
    // With no type checked, every type is open; once one is checked, a type outside the three is
    // never open.
    if (!any())
        return true;
    switch (chan_type) {
    case CHAN_INPUT: return input;
    case CHAN_OUTPUT: return output;
    case CHAN_FX: return fx;
    default: return false;
    }
}

bool dca_key_checked(const param_store& s, int d, chan_ref key)
{
    return dca_has_member(s, d, chan_slot_of(key.chan_type, key.channel));
}

void dca_key_set(param_store& s, int d, chan_ref key, bool on)
{
    dca_set_member(s, d, chan_slot_of(key.chan_type, key.channel), on);
    // dca_set_member may also add a linked partner's slot, and this second call covers the fixed
    // partner, so both channels of the pair end in the same state.
    if (chan_first_of_pair(key.chan_type, key.channel))
        dca_set_member(s, d, chan_slot_of(key.chan_type, key.channel + 1), on);
}

bool dca_key_toggle(param_store& s, int d, chan_ref key)
{
    // The new state comes from the key's own slot only, and is then written to the partner too.
    const bool on = !dca_key_checked(s, d, key);
    dca_key_set(s, d, key, on);
    return on;
}
