// The single-line edit box that text entry places over any widget: bordered,
// centred text, scrolling sideways, no context menu. Enter commits, Escape
// cancels; typed characters stop at 31 while editing keys keep working.
#pragma once
#include <QLineEdit>
#include <functional>
#include <string>

class native_edit : public QLineEdit {
    Q_OBJECT
public:
    explicit native_edit(QWidget* parent, const QFont& font);

    std::function<void()> on_commit;
    std::function<void()> on_cancel;

    // Places the box (never lower than one text line), loads the UTF-8 text,
    // selects all of it and takes the keyboard focus.
    void show_at(int x, int y, int w, int h, const std::string& text);
    // The text as UTF-8, at most size - 1 bytes, never cut inside a character.
    std::string get_text(size_t size) const;
    // The lowest the box may be: one text line plus the frame.
    int min_height() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
};

// The character a key press types, as a console would see it: control
// letters as 1..26, Enter 13, Escape 27, Backspace 8; 0 for keys that type
// nothing (arrows, Delete, Home).
uint32_t key_event_char(const QKeyEvent* e);
