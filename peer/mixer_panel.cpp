/*
 * Encodes and decodes the control-surface frames of the simulated mixer, whose payloads are runs
 * of big-endian 16-bit id/value pairs written by put_pair. mixer_panel_take applies an incoming
 * frame to the panel's light words and fader positions and builds the acknowledgement. The key,
 * fader and encoder builders make outgoing payloads, and the JSON helpers report the stored state.
 */
#include "peer/mixer_panel.h"

#include <algorithm>
#include <cstdlib>

#include "app/protocol/link_frame.h"
#include "app/protocol/panel_surface.h"

namespace {

// Appends the id and then the value, high byte first: id 0x1234 with value 5 gives the bytes 12 34
// 00 05.
void put_pair(std::vector<uint8_t>& v, uint16_t id, uint16_t value)
{
    v.push_back(static_cast<uint8_t>(id >> 8));
    v.push_back(static_cast<uint8_t>(id));
    v.push_back(static_cast<uint8_t>(value >> 8));
    v.push_back(static_cast<uint8_t>(value));
}

constexpr int ENCODER_PAIRS_MAX = 60;

}  // namespace

std::vector<uint8_t> mixer_panel_take(mixer_panel& panel, const uint8_t* payload, size_t len)
{
    std::vector<uint8_t> ack;
    bool lights = false, slots = false;
    // Walks whole 4-byte pairs only; a trailing part of fewer than four bytes is ignored.
    for (size_t k = 0; k + 4 <= len; k += 4) {
        const uint16_t id = be16(payload + k);
        const uint16_t value = be16(payload + k + 2);
        // Ids outside both ranges are dropped and get no pair in the acknowledgement.
        if (id >= PANEL_ID_LIGHTS && id < PANEL_ID_LIGHTS + MIXER_PANEL_LIGHT_WORDS) {
            panel.lights[id - PANEL_ID_LIGHTS] = value;
            put_pair(ack, id, value);
            lights = true;
        } else if (id >= PANEL_ID_SLOT && id < PANEL_ID_SLOT + MIXER_PANEL_SLOTS) {
            // A motor fader can only go as far as its travel.
            uint16_t& pos = panel.positions[id - PANEL_ID_SLOT];
            // The bitwise AND drops high bits rather than clamping, and the acknowledgement echoes
            // the stored position, not the value received.
            pos = value & MIXER_PANEL_POSITION_MAX;
            put_pair(ack, id, pos);
            slots = true;
        }
    }
    // Each counter grows by at most one per frame, however many pairs of its kind the frame
    // carried.
    panel.light_frames += lights;
    panel.slot_frames += slots;
    return ack;
}

std::vector<uint8_t> mixer_panel_key(int key, bool long_press)
{
    std::vector<uint8_t> v;
    // key is masked to its low 15 bits before the long-press flag is ORed in.
    put_pair(v, PANEL_ID_KEY, static_cast<uint16_t>((key & 0x7FFF) | (long_press ? PANEL_LONG_PRESS : 0)));
    return v;
}

std::vector<uint8_t> mixer_panel_fader(mixer_panel& panel, int slot, uint16_t value)
{
    std::vector<uint8_t> v;
    if (slot < 0 || slot >= MIXER_PANEL_SLOTS)
        return v;
    // The stored position changes too, so mixer_panel_faders_json reports the move.
    panel.positions[static_cast<size_t>(slot)] = value & MIXER_PANEL_POSITION_MAX;
    put_pair(v, static_cast<uint16_t>(PANEL_ID_FADER + slot), panel.positions[static_cast<size_t>(slot)]);
    return v;
}

std::vector<uint8_t> mixer_panel_encoder(int index, int steps)
{
    std::vector<uint8_t> v;
    if (index < 0 || index >= MIXER_PANEL_ENCODERS)
        return v;
    // One pair is written per step, with value 1 for a positive turn and 0 for a negative one,
    // capped at 60: steps -75 gives sixty pairs of value 0, and steps 0 gives an empty payload.
    const int n = std::min(std::abs(steps), ENCODER_PAIRS_MAX);
    for (int i = 0; i < n; ++i)
        put_pair(v, static_cast<uint16_t>(PANEL_ID_ENCODER + index), steps > 0 ? 1 : 0);
    return v;
}

bool mixer_panel_light(const mixer_panel& panel, int n)
{
    // Light n is bit n % 16 of word n / 16, so light 35 is bit 3 of word 2.
    return n >= 0 && n < MIXER_PANEL_LIGHTS && (panel.lights[static_cast<size_t>(n / 16)] >> (n % 16) & 1u);
}

// words lists every raw light word, and on lists the numbers of the lights that are lit.
std::string mixer_panel_lights_json(const mixer_panel& panel)
{
    std::string words, on;
    for (size_t w = 0; w < panel.lights.size(); ++w)
        words += (w ? "," : "") + std::to_string(panel.lights[w]);
    for (int n = 0; n < MIXER_PANEL_LIGHTS; ++n)
        if (mixer_panel_light(panel, n))
            on += (on.empty() ? "" : ",") + std::to_string(n);
    return "{\"words\":[" + words + "],\"on\":[" + on + "]}";
}

std::string mixer_panel_faders_json(const mixer_panel& panel)
{
    std::string out = "[";
    for (size_t s = 0; s < panel.positions.size(); ++s)
        out += (s ? "," : "") + std::to_string(panel.positions[s]);
    return out + "]";
}
