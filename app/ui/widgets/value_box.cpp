/*
 * Implements the value box and the option selector, checkable buttons laid out by box_areas_of
 * into a title strip and a value area sized from the font height. Setters store texts cut to a
 * byte limit and call update; paintEvent draws the frame, the value or three option rows, bars and
 * text. option_box also selects the row under a press. The free functions at the end wrap the
 * methods and map rectangles into window coordinates.
 */
#include "app/ui/widgets/value_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/util/text_util.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/widget_tag.h"
#include "app/ui/res_image.h"

namespace {

QRect to_qrect(const box_rect& r) { return QRect(r.x1, r.y1, r.w(), r.h()); }

// A null pointer is cut as an empty string.
std::string cut(const char* text, size_t max_bytes) { return utf8_cut(text ? text : "", max_bytes); }

// Decodes as UTF-8 using the string's own length.
QString qtext(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Whole box: background, rounded border.
void paint_frame(QPainter& p, const QRect& r, color565 bg, color565 border)
{
    // Insets by half the pen width and shrinks the radius by the same amount so the stroke's outer
    // edge follows BOX_RADIUS: width 2 gives an inset of 1 and a radius of 3.
    const qreal half = BOX_BORDER_W / 2.0;
    p.setPen(QPen(qcolor565(border), BOX_BORDER_W));
    p.setBrush(qcolor565(bg));
    p.drawRoundedRect(QRectF(r).adjusted(half, half, -half, -half), BOX_RADIUS - half, BOX_RADIUS - half);
}

// Position bar: a faint green track, the lit part at full opacity.
void paint_bar(QPainter& p, const box_rect& area, int pct, bool anchor_right)
{
    // The track is painted at alpha 51 of 255, about 20 %, under the fully opaque lit part.
    const box_bar bar = box_bar_of(area, pct, anchor_right);
    p.fillRect(to_qrect(bar.track), qcolor565(PALETTE_GREEN, 51));
    // The empty end draws only the track: 0 % anchored left or 100 % anchored right; a lit part of
    // zero width is also skipped.
    const bool lit = anchor_right ? pct < 100 : pct > 0;
    if (lit && bar.lit.w() > 0)
        p.fillRect(to_qrect(bar.lit), qcolor565(PALETTE_GREEN));
}

// The fonts that stand for the built-in ones of a given line height.
QFont builtin_font(int line_height)
{
    QFont f;
    // Integer division: a line height of 22 gives 17 pixels and 21 gives 16.
    f.setPixelSize(line_height * 4 / 5);
    return f;
}

bool has_line_break(const std::string& s) { return s.find('\n') != std::string::npos || s.find('\r') != std::string::npos; }

// "\r\n" and a lone "\r" both start a new line.
QString with_line_breaks(const std::string& s)
{
    QString t = qtext(s);
    // "\r\n" is replaced first; replacing lone "\r" first would turn each "\r\n" into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

}  // namespace

// ---- value box ----

value_box::value_box(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    widget_tag_set(this, WIDGET_TAG_VALUE_BOX);
}

box_rect value_box::value_rect() const
{
    // Uses the same areas as paintEvent, so the rectangle matches what is drawn.
    return box_areas_of(width(), height(), BOX_BORDER_W, box_title_height(fontMetrics().height())).value;
}

void value_box::set_title(const char* text)
{
    title_ = cut(text, VALUE_BOX_TEXT_MAX);
    update();
}

void value_box::set_value_text(const char* text)
{
    box_text = cut(text, VALUE_BOX_TEXT_MAX);
    update();
}

void value_box::set_bar(int pct)
{
    bar_pct = pct;
    update();
}

void value_box::set_mark(bool on)
{
    // Once set, the marker stays visible; no setter hides it again.
    mark_on = on ? 1 : 0;
    mark_shown = 1;
    update();
}

void value_box::set_icon(const char* path)
{
    // An unchanged path returns early, so the image is read only when the path changes; a null
    // path clears both the path and the image.
    const QString next = path ? QString::fromUtf8(path) : QString();
    if (next == icon)
        return;
    icon = next;
    icon_img = path ? res_image(path) : QImage();
    update();
}

void value_box::set_title_color(color565 c)
{
    title_color = c;
    update();
}

void value_box::set_value_font(const QFont& f)
{
    value_font = f;
    update();
}

void value_box::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    // Unchecked, the border has the background colour, so only the checked state shows a visible
    // frame.
    paint_frame(p, rect(), checked ? BOX_CHECKED_BG : BOX_BG, checked ? BOX_CHECKED_ACCENT : BOX_BG);

    const box_areas a = box_areas_of(width(), height(), BOX_BORDER_W, box_title_height(fontMetrics().height()));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(to_qrect(a.value), qcolor565(BOX_ITEMS_BG));
    // A negative bar_pct draws no bar; the value box's bar is always anchored left.
    if (bar_pct >= 0)
        paint_bar(p, a.value, bar_pct, false);
    // A 1-pixel line in BOX_BG across the full width at the title's bottom edge divides the title
    // from the value area.
    p.fillRect(0, a.title.y2, width(), 1, qcolor565(BOX_BG));
    if (!icon_img.isNull()) {
        const QRect v = to_qrect(a.value);
        // The icon is centred in the value area and drawn before the value text, so the text lies
        // over it.
        p.drawImage(v.center() - QPoint(icon_img.width() / 2, icon_img.height() / 2), icon_img);
    }

    p.setPen(qcolor565(title_color));
    p.drawText(to_qrect(a.title), Qt::AlignCenter, qtext(title_));
    // The title above used the widget font; the value text uses value_font when set, otherwise the
    // same widget font.
    p.setFont(value_font.value_or(font()));
    p.setPen(qcolor565(checked ? BOX_CHECKED_ACCENT : 0xFFFF));
    p.drawText(to_qrect(a.value), Qt::AlignCenter, qtext(box_text));

    // A 22×22 square at the top left of the value area, red when on and grey when off, with a "P"
    // in it.
    if (mark_shown) {
        const QRect mark(4, a.value.y1 + 4, 22, 22);
        p.fillRect(mark, qcolor565(mark_on ? PALETTE_RED : PALETTE_GREY));
        p.setFont(builtin_font(22));
        p.setPen(Qt::white);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("P"));
    }
}

