// Where the helpers put their objects, and the clock their timing reads.
//   screen: the active screen, the widget the page tree fills;
//   top:    the widget above it (the main window) for toasts, the edit box
//           and the system layer, which stays above everything else.
// Start-up sets them from the main window; tests set their own.
#pragma once
#include <QColor>
#include <QWidget>

#include "app/util/clock.h"
#include "app/util/color565.h"

void ui_init(QWidget* screen, QWidget* top, const tick_clock& clock);

// The running surface's core (store, engine, timers) for the pages that
// read and write parameters; null until start-up sets it (tests set their own).
struct app_core;
void ui_set_core(app_core* app);
app_core* ui_core();
QWidget* ui_screen();
QWidget* ui_top();
uint32_t ui_now_ms();

// Brings a widget of the top layer to the front, below the system layer.
void ui_raise(QWidget* w);
// Puts a widget into the system layer: in front, and kept there by ui_raise.
void ui_add_system(QWidget* w);

// Keeps w the size of its parent, also when the parent is resized later.
void ui_fill_parent(QWidget* w);

inline QColor qcolor565(uint16_t c, int alpha = 255)
{
    const rgb888 x = rgb565_to_888(c);
    return QColor(x.r, x.g, x.b, alpha);
}

// "#rrggbb" for style sheets.
inline QString css565(uint16_t c) { return qcolor565(c).name(); }
