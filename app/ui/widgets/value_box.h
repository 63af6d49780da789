// Value box and option selector: titled boxes that show a parameter's value
// (or three option rows) and can be checked. The pages set their texts from
// the catalogue; a click toggles the checked state (clicked() is the user
// signal, setters never emit).
#pragma once
#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <optional>
#include <string>

#include "app/curves/box_layout.h"
#include "app/util/color565.h"

constexpr int VALUE_BOX_TEXT_MAX = 23;   // bytes of a title or value text
constexpr int OPTION_BOX_TEXT_MAX = 15;  // bytes of a title or option text

// Colours shared by both boxes.
constexpr color565 BOX_BG = 0x52CB;             // background, border and indicator
constexpr color565 BOX_ITEMS_BG = 0x39E8;       // value area, and the selected option
constexpr color565 BOX_CHECKED_BG = 0xA965;
constexpr color565 BOX_CHECKED_ACCENT = 0xFA08; // checked border, selection, value text
constexpr int BOX_RADIUS = 4;
constexpr int BOX_BORDER_W = 2;

class value_box : public QAbstractButton {
    Q_OBJECT
public:
    explicit value_box(QWidget* parent = nullptr);

    void set_title(const char* text);
    void set_value_text(const char* text);
    void set_bar(int pct);          // -1: no bar
    void set_mark(bool on);         // also shows the marker
    void set_icon(const char* path);  // nullptr: none
    void set_title_color(color565 c);
    void set_value_font(const QFont& f);

    const std::string& title() const { return title_; }
    const std::string& value_text() const { return box_text; }
    int bar() const { return bar_pct; }
    bool mark_visible() const { return mark_shown != 0; }
    // The value rectangle in the box's own coordinates.
    box_rect value_rect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    color565 title_color = 0xFFFF;
    std::string title_ = "title";
    std::string box_text = "value";
    uint8_t mark_on = 0, mark_shown = 0;
    int bar_pct = -1;
    QString icon;
    QImage icon_img;
    std::optional<QFont> value_font;  // unset: the box's own font
};

class option_box : public QAbstractButton {
    Q_OBJECT
public:
    explicit option_box(QWidget* parent = nullptr);

    void set_title(const char* text);
    void set_option(int index, const char* text);  // index 0 ... 2, else ignored
    void set_bar(int index, int pct);              // -1: no bar
    void set_anchor(int index, bool from_right);
    int selected() const { return selected_; }
    void set_selected(int index);                  // limited to -1 ... 2
    void set_option_font(const QFont& f);

    const std::string& title() const { return title_; }
    const std::string& option(int index) const { return options.at(static_cast<size_t>(index)); }
    // The option row in the box's own coordinates; the whole box for other indexes.
    box_rect option_rect(int index) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    box_areas areas() const;

    std::string title_ = "title";
    std::array<std::string, 3> options{"item 0", "item 1", "item 2"};
    std::array<uint8_t, 3> anchors{0, 0, 0};
    std::array<int, 3> bars{-1, -1, -1};
    int selected_ = -1;
    std::optional<QFont> option_font;
};

value_box* value_box_create(QWidget* parent);
void value_box_set_title(value_box* b, const char* text);
void value_box_set_value(value_box* b, const char* text);
void value_box_set_bar(value_box* b, int pct);
void value_box_set_mark(value_box* b, bool on);
void value_box_set_icon(value_box* b, const char* path);
// The value rectangle relative to the box's window, where the text-entry popup opens.
QRect value_box_value_area(const value_box* b);

option_box* option_box_create(QWidget* parent);
void option_box_set_title(option_box* b, const char* text);
void option_box_set_option(option_box* b, int index, const char* text);
void option_box_set_bar(option_box* b, int index, int pct);
void option_box_set_anchor(option_box* b, int index, bool from_right);
int option_box_get_selected(const option_box* b);
void option_box_set_selected(option_box* b, int index);
// The option rectangle relative to the box's window.
QRect option_box_option_area(const option_box* b, int index);
