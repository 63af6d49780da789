// The interface font at a pixel size, as a value the helpers can set on
// their widgets: the font cache's font, never of another size.
#pragma once
#include <QFont>

constexpr int UI_FONT_DEFAULT_PX = 16;

QFont ui_font(int px = UI_FONT_DEFAULT_PX);
