// RGB565 colours as the interface names them, converted exactly to 8 bits per
// channel (each channel scaled to 0..255 and rounded).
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
