// The channel strip: the column that stands for one mixer channel on the
// mixing pages. Top to bottom: the fader level, "进入", "静音", "监听",
// "+48V", the pan text and pan slider, the fader with its level meters and
// the channel name under it, and the channel number badge; the channel icon
// floats at the bottom left. The strip holds no parameter: every user action
// goes to the page through one callback with an action code, and the page
// pushes values back through setters, which never call it.
#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "app/util/color565.h"
#include "app/curves/strip_maths.h"

class fader;
class level_meter;
class pan_slider;
class routing_panel;

enum strip_action : int {
    STRIP_ACT_ENTER = 1,
    STRIP_ACT_MUTE = 2,
    STRIP_ACT_SOLO = 3,
    STRIP_ACT_PHANTOM = 4,
    STRIP_ACT_BADGE = 5,
    STRIP_ACT_PAN = 6,
    STRIP_ACT_FADER = 7,
};

class channel_strip;
using strip_event_fn = void (*)(channel_strip* strip, int action, void* user);

// A text in a box: background, frame, padding, alignment; optionally
// clickable (the badge).
class strip_label : public QWidget {
    Q_OBJECT
public:
    explicit strip_label(QWidget* parent = nullptr);
    void set_text(const QString& text);
    QString text() const { return text_; }
    // Text colour; unset follows the strip's text colour.
    void set_text_color(std::optional<color565> c);
    void set_box(color565 bg, uint8_t bg_opa, int border_w, color565 border, int pad, int radius);
    void set_alignment(Qt::Alignment a);
    void set_clickable(bool on);
    std::optional<color565> text_color() const { return color_; }
    color565 background() const { return bg_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString text_;
    std::optional<color565> color_;
    color565 bg_ = 0;
    uint8_t bg_opa_ = 0;
    int border_w_ = 0;
    color565 border_ = 0;
    int pad_ = 0;
    int radius_ = 0;
    Qt::Alignment align_ = Qt::AlignCenter;
    bool clickable_ = false;
    bool pressed_ = false;
};

// A small label button: padding 8, radius 4, its text centred; pressed (and,
// when checkable, checked) it takes the active colour.
class strip_button : public QAbstractButton {
    Q_OBJECT
public:
    explicit strip_button(const char* text, QWidget* parent = nullptr);
    void set_look(color565 bg, color565 active_bg, int border_w, color565 border);
    color565 background() const { return bg_; }
    color565 active_background() const { return active_bg_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    color565 bg_ = 0x738E;
    color565 active_bg_ = PALETTE_LIGHT_BLUE;
    int border_w_ = 0;
    color565 border_ = 0;
};

// The channel icon: an image tinted towards a colour, drawn at 60 % opacity.
class strip_icon : public QWidget {
    Q_OBJECT
public:
    explicit strip_icon(QWidget* parent = nullptr);
    // Returns true when anything changed. An empty source is the built-in icon.
    bool set(const QString& src, uint8_t recolor_opa, color565 recolor, uint16_t zoom);
    const QString& source() const { return src_; }
    color565 recolor() const { return recolor_; }
    uint8_t recolor_opa() const { return recolor_opa_; }
    uint16_t zoom() const { return zoom_; }
    const QImage& picture() const { return tinted_; }
    QSize sizeHint() const override { return tinted_.size(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void render();

    QString src_;
    uint8_t recolor_opa_ = 255;
    color565 recolor_ = 0xCE54;
    uint16_t zoom_ = 256;
    uint8_t opa_ = 153;
    QImage tinted_;
};

class channel_strip : public QWidget {
    Q_OBJECT
public:
    explicit channel_strip(QWidget* parent = nullptr);

    int32_t tag = 0;
    strip_event_fn event_cb = nullptr;
    void* event_user = nullptr;

    // The card look; pages set their own background and text colour.
    color565 bg_color = 0xFFFF;
    color565 border_color = PALETTE_GREY_LIGHTEN_2;
    int border_w = 1;
    color565 text_color = PALETTE_GREY_DARKEN_4;
    int pad = 8;
    int gap = 8;

    strip_label* value_label = nullptr;
    strip_button* btn_enter = nullptr;
    strip_button* btn_mute = nullptr;
    strip_button* btn_solo = nullptr;
    strip_button* btn_phantom = nullptr;
    strip_label* pan_label = nullptr;
    pan_slider* pan = nullptr;
    routing_panel* route_panel = nullptr;  // created on first use
    strip_label* info_label = nullptr;     // created on first use
    strip_label* name_label = nullptr;
    QWidget* name_box = nullptr;
    QWidget* fader_row = nullptr;
    QWidget* meter_box = nullptr;
    ::fader* fader = nullptr;
    std::array<level_meter*, STRIP_METERS_MAX> meters{};  // 2nd to 4th may be null
    int32_t meter_mode = 0;
    strip_label* badge = nullptr;
    strip_icon* chan_icon = nullptr;

    void set_background(color565 c);
    void set_text_color(color565 c);
    // The fader's knob image; the meters follow the new travel.
    void set_knob_image(const char* path);
    // Lays the children out again (after a size or content change).
    void relayout();

    bool routing_shown = false;
    bool info_shown = false;
    // A level set while the user drags the fader, shown when the knob is let go.
    std::optional<float> label_pending_db;

    QSize sizeHint() const override { return {100, 260}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void act(int action);
    void layout_meters();
    void place_floating();

    QRect phantom_rect;   // where the routing panel or info label goes
    QRect pan_rect;
};

channel_strip* strip_create(QWidget* parent);
void strip_set_event_cb(channel_strip* s, strip_event_fn cb, void* user_data);
void strip_set_tag(channel_strip* s, int32_t value);

void strip_set_fader(channel_strip* s, float db);
void strip_set_mute(channel_strip* s, bool on);
void strip_set_solo(channel_strip* s, bool on);
void strip_set_phantom(channel_strip* s, bool on);
void strip_set_pan(channel_strip* s, int v);
void strip_set_name(channel_strip* s, const char* text);
void strip_set_badge(channel_strip* s, const char* text);
void strip_set_meter_mode(channel_strip* s, int mode);
// index 0 ... 3 is one meter, -1 every existing meter.
void strip_set_meter_range(channel_strip* s, int index, int32_t min, int32_t max);
void strip_set_meter(channel_strip* s, int index, int32_t value);
int32_t strip_get_meter(const channel_strip* s, int index);
void strip_hide_phantom(channel_strip* s);
void strip_show_phantom(channel_strip* s);
void strip_hide_pan(channel_strip* s);
void strip_show_routing(channel_strip* s);
void strip_set_routing(channel_strip* s, uint32_t mask_lo, uint32_t mask_hi);
void strip_show_info(channel_strip* s);
void strip_set_info(channel_strip* s, const char* text);
// src is a volume path (the channel icon's); only what differs is changed.
void strip_set_icon(channel_strip* s, const char* src, uint8_t recolor_opa, color565 recolor,
                    uint16_t zoom);

bool strip_get_mute(const channel_strip* s);
bool strip_get_phantom(const channel_strip* s);
int strip_get_pan(const channel_strip* s);
float strip_get_fader(const channel_strip* s);
