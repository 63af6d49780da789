// libFuzzer target: the play list reader. Any bytes are read as the file's
// text. Besides the sanitizers' checks it traps when a name read is longer
// than its limit, or when the list read does not survive being written and
// read again unchanged (what the reader accepts, the writer reproduces).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/media/playlist.h"

namespace {

bool same(const playlist& a, const playlist& b)
{
    if (a.folders.size() != b.folders.size())
        return false;
    for (size_t f = 0; f < a.folders.size(); ++f) {
        const playlist_folder& x = a.folders[f];
        const playlist_folder& y = b.folders[f];
        if (x.name != y.name || x.files.size() != y.files.size())
            return false;
        for (size_t k = 0; k < x.files.size(); ++k)
            if (x.files[k].id != y.files[k].id || x.files[k].name != y.files[k].name)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    playlist list;
    const playlist_read r = playlist_parse(std::string_view(reinterpret_cast<const char*>(data), size), list);
    if (!r.ok && (!list.folders.empty() || r.problem.empty()))
        __builtin_trap();
    for (const playlist_folder& f : list.folders) {
        if (f.name.size() > PLAYLIST_FOLDER_NAME_MAX)
            __builtin_trap();
        for (const playlist_entry& file : f.files)
            if (file.name.size() > PLAYLIST_FILE_NAME_MAX)
                __builtin_trap();
    }
    if (!r.ok)
        return 0;
    playlist again;
    const playlist_read r2 = playlist_parse(playlist_print(list), again);
    if (!r2.ok || r2.skipped != 0 || !same(list, again))
        __builtin_trap();
    return 0;
}
