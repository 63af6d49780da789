/*
 * A line edit shown over the interface for typing a text. Each key press is turned into one
 * character code and judged by edit_key_filter, which commits, cancels, swallows or passes it on;
 * the owner learns of commit and cancel through on_commit and on_cancel and then reads the text
 * with get_text.
 */
#include "platform/desktop/native_edit.h"

#include <QKeyEvent>
#include <QPalette>
#include <QStyle>

#include "app/util/text_util.h"
#include "app/util/text_entry_rules.h"

// Control keys become their codes: Return or Enter 13, Escape 27, Backspace 8, Ctrl with a letter
// 1 to 26 (Ctrl+C gives 3); any other key gives the first code point of its text, or 0 when it
// types nothing.
uint32_t key_event_char(const QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Escape)
        return 27;
    if (key == Qt::Key_Backspace)
        return 8;
    if ((e->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint32_t>(key - Qt::Key_A + 1);
    const QString t = e->text();
    if (t.isEmpty() || (t.size() == 1 && t[0].unicode() == 0x7F))   // Delete types nothing
        return 0;
    return t.toUcs4().value(0, 0);
}

native_edit::native_edit(QWidget* parent, const QFont& font) : QLineEdit(parent)
{
    setFont(font);
    // Its own colours: inherited from the black main window, typed text and
    // password masks were drawn black on black.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    hide();
}

int native_edit::min_height() const
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return std::max(fontMetrics().height() + 2 * frame, minimumSizeHint().height());
}

void native_edit::show_at(int x, int y, int w, int h, const std::string& text)
{
    // The height never drops below min_height, so a box the caller made too low still shows the
    // whole line.
    setGeometry(x, y, w, std::max(h, min_height()));
    setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    selectAll();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

std::string native_edit::get_text(size_t size) const
{
    // Size 0 returns empty here, since size - 1 would wrap round to the largest size_t.
    if (size == 0)
        return {};
    return utf8_cut(text().toStdString(), size - 1);
}

void native_edit::keyPressEvent(QKeyEvent* e)
{
    // The text's current length goes to the filter so that typing can be refused once the limit is
    // reached.
    switch (edit_key_filter(key_event_char(e), static_cast<int>(text().size()))) {
    case edit_key::commit:
        if (on_commit)
            on_commit();
        return;
    case edit_key::cancel:
        if (on_cancel)
            on_cancel();
        return;
    case edit_key::swallow:
        return;
    case edit_key::pass:
        QLineEdit::keyPressEvent(e);
        return;
    }
}

void native_edit::inputMethodEvent(QInputMethodEvent* e)
{
    // Text composed by an input method counts as typed.
    if (!e->commitString().isEmpty() && text().size() >= EDIT_TYPED_MAX) {
        // At the limit, the committed text is dropped but the text still being composed is kept.
        QInputMethodEvent without(e->preeditString(), e->attributes());
        QLineEdit::inputMethodEvent(&without);
        return;
    }
    QLineEdit::inputMethodEvent(e);
}
