// The status overlay of long operations (scene call and save, transfers,
// media): a layer that blocks touches, with a spinner and one line of text.
// Created hidden once at start-up and reused.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>

void status_overlay_create(QWidget* parent);
// Shows the text (given as is) in colour `color` (RGB565) and brings the
// overlay to the front.
void status_overlay_show(const char* text, uint16_t color);
void status_overlay_hide();
// Changes the text without showing the overlay.
void status_overlay_set_text(const char* text);
bool status_overlay_visible();
QString status_overlay_text();

// A turning arc, animated only while visible.
class spinner : public QWidget {
    Q_OBJECT
public:
    explicit spinner(QWidget* parent);
    void set_color(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};
