/*
 * Keeps one headphone-volume popup under the page root, held in a QPointer so a deleted popup
 * reads as null, and times its hiding with one repeating 100 ms core timer. show_popup either
 * marks the popup as held, showing its step and close buttons and stopping the timer, or resets
 * the tick count and starts the timer if none runs. Each tick rewrites the text; after 20 ticks it
 * stops the timer and hides the popup. The step buttons change the volume in the store and rewrite
 * the text at once, and close drops the hold and the timer.
 */
#include "app/ui/pages/headphone_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/font_cache.h"
#include "app/ui/page_manager.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/close_btn.h"
#include "app/util/translate.h"

namespace {

constexpr color565 BOX_BG = 0x2104;
constexpr color565 TEXT_ORANGE = rgb888_to_565(0xFF9800);   // palette orange
constexpr int PAD = 16;
constexpr int RADIUS = 12;
constexpr uint32_t TICK_MS = 100;
constexpr int TICKS_SHOWN = 20;   // two seconds after the last report
constexpr int STEP_BTN_W = 64, STEP_BTN_H = 48;

// Null until ensure_popup creates the popup, and null again once Qt deletes it with its parent.
QPointer<headphone_popup> g_popup;
// Handle of the repeating tick timer; TIMER_NONE while none runs.
timer_id g_timer = TIMER_NONE;

void stop_timer()
{
    if (app_core* core = ui_core())
        timer_stop(core->timers, g_timer);
    // Cleared even when there is no core, so the next show starts a fresh timer.
    g_timer = TIMER_NONE;
}

void refresh_text()
{
    app_core* core = ui_core();
    if (!g_popup || !core)
        return;
    const std::string value = param_text(param_values(core->store.values), ID_HEADPHONE_VOLUME);
    g_popup->label->setText(QString::fromStdString(tr_format("耳机音量: %s", value.c_str())));
    // The label's width follows the value text, so the box is resized and recentred in its parent
    // on every rewrite.
    g_popup->adjustSize();
    if (QWidget* p = g_popup->parentWidget())
        g_popup->move((p->width() - g_popup->width()) / 2, (p->height() - g_popup->height()) / 2);
}

void tick()
{
    // The popup is gone: the timer has nothing left to do and stops itself.
    if (!g_popup) {
        stop_timer();
        return;
    }
    refresh_text();
    // ticks counts from the last show_popup call, so each new report restarts the two seconds: at
    // 100 ms per tick, the 20th tick hides the popup.
    if (++g_popup->ticks >= TICKS_SHOWN) {
        stop_timer();
        g_popup->hide();
    }
}

void step(int direction)
{
    app_core* core = ui_core();
    if (!core)
        return;
    param_step(core->store, ID_HEADPHONE_VOLUME, direction, 0);
    refresh_text();
}

headphone_popup* ensure_popup()
{
    if (!g_popup && page_root()) {
        g_popup = new headphone_popup(page_root());
        g_timer = TIMER_NONE;   // a timer of an earlier root is gone with its core
    }
    return g_popup;
}

void show_popup(bool held)
{
    headphone_popup* p = ensure_popup();
    if (!p)
        return;
    // hold is set only here and cleared only by headphone_popup_close, so a mixer report arriving
    // while held keeps the buttons shown and starts no timer.
    if (held)
        p->hold = true;
    p->minus->setVisible(p->hold);
    p->plus->setVisible(p->hold);
    p->close->setVisible(p->hold);
    p->show();
    refresh_text();
    p->raise();
    if (p->hold) {
        stop_timer();
        return;
    }
    // Reset before the timer check: an already running timer keeps going and the count restarts,
    // which stretches the showing.
    p->ticks = 0;
    if (g_timer == TIMER_NONE && ui_core())
        g_timer = timer_start_repeating(ui_core()->timers, TICK_MS, tick);
}

}  // namespace

headphone_popup::headphone_popup(QWidget* parent) : QFrame(parent)
{
    setObjectName("headphone_popup");
    setStyleSheet(QStringLiteral("#headphone_popup { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(css565(BOX_BG), css565(0x630C))
                      .arg(RADIUS));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(PAD, PAD, PAD, PAD);
    v->setSpacing(12);
    label = new QLabel(this);
    if (const QFont* f = font_get(16))
        label->setFont(*f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css565(TEXT_ORANGE)));
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    minus = text_btn_create(this);
    text_btn_set_text(minus, "-");
    plus = text_btn_create(this);
    text_btn_set_text(plus, "+");
    for (text_btn* b : {minus, plus})
        b->setFixedSize(STEP_BTN_W, STEP_BTN_H);
    close = new close_btn(this);
    escape_button_set(this, close);   // only while it holds (the key is shown)
    row->addWidget(minus);
    row->addWidget(plus);
    row->addStretch(1);
    row->addWidget(close);
    v->addLayout(row);
    connect(minus, &QAbstractButton::clicked, this, [] { step(-1); });
    connect(plus, &QAbstractButton::clicked, this, [] { step(+1); });
    // Close goes through headphone_popup_close, so the hold is dropped and the next report hides
    // on the timer again.
    connect(close, &QAbstractButton::clicked, this, [] { headphone_popup_close(); });
    hide();
}

void headphone_popup_show() { show_popup(false); }

void headphone_popup_open() { show_popup(true); }

void headphone_popup_close()
{
    stop_timer();
    if (!g_popup)
        return;
    g_popup->hold = false;
    g_popup->hide();
}

headphone_popup* headphone_popup_widget() { return g_popup; }