// ---- option selector ----

option_box::option_box(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    widget_tag_set(this, WIDGET_TAG_OPTION_BOX);
}

box_areas option_box::areas() const
{
    return box_areas_of(width(), height(), BOX_BORDER_W, box_title_height(fontMetrics().height()));
}

box_rect option_box::option_rect(int index) const
{
    // An index outside 0 … 2 gives the whole box, from (0, 0) to (width − 1, height − 1).
    if (index < 0 || index > 2)
        return {0, 0, width() - 1, height() - 1};
    return option_rows_of(areas().value, BOX_BORDER_W).option[static_cast<size_t>(index)];
}

void option_box::set_title(const char* text)
{
    title_ = cut(text, OPTION_BOX_TEXT_MAX);
    update();
}

void option_box::set_option(int index, const char* text)
{
    if (index < 0 || index > 2)
        return;
    options[static_cast<size_t>(index)] = cut(text, OPTION_BOX_TEXT_MAX);
    update();
}

void option_box::set_bar(int index, int pct)
{
    if (index < 0 || index > 2)
        return;
    bars[static_cast<size_t>(index)] = pct;
    update();
}

void option_box::set_anchor(int index, bool from_right)
{
    if (index < 0 || index > 2)
        return;
    anchors[static_cast<size_t>(index)] = from_right ? 1 : 0;
    update();
}

void option_box::set_selected(int index)
{
    // Out-of-range indexes are limited: −5 becomes −1 (no selection) and 7 becomes 2.
    selected_ = std::clamp(index, -1, 2);
    update();
}

