// The brief page (page 3): every channel of the surface at once, as narrow
// strips in three rows, each with its fader, level meters, name, icon, DCA
// markers and stereo link marks. Faders move directly; a tap on a strip
// opens that channel's page, whose back button returns here. Meters are
// polled every 50 ms and drawn every 20 ms while the page is shown.
#pragma once
#include <QLabel>
#include <QWidget>
#include <array>
#include <vector>

#include "app/ui/page_manager.h"
#include "app/util/color565.h"
#include "app/util/core_timers.h"

struct app_core;
class fader;
class level_meter;
class strip_icon;

// One channel of the overview. A short click anywhere that no control takes
// (the fader away from its knob, the meters, the name bar) reports clicked.
class brief_strip : public QWidget {
    Q_OBJECT
public:
    brief_strip(int chan_type, int channel, QWidget* parent);

    int chan_type = 0;
    int channel = 0;
    fader* fader_w = nullptr;
    QLabel* value_label = nullptr;
    std::array<level_meter*, 2> meters{};   // the second only on stereo strips
    QLabel* name_bar = nullptr;             // the bar is the name's label
    QWidget* dca_box = nullptr;
    std::array<QLabel*, 2> dca_labels{};    // "1", "2"
    strip_icon* icon = nullptr;

    int meter_count() const { return meters[1] ? 2 : meters[0] ? 1 : 0; }
    // Places the children; again after the icon changed its size.
    void relayout();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed = false;
    uint32_t press_ms = 0;
};

struct brief_record : page_data {
    ~brief_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    std::vector<brief_strip*> strips;          // in creation order
    std::array<int, 46> strip_of_slot{};       // index into strips, -1 for none
    std::vector<QLabel*> link_marks;           // created as needed
    timer_id meter_request_timer = TIMER_NONE;
    timer_id meter_display_timer = TIMER_NONE;
    timer_id link_layout_timer = TIMER_NONE;
    timer_id icon_timer = TIMER_NONE;
    timer_id dca_timer = TIMER_NONE;
    bool icons_queued = false;
    bool dca_queued = false;
    bool entered_once = false;
    // How often the deferred refreshes ran (a burst of changes costs one).
    int icon_refreshes = 0;
    int dca_refreshes = 0;

    brief_strip* strip_of(int chan_type, int channel) const;
};

page_desc brief_page_desc();

// The record of the brief page, or null before it exists.
brief_record* brief_page_record();
