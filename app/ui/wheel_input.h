// The mouse wheel: every notch over the main window is one step, +1 turning
// away from the user and -1 towards. Over a control that takes steps itself
// (a fader, a pan, a value box, an EQ handle, a list: step_target.h) the
// step goes to that control; over empty space it is a step of encoder 2,
// which steps what the page has selected. Over a dialog's layer nothing
// beneath it changes. The middle button is
// the encoder's press: it is taken here too and never reaches a widget as a
// pointer click (no paste into an edit box, no press on a control). The
// press has no action of its own on this surface: the encoder's focus
// object answers only turns.
#pragma once
#include <QObject>
#include <functional>

constexpr int WHEEL_ENCODER_INDEX = 2;

class wheel_input : public QObject {
    Q_OBJECT
public:
    // Watches wheel and middle-button events for `window` and its children
    // (installed on the application, so a widget under the pointer never
    // sees them).
    wheel_input(QWidget* window, std::function<void(int step)> on_step);
    ~wheel_input() override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* window_;
    std::function<void(int)> on_step_;
    int rest_ = 0;   // eighths of a degree not yet worth a step (fine-grained wheels)
};

struct app_core;

// A wheel step as a step of panel encoder `index`: ignored while the screen
// is locked or the lock mode is not free; otherwise page message 4 (index,
// +1 for value >= 1, else -1) to the root with delivery.
void wheel_encoder_step(const app_core& app, QObject* root, int index, int value);
