// Who holds the simulated mixer's media player. Several surfaces may be
// connected; the one that shows its player page claims it by writing the
// busy flag (2505 = 1) and keeps writing it every second. Every client reads
// its own identity in 2501..2504 and the holder's in 2497..2500 (bit 15 of
// 2497 set while one is recorded), so each can tell whether the player is
// its own. The claim ends when the holder writes 0, disconnects, or stops
// renewing it.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "app/media/player_rules.h"
#include "peer/mixer_media.h"

constexpr uint32_t MIXER_CLAIM_TIMEOUT_MS = 5000;

// True for the ids of the claim (2497 .. 2505).
bool mixer_claim_id(param_id id);
// The value a client reads for one of those ids.
uint16_t mixer_claim_value(const mixer_media& m, int client, param_id id);
// A client's write to one of those ids; true when the holder changed. Only
// the busy flag can be written: the identities are the mixer's.
bool mixer_claim_write(mixer_media& m, int client, param_id id, uint16_t value, uint32_t now);
// A client left; true when it held the player.
bool mixer_claim_drop(mixer_media& m, int client);
// True when the holder has not renewed the claim in time (it is then released).
bool mixer_claim_expire(mixer_media& m, uint32_t now);
// The pairs that tell every client who holds the player: 2497..2500, 2505.
std::vector<std::pair<uint16_t, uint16_t>> mixer_claim_pairs(const mixer_media& m);
