// Paths on the resource volume, the channel icon list and the font file.
//
// res_path, res_icon_path and res_font_path write into one shared 256-byte
// buffer: a result is valid until the next call of any of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t RES_PATH_MAX = 256;
constexpr const char* RES_BLANK_ICON = "!blank.png";

// "0:" + rel, e.g. "res/media/png_icon_play.png" -> "0:res/media/png_icon_play.png".
const char* res_path(const char* rel);

// Builds the channel icon list from "0:res/ch_icons" (once, at start-up).
void res_icons_init();
int res_icon_count();
// The path of icon `index`, or of the blank icon when index is outside the list.
const char* res_icon_path(int index);
// The list itself, sorted byte-wise ("!BLANK.PNG" before "01...").
const std::vector<std::string>& res_icons();

// The label of an icon file named A.B_C.png: B (the Chinese name) or, with
// english, C. A is at most 31 bytes, B and C at most 127; a name of any
// other form (no "." or "_", "_" before the first ".", an empty or too long
// part) gives "".
std::string res_icon_label(const std::string& file_name, bool english);

// The first ".ttf" file of "0:font", or null when there is none.
const char* res_font_path();

// A picture compiled into the program: PNG bytes and the size its header gives.
struct res_builtin_image {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int w = 0;
    int h = 0;
};

extern res_builtin_image res_img_logo_small;  // 140 x 36
extern res_builtin_image res_img_logo;        // 160 x 64
extern res_builtin_image res_img_app_icon;    // 116 x 116

// Width and height from a PNG header (IHDR bytes 18-19 and 22-23); false
// when the data is too short or is not a PNG.
bool png_header_size(const uint8_t* data, size_t size, int& w, int& h);
