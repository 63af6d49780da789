// The keys a desktop user expects on the main window:
//   Ctrl+1 ... Ctrl+5      the navigation bar's pages, in the bar's order;
//   Escape                 the top dialog or overlay's cancel (or back);
//   Up / Right, Down / Left one step of the focused control (a fader the
//                          user clicked), else of the page's selection
//                          (the encoder's step: a value box, a pan);
//   Page Up / Page Down    KEY_PAGE_STEPS steps at once;
//   Tab / Shift+Tab        the next / previous control of the top dialog.
// Keys typed into the edit box stay the edit box's. Ctrl+Z and its
// neighbours are left free. While the surface is locked no key acts.
#pragma once
#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <functional>

constexpr int KEY_PAGE_STEPS = 5;
constexpr int KEY_NAV_PAGES = 5;

struct desktop_key_hooks {
    std::function<bool()> allowed;             // false while the surface is locked
    std::function<void(int index)> open_page;  // 0 ... 4 for Ctrl+1 ... Ctrl+5
    std::function<void(int step)> encoder;     // a step no focused control takes
};

class desktop_keys : public QObject {
    Q_OBJECT
public:
    // Watches the key presses of `window` and its interface (installed on
    // the application, ahead of the widget with the focus).
    desktop_keys(QWidget* window, desktop_key_hooks hooks);
    ~desktop_keys() override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    bool key_press(QKeyEvent* e);

    QWidget* window_;
    desktop_key_hooks hooks_;
};

// What Escape does while `overlay` is the top one shown (replacing what was
// set before; it lives as long as the overlay).
void escape_action_set(QWidget* overlay, std::function<void()> cancel);
// Escape clicks `cancel` while it is shown and enabled (a hidden cancel key,
// as on the locked screen, leaves Escape without effect).
void escape_button_set(QWidget* overlay, QAbstractButton* cancel);

// The top shown layer under `root` that answers Escape or blocks what lies
// beneath it (a dialog's layer), or null.
QWidget* escape_top(QWidget* root);
// Escape on that layer: its action, if it has one. False when there was none.
bool escape_run(QWidget* root);
