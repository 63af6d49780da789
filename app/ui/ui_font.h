// The interface font at a pixel size. Every helper and page takes its font
// from here, so the font source is chosen in one place.
#pragma once
#include <QFont>

constexpr int UI_FONT_DEFAULT_PX = 16;

QFont ui_font(int px = UI_FONT_DEFAULT_PX);
