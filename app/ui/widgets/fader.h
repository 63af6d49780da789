// The fader: the vertical level control of a channel. A slot with a green
// fill below a draggable knob and a dB scale with ticks on both sides and
// labels on the left. Only the knob can be dragged (a press elsewhere never
// makes the knob jump); value_changed reports user drags only.
#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/util/color565.h"
#include "app/curves/fader_law.h"

constexpr color565 FADER_FOCUS_MARK = 0x07FF;   // around the knob while the keys step it

class fader : public QWidget {
    Q_OBJECT
public:
    explicit fader(QWidget* parent = nullptr);

    // Shows a level without emitting value_changed. While the user drags the
    // knob the value waits and is shown when the knob is released.
    void set_value(float db);
    float value() const { return value_db; }
    int32_t value_rounded() const { return value_int; }
    // Knob image by resource path ("res/assets/slider/..."); nullptr returns to
    // the drawn knob. An image that cannot be read leaves the knob size as it was.
    void set_knob_image(const char* path);
    QSize knob_size() const { return {knob_w, knob_h}; }
    // Knob-centre y range, for aligning meters beside the fader.
    int16_t travel_top() const { return geo.travel_top; }
    int16_t travel_bottom() const { return geo.travel_bottom; }
    const fader_geometry& geometry_px() const { return geo; }
    bool is_dragging() const { return dragging != 0; }
    // Card padding on all four sides (16 by default).
    void set_padding(int px);
    void set_show_labels(bool on);
    // The card behind the fader; opacity 0 leaves it out (a fader drawn
    // straight on its strip).
    void set_card(color565 bg, uint8_t opa, int border_w);
    // Ticks and scale labels.
    void set_scale_color(color565 c);
    // Moves the level by `detents` points of the fader law (the wheel over
    // the fader, the arrow keys while it has the focus) and reports it as a
    // user change; nothing while the knob is dragged.
    void step(int detents);

    QSize sizeHint() const override { return {130, 130}; }

signals:
    void value_changed(float db);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void relayout();
    QRect knob_rect() const;
    void paint_card(class QPainter& p) const;
    void paint_scale(class QPainter& p) const;
    void paint_knob(class QPainter& p, const QRect& r) const;

    // Look of the card behind the fader.
    int card_radius = 8;
    int card_border_w = 2;
    color565 card_bg = 0xFFFF;
    uint8_t card_opa = 255;
    color565 card_border = PALETTE_GREY_LIGHTEN_2;
    int pad = 16;

    const float* law = fader_law();
    int32_t law_count = FADER_LAW_COUNT;
    QString knob_img;             // empty: drawn knob
    QImage knob_pixels;
    int16_t knob_w = 30, knob_h = 18;
    color565 slot_color = 0x0000;
    color565 fill_color = 0x57EF;
    int16_t slot_w = 4;
    int16_t tick_len = 10;
    int16_t tick_gap_set = -1;
    fader_geometry geo;           // slot_x1 ... travel_bottom
    int16_t label_gap = 4;
    color565 tick_color = 0xB5B6; // also the label colour
    int32_t mark_pos[FADER_MARK_COUNT] = {};
    int mark_y[FADER_MARK_COUNT] = {};
    uint8_t mark_count = FADER_MARK_COUNT;
    int16_t offset_x = 0;
    uint8_t dragging = 0;
    uint8_t show_labels = 1;
    float value_db = 0.0f;
    int32_t value_int = 0;

    QPoint last_pointer;          // a move to the same point does nothing
    std::optional<float> pending_db;  // value set during a drag
};

fader* fader_create(QWidget* parent);
void fader_set_value(fader* f, float db);
float fader_get_value(const fader* f);
void fader_set_knob_image(fader* f, const char* path);
int16_t fader_travel_top(const fader* f);
int16_t fader_travel_bottom(const fader* f);
