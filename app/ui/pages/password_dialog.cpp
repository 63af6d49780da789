/*
 * Builds the password and lock dialogs on first open, keeps their widgets in two file-level
 * records, and uses a QPointer for each dialog so that a dialog Qt has destroyed is rebuilt rather
 * than touched. Entered passwords pass take_password's rules before they reach a secret_field. The
 * change and lock keys send a command text through the core's link and start a mixer_wait, which
 * password_dialogs_answered stops when the mixer answers. The lock cover follows the mixer:
 * lock_state_changed shows it or hides it, and after an unlock it announces again every parameter
 * that is not a meter.
 */
#include "app/ui/pages/password_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

#include "app/core/app_core.h"
#include "app/protocol/password_texts.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

// How long each rule notice stays on screen, passed to toast as its duration.
constexpr uint32_t RULE_NOTICE_MS = 3000;
// Darker than a dialog: the locked surface shows nothing usable beneath.
constexpr int LOCK_COVER_ALPHA = 230;
// One caption per password_row, in PWD_CURRENT, PWD_NEW, PWD_CONFIRM order; the array bound ties
// the count to PWD_ROWS.
constexpr const char* ROW_CAPTIONS[PWD_ROWS] = {"当前密码:", "新密码:", "确认密码:"};
// Not in the translation table: both languages in one text.
constexpr const char* LINE_BREAK_NOTICE = "密码不能包含换行符.\nThe password cannot contain line breaks.";

// The widget records outlive their dialogs. g_pwd_alive and g_lock_alive turn null when Qt deletes
// a dialog, and the open functions test that before rebuilding.
password_dialog_widgets g_pwd;
lock_dialog_widgets g_lock;
QPointer<setting_dialog> g_pwd_alive;
QPointer<setting_dialog> g_lock_alive;

// Looks the rule text up in the translation table before showing it in red; LINE_BREAK_NOTICE
// bypasses this because it holds both languages already.
void rule_notice(const char* text) { toast(lang_lookup(text), COLOR_RED, RULE_NOTICE_MS, nullptr, true); }

// The password rules: a refused text leaves the field as it was.
bool take_password(secret_field* field, const std::string& text, bool space_allowed)
{
    // Only has_space depends on the caller: the lock field passes space_allowed and falls through
    // to accept it, while the password dialog refuses it.
    switch (password_entry_check(text)) {
    case password_check::too_long:
        rule_notice("密码不能大于8个字符.");
        return false;
    case password_check::has_space:
        if (space_allowed)
            break;
        rule_notice("密码不能包含空格.");
        return false;
    case password_check::bad_character:
        toast(LINE_BREAK_NOTICE, COLOR_RED, RULE_NOTICE_MS, nullptr, true);
        return false;
    case password_check::ok:
        break;
    }
    // Reached only for ok, or for has_space when spaces are allowed.
    field->set_secret(text);
    return true;
}

// A tapped password field: masked entry from an empty text; empty is accepted.
void enter_password(secret_field* field, bool space_allowed)
{
    // Entry starts from an empty text, not the current secret, so each tap re-enters the whole
    // password. The callback recovers its field by casting the edited widget and ignores any other
    // target. take_password's result is dropped because a refusal just leaves the old secret.
    edit_text(
        [space_allowed](QWidget* target, uint16_t, uint16_t, void*, const std::string& text) {
            if (auto* f = dynamic_cast<secret_field*>(target))
                take_password(f, text, space_allowed);
        },
        {}, field, 0, EDIT_ALLOW_EMPTY | EDIT_MASKED, nullptr, "");
}

void send_command(const std::string& text)
{
    // Without a running core nothing is sent.
    if (app_core* core = ui_core())
        link_send_command_text(core->engine, text);
}

