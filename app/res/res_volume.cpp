/*
 * Keeps one FAT volume and its mounted flag for the whole program. res_open, res_opendir and
 * res_read_file fail while nothing is mounted; otherwise they strip an optional "0:" prefix and
 * hand the rest of the path to the FAT reader.
 */
#include "app/res/res_volume.h"

#include <cstdio>
#include <string>

#include "app/res/res_blob.h"

namespace {

fat_volume g_volume;
bool g_mounted = false;

// Strips the drive prefix; false for another drive.
bool on_drive(std::string_view path, std::string_view& rest)
{
    // "0:font" gives "font", "font" passes unchanged, and "1:font" is refused.
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != RES_DRIVE)
            return false;
        path.remove_prefix(2);
    }
    rest = path;
    return true;
}

}  // namespace

bool res_mount_image(const uint8_t* image, size_t size)
{
    std::string why;
    g_mounted = fat_mount(g_volume, image, size, &why) == 0;
    if (!g_mounted)
        std::printf("resource volume: cannot mount (%s)\n", why.c_str());
    return g_mounted;
}

bool res_mount() { return res_mount_image(res_volume_image(), res_volume_image_size()); }

void res_unmount()
{
    // Clearing the record also drops its pointer to the image.
    g_volume = fat_volume{};
    g_mounted = false;
}

bool res_mounted() { return g_mounted; }

const uint8_t* res_volume_image() { return kt40_res_volume_begin; }

// The zero byte placed after the end symbol is not counted.
size_t res_volume_image_size() { return size_t(kt40_res_volume_end - kt40_res_volume_begin); }

int res_open(std::string_view path, fat_file& f)
{
    std::string_view rest;
    if (!g_mounted || !on_drive(path, rest))
        return -1;
    return fat_open(g_volume, rest, f);
}

int res_opendir(std::string_view path, fat_dir& d)
{
    std::string_view rest;
    if (!g_mounted || !on_drive(path, rest))
        return -1;
    return fat_opendir(g_volume, rest, d);
}

bool res_read_file(std::string_view path, std::vector<uint8_t>& out)
{
    out.clear();
    fat_file f;
    if (res_open(path, f) < 0)
        return false;
    out.resize(f.size);
    // A short count and the -1 of a broken chain both end in failure. A zero-length file reads 0
    // bytes and succeeds.
    if (fat_read(f, out.data(), out.size()) != long(out.size())) {
        out.clear();
        return false;
    }
    return true;
}