void option_box::set_option_font(const QFont& f)
{
    option_font = f;
    update();
}

// A press on an option row selects it before the base class handles the press, so the selection
// changes even if the click is not completed; a press outside the rows leaves the selection as it
// was.
void option_box::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    for (int i = 0; i < 3; ++i) {
        if (option_rect(i).contains(at.x(), at.y())) {
            selected_ = i;
            update();
            break;
        }
    }
    QAbstractButton::mousePressEvent(e);
}

void option_box::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool checked = isChecked();
    paint_frame(p, rect(), checked ? BOX_CHECKED_BG : BOX_BG, checked ? BOX_CHECKED_ACCENT : BOX_BG);

    const box_areas a = areas();
    const option_rows rows = option_rows_of(a.value, BOX_BORDER_W);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(to_qrect(a.value), qcolor565(BOX_ITEMS_BG));
    for (const box_rect& s : rows.separator)
        p.fillRect(to_qrect(s), qcolor565(BOX_BG));
    // Checked, the selected row is filled with the accent; unchecked, it gets BOX_ITEMS_BG, the
    // same colour as the value area.
    if (selected_ >= 0)
        p.fillRect(to_qrect(rows.option[static_cast<size_t>(selected_)]),
                   qcolor565(checked ? BOX_CHECKED_ACCENT : BOX_ITEMS_BG));

    p.setPen(Qt::white);
    p.drawText(to_qrect(a.title), Qt::AlignCenter, qtext(title_));
    const QFont items = option_font.value_or(font());
    for (size_t i = 0; i < 3; ++i) {
        const std::string& text = options[i];
        // Text with a line break uses builtin_font(21), a 16-pixel font, instead of the option
        // font so several lines fit in the row.
        p.setFont(has_line_break(text) ? builtin_font(21) : items);
        p.drawText(to_qrect(rows.option[i]), Qt::AlignCenter, with_line_breaks(text));
        // The bar is painted after the text, so it lies over it.
        if (bars[i] >= 0)
            paint_bar(p, rows.option[i], bars[i], anchors[i] != 0);
    }
}

// ---- module functions ----

namespace {

QRect in_window(const QWidget* w, const box_rect& r)
{
    // mapTo moves only the top-left corner into the window's coordinates; the size is kept.
    return QRect(w->mapTo(w->window(), QPoint(r.x1, r.y1)), QSize(r.w(), r.h()));
}

}  // namespace

// Thin wrappers that forward each call to the value_box method of the same meaning.
value_box* value_box_create(QWidget* parent) { return new value_box(parent); }
void value_box_set_title(value_box* b, const char* text) { b->set_title(text); }
void value_box_set_value(value_box* b, const char* text) { b->set_value_text(text); }
void value_box_set_bar(value_box* b, int pct) { b->set_bar(pct); }
void value_box_set_mark(value_box* b, bool on) { b->set_mark(on); }
void value_box_set_icon(value_box* b, const char* path) { b->set_icon(path); }
// The value rectangle in the coordinates of the box's top-level window.
QRect value_box_value_area(const value_box* b) { return in_window(b, b->value_rect()); }

// Thin wrappers over the option_box methods; the area function maps the row rectangle into window
// coordinates.
option_box* option_box_create(QWidget* parent) { return new option_box(parent); }
void option_box_set_title(option_box* b, const char* text) { b->set_title(text); }
void option_box_set_option(option_box* b, int index, const char* text) { b->set_option(index, text); }
void option_box_set_bar(option_box* b, int index, int pct) { b->set_bar(index, pct); }
void option_box_set_anchor(option_box* b, int index, bool from_right) { b->set_anchor(index, from_right); }
// −1 when no option is selected.
int option_box_get_selected(const option_box* b) { return b->selected(); }
void option_box_set_selected(option_box* b, int index) { b->set_selected(index); }
QRect option_box_option_area(const option_box* b, int index) { return in_window(b, b->option_rect(index)); }
