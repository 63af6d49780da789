/*
 * Helpers give the settings pages one look: labels in cached fonts and colours, keys with a
 * minimum size, solid backgrounds painted from the palette, and framed value fields. tap_label
 * turns a label into a tappable control. Its press only records whether the left button was used,
 * and its release emits clicked only when that press was taken, the label is enabled, the button
 * is left and the release falls inside it. Space, Return or Enter with no modifier also emits
 * clicked. secret_field keeps its text and shows one asterisk per UTF-8 character.
 */
#include "app/ui/pages/setting_look.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

#include "app/ui/font_cache.h"
#include "app/ui/ui_context.h"

QLabel* setting_label(QWidget* parent, int px, color565 colour, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setFont(*font_get(px));
    label_set_color(l, colour);
    return l;
}

text_btn* setting_key(QWidget* parent, bool checkable)
{
    auto* b = text_btn_create(parent);
    b->setCheckable(checkable);
    b->setMinimumHeight(SETTING_KEY_H);
    b->setMinimumWidth(96);
    b->setFont(*font_get(18));
    return b;
}

void setting_fill(QWidget* w, color565 colour)
{
    // Without auto-fill the palette's Window colour is not painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, qcolor565(colour));
    w->setPalette(p);
}

void tap_label::mousePressEvent(QMouseEvent* e)
{
    // The press is taken: where the interface is drawn scaled, its view hands
    // the release only to the widget that took the press.
    pressed_ = e->button() == Qt::LeftButton;
    e->setAccepted(pressed_);
}

void tap_label::mouseReleaseEvent(QMouseEvent* e)
{
    // The flag is cleared on every release, so a release that follows no taken press never clicks.
    const bool pressed = std::exchange(pressed_, false);
    if (pressed && isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void tap_label::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (isEnabled() && e->modifiers() == Qt::NoModifier
        && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    // Other keys, and the three keys pressed with a modifier, get QLabel's own handling.
    QLabel::keyPressEvent(e);
}

namespace {

void field_look(QLabel* l, int min_width)
{
    // Tab can reach the field but a tap does not give it focus.
    l->setFocusPolicy(Qt::TabFocus);
    l->setFont(*font_get(20));
    l->setMinimumWidth(min_width);
    // 48 - 8 gives a 40-pixel field, a little lower than a key.
    l->setFixedHeight(SETTING_KEY_H - 8);
    l->setContentsMargins(12, 0, 12, 0);
    l->setCursor(Qt::PointingHandCursor);
    // When disabled, the text takes the caption colour and the border takes the panel colour, so
    // the frame fades into the panel.
    l->setStyleSheet(QString("QLabel { color: white; border: 1px solid %1; border-radius: 4px; }"
                             "QLabel:disabled { color: %2; border-color: %3; }")
                         .arg(css565(SETTING_LINE), css565(SETTING_CAPTION), css565(SETTING_PANEL)));
}

}  // namespace

tap_label* setting_value_field(QWidget* parent, int min_width)
{
    auto* l = new tap_label(parent);
    field_look(l, min_width);
    return l;
}

secret_field::secret_field(QWidget* parent) : tap_label(parent) { field_look(this, 240); }

void secret_field::set_secret(const std::string& text)
{
    secret_ = text;
    int chars = 0;
    // Counts only bytes that are not UTF-8 continuation bytes (10xxxxxx), so each code point
    // counts once: "ab" gives two stars, and a single three-byte CJK character gives one.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    setText(QString(chars, QChar('*')));
}
