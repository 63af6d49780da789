// Writes one of the surface's files with the surface's own code, again and
// again until it is killed: the crash-safety test kills it at random moments.
//
//   kt40_write_victim KIND PATH MODE
//   KIND: scene | playlist | ini | preset     MODE: a | b (write once) | loop
//
// Each kind has two versions, a and b, of different sizes; "loop" writes
// them in turn. For "preset" PATH is the temporary folder and version a is a
// zero-filled file of the right size that the default scene file replaces.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/media/playlist.h"
#include "app/protocol/scene_block.h"
#include "app/protocol/scene_json.h"
#include "platform/atomic_file.h"
#include "platform/ini.h"
#include "platform/playlist_file.h"
#include "platform/preset_file.h"
#include "platform/scene_file.h"

namespace {

bool write_scene(const std::string& path, bool b)
{
    static uint16_t values[PARAM_COUNT];
    static std::string names[CHAN_NAME_COUNT];
    static std::string title;
    for (uint32_t i = 0; i < PARAM_COUNT; ++i)
        values[i] = static_cast<uint16_t>(b ? i * 7 : 0);
    for (int i = 0; i < CHAN_NAME_COUNT; ++i)
        names[i] = b ? "Channel " + std::to_string(i + 1) : "";
    title = b ? "Evening show" : "Soundcheck";
    const std::string text = scene_json_build(device_identity{}, 1, scene_buffers{values, names, title});
    return scene_file_write(path, text, scene_key_builtin(), nullptr);
}

bool write_playlist(const std::string& path, bool b)
{
    playlist list;
    const int files = b ? 3000 : 1000;
    for (int i = 0; i < files; ++i)
        playlist_add_item(list, i < files / 2 ? "ROOT" : "Live recordings", static_cast<uint32_t>(i),
                          ("take " + std::to_string(i) + ".mp3").c_str(), i == 0 || i == files / 2);
    return playlist_save(path, list, [](const char*) {});
}

bool write_ini(const std::string& path, bool b)
{
    return ini_write(path, SETTINGS_SECTION, "LANG", b ? "en" : "zh-cn");
}

bool write_preset(const std::string& dir, bool b)
{
    if (b)
        return ensure_scene_file(DEFAULT_SCENE_FILE);
    const std::vector<uint8_t> zeros(SCENE_FILE_BYTES, 0);
    return atomic_write_file(dir + "/" + DEFAULT_SCENE_FILE, zeros.data(), zeros.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string kind = argv[1], path = argv[2], mode = argv[3];
    bool (*write)(const std::string&, bool) = kind == "scene"      ? write_scene
                                              : kind == "playlist" ? write_playlist
                                              : kind == "ini"      ? write_ini
                                              : kind == "preset"   ? write_preset
                                                                   : nullptr;
    if (!write)
        return 2;
    if (kind == "preset")
        setenv("TMPDIR", path.c_str(), 1);
    if (mode == "a" || mode == "b")
        return write(path, mode == "b") ? 0 : 1;
    // Tells the test that writing starts now (the program's start-up, slow on
    // a busy machine, is no time to kill it in).
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    for (bool b = true;; b = !b)
        if (!write(path, b))
            return 1;
}
