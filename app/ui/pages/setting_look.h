// The shared look of the settings frame and its sub-pages: colours, labels
// and keys, so the system pages read as one set.
#pragma once
#include <QLabel>
#include <string>

#include "app/ui/widgets/buttons.h"
#include "app/util/color565.h"

constexpr color565 SETTING_BG = 0x2104;          // the frame and the sub-pages
constexpr color565 SETTING_PANEL = 0x3186;       // the menu and the page sections
constexpr color565 SETTING_LINE = 0x4A69;        // separators and frames
constexpr color565 SETTING_CAPTION = 0xBDF7;     // captions beside values
constexpr int SETTING_KEY_H = 48;

// A white (or coloured) label in the interface font of px pixels.
QLabel* setting_label(QWidget* parent, int px, color565 colour = 0xFFFF, const char* text = "");
// A rounded key with a centred 18-pixel label; checkable keys keep their
// pressed look while checked.
text_btn* setting_key(QWidget* parent, bool checkable = false);
// Fills a widget's background with a solid colour.
void setting_fill(QWidget* w, color565 colour);

// A label that reports a tap: a press and a release inside it, or Space or
// Enter while it has the focus (Tab reaches it in a dialog).
class tap_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool pressed_ = false;
};

// A tappable value in a thin frame, as the settings show typed values; a
// disabled field is greyed and ignores taps.
tap_label* setting_value_field(QWidget* parent, int min_width = 240);

// A password field: holds the text and shows one "*" per character, never
// the text itself.
class secret_field : public tap_label {
public:
    explicit secret_field(QWidget* parent);
    void set_secret(const std::string& text);
    const std::string& secret() const { return secret_; }

private:
    std::string secret_;
};
