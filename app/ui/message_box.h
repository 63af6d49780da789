// A modal message box: a black 40 % layer over its parent holding a centred
// grey box with the text and one button per button text. Texts are shown as
// given (translate them first). The callback decides what a click means and
// deletes the box; the first button confirms by convention.
#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

class message_box : public QWidget {
    Q_OBJECT
public:
    using callback = std::function<void(message_box* box, int button)>;
    message_box(QWidget* layer, const std::string& text, const std::vector<std::string>& buttons,
                callback cb);

    QLabel* label() const { return label_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }

private:
    QLabel* label_;
    std::vector<QPushButton*> buttons_;
};

// parent: nullptr for the active screen.
message_box* msgbox(QWidget* parent, const std::string& text,
                    const std::vector<std::string>& buttons, message_box::callback cb);
// Deletes the box and its layer (safe inside the box's own callback).
void msgbox_delete(message_box* box);

// The rounded button used by the helpers' dialogs, 80 x 40 by default.
QPushButton* helper_button(const std::string& text, QWidget* parent);
