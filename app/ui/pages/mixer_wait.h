// What a dialog does while it waits for the mixer's answer to something it
// sent (a password change, a lock, a factory reset, a hotspot scan): after
// MIXER_ANSWER_MS without one it says so in a red line of its own and runs
// its on_overdue (which offers the way on: try again, close). The deadline
// runs on the core timers, so tests drive it with their clock.
#pragma once
#include <QLabel>
#include <QPointer>
#include <functional>

#include "app/ui/pages/setting_dialog.h"
#include "app/util/core_timers.h"

constexpr uint32_t MIXER_ANSWER_MS = 5000;

struct mixer_wait {
    QPointer<setting_dialog> dialog;
    QPointer<QLabel> line;            // hidden unless the answer is overdue
    timer_id deadline = TIMER_NONE;
    const char* text = "";            // what the line says, before translation
    std::function<void()> on_overdue;
};

// Adds the (hidden) line to the dialog's column, below what it holds so far.
void mixer_wait_build(mixer_wait& w, setting_dialog* dialog);
// Sent: the deadline starts again and the line hides.
void mixer_wait_start(mixer_wait& w);
// Answered, or the dialog was left: the deadline stops and the line hides.
void mixer_wait_stop(mixer_wait& w);
bool mixer_wait_running(const mixer_wait& w);
// True while the line says that the mixer did not answer.
bool mixer_wait_overdue(const mixer_wait& w);
