// The home page (page 2): the frame of the whole surface under the root page.
// A navigation bar along the top (home, one button per fader layer with a
// row of bars showing where the layer's faders stand, media, system and the
// link indicator) and a page holder below it, in which the mixing and system
// pages are shown one at a time. Parameter notifications pass through it to
// the page shown in its holder.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/ui/page_manager.h"

class radio_group;

// A thin vertical bar 0-100 filling from the bottom: one channel's fader
// position on a layer button.
class layer_bar : public QWidget {
    Q_OBJECT
public:
    explicit layer_bar(QWidget* parent = nullptr);
    void set_value(int v);  // limited to 0 ... 100
    int value() const { return value_; }
    QSize sizeHint() const override { return {4, 32}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int value_ = 0;
};

// A navigation button: transparent, framed, pink while checked.
class nav_button : public QAbstractButton {
    Q_OBJECT
public:
    explicit nav_button(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The connection indicator: an image, clickable.
class link_icon : public QAbstractButton {
    Q_OBJECT
public:
    explicit link_icon(QWidget* parent = nullptr);
    void set_image(const QImage& img);
    const QImage& image() const { return img_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage img_;
};

constexpr uint8_t HOME_NO_BAR = 0xFF;

struct home_record : page_data {
    page_object* page = nullptr;
    QWidget* nav_bar = nullptr;
    nav_button* home_btn = nullptr;
    std::vector<nav_button*> layer_btns;
    nav_button* media_btn = nullptr;
    nav_button* system_btn = nullptr;
    link_icon* link = nullptr;
    std::vector<layer_bar*> bars;           // in creation order
    std::array<uint8_t, 46> bar_of_slot{};  // index into bars by chan_slot, HOME_NO_BAR for none
    page_holder* holder = nullptr;
    int holder_count = 1;
    radio_group* nav_group = nullptr;
    bool online = false;
};

// What the home page needs from parts built elsewhere; each may stay empty.
struct home_hooks {
    std::function<void()> refresh_panel_lights;  // after the home button opens the brief page
    std::function<void()> open_device_list;      // after the link icon opens the brief page
    std::function<void()> close_rename_dialog;   // whenever any holder switches pages
};
home_hooks& home_page_hooks();

page_desc home_page_desc();

// Online (green) or offline (red) indicator; nothing before the page exists.
void home_set_link_state(bool online);

// The record of the home page, or null before it exists.
home_record* home_page_record();

// As a click on the navigation bar's button `index`, counted in the bar's
// order (home, the layers, media, system); false when there is none.
bool home_nav_open(int index);
