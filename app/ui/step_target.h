// Controls that take steps themselves: the mouse wheel over them, and the
// arrow keys while they have the keyboard focus, step the control itself
// rather than the panel's encoder (which steps whatever the page selected).
// A widget without a target of its own passes the step to its parent; a
// step no target takes goes to the encoder.
#pragma once
#include <QPoint>
#include <QWidget>
#include <functional>

// on_step(step, at): step +1 turns up (away from the user), -1 down (a key
// may ask for several at once); `at` is the pointer in w's coordinates (its
// centre for a key). Returning false
// passes the step on to w's parents, as if w had no target.
using step_fn = std::function<bool(int step, QPoint at)>;

// Gives w a target (replacing the one it had); it lives as long as w.
void step_target_set(QWidget* w, step_fn on_step);
// w scrolls by itself (a Qt list or scroll area): the wheel is left to Qt
// over it, and so are the keys while it has the focus.
void step_target_native(QWidget* w);
// Nothing beneath w takes a step while the pointer is over w (a dialog's
// layer: the page behind it must not change unseen).
void step_target_block(QWidget* w);

// Where a step over (or with the focus on) `w` goes.
enum class step_route {
    encoder,   // no target: the panel's encoder
    taken,     // a target took it
    native,    // leave the event to Qt
};
// Offers one step to w's target, then to its parents' in turn; at is in w's
// coordinates.
step_route step_deliver(QWidget* w, QPoint at, int step);
// True when the nearest target of w and its parents is a native one.
bool step_native(const QWidget* w);
// True when w itself blocks (step_target_block), or has a target of its own.
bool step_blocks(const QWidget* w);
bool step_has_own(const QWidget* w);

// The interface widget under a point of a wheel event's receiver: the
// receiver itself, or, where the interface is drawn scaled by a view, the
// widget the view shows there (null over the view's empty border). `at` is
// set to the point in that widget's coordinates.
QWidget* step_widget_at(QWidget* receiver, QPointF pos, QPoint* at);
// The interface's widget with the keyboard focus, also where it is drawn
// scaled (the focus is then the view's, and the widget the scene's).
QWidget* step_focus_widget();
