#include "platform/preset_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/atomic_file.h"

namespace {

// True when the file exists, has exactly the file's size and every block
// equals `block`.
bool file_holds(const std::string& path, const uint8_t* block)
{
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f || f.tellg() != static_cast<std::streamoff>(SCENE_FILE_BYTES))
        return false;
    f.seekg(0);
    std::vector<uint8_t> got(SCENE_BLOCK_BYTES);
    for (int b = 0; b < SCENE_FILE_BLOCKS; ++b) {
        if (!f.read(reinterpret_cast<char*>(got.data()), static_cast<std::streamsize>(got.size())))
            return false;
        if (std::memcmp(got.data(), block, SCENE_BLOCK_BYTES) != 0)
            return false;
    }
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
