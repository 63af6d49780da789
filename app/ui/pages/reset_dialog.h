// The factory-reset dialog of the system page: a question, then, once
// confirmed, the reset request to the mixer and a counter of the seconds
// until the mixer confirms the reset, which closes the dialog. There is no
// time-out; after the confirmation only the mixer's answer or showing the
// system page again closes it.
#pragma once
#include <QLabel>

#include "app/ui/pages/setting_dialog.h"
#include "app/ui/pages/setting_look.h"
#include "app/util/core_timers.h"

struct reset_dialog_widgets {
    setting_dialog* dialog = nullptr;
    QLabel* question = nullptr;
    QLabel* progress = nullptr;   // hidden until confirmed
    text_btn* confirm = nullptr;
    text_btn* cancel = nullptr;
    bool requested = false;          // confirmed: one request per opening
    unsigned seconds = 0;
    timer_id counter = TIMER_NONE;   // one tick per second, on the core timers
};

// Shows the question and both keys, the progress hidden.
void factory_reset_open();
// Hides the dialog and stops the counter.
void factory_reset_close();
reset_dialog_widgets* reset_dialog();

constexpr uint32_t RESET_COUNTER_MS = 1000;
