// Fonts of the interface by pixel size, made from the volume's font file.
//
// Fonts are created once per size and kept for the whole run. When the font
// file is missing or unusable a request gets the active screen's default
// font instead and nothing is cached: a later request tries again.
#pragma once
#include <QFont>

class QWidget;

constexpr int FONT_SIZE_MAX = 64;

// The font of `size` pixels (1 ... 64), style 0 normal, 1 bold; otherwise
// the screen's default font (not cached).
const QFont* font_get(int size, int style = 0);

// Registers the font file and fills the named sizes and entry 0 (30 px).
void font_preload();

// The widget whose font is "the screen's default font" (null: the application's).
void font_set_screen(QWidget* screen);
// The fallback handle font_get returns for sizes it cannot serve.
const QFont* font_default();

// Cached handle of a size, null when not created (entry 0 holds 30 px).
const QFont* font_cached(int index);

// Forgets every font and the registration (tests mount other volumes).
void font_cache_reset();

extern const QFont* font_10;
extern const QFont* font_12;
extern const QFont* font_14;
extern const QFont* font_16;
extern const QFont* font_18;
extern const QFont* font_20;
extern const QFont* font_22;
extern const QFont* font_24;
