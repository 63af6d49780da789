// The main window: a top-level window whose client area is 1280 x 800 pixels,
// shown normally when the screen is large enough and maximised otherwise.
// Its central widget is the "active screen" that the root page fills.
#pragma once
#include <QWidget>
#include <functional>

constexpr int MAIN_WINDOW_WIDTH = 1280;
constexpr int MAIN_WINDOW_HEIGHT = 800;

class main_window : public QWidget {
    Q_OBJECT
public:
    explicit main_window(QWidget* parent = nullptr);

    // The widget that pages and overlays are built on.
    QWidget* screen() const { return screen_; }

    // Called once when the window is closed (the quit message).
    std::function<void()> on_quit;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* screen_;
};

// True when a screen of that size needs the window maximised.
bool main_window_needs_maximise(int screen_w, int screen_h);

// Shows the window normally or maximised according to the primary screen.
void main_window_show(main_window& w);
