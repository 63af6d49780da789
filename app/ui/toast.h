// A transient notice centred on the screen: one shared label, replaced by the
// next notice, hidden by a 100 ms check once its duration has passed.
#pragma once
#include <QFont>
#include <QString>
#include <cstdint>

#include "app/util/color565.h"

constexpr int TOAST_CHECK_MS = 100;

// Durations used by the device link's notices.
constexpr uint32_t TOAST_PASSWORD_MS = 1500;
constexpr uint32_t TOAST_FACTORY_RESET_MS = 5000;

// Shows `text` in colour `color` (RGB565) for `duration_ms`. A modal toast
// swallows pointer input while shown; otherwise input passes through it.
void toast(const char* text, uint16_t color, uint32_t duration_ms, const QFont* font = nullptr,
           bool modal = false);
void toast_hide();

// The check timer's work: hides the toast once its duration has passed.
// Public so that tests can drive it with a manual clock.
void toast_check();
bool toast_visible();
QString toast_text();
