// The factory-reset dialog of the system page: a question, then, once
// confirmed, the reset request to the mixer and a counter of the seconds
// until the mixer confirms the reset, which closes the dialog. The request
// goes out once: when the mixer has not answered within MIXER_ANSWER_MS the
// dialog says so and offers to close or to send it again.
#pragma once
#include <QLabel>

#include "app/ui/pages/mixer_wait.h"
#include "app/ui/pages/setting_dialog.h"
#include "app/ui/pages/setting_look.h"
#include "app/util/core_timers.h"

struct reset_dialog_widgets {
    setting_dialog* dialog = nullptr;
    QLabel* question = nullptr;
    QLabel* progress = nullptr;   // hidden until confirmed
    text_btn* confirm = nullptr;     // "确认", or "重试" once the mixer did not answer
    text_btn* cancel = nullptr;      // "取消", or "关闭" then
    bool requested = false;          // confirmed: one request per opening
    unsigned seconds = 0;
    timer_id counter = TIMER_NONE;   // one tick per second, on the core timers
    mixer_wait wait;
};

// Shows the question and both keys, the progress hidden.
void factory_reset_open();
// Hides the dialog and stops the counter: its cancel, always allowed.
void factory_reset_close();
reset_dialog_widgets* reset_dialog();

constexpr uint32_t RESET_COUNTER_MS = 1000;
