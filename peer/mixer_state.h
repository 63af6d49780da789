// Everything the simulated mixer remembers: the 2834 values, sixteen scenes
// (values, 64 channel names and a title each), the scene names, the channel
// names and the device texts (name, versions, network settings, password,
// lock). Kept in a JSON file so that a restart loses nothing.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/protocol/param_store.h"

constexpr int MIXER_SCENES = 16;
constexpr int MIXER_CHANNEL_NAMES = 64;
constexpr size_t MIXER_NAME_MAX = 31;   // bytes of a scene, channel or title name
constexpr param_id ID_CURRENT_SCENE = 2196;
constexpr param_id ID_LOCK_STATE = 2506;

struct mixer_scene {
    std::array<uint16_t, PARAM_COUNT> values{};
    std::array<std::string, MIXER_CHANNEL_NAMES> names;
    std::string title;
};

struct mixer_state {
    std::array<uint16_t, PARAM_COUNT> values{};
    std::array<mixer_scene, MIXER_SCENES> scenes;
    std::array<std::string, MIXER_SCENES> scene_names;
    std::array<std::string, MIXER_CHANNEL_NAMES> channel_names;
    // Device texts by key: DEVNAME, FW_VER, FW_BUILD, the network keys, ...
    std::map<std::string, std::string> texts;
    // The password is kept only as a salted hash ("salt:hash", hex).
    std::string password_hash;
};

// Factory state: the surface's own default values in the current state and
// in all sixteen scenes, empty scene and channel names, the device texts'
// factory values, an empty password.
void mixer_state_factory(mixer_state& s, const std::string& name);

// Reads a state file. A missing file returns false with an empty error; a
// damaged one returns false with a message and leaves `s` untouched.
bool mixer_state_load(const std::string& path, mixer_state& s, std::string& error);
// Writes the state file atomically (temporary file and rename).
bool mixer_state_save(const std::string& path, const mixer_state& s, std::string& error);

// Password handling (the mixer judges the password the surface sends).
bool mixer_password_matches(const mixer_state& s, const std::string& password);
void mixer_password_set(mixer_state& s, const std::string& password);
