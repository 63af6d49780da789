/*
 * Builds the factory-reset dialog once and reuses it. factory_reset_open resets it to the
 * question; confirm sends one reset request and starts the mixer_wait and a one-second counter on
 * the core timers. no_answer, the wait's overdue callback, stops the counter and turns the keys
 * into retry and close. All state lives in g_reset, and g_alive follows the dialog, so a destroyed
 * dialog is rebuilt on the next open and reset_dialog() returns null until then.
 */
#include "app/ui/pages/reset_dialog.h"

#include <QHBoxLayout>
#include <QPointer>

#include "app/core/app_core.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

// The widget pointers here are valid only while g_alive is non-null.
reset_dialog_widgets g_reset;
QPointer<setting_dialog> g_alive;

// Stops the counter only when a core exists, but always forgets its id, so timer_running sees no
// counter afterwards.
void stop_counter()
{
    if (app_core* core = ui_core())
        timer_stop(core->timers, g_reset.counter);
    g_reset.counter = TIMER_NONE;
}

// Shows the count before incrementing it: the first call shows 0, the tick one second later shows
// 1, and so on.
void count()
{
    reset_dialog_widgets& w = g_reset;
    w.progress->setText(QString::fromStdString(tr_format("正在恢复出厂设置.\n请稍候...(%u)", w.seconds)));
    ++w.seconds;
}

void show_keys(const char* confirm_text, const char* cancel_text)
{
    reset_dialog_widgets& w = g_reset;
    w.confirm->set_text(lang_lookup(confirm_text));
    w.cancel->set_text(lang_lookup(cancel_text));
    w.confirm->show();
    w.cancel->show();
}

// No answer in time: the reset may or may not have happened. The operator
// chooses to close or to send the request once more.
void no_answer()
{
    reset_dialog_widgets& w = g_reset;
    stop_counter();
    w.progress->hide();
    // Clearing requested lets the same confirm key, now labelled for a retry, send the request
    // again.
    w.requested = false;
    show_keys("重试", "关闭");
}

void confirm()
{
    reset_dialog_widgets& w = g_reset;
    // A second press during a request does nothing; open and no_answer are the only places that
    // clear the flag.
    if (w.requested)
        return;
    w.requested = true;
    w.question->hide();
    w.confirm->hide();
    w.cancel->hide();
    w.progress->setText(QString::fromUtf8(lang_lookup("正在恢复出厂设置.\n请稍候.")));
    w.progress->show();
    app_core* core = ui_core();
    // Without a core the progress text stays up, with no request and no counter.
    if (!core)
        return;
    link_request_factory_reset(core->engine);
    mixer_wait_start(w.wait);
    // Each new request restarts the count at 0, because no_answer and close have stopped the
    // previous counter.
    if (!timer_running(core->timers, w.counter)) {
        w.seconds = 0;
        count();   // the first tick at once: (0)
        w.counter = timer_start_repeating(core->timers, RESET_COUNTER_MS, count);
    }
    // The box's content changed, with question and keys hidden and progress shown, so the children
    // are centred again.
    w.dialog->centre_children();
}

void build()
{
    reset_dialog_widgets& w = g_reset;
    w.dialog = new setting_dialog(ui_screen(), DIM_40);
    g_alive = w.dialog;
    QWidget* box = w.dialog->box();
    w.question = setting_label(box, 24, 0xFFFF, lang_lookup("确认要恢复出厂设置?"));
    w.question->setAlignment(Qt::AlignCenter);
    w.progress = setting_label(box, 24);
    w.progress->setAlignment(Qt::AlignCenter);
    w.progress->setMinimumWidth(420);
    w.dialog->column()->addWidget(w.question);
    w.dialog->column()->addWidget(w.progress);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(24);
    w.confirm = setting_key(box);
    w.confirm->set_scheme(1);
    w.cancel = setting_key(box);
    for (text_btn* b : {w.confirm, w.cancel}) {
        b->setMinimumWidth(160);
        keys->addWidget(b);
    }
    // no_answer is installed as the wait's overdue callback, so it runs when the mixer does not
    // answer in time.
    mixer_wait_build(w.wait, w.dialog);
    w.wait.text = "调音台无应答：无法确认是否已恢复出厂设置.";
    w.wait.on_overdue = no_answer;
    w.dialog->column()->addLayout(keys);
    QObject::connect(w.confirm, &QAbstractButton::clicked, w.dialog, confirm);
    QObject::connect(w.cancel, &QAbstractButton::clicked, w.dialog, factory_reset_close);
    // Escape leaves the dialog at any time, also while its keys are hidden
    // during the count: the reset already went out once and is never repeated.
    escape_action_set(w.dialog, factory_reset_close);
}

}  // namespace

void factory_reset_open()
{
    if (!g_alive)
        build();
    reset_dialog_widgets& w = g_reset;
    w.requested = false;
    w.question->show();
    show_keys("确认", "取消");
    w.progress->hide();
    // Stops a wait left from an earlier opening, so its overdue callback cannot turn the fresh
    // question into the retry state.
    mixer_wait_stop(w.wait);
    w.dialog->open();
}

void factory_reset_close()
{
    stop_counter();
    mixer_wait_stop(g_reset.wait);
    // Close may run before the dialog was ever built or after it was destroyed; then only the
    // timers are stopped.
    if (g_alive)
        g_reset.dialog->hide();
}

reset_dialog_widgets* reset_dialog() { return g_alive ? &g_reset : nullptr; }
