#include "app/protocol/round_trip.h"

#include <algorithm>

void round_trip_reset(round_trip& r)
{
    r.smoothed_x8 = ROUND_TRIP_INITIAL_MS * 8;
    r.measured = false;
}

void round_trip_follow_link(round_trip& r, int kind, uint32_t peer)
{
    if (kind == r.link_kind && peer == r.link_peer)
        return;
    round_trip_reset(r);
    r.link_kind = kind;
    r.link_peer = peer;
}

void round_trip_sample(round_trip& r, int32_t ms)
{
    const int64_t x8 = 8 * std::clamp<int64_t>(ms, ROUND_TRIP_FLOOR_MS, ROUND_TRIP_CEILING_MS);
    if (!r.measured) {
        r.smoothed_x8 = static_cast<uint32_t>(x8);
        r.measured = true;
        return;
    }
    // An eighth of the difference, at least one unit, so the estimate
    // reaches a steady round trip instead of stopping short of it.
    const int64_t diff = x8 - r.smoothed_x8;
    int64_t step = diff / 8;
    if (step == 0 && diff != 0)
        step = diff > 0 ? 1 : -1;
    r.smoothed_x8 = static_cast<uint32_t>(r.smoothed_x8 + step);
}

uint32_t round_trip_ms(const round_trip& r) { return (r.smoothed_x8 + 7) / 8; }

uint32_t round_trip_resend_gap(const round_trip& r) { return 2 * round_trip_ms(r); }
