// The simulator's virtual hardware panel: what the surface last sent it
// (118 key lights in eight words, 51 fader positions, command 99, each
// acknowledged with the values the panel now holds) and the events an
// operator at the control port makes on it (keys, faders, encoders), sent to
// the connected surfaces as command 96.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MIXER_PANEL_LIGHT_WORDS = 8;
constexpr int MIXER_PANEL_LIGHTS = 118;
constexpr int MIXER_PANEL_SLOTS = 51;
constexpr int MIXER_PANEL_ENCODERS = 51;
constexpr uint16_t MIXER_PANEL_POSITION_MAX = 0x3FFF;

struct mixer_panel {
    std::array<uint16_t, MIXER_PANEL_LIGHT_WORDS> lights{};
    std::array<uint16_t, MIXER_PANEL_SLOTS> positions{};
    uint64_t light_frames = 0;   // command 99 frames that carried light words
    uint64_t slot_frames = 0;    // ... and fader positions
};

// A command 99 payload from the surface: stores the light words and fader
// positions it carries (pairs for anything else are ignored) and returns the
// acknowledgement payload: every known pair with the value now held.
std::vector<uint8_t> mixer_panel_take(mixer_panel& panel, const uint8_t* payload, size_t len);

// Command 96 payloads of the operator's events. A key press (long: bit 15
// set); a fader moved to a position (the panel's own fader is there now);
// an encoder turned by `steps` notches (one pair per notch, at most 60).
std::vector<uint8_t> mixer_panel_key(int key, bool long_press);
std::vector<uint8_t> mixer_panel_fader(mixer_panel& panel, int slot, uint16_t value);
std::vector<uint8_t> mixer_panel_encoder(int index, int steps);

bool mixer_panel_light(const mixer_panel& panel, int n);
// {"words":[...],"on":[lit light numbers]} and the 51 positions as a JSON array.
std::string mixer_panel_lights_json(const mixer_panel& panel);
std::string mixer_panel_faders_json(const mixer_panel& panel);
