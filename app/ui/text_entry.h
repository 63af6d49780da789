// Text entry over any widget: the edit box opens over an area, a transparent
// catcher covers the rest of the screen, Enter commits to a callback. One
// entry at a time. The edit icon marks a widget whose text can be typed.
#pragma once
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "app/util/text_entry_rules.h"

class native_edit;

// callback(target, id, flags & 0xFF, user, text)
using edit_commit_fn =
    std::function<void(QWidget* target, uint16_t id, uint16_t flags, void* user, const std::string&)>;
// callback(target, id, flags, user)
using edit_icon_fn = std::function<void(QWidget* target, uint16_t id, uint16_t flags, void* user)>;

// Opens the edit box over `area` (active-screen coordinates; an empty area
// means the target's own) holding `initial`, all of it selected.
void edit_text(edit_commit_fn cb, QRect area, QWidget* target, uint16_t id, uint16_t flags,
               void* user, const std::string& initial);
// What Enter, Escape and a click outside the box do.
void edit_text_commit();
void edit_text_cancel();
bool edit_text_open();
native_edit* edit_text_box();

// Puts the edit icon at the right end of the area, at its top: inside the
// target, or on the active screen when on_screen is set.
void edit_icon_show(edit_icon_fn cb, QRect area, bool on_screen, QWidget* target, uint16_t id,
                    uint16_t flags, void* user);
void edit_icon_hide();
QWidget* edit_icon();

// The area of a widget in active-screen coordinates.
QRect ui_screen_area(const QWidget* w);
