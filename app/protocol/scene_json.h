// A scene as the text of a scene file: the JSON an export builds from the
// transfer buffers, and the checks an import makes, in their order, before
// anything reaches the buffers or the mixer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/protocol/link_options.h"
#include "app/protocol/sync_engine.h"

constexpr size_t SCENE_DATA_GROUP = 8;   // "%04X%04X": id, value
constexpr size_t SCENE_DATA_CHARS = SCENE_DATA_GROUP * PARAM_COUNT;
// "code" and "type" together: anything longer is no scene file of ours.
constexpr size_t SCENE_IDENTITY_MAX = 15;

// What a scene carries, as the transfer buffers hold it.
struct scene_buffers {
    uint16_t (&values)[PARAM_COUNT];
    std::string (&names)[CHAN_NAME_COUNT];
    std::string& title;
};

// The engine's transfer buffers.
scene_buffers scene_buffers_of(sync_engine& e);

// Unformatted JSON: "code", "type", "magic", then "scenes" holding one scene
// object (num, name, text, data, magic).
std::string scene_json_build(const device_identity& id, int num, const scene_buffers& in);

enum class scene_json_check {
    ok,
    not_json,       // the text does not parse
    incomplete,     // "code", "type", "magic" or "scenes" missing
    wrong_device,   // another product id or variant
    bad_identity,   // "code"/"type" not strings, too long, or "magic" wrong
    bad_scene,      // no first scene, a member missing, or "data" fails its "magic"
};

// Checks the text in order; on ok the buffers are cleared and filled from the
// first scene (the title and names cut to 31 bytes, "data" read in groups of
// eight hex digits, ids above 2833 skipped). On any failure the buffers are
// left alone.
scene_json_check scene_json_read(std::string_view text, const device_identity& id, const scene_buffers& out);
