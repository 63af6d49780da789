// The channel info cell: a compact read-out of one source on the send
// overview. Its name, a send-level bar with the level in dB, the red "P"
// marker of a pre-fader send, one or two level meters that fall back
// slowly, and a foot text. The second bar and dB text of a stereo pair are
// made on first use. Not interactive itself: the page makes it clickable.
#pragma once
#include <QAbstractButton>
#include <QLabel>

#include "app/util/color565.h"

class level_meter;

// A thin vertical bar 0 ... 100, bordered, filled from the bottom.
class info_bar : public QWidget {
    Q_OBJECT
public:
    explicit info_bar(QWidget* parent = nullptr);
    void set_value(int v);
    int value() const { return value_; }
    QSize sizeHint() const override { return {8, 100}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int value_ = 50;
};

class info_cell : public QAbstractButton {
    Q_OBJECT
public:
    explicit info_cell(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {100, 140}; }
    void set_background(color565 c);
    color565 background() const { return bg_; }

    QWidget* body = nullptr;
    QWidget* text_col = nullptr;
    QLabel* name_label = nullptr;
    QLabel* level_label = nullptr;
    QLabel* level_label2 = nullptr;   // made on first use
    QLabel* pre_mark = nullptr;
    QLabel* foot_label = nullptr;
    info_bar* level_bar = nullptr;
    info_bar* level_bar2 = nullptr;   // made on first use
    level_meter* meter = nullptr;
    level_meter* meter2 = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    color565 bg_ = 0x9556;
};

info_cell* info_cell_create(QWidget* parent);
void info_cell_set_name(info_cell* c, const char* text);
void info_cell_set_foot(info_cell* c, const char* text);
// The send level in dB: the bar at the fader's travel position of the
// level, the label the level's text. second = 1 addresses the second pair,
// and does nothing until it exists.
void info_cell_set_level(info_cell* c, int second, double db);
// raw: the mixer's meter byte; the meter rises at once and falls by at most 5.
void info_cell_set_meter(info_cell* c, int second, uint8_t raw);
void info_cell_show_second_level(info_cell* c, bool on);
void info_cell_show_second_meter(info_cell* c, bool on);