QLabel* caption(QWidget* parent, const char* text)
{
    // Right-aligned so the captions line up against the field column.
    QLabel* l = setting_label(parent, 20, SETTING_CAPTION, lang_lookup(text));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

text_btn* key(QWidget* parent, const char* text)
{
    // Each key's caption is translated once here; the lock key's caption is set again on every
    // open.
    text_btn* b = setting_key(parent);
    b->setMinimumWidth(160);
    b->set_text(lang_lookup(text));
    return b;
}

void change_password()
{
    const password_dialog_widgets& w = g_pwd;
    // Only the new and confirm entries are compared here; the current password is left to the
    // mixer.
    if (w.fields[PWD_NEW]->secret() != w.fields[PWD_CONFIRM]->secret()) {
        rule_notice("两次输入的密码不一致. 请重试.");
        return;
    }
    // The dialog stays open: the mixer's answer closes it on success.
    send_command(password_change_text(w.fields[PWD_CURRENT]->secret(), w.fields[PWD_NEW]->secret()));
    // The wait starts after the send, and a second press sends again and restarts it.
    mixer_wait_start(g_pwd.wait);
}

void build_password_dialog()
{
    password_dialog_widgets& w = g_pwd;
    // Parented to the screen widget, so Qt owns and may delete it; g_pwd_alive records it to
    // notice that.
    w.dialog = new setting_dialog(ui_screen(), DIM_40);
    g_pwd_alive = w.dialog;
    QWidget* box = w.dialog->box();
    w.title = setting_label(box, 24);
    w.title->setAlignment(Qt::AlignCenter);
    w.dialog->column()->addWidget(w.title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Row i holds caption i in column 0 and field i in column 1; none of these fields accepts a
    // space.
    for (int i = 0; i < PWD_ROWS; ++i) {
        w.captions[static_cast<size_t>(i)] = caption(box, ROW_CAPTIONS[i]);
        w.fields[static_cast<size_t>(i)] = new secret_field(box);
        grid->addWidget(w.captions[static_cast<size_t>(i)], i, 0);
        grid->addWidget(w.fields[static_cast<size_t>(i)], i, 1);
        secret_field* f = w.fields[static_cast<size_t>(i)];
        // The field itself is the connection's context, so the connection ends with the field.
        QObject::connect(f, &tap_label::clicked, f, [f] { enter_password(f, false); });
    }
    w.dialog->column()->addLayout(grid);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(24);
    w.change = key(box, "修改密码");
    w.cancel = key(box, "取消");
    keys->addStretch(1);
    keys->addWidget(w.change);
    keys->addWidget(w.cancel);
    keys->addStretch(1);
    mixer_wait_build(w.wait, w.dialog);
    // The change may have been made with its answer lost.
    w.wait.text = "调音台无应答：无法确认密码是否已修改.";
    w.dialog->column()->addLayout(keys);
    // Both key connections use the dialog as context and end with it.
    QObject::connect(w.change, &QAbstractButton::clicked, w.dialog, change_password);
    QObject::connect(w.cancel, &QAbstractButton::clicked, w.dialog, password_dialog_close);
    // Escape presses the cancel key.
    escape_button_set(w.dialog, w.cancel);
}

// ---------------------------------------------------------------------------
// Lock dialog

void send_lock_request()
{
    // After the command is sent, the lock parameter ID_DEVICE_LOCK is requested, and then the wait
    // starts.
    lock_dialog_widgets& w = g_lock;
    // Locked, the key asks to unlock; only the mixer's report ends the lock.
    send_command(lock_command_text(w.field->secret(), w.mode != lock_mode_shown::locked));
    if (app_core* core = ui_core())
        param_request(core->store, ID_DEVICE_LOCK);
    mixer_wait_start(w.wait);
}

// The flag lives in the core, not here; without a core nothing is recorded.
void set_screen_locked(bool on)
{
    if (app_core* core = ui_core())
        core->screen_locked = on;
}

// Callable in any mode: it always stops the wait, hides the dialog only if it still exists, and
// ends in hidden mode with the screen unlocked.
void hide_lock_dialog()
{
    lock_dialog_widgets& w = g_lock;
    // While the cover is up, an open entry can only be its password field.
    if (w.mode != lock_mode_shown::hidden)
        edit_text_cancel();
    mixer_wait_stop(w.wait);
    // w.dialog is used only while g_lock_alive shows the dialog still exists.
    if (g_lock_alive)
        w.dialog->hide();
    w.mode = lock_mode_shown::hidden;
    set_screen_locked(false);
}

void build_lock_dialog()
{
    lock_dialog_widgets& w = g_lock;
    // Dimmed with LOCK_COVER_ALPHA instead of the password dialog's DIM_40.
    w.dialog = new setting_dialog(ui_screen(), LOCK_COVER_ALPHA);
    g_lock_alive = w.dialog;
    QWidget* box = w.dialog->box();
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    w.caption = caption(box, "密码:");
    w.field = new secret_field(box);
    row->addWidget(w.caption);
    row->addWidget(w.field);
    w.dialog->column()->addLayout(row);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(24);
    w.lock_key = key(box, "锁定");
    w.cancel = key(box, "取消");
    keys->addStretch(1);
    keys->addWidget(w.lock_key);
    keys->addWidget(w.cancel);
    keys->addStretch(1);
    mixer_wait_build(w.wait, w.dialog);
    w.wait.text = "调音台无应答. 请重试.";
    w.dialog->column()->addLayout(keys);
    // The lock dialog has no length rule of its own: the password rules'
    // 8 bytes bound its buffer; a space is the mixer's to judge.
    QObject::connect(w.field, &tap_label::clicked, w.field, [] { enter_password(g_lock.field, true); });
    QObject::connect(w.lock_key, &QAbstractButton::clicked, w.dialog, send_lock_request);
    QObject::connect(w.cancel, &QAbstractButton::clicked, w.dialog, lock_dialog_cancel);
    escape_button_set(w.dialog, w.cancel);   // locked, the key is hidden: Escape does nothing
}

// Every value the pages show, announced again to the visible pages.
void refresh_page_display()
{
    // Every id below PARAM_COUNT except meters is notified; without a core nothing happens.
    app_core* core = ui_core();
    if (!core)
        return;
    for (uint32_t id = 0; id < PARAM_COUNT; ++id)
        if (!param_is_meter(id))
            param_notify(core->store, static_cast<param_id>(id));
}

}  // namespace

// Builds the dialog on first use or after it was destroyed. Each open sets the translated title,
// empties all three fields and stops a wait left from an unanswered change.
void password_dialog_open()
{
    if (!g_pwd_alive)
        build_password_dialog();
    password_dialog_widgets& w = g_pwd;
    w.title->setText(QString::fromUtf8(lang_lookup("修改密码")));
    for (secret_field* f : w.fields)
        f->set_secret("");
    mixer_wait_stop(w.wait);
    w.dialog->open();
}

void password_dialog_close()
{
    // The wait is stopped even when the dialog no longer exists.
    mixer_wait_stop(g_pwd.wait);
    if (g_pwd_alive)
        g_pwd.dialog->hide();
}

// Null until the first open, and again once Qt has deleted the dialog.
password_dialog_widgets* password_dialog() { return g_pwd_alive ? &g_pwd : nullptr; }

// Each open clears the field, sets the mode, hides cancel while locked and sets the key to the
// unlock or lock caption.
void lock_dialog_open(bool locked)
{
    if (!g_lock_alive)
        build_lock_dialog();
    lock_dialog_widgets& w = g_lock;
    w.field->set_secret("");
    w.mode = locked ? lock_mode_shown::locked : lock_mode_shown::unlocked;
    w.cancel->setVisible(!locked);
    w.lock_key->set_text(lang_lookup(locked ? "解锁" : "锁定"));
    mixer_wait_stop(w.wait);
    // Only locked mode marks the core's screen as locked; unlocked mode leaves the flag as it was.
    if (locked) {
        set_screen_locked(true);
        // An entry open beneath the cover would still take keys.
        edit_text_cancel();
    }
    w.dialog->open();
}

// A lock report reopens the dialog in locked mode even if it is already up in unlocked mode. An
// unlock report hides it, calls the home page's panel-light hook only if one is set, and then
// refreshes every page value.
void lock_state_changed(bool locked)
{
    if (locked) {
        lock_dialog_open(true);
        return;
    }
    hide_lock_dialog();
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
    refresh_page_display();
}

lock_dialog_widgets* lock_dialog() { return g_lock_alive ? &g_lock : nullptr; }

// Only unlocked mode leaves; in hidden and locked mode the key does nothing.
void lock_dialog_cancel()
{
    if (g_lock.mode == lock_mode_shown::unlocked)
        hide_lock_dialog();
}

// The command names must match exactly, and any other name is ignored; an answer stops only the
// matching wait.
void password_dialogs_answered(const std::string& cmd)
{
    if (cmd == "CHGPWD")
        mixer_wait_stop(g_pwd.wait);
    else if (cmd == "CHGLOCK")
        mixer_wait_stop(g_lock.wait);
}
