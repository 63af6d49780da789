// The main window: a top-level window whose client area is 1280 x 800 pixels,
// shown normally when the screen's available area is large enough and
// maximised otherwise.
//
// The interface (the active screen that the root page fills, and the top
// layer above it) is always laid out at 1280 x 800 or more and always seen
// whole: in a window at least that large one interface pixel is one window
// pixel; in a smaller window (a maximised one on a small or scaled screen)
// the whole interface is drawn scaled down to fit, keeping its aspect ratio,
// centred, and pointer positions are mapped back to interface pixels.
#pragma once
#include <QTransform>
#include <QWidget>
#include <functional>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

constexpr int MAIN_WINDOW_WIDTH = 1280;
constexpr int MAIN_WINDOW_HEIGHT = 800;

class main_window : public QWidget {
    Q_OBJECT
public:
    explicit main_window(QWidget* parent = nullptr);
    ~main_window() override;

    // The widget that pages and overlays are built on.
    QWidget* screen() const { return screen_; }
    // The whole interface: the screen and the top layer above it (toasts,
    // the edit box, the system layer). Search it, not the window, for the
    // interface's widgets: once drawn scaled it is no child of the window.
    QWidget* surface() const { return surface_; }

    // Interface pixels per window pixel: 1, or less while scaled down.
    double interface_scale() const;
    // Interface coordinates to the window's client coordinates.
    QTransform interface_to_window() const;

    // Called once when the window is closed (the quit message).
    std::function<void()> on_quit;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fit();
    void start_view();

    QWidget* surface_;
    QWidget* screen_;
    // Once the window has been too small: the view that draws the interface.
    QGraphicsView* view_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
};

// True when a screen whose available area has that size needs the window
// maximised.
bool main_window_needs_maximise(int screen_w, int screen_h);

// The interface's scale in a window of that client size: 1 when it fits,
// else the largest that shows all of it with its aspect ratio.
double main_window_scale_for(int window_w, int window_h);

// Shows the window normally or maximised according to the primary screen's
// available area. A window that needs maximising is also given that area
// itself, for desktops without a window manager, where maximising does
// nothing.
void main_window_show(main_window& w);

// The top-level window that shows w on screen, also while w is drawn
// scaled: the parent for dialogs that must stay real windows.
QWidget* main_window_of(QWidget* w);
