// Text button (a rounded button with an optional centred label and a choice
// of colour schemes) and tile button (a title over a value strip, used in
// lists). Both are buttons: clicked() is the user signal, setters never emit.
#pragma once
#include <QAbstractButton>
#include <QLabel>

#include "app/util/color565.h"

class text_btn : public QAbstractButton {
    Q_OBJECT
public:
    explicit text_btn(QWidget* parent = nullptr);

    // A non-empty text creates the label on first use and shows it; an empty
    // text hides an existing label.
    void set_text(const char* text);
    void set_scheme(int scheme);
    // Pressed and checked colours outside the schemes (the reset button's).
    void set_active_colours(color565 bg, color565 border);
    QLabel* label() const { return label_; }
    color565 active_bg() const { return active_bg_; }
    color565 active_border() const { return active_border_; }

    QSize sizeHint() const override { return {80, 40}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* label_ = nullptr;
    color565 active_bg_ = 0x34DF;      // pressed and checked
    color565 active_border_ = 0x061E;
};

class tile_btn : public QAbstractButton {
    Q_OBJECT
public:
    explicit tile_btn(QWidget* parent = nullptr);

    void set_title(const char* text);
    // An empty text hides the value label.
    void set_value_text(const char* text);
    QLabel* title_label() const { return title_label_; }
    QLabel* value_label() const { return value_label_; }
    QWidget* value_strip() const { return value_strip_; }
    // The children show the checked look while the tile is checked or pressed.
    bool children_checked() const { return mirrored; }

    QSize sizeHint() const override { return {100, 60}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void mirror_state();

    QWidget* title_box = nullptr;
    QLabel* title_label_ = nullptr;
    QWidget* value_strip_ = nullptr;
    QLabel* value_label_ = nullptr;
    bool mirrored = false;
};

// Text colour of a label, also when the label sits inside a button.
void label_set_color(QLabel* l, color565 c);

text_btn* text_btn_create(QWidget* parent);
void text_btn_set_text(text_btn* b, const char* text);
void text_btn_set_textf(text_btn* b, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void text_btn_set_scheme(text_btn* b, int scheme);

tile_btn* tile_btn_create(QWidget* parent);
void tile_btn_set_title(tile_btn* t, const char* text);
void tile_btn_set_value(tile_btn* t, const char* text);
