// The layer page (page 4): the channel strips of one fader layer at full
// size, as on a console. Each layer is one view of a pager; a layer wider
// than the screen scrolls by swiping or with the arrows. The last layer ends
// with the main output. Strips write their parameters through the store and
// follow every change announced to the page; meters are polled every 50 ms
// and drawn every 20 ms while the link is up.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QScrollArea>
#include <array>
#include <vector>

#include "app/util/core_timers.h"
#include "app/ui/page_manager.h"

struct app_core;
class channel_strip;
class radio_group;
class view_switcher;

// A layer's view: strips side by side, scrolled by dragging the background.
class layer_scroll : public QScrollArea {
    Q_OBJECT
public:
    explicit layer_scroll(QWidget* parent = nullptr);
    // Scrolls to x (content pixels), animated.
    void scroll_to(int x);
    int scroll_x() const;
    int scroll_max() const;

signals:
    void scrolled();        // any change of the scroll position
    void scroll_ended();    // a drag or an animated scroll finished

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed = false;
    bool moved = false;
    double press_x = 0;
    int press_scroll = 0;
    class QPropertyAnimation* anim = nullptr;
};

// An arrow image with a dark edge (visible over white and dark strips alike),
// half transparent, opaque while pressed.
class arrow_button : public QAbstractButton {
    Q_OBJECT
public:
    arrow_button(const char* image, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage img;
};

struct layer_view_rec {
    layer_scroll* view = nullptr;
    QWidget* content = nullptr;               // the strips' row inside the view
    std::vector<channel_strip*> strips;
    std::vector<QWidget*> marks;              // link marks, created as needed
};

struct layer_record : page_data {
    ~layer_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    view_switcher* pager = nullptr;
    int layer_count = 0;
    int current = 0;
    std::vector<layer_view_rec> layers;
    std::array<channel_strip*, 46> strip_of_slot{};
    channel_strip* main_strip = nullptr;
    arrow_button* arrow_left = nullptr;
    arrow_button* arrow_right = nullptr;
    radio_group* pan_group = nullptr;
    timer_id meter_request_timer = TIMER_NONE;
    timer_id meter_display_timer = TIMER_NONE;
    timer_id link_layout_timer = TIMER_NONE;
    timer_id icon_timer = TIMER_NONE;       // the deferred refreshes
    timer_id dca_timer = TIMER_NONE;
    bool icons_queued = false;
    bool dca_routing_queued = false;
    // How often the deferred refreshes ran (bursts of changes cost one).
    int icon_refreshes = 0;
    int dca_refreshes = 0;
};

page_desc layer_page_desc();

// The record of the layer page, or null before it exists.
layer_record* layer_page_record();

// The panel's layer key: shows the layer page, and the next layer when it
// is already shown.
void layer_page_layer_key();

// A strip's channel, from its tag.
int layer_strip_type(const channel_strip* s);
int layer_strip_channel(const channel_strip* s);
