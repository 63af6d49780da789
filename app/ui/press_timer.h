// Short clicks, long presses and their repeats on any widget, timed on the
// core timers (so tests drive them with a manual clock): a press held
// 400 ms is a long press, and from 100 ms after it a repeat follows every
// 100 ms until the release. A release before the long press, over the
// widget, is a short click.
#pragma once
#include <QObject>
#include <QWidget>
#include <functional>

#include "app/util/core_timers.h"

constexpr uint32_t PRESS_LONG_MS = 400;
constexpr uint32_t PRESS_REPEAT_MS = 100;

class press_timer : public QObject {
public:
    press_timer(QWidget* target, timer_list& timers);
    ~press_timer() override;

    std::function<void()> on_short_click;
    std::function<void()> on_long_press;
    std::function<void()> on_repeat;

    bool held() const { return held_; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void stop();

    QWidget* target_;
    timer_list& timers_;
    timer_id timer_ = TIMER_NONE;
    bool held_ = false;
    bool long_ = false;
};
