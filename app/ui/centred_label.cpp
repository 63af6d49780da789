/*
 * Draws multi-line text with each line centred across the widget and the block placed vertically
 * by the centred_text helpers. Setters store a value and schedule a repaint, and sizeHint and
 * paintEvent both split the text through lines().
 */
#include "app/ui/centred_label.h"

#include <QPainter>
#include <QRegularExpression>

#include "app/util/centred_text.h"

centred_label::centred_label(QWidget* parent) : QWidget(parent), color_(Qt::white) {}

void centred_label::set_text(const QString& text)
{
    // An unchanged text returns early, so there is no relayout or repaint.
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text, so the layout must be asked to query it again.
    updateGeometry();
    update();
}

void centred_label::set_color(const QColor& c)
{
    color_ = c;
    update();
}

void centred_label::set_border_width(int w)
{
    border_ = w;
    update();
}

QStringList centred_label::lines() const
{
    // "\r\n" is tried first, so a CRLF pair gives one break and not an empty line; "a\r\nb" splits
    // into "a" and "b". An empty text still yields one empty line.
    static const QRegularExpression breaks("\r\n|\n|\r");
    return text_.split(breaks);
}

QSize centred_label::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = 0;
    const QStringList ls = lines();
    for (const QString& l : ls)
        w = std::max(w, fm.horizontalAdvance(l));
    // The widest line plus a border on both sides, by lines times line height plus both borders:
    // two 14 px lines with border 3 give a height of 34.
    return {w + 2 * border_, static_cast<int>(ls.size()) * fm.height() + 2 * border_};
}

void centred_label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    const QFontMetrics fm(font());
    const QStringList ls = lines();
    const int count = text_line_count(text_.toStdString());
    // The starting row comes from the helper's offset for the line count, shifted down by the top
    // border.
    int y = border_ + centred_text_offset(height(), count, fm.height(), border_);
    for (const QString& l : ls) {
        p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, l);
        y += fm.height();
    }
}
