/*
 * Builds paths on the resource drive, scans the icon and font folders of the mounted volume, and
 * reads picture sizes from PNG headers. res_icons_init fills the built-in picture records from the
 * embedded bytes and builds the sorted icon list that res_icon_count, res_icons and res_icon_path
 * then read. The volume must be mounted before that call, or the list stays empty. Every path
 * result is formatted into the single g_path buffer, and a pointer into it is returned.
 */
#include "app/res/res_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/res/res_blob.h"
#include "app/res/res_volume.h"

res_builtin_image res_img_logo_small;
res_builtin_image res_img_logo;
res_builtin_image res_img_app_icon;

namespace {

char g_path[RES_PATH_MAX];
std::vector<std::string> g_icons;
// Capacity grows by this many names at a time: 0, 8, 16 and so on.
constexpr size_t ICON_LIST_STEP = 8;

// Only s is folded to lower case, so tail must be given in lower case: "01.PNG" matches ".png".
bool ends_with_nocase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[s.size() - n + i]);
        if (c >= 'A' && c <= 'Z')
            c = uint8_t(c + 32);
        if (c != static_cast<unsigned char>(tail[i]))
            return false;
    }
    return true;
}

void fix_size(res_builtin_image& img, const unsigned char* begin, const unsigned char* end)
{
    img.data = begin;
    // The zero byte placed after each _end symbol is outside this count. When the header check
    // fails, w and h keep their earlier values.
    img.size = size_t(end - begin);
    if (!png_header_size(img.data, img.size, img.w, img.h))
        std::printf("resource: built-in image is not a PNG\n");
}

}  // namespace

const char* res_path(const char* rel)
{
    std::snprintf(g_path, sizeof g_path, "%c:%s", RES_DRIVE, rel ? rel : "");
    return g_path;
}

bool png_header_size(const uint8_t* data, size_t size, int& w, int& h)
{
    static constexpr uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach the end of the IHDR height field: 8 of signature, 4 of chunk length, 4 of
    // chunk type, 4 of width and 4 of height.
    if (!data || size < 24 || std::memcmp(data, sig, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    // Only the low two bytes of each big-endian 4-byte field are read.
    w = (data[18] << 8) | data[19];
    h = (data[22] << 8) | data[23];
    return true;
}

void res_icons_init()
{
    fix_size(res_img_logo_small, kt40_res_logo_small_begin, kt40_res_logo_small_end);
    fix_size(res_img_logo, kt40_res_logo_begin, kt40_res_logo_end);
    fix_size(res_img_app_icon, kt40_res_app_icon_begin, kt40_res_app_icon_end);

    // Emptied first, so a second call does not add the names again.
    g_icons.clear();
    g_icons.shrink_to_fit();
    char dir_path[32];
    std::snprintf(dir_path, sizeof dir_path, "%c:res/ch_icons", RES_DRIVE);
    fat_dir dir;
    if (res_opendir(dir_path, dir) < 0) {
        std::printf("resource: no channel icons (%s)\n", dir_path);
        return;
    }
    fat_dirent e;
    // The scan also stops at the first entry with an empty name.
    while (fat_readdir(dir, e) == 1 && !e.name.empty()) {
        if (e.name.size() < 4 || !ends_with_nocase(e.name, ".png"))
            continue;
        if (g_icons.size() == g_icons.capacity())
            g_icons.reserve(g_icons.capacity() + ICON_LIST_STEP);
        g_icons.push_back(e.name);
    }
    // byte-wise: std::string compares as unsigned char, like strcmp
    std::sort(g_icons.begin(), g_icons.end());
}

int res_icon_count() { return int(g_icons.size()); }

const std::vector<std::string>& res_icons() { return g_icons; }

const char* res_icon_path(int index)
{
    const char* name = index >= 0 && index < res_icon_count() ? g_icons[size_t(index)].c_str() : RES_BLANK_ICON;
    std::snprintf(g_path, sizeof g_path, "%c:res/ch_icons/%s", RES_DRIVE, name);
    return g_path;
}

const char* res_font_path()
{
    char dir_text[8];
    std::snprintf(dir_text, sizeof dir_text, "%c:font", RES_DRIVE);
    fat_dir dir;
    if (res_opendir(dir_text, dir) < 0)
        return nullptr;
    fat_dirent e;
    // Entries come in directory order, so the first .ttf met is returned, not the first in sorted
    // order.
    while (fat_readdir(dir, e) == 1) {
        if ((e.attr & FAT_ATTR_DIRECTORY) || e.name.empty())
            continue;
        const size_t dot = e.name.rfind('.');
        if (dot == std::string::npos)
            continue;
        std::string ext = e.name.substr(dot);
        if (ext.size() != 4 || !ends_with_nocase(ext, ".ttf"))
            continue;
        const size_t n = std::strlen(dir_text);
        // dir_text is "0:font", which has no trailing slash, so the result is "0:font/" followed
        // by the name.
        const char* sep = n > 0 && dir_text[n - 1] == '/' ? "" : "/";
        std::snprintf(g_path, sizeof g_path, "%s%s%s", dir_text, sep, e.name.c_str());
        return g_path;
    }
    return nullptr;
}

std::string res_icon_label(const std::string& file_name, bool english)
{
    constexpr size_t A_MAX = 31, PART_MAX = 127;
    // For "07.Gu_Drum.png": dot is 2, us is 5 and last_dot is 10, so A is "07", B is "Gu" (2
    // bytes) and C is "Drum" (4 bytes). With only one ".", us lies past last_dot and the name is
    // refused.
    const size_t dot = file_name.find('.');
    const size_t last_dot = file_name.rfind('.');
    if (dot == std::string::npos)
        return {};
    const size_t us = file_name.find('_', dot + 1);
    // The first "_" must lie between the first and the last ".".
    if (us == std::string::npos || us > last_dot || file_name.find('_') < dot)
        return {};
    const size_t a_len = dot, b_len = us - dot - 1, c_len = last_dot - us - 1;
    if (a_len == 0 || b_len == 0 || c_len == 0 || a_len > A_MAX || b_len > PART_MAX || c_len > PART_MAX)
        return {};
    return english ? file_name.substr(us + 1, c_len) : file_name.substr(dot + 1, b_len);
}
