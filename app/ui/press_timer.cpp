/*
 * Turns left-button presses on one widget into short-click, long-press and repeat callbacks by
 * filtering its events. At most one core timer is live: first the long-press one-shot, then the
 * repeating timer it starts, and stop() cancels whichever is running.
 */
#include "app/ui/press_timer.h"

#include <QMouseEvent>

press_timer::press_timer(QWidget* target, timer_list& timers) : QObject(target), target_(target), timers_(timers)
{
    target->installEventFilter(this);
}

press_timer::~press_timer() { stop(); }

void press_timer::stop()
{
    timer_stop(timers_, timer_);
    timer_ = TIMER_NONE;
    held_ = false;
}

bool press_timer::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            break;
        stop();
        held_ = true;
        long_ = false;
        // The one-shot replaces itself with the repeating timer before on_long_press runs, so a
        // Hide raised from that callback cancels the repeats.
        timer_ = timer_start(timers_, PRESS_LONG_MS, [this] {
            long_ = true;
            timer_ = timer_start_repeating(timers_, PRESS_REPEAT_MS, [this] {
                if (on_repeat)
                    on_repeat();
            });
            if (on_long_press)
                on_long_press();
        });
        break;
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton || !held_)
            break;
        // A release outside the widget, or after a long press, gives no short click.
        const bool inside = target_->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
        const bool was_long = long_;
        stop();
        if (inside && !was_long && on_short_click)
            on_short_click();
        break;
    }
    // Hiding ends the press, so no timer fires for a hidden widget and a later release is ignored
    // because held_ is false.
    case QEvent::Hide:
        stop();
        break;
    default:
        break;
    }
    // Returning false lets the widget still receive every event.
    return false;
}
