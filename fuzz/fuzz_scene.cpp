// libFuzzer target: the scene file reader. Any bytes are read as the text of
// an unscrambled scene file, as an import does before anything reaches the
// transfer buffers or the mixer.
//
// Besides the sanitizers' checks it traps when a refused text changes the
// buffers, when a name or the title read is longer than its limit, or when
// a scene read does not survive being exported and read again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/protocol/scene_json.h"

namespace {

struct buffers {
    uint16_t values[PARAM_COUNT];
    std::string names[CHAN_NAME_COUNT];
    std::string title;
    scene_buffers view() { return {values, names, title}; }
};

void mark(buffers& b)
{
    std::fill(std::begin(b.values), std::end(b.values), uint16_t{0xA5A5});
    for (std::string& n : b.names)
        n = "unchanged";
    b.title = "unchanged";
}

bool same(const buffers& a, const buffers& b)
{
    return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values)) &&
           std::equal(std::begin(a.names), std::end(a.names), std::begin(b.names)) && a.title == b.title;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static buffers got, marked, again;
    mark(got);
    mark(marked);
    const device_identity id;
    const scene_json_check r =
        scene_json_read(std::string_view(reinterpret_cast<const char*>(data), size), id, got.view());
    if (r != scene_json_check::ok) {
        if (!same(got, marked))
            __builtin_trap();
        return 0;
    }
    if (got.title.size() > NAME_MAX_BYTES)
        __builtin_trap();
    for (const std::string& n : got.names)
        if (n.size() > NAME_MAX_BYTES)
            __builtin_trap();
    const std::string exported = scene_json_build(id, 1, got.view());
    if (scene_json_read(exported, id, again.view()) != scene_json_check::ok || !same(got, again))
        __builtin_trap();
    return 0;
}
