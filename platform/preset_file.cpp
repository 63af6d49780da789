#include "platform/preset_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

// True when the file is a regular file of exactly the file's size and every
// block equals `block`. (Anything else in its place, a FIFO included, is
// replaced, never waited on.)
bool file_holds(const std::string& path, const uint8_t* block)
{
    std::string got;
    bool more = false;
    if (read_regular_file(path, SCENE_FILE_BYTES, got, &more) != file_read::ok || more ||
        got.size() != SCENE_FILE_BYTES)
        return false;
    for (int b = 0; b < SCENE_FILE_BLOCKS; ++b)
        if (std::memcmp(got.data() + b * SCENE_BLOCK_BYTES, block, SCENE_BLOCK_BYTES) != 0)
            return false;
    return true;
}

}  // namespace

std::string temp_directory()
{
    const char* dir = std::getenv("TMPDIR");
    std::string d = dir && *dir ? dir : "/tmp";
    if (d.back() != '/')
        d += '/';
    return d;
}

bool ensure_scene_file(const char* name, std::string* error)
{
    const std::string path = temp_directory() + name;
    // Called at every start: what a killed earlier run left goes now, even
    // when the file itself needs no write.
    atomic_remove_stale(path);
    std::vector<uint8_t> image(SCENE_FILE_BYTES);
    scene_block_default(image.data());
    if (file_holds(path, image.data()))
        return true;
    for (int b = 1; b < SCENE_FILE_BLOCKS; ++b)
        std::memcpy(image.data() + b * SCENE_BLOCK_BYTES, image.data(), SCENE_BLOCK_BYTES);
    std::string why;
    if (atomic_write_file(path, image.data(), image.size(), &why))
        return true;
    if (error)
        *error = path + ": " + why;
    return false;
}
