/*
 * Filters every event in the application. Middle-button clicks and wheel turns aimed at widgets of
 * one main window are taken. Each full notch of accumulated wheel delta becomes one step,
 * delivered to the step-taking control under the pointer; when there is no such control, or it
 * routes the step back, the step goes to the on_step callback.
 */
#include "app/ui/wheel_input.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "app/core/app_core.h"
#include "app/ui/page_manager.h"
#include "app/ui/step_target.h"
#include "platform/desktop/main_window.h"

namespace {
constexpr int NOTCH = 120;   // angle delta of one wheel notch
}

wheel_input::wheel_input(QWidget* window, std::function<void(int)> on_step)
    : QObject(window), window_(window), on_step_(std::move(on_step))
{
    QCoreApplication::instance()->installEventFilter(this);
}

wheel_input::~wheel_input()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool wheel_input::eventFilter(QObject* obj, QEvent* e)
{
    const QEvent::Type t = e->type();
    const bool middle = (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease
                         || t == QEvent::MouseButtonDblClick)
                        && static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton;
    if (t != QEvent::Wheel && !middle)
        return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || main_window_of(w) != window_)
        return false;
    if (middle)
        return true;
    auto* wheel = static_cast<QWheelEvent*>(e);
    QPoint at;
    QWidget* under = step_widget_at(w, wheel->position(), &at);
    // A list that scrolls by itself takes the wheel as Qt gives it.
    if (under && step_native(under))
        return false;
    // Deltas add up across events: two 60-unit events make one step, one 240-unit event makes two,
    // and a remainder below 120 waits for the next event.
    rest_ += wheel->angleDelta().y();
    while (rest_ >= NOTCH || rest_ <= -NOTCH) {
        const int step = rest_ > 0 ? +1 : -1;
        rest_ -= step * NOTCH;
        // The control under the pointer first; over empty space the encoder.
        if ((!under || step_deliver(under, at, step) == step_route::encoder) && on_step_)
            on_step_(step);
    }
    return true;
}

void wheel_encoder_step(const app_core& app, QObject* root, int index, int value)
{
    if (app.screen_locked || app.lock_mode != LOCK_FREE)
        return;
    // A value of 0 or below counts as -1.
    page_send(qobject_cast<QWidget*>(root), page_msg::encoder(index, value >= 1 ? 1 : -1), true);
}
