/*
 * Copies one channel's whole block onto others of the same type: each code is read from the source
 * with param_get and written to the target with param_set, and the count says how many targets
 * took the block.
 */
#include "app/catalogue/chan_copy.h"

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"

int chan_copy(param_store& s, int chan_type, int source, std::span<const int> targets)
{
    if (chan_type != CHAN_INPUT && chan_type != CHAN_OUTPUT)
        return 0;
    const chan_block* b = chan_block_of(chan_type);
    if (!chan_valid(chan_type, source))
        return 0;
    int written = 0;
    for (const int t : targets) {
        if (t == source || !chan_valid(chan_type, t))
            continue;
        // The partner is source ^ 1 (12 gives 13, 13 gives 12), and chan_linked reads the pair's
        // one shared mask bit.
        if (chan_type == CHAN_INPUT && t == (source ^ 1) && chan_linked(s, CHAN_INPUT, t))
            continue;
        for (int k = 0; k < b->codes; ++k) {
            const param_code code = b->first_code + k;
            param_set(s, param_id_of(chan_type, t, code), param_get(s, param_id_of(chan_type, source, code)));
        }
        ++written;
    }
    return written;
}
