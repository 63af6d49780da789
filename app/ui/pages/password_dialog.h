// The two dialogs of the mixer's password, opened from the system page: the
// password dialog changes the password; the lock dialog locks the control
// surface, and while the mixer reports the surface locked it covers the
// whole screen with only the password field and the unlock key. The mixer
// judges every password; the surface only collects it, masked.
#pragma once
#include <QLabel>
#include <array>

#include "app/ui/pages/mixer_wait.h"
#include "app/ui/pages/setting_dialog.h"
#include "app/ui/pages/setting_look.h"

enum password_row : int { PWD_CURRENT, PWD_NEW, PWD_CONFIRM, PWD_ROWS };

struct password_dialog_widgets {
    setting_dialog* dialog = nullptr;
    QLabel* title = nullptr;
    std::array<QLabel*, PWD_ROWS> captions{};
    std::array<secret_field*, PWD_ROWS> fields{};
    text_btn* change = nullptr;
    text_btn* cancel = nullptr;
    mixer_wait wait;   // for the answer to a change; "修改密码" sends it again
};

// Clears the three fields and shows the dialog in front.
void password_dialog_open();
// Hides it (showing the system page, and the mixer's success answer, do).
void password_dialog_close();
// The dialog's widgets, created on first use; null before any open.
password_dialog_widgets* password_dialog();

enum class lock_mode_shown { hidden, unlocked, locked };

struct lock_dialog_widgets {
    setting_dialog* dialog = nullptr;
    QLabel* caption = nullptr;
    secret_field* field = nullptr;
    text_btn* lock_key = nullptr;   // "锁定" or "解锁"
    text_btn* cancel = nullptr;     // shown only while unlocked
    lock_mode_shown mode = lock_mode_shown::hidden;
    mixer_wait wait;                // for the answer to a lock or unlock request
};

// Unlocked mode (the system page's "锁定" key) or locked mode (the mixer
// reports the lock): clears the password and shows the cover in front.
void lock_dialog_open(bool locked);
// The mixer reported a change of the lock state (id 2506; non-zero locked).
void lock_state_changed(bool locked);
lock_dialog_widgets* lock_dialog();
// The lock dialog's "取消": leaves the unlocked dialog. The locked cover has
// no way out but the mixer's word, so there it does nothing.
void lock_dialog_cancel();
// The mixer answered a command text (its "CMD"): a password change or a lock
// request is no longer waited for.
void password_dialogs_answered(const std::string& cmd);
