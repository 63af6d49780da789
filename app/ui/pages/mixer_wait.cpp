/*
 * Runs one dialog's answer deadline on the core timers. Build adds a hidden red line. Start
 * restarts the deadline, and stop cancels it and hides the line. When the deadline runs out,
 * overdue puts the translated text in the line, shows it, runs on_overdue and recentres the
 * dialog. The timer lambda captures w by reference, so w must outlive the deadline or be stopped
 * first.
 */
#include "app/ui/pages/mixer_wait.h"

#include "app/core/app_core.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

constexpr int LINE_PX = 20;
constexpr int LINE_MIN_W = 420;

void overdue(mixer_wait& w)
{
    // Cleared first, so mixer_wait_running turns false once the deadline has fired and a later
    // stop has no spent id left to stop.
    w.deadline = TIMER_NONE;
    if (!w.line)
        return;
    w.line->setText(QString::fromUtf8(lang_lookup(w.text)));
    w.line->show();
    if (w.on_overdue)
        w.on_overdue();
    if (w.dialog)
        w.dialog->centre_children();
}

}  // namespace

void mixer_wait_build(mixer_wait& w, setting_dialog* dialog)
{
    // A deadline of an earlier dialog (and core) is no timer of this one.
    w.deadline = TIMER_NONE;
    w.dialog = dialog;
    w.line = setting_label(dialog->box(), LINE_PX, COLOR_RED);
    w.line->setAlignment(Qt::AlignCenter);
    w.line->setWordWrap(true);
    w.line->setMinimumWidth(LINE_MIN_W);
    w.line->hide();
    dialog->column()->addWidget(w.line);
}

void mixer_wait_start(mixer_wait& w)
{
    // Stopping first means a second start never leaves two deadlines running, and it also hides a
    // line left from the last overdue.
    mixer_wait_stop(w);
    if (app_core* core = ui_core())
        w.deadline = timer_start(core->timers, MIXER_ANSWER_MS, [&w] { overdue(w); });
}

void mixer_wait_stop(mixer_wait& w)
{
    if (app_core* core = ui_core())
        timer_stop(core->timers, w.deadline);
    w.deadline = TIMER_NONE;
    if (w.line)
        w.line->hide();
}

bool mixer_wait_running(const mixer_wait& w)
{
    const app_core* core = ui_core();
    return core && timer_running(core->timers, w.deadline);
}

bool mixer_wait_overdue(const mixer_wait& w) { return w.line && !w.line->isHidden(); }
