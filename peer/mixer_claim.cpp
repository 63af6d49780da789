/*
 * Keeps the record of which client holds the simulated media player in mixer_media's owner and
 * owner_seen_ms, where an owner below zero means nobody. Reads of the claim ids are answered from
 * that record and the reader's client number. A write to the busy flag can take a free player,
 * renew the holder's time or release it. mixer_claim_drop and mixer_claim_expire release it on
 * disconnect or after MIXER_CLAIM_TIMEOUT_MS without renewal, and mixer_claim_pairs builds the
 * values to send to every client after a change.
 */
#include "peer/mixer_claim.h"

namespace {

// A client's identity words: unique per connection number.
uint16_t identity_word(int client, int i)
{
    const auto c = static_cast<uint32_t>(client);
    switch (i) {
    // Word 0 carries the low 14 bits of the client number with bit 14 set, so it is never zero;
    // client 5 gives 0x4005.
    case 0: return static_cast<uint16_t>(0x4000 | (c & 0x3FFF));
    case 1: return 0x4B54;   // "KT"
    case 2: return 0x3430;   // "40"
    // Word 3 carries the bits above 14, so client 0x4001 gives words 0x4001 and 1, apart from
    // client 1's 0x4001 and 0.
    default: return static_cast<uint16_t>(c >> 14);
    }
}

}  // namespace

bool mixer_claim_id(param_id id) { return id >= PLAYER_ID_OWNER && id <= PLAYER_ID_BUSY; }

uint16_t mixer_claim_value(const mixer_media& m, int client, param_id id)
{
    if (id == PLAYER_ID_BUSY)
        return m.owner >= 0 ? 1 : 0;
    if (id >= PLAYER_ID_SELF && id < PLAYER_ID_SELF + PLAYER_ID_WORDS)
        return identity_word(client, id - PLAYER_ID_SELF);
    if (id >= PLAYER_ID_OWNER && id < PLAYER_ID_OWNER + PLAYER_ID_WORDS) {
        if (m.owner < 0)
            return 0;
        const uint16_t w = identity_word(m.owner, id - PLAYER_ID_OWNER);
        return id == PLAYER_ID_OWNER ? static_cast<uint16_t>(w | PLAYER_OWNER_SET) : w;
    }
    return 0;
}

bool mixer_claim_write(mixer_media& m, int client, param_id id, uint16_t value, uint32_t now)
{
    if (id != PLAYER_ID_BUSY)
        return false;
    if (value != 0) {
        // A holder that writes 1 again only renews its time; the holder is unchanged, so false is
        // returned.
        if (m.owner == client) {
            m.owner_seen_ms = now;
            return false;
        }
        if (m.owner >= 0)
            return false;   // held by another client: refused
        m.owner = client;
        m.owner_seen_ms = now;
        return true;
    }
    // A 0 releases only the caller's own claim; a 0 from any other client is ignored.
    if (m.owner != client)
        return false;
    m.owner = -1;
    return true;
}

bool mixer_claim_drop(mixer_media& m, int client)
{
    if (m.owner != client)
        return false;
    m.owner = -1;
    return true;
}

bool mixer_claim_expire(mixer_media& m, uint32_t now)
{
    // Unsigned subtraction keeps the age right across a wrap of the clock: seen at 0xFFFFF000 with
    // now at 0x400 gives 5120 ms, past the timeout.
    if (m.owner < 0 || now - m.owner_seen_ms < MIXER_CLAIM_TIMEOUT_MS)
        return false;
    m.owner = -1;
    return true;
}

std::vector<std::pair<uint16_t, uint16_t>> mixer_claim_pairs(const mixer_media& m)
{
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    // Owner first: a surface judges the busy flag with the owner already stored.
    for (int i = 0; i < PLAYER_ID_WORDS; ++i) {
        const auto id = static_cast<param_id>(PLAYER_ID_OWNER + i);
        // Client -1 is passed because the owner words and busy flag do not depend on who reads
        // them.
        pairs.emplace_back(id, mixer_claim_value(m, -1, id));
    }
    pairs.emplace_back(PLAYER_ID_BUSY, mixer_claim_value(m, -1, PLAYER_ID_BUSY));
    return pairs;
}
