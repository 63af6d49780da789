// RGB565 colours as the interface names them: exact expansion to 8 bits per
// channel (each channel scaled to 0..255 and rounded), and mixing on the
// 5/6-bit channels, the way a 16-bit frame buffer blends.
#pragma once
#include <cstdint>

struct rgb888 {
    uint8_t r, g, b;
};

constexpr rgb888 rgb565_to_888(uint16_t c)
{
    const unsigned r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return {static_cast<uint8_t>((r5 * 255 + 15) / 31), static_cast<uint8_t>((g6 * 255 + 31) / 63),
            static_cast<uint8_t>((b5 * 255 + 15) / 31)};
}

// Colours shared by the helpers.
constexpr uint16_t COLOR_RED = 0xF800;      // failure texts
constexpr uint16_t COLOR_GREEN = 0x07E0;    // success texts
constexpr uint16_t COLOR_YELLOW = 0xFFE0;   // a missing choice
constexpr uint16_t COLOR_WHITE = 0xFFFF;
constexpr uint16_t COLOR_TOAST_BG = 0x2104;
constexpr uint16_t COLOR_MSGBOX_BG = 0x630C;

using color565 = uint16_t;

constexpr uint8_t rgb565_r5(color565 c) { return static_cast<uint8_t>((c >> 11) & 0x1F); }
constexpr uint8_t rgb565_g6(color565 c) { return static_cast<uint8_t>((c >> 5) & 0x3F); }
constexpr uint8_t rgb565_b5(color565 c) { return static_cast<uint8_t>(c & 0x1F); }

constexpr color565 rgb565_make(unsigned r5, unsigned g6, unsigned b5)
{
    return static_cast<color565>(((r5 & 0x1F) << 11) | ((g6 & 0x3F) << 5) | (b5 & 0x1F));
}

// An 0xRRGGBB colour as a 16-bit display stores it (the low bits dropped).
constexpr color565 rgb888_to_565(uint32_t rgb)
{
    return rgb565_make((rgb >> 19) & 0x1F, (rgb >> 10) & 0x3F, (rgb >> 3) & 0x1F);
}

// c1 weighted by mix/255, c2 by the rest, rounded; per 5/6-bit channel.
constexpr color565 rgb565_mix(color565 c1, color565 c2, uint8_t mix)
{
    auto ch = [mix](unsigned a, unsigned b) {
        return (a * mix + b * (255u - mix) + 128u) / 255u;
    };
    return rgb565_make(ch(rgb565_r5(c1), rgb565_r5(c2)), ch(rgb565_g6(c1), rgb565_g6(c2)),
                       ch(rgb565_b5(c1), rgb565_b5(c2)));
}

// The colour moved towards white by lvl/255.
constexpr color565 rgb565_lighten(color565 c, uint8_t lvl) { return rgb565_mix(0xFFFF, c, lvl); }

// The stock material palette entries the interface uses, as stored on a
// 16-bit display.
constexpr color565 PALETTE_GREY = rgb888_to_565(0x9E9E9E);
constexpr color565 PALETTE_GREY_LIGHTEN_2 = rgb888_to_565(0xE0E0E0);
constexpr color565 PALETTE_GREY_DARKEN_4 = rgb888_to_565(0x212121);
constexpr color565 PALETTE_GREEN = rgb888_to_565(0x4CAF50);
constexpr color565 PALETTE_RED = rgb888_to_565(0xF44336);
constexpr color565 PALETTE_PINK = rgb888_to_565(0xE91E63);
constexpr color565 PALETTE_LIGHT_BLUE = rgb888_to_565(0x03A9F4);
constexpr color565 PALETTE_CYAN = rgb888_to_565(0x00BCD4);
constexpr color565 PALETTE_LIGHT_GREEN = rgb888_to_565(0x8BC34A);
