// Data carried inside the program: the resource volume image and the three
// pictures compiled in beside it (each a PNG file as it is on disk).
#pragma once

extern "C" {
extern const unsigned char kt40_res_volume_begin[];
extern const unsigned char kt40_res_volume_end[];
extern const unsigned char kt40_res_logo_small_begin[];   // 140 x 36
extern const unsigned char kt40_res_logo_small_end[];
extern const unsigned char kt40_res_logo_begin[];         // 160 x 64
extern const unsigned char kt40_res_logo_end[];
extern const unsigned char kt40_res_app_icon_begin[];     // 116 x 116
extern const unsigned char kt40_res_app_icon_end[];
}
