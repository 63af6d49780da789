// The pan slider: a bow-tie track, the part between the waist and the value
// lit, and a small knob on the value. Dragging reports the value through
// value_changed; a press alone changes nothing. It is a button so that a
// radio group can check it (the encoder then steps the pan it belongs to):
// while checked it glows and its knob turns red.
#pragma once
#include <QAbstractButton>
#include <QPoint>
#include <cstdint>
#include <optional>

#include "app/util/color565.h"
#include "app/curves/strip_maths.h"

class pan_slider : public QAbstractButton {
    Q_OBJECT
public:
    explicit pan_slider(QWidget* parent = nullptr);

    // Limited to min ... max; never emits. While the user drags the knob the
    // value waits and is shown when the knob is let go.
    void set_value(int v);
    int value() const { return value_; }
    int minimum() const { return min; }
    int maximum() const { return max; }
    bool is_dragging() const { return dragging != 0; }
    const pan_track& track() const { return track_; }
    // Moves the value by `units` (the wheel over it, the arrow keys while it
    // has the focus), limited, and reports it as a user change; nothing
    // while the knob is dragged.
    void step(int units);

    QSize sizeHint() const override { return {100, 36}; }

signals:
    void value_changed(int value);
    // The knob was let go (after a waiting value, if any, was applied).
    void drag_ended();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The group decides the checked state; a click alone never toggles it.
    void nextCheckState() override {}

private:
    void relayout();

    int pad = 2;
    color565 items_color = 0x8410;      // the wedge track
    color565 indicator_color = 0x655F;
    color565 knob_color = 0x52AA;
    color565 knob_checked_color = 0xF800;
    color565 knob_frame_color = 0xCE59;
    color565 glow_color = 0x1411;
    int glow_w = 12;

    int min = PAN_MIN;
    int max = PAN_MAX;
    int value_ = 0;
    pan_track track_;
    QPoint last_pointer;
    uint8_t dragging = 0;
    std::optional<int> pending;
};
