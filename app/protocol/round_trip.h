// The link's round trip as the retry step needs it: how long after a request
// leaves the line its answer is back, smoothed over answers. One per link,
// reset when the link changes (a new connection, another transport or mixer).
#pragma once
#include <cstdint>

// Until the first answer the link is taken to be slow: a request on a far
// link is not asked twice before anything is known.
constexpr uint32_t ROUND_TRIP_INITIAL_MS = 250;
// Limits of a sample: a tick's rounding and scheduling below, a link that
// answers later than a second is broken (the link times out after 5.1 s).
constexpr uint32_t ROUND_TRIP_FLOOR_MS = 10;
constexpr uint32_t ROUND_TRIP_CEILING_MS = 1000;

struct round_trip {
    uint32_t smoothed_x8 = ROUND_TRIP_INITIAL_MS * 8;   // eighths of a millisecond
    bool measured = false;
    // The link the estimate belongs to.
    int link_kind = 0;
    uint32_t link_peer = 0;
};

void round_trip_reset(round_trip& r);
// Resets the estimate when the transport kind or its peer differs from the
// link it was measured on.
void round_trip_follow_link(round_trip& r, int kind, uint32_t peer);
// One answer, `ms` after its request left the line: the first answer of a
// link is taken as it is, later ones move the estimate by an eighth.
void round_trip_sample(round_trip& r, int32_t ms);
uint32_t round_trip_ms(const round_trip& r);
// How long after a transmission leaves the line an unanswered item waits
// before it goes out again: twice the round trip.
uint32_t round_trip_resend_gap(const round_trip& r);
