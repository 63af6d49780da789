// The stepping column of the editing pages: "+" on top, the drag handle
// (arrow up, grip, arrow down) in the middle, "-" at the bottom. "+" and "-"
// step once on a short click and again on every long-press repeat; a
// vertical drag on the handle steps once per `drag_step` pixels, up for up.
// Every detent is reported as one call of on_step with +1 or −1.
#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

#include "app/util/core_timers.h"
#include "app/curves/step_drag.h"

class text_btn;
class press_timer;

constexpr uint8_t STEP_ARROW_OPA = 76;
constexpr uint16_t STEP_ARROW_LIT = 0x07E0;

class drag_handle : public QWidget {
    Q_OBJECT
public:
    explicit drag_handle(QWidget* parent = nullptr);

    // Pixels of drag per detent (the selected parameter's).
    int drag_step = 5;
    std::function<void(int steps)> on_steps;   // signed, positive: up
    bool lit() const { return drag_.dragging; }
    // Forgets a drag (the page was left while it went on).
    void cancel();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage up_, down_, grip_, up_lit_, down_lit_;
    step_drag drag_;
};

class step_pad : public QWidget {
    Q_OBJECT
public:
    step_pad(QWidget* parent, timer_list& timers);

    text_btn* plus = nullptr;
    drag_handle* handle = nullptr;
    text_btn* minus = nullptr;
    std::function<void(int step)> on_step;

    void set_drag_step(int px) { handle->drag_step = px; }

private:
    void step(int s);
};
