/*
 * Keeps the rows in a vector and draws only those from first_ to the bottom of the view. The
 * scroll offset runs from 0, with the first row at the top, down to media_list_bottom_offset.
 * Every offset change goes through set_offset, which recomputes first_, the index and y of the
 * first visible row. Mouse input becomes either a tap on the row under the press or a drag.
 * Releasing a drag starts a timer-driven animation, a fling or an eased glide, which
 * media_list_release chooses and animate advances.
 */
#include "app/ui/widgets/media_list.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "app/ui/step_target.h"
#include "app/ui/ui_context.h"
#include "app/util/clock.h"
#include "app/util/text_util.h"

namespace {
constexpr QRgb SEPARATOR_GREY = 0x9E9E9E;   // the palette's grey
constexpr int SEPARATOR_ALPHA = 102;
}  // namespace

media_list::media_list(QWidget* parent) : QWidget(parent)
{
    // Row height starts at the font's line height until set_row_height replaces it.
    row_h_ = QFontMetrics(font()).height();
    anim_timer.setInterval(MEDIA_LIST_STEP_MS);
    connect(&anim_timer, &QTimer::timeout, this, &media_list::animate);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Wheel and key steps scroll by the system's wheel line count per step through scroll_rows, so
    // they also emit touched.
    step_target_set(this, [this](int step, QPoint) {
        scroll_rows(step * QApplication::wheelScrollLines());
        return true;
    });
}

void media_list::set_row_height(int h)
{
    if (h <= 0)
        return;
    row_h_ = h;
    // first_ depends on row height and count, so it is recomputed even though the offset is
    // unchanged.
    first_ = media_list_first_row(offset_, row_h_, count());
    update();
}

int media_list::insert(int index, const std::string& name, uintptr_t user)
{
    // Name and suffix are cut to their byte limits on a character boundary.
    media_row row{utf8_cut(name, MEDIA_ROW_NAME_MAX), user, {}};
    int at;
    if (index < 0 || index >= count()) {
        rows_.push_back(std::move(row));
        at = count() - 1;
    } else {
        rows_.insert(rows_.begin() + index, std::move(row));
        at = index;
        // Inserting at or above the selected or pressed row shifts it down by one, so it keeps
        // naming the same entry: with row 3 selected, an insert at 2 moves the selection to 4.
        // Appending needs no shift.
        if (selected_ >= index)
            ++selected_;
        if (press_row >= index)
            ++press_row;
    }
    first_ = media_list_first_row(offset_, row_h_, count());
    update();
    return at;
}

media_row* media_list::get(int index)
{
    return index >= 0 && index < count() ? &rows_[static_cast<size_t>(index)] : nullptr;
}

const media_row* media_list::get(int index) const
{
    return index >= 0 && index < count() ? &rows_[static_cast<size_t>(index)] : nullptr;
}

void media_list::set_suffix(int index, const std::string& suffix)
{
    if (media_row* r = get(index)) {
        r->suffix = utf8_cut(suffix, MEDIA_ROW_SUFFIX_MAX);
        update();
    }
}

void media_list::clear()
{
    // Stopping the animation keeps the timer from moving the reset offset. press_row is reset so a
    // pending tap selects nothing.
    stop_animation();
    rows_.clear();
    selected_ = MEDIA_LIST_NONE;
    press_row = MEDIA_LIST_NONE;
    offset_ = 0;
    first_ = {};
    update();
}

void media_list::select(int index)
{
    if (index < 0 || index >= count())
        return;
    selected_ = index;
    update();
}

void media_list::scroll_to(int index)
{
    stop_animation();
    // Each scroll made in code first stops a running glide or fling, so the two never both move
    // offset_.
    set_offset(media_list_scroll_offset(offset_, view_h_, row_h_, count(), index));
}

void media_list::page_up()
{
    stop_animation();
    set_offset(media_list_page_offset(offset_, view_h_, row_h_, count(), -1));
}

void media_list::page_down()
{
    stop_animation();
    set_offset(media_list_page_offset(offset_, view_h_, row_h_, count(), 1));
}

void media_list::scroll_rows(int rows)
{
    stop_animation();
    // Positive rows raise the offset towards 0: with row_h 24, three rows add 72. The result is
    // clamped between the bottom offset and 0.
    set_offset(std::clamp(offset_ + rows * row_h_, media_list_bottom_offset(view_h_, row_h_, count()), 0));
    emit touched();
}

void media_list::set_icon(const QImage& icon)
{
    icon_ = icon;
    update();
}

void media_list::set_text_color(color565 c)
{
    text_color = c;
    update();
}

void media_list::set_offset(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    first_ = media_list_first_row(offset_, row_h_, count());
    update();
}

void media_list::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const QMargins m = contentsMargins();
    // The view height leaves out the margins and one more pixel. The page, scroll and release
    // maths all use it.
    view_h_ = height() - m.top() - m.bottom() - 1;
}

void media_list::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect content = contentsRect();
    p.setClipRect(content);
    // Nothing is drawn while first_ names no row or the row height is not positive.
    if (first_.index < 0 || row_h_ <= 0)
        return;
    // Rows that fit, rounded up, plus one for the row cut at the top: a 100-pixel view with
    // 24-pixel rows draws up to 4 + 1 + 1 = 6 rows.
    const int shown = content.height() / row_h_ + (content.height() % row_h_ ? 1 : 0) + 1;
    const int text_left = content.left() + (icon_.isNull() ? MEDIA_LIST_TEXT_LEFT
                                                           : MEDIA_LIST_TEXT_LEFT + icon_.width() + MEDIA_LIST_ICON_GAP);
    const QColor grey(qRed(SEPARATOR_GREY), qGreen(SEPARATOR_GREY), qBlue(SEPARATOR_GREY), SEPARATOR_ALPHA);
    p.setFont(font());
    for (int i = 0; i < shown; ++i) {
        const int index = first_.index + i;
        if (index >= count())
            break;
        const int y = content.top() + first_.y + i * row_h_;
        if (y >= content.bottom())
            break;
        const media_row& row = rows_[static_cast<size_t>(index)];
        if (index == selected_) {
            // The first row's highlight starts one pixel lower, and every highlight stops above
            // its row's separator line.
            const int top = index == 0 ? y + 1 : y;
            p.fillRect(QRect(content.left(), top, content.width(), y + row_h_ - 1 - top), qcolor565(MEDIA_LIST_SELECTED));
        }
        // No separator is drawn under the last row.
        if (index + 1 < count())
            p.fillRect(QRect(content.left(), y + row_h_ - 1, content.width(), 1), grey);
        if (!icon_.isNull())
            p.drawImage(content.left() + MEDIA_LIST_TEXT_LEFT, y + (row_h_ - icon_.height()) / 2, icon_);
        p.setPen(qcolor565(text_color));
        p.drawText(QRect(text_left, y, content.right() - text_left, row_h_), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(row.name + row.suffix));
    }
}

void media_list::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    stop_animation();
    pressed_ = true;
    dragging_ = false;
    drag_delta = 0;
    drag_start = 0;
    throw_speed = 0;
    press_offset = offset_;
    press_y = last_y = static_cast<int>(e->position().y());
    press_row = media_list_row_at(press_y - contentsRect().top(), offset_, row_h_, count());
    emit touched();
}

void media_list::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || rows_.empty())
        return;
    const int y = static_cast<int>(e->position().y());
    const int moved = y - press_y;
    if (!dragging_) {
        // Movement within MEDIA_LIST_SCROLL_LIMIT either way keeps the press a possible tap and
        // scrolls nothing.
        if (moved > -MEDIA_LIST_SCROLL_LIMIT && moved < MEDIA_LIST_SCROLL_LIMIT) {
            last_y = y;
            return;
        }
        dragging_ = true;
        // The drag is measured from the threshold, so the list does not jump: a press at y 100
        // moved to 115 gives drag_start 10 and drag_delta 5.
        drag_start = moved > 0 ? MEDIA_LIST_SCROLL_LIMIT : -MEDIA_LIST_SCROLL_LIMIT;
    }
    drag_delta = moved - drag_start;
    // Only the last move's distance is kept; it becomes the fling's starting speed.
    throw_speed = y - last_y;
    last_y = y;
    set_offset(press_offset + drag_delta);
    emit touched();
}

void media_list::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    release();
    emit touched();
}

void media_list::release()
{
    if (!dragging_) {
        // press_row is cleared as it is read, so one press gives at most one tap.
        const int row = std::exchange(press_row, MEDIA_LIST_NONE);
        if (row == MEDIA_LIST_NONE)
            return;
        selected_ = row;
        update();
        emit selection_changed();
        // row_cb runs before row_tapped, and both run after selection_changed.
        if (row_cb)
            row_cb(this, row, rows_[static_cast<size_t>(row)]);
        emit row_tapped(row);
        return;
    }
    // From the current offset, media_list_release decides whether the list flings on or glides to
    // a target over r.ms.
    const media_release r = media_list_release(offset_, view_h_, row_h_, count());
    anim_ = {};
    anim_.active = true;
    anim_.fling = r.kind == media_release_kind::fling;
    anim_.from = offset_;
    anim_.to = r.target;
    anim_.ms = r.ms;
    anim_.start_ms = ui_now_ms();
    anim_.f.speed = throw_speed;
    anim_.f.running = anim_.fling;
    anim_timer.start();
    dragging_ = false;
}

void media_list::animate()
{
    if (!anim_.active)
        return;
    const uint32_t t = ms_since(ui_now_ms(), anim_.start_ms);
    if (anim_.fling) {
        set_offset(media_fling_advance(anim_.f, t, offset_, view_h_, row_h_, count()));
        // The fling ends once media_fling_advance clears running.
        if (!anim_.f.running)
            stop_animation();
        return;
    }
    // Eased fraction of the glide's time. Once t reaches anim_.ms the offset is set to the target
    // exactly, so rounding cannot leave it short.
    const double k = media_ease_out(static_cast<double>(t) / anim_.ms);
    set_offset(anim_.from + static_cast<int>((anim_.to - anim_.from) * k));
    if (t >= anim_.ms) {
        set_offset(anim_.to);
        stop_animation();
    }
}

void media_list::stop_animation()
{
    anim_.active = false;
    anim_timer.stop();
}

media_list* media_list_create(QWidget* parent) { return new media_list(parent); }
void media_list_set_row_cb(media_list* l, std::function<void(media_list*, int, const media_row&)> cb)
{
    l->row_cb = std::move(cb);
}
void media_list_set_row_height(media_list* l, int h) { l->set_row_height(h); }
int media_list_insert(media_list* l, int index, const std::string& name, uintptr_t user)
{
    return l->insert(index, name, user);
}
media_row* media_list_get(media_list* l, int index) { return l->get(index); }
void media_list_clear(media_list* l) { l->clear(); }
void media_list_select(media_list* l, int index) { l->select(index); }
void media_list_scroll_to(media_list* l, int index) { l->scroll_to(index); }
void media_list_page_up(media_list* l) { l->page_up(); }
void media_list_page_down(media_list* l) { l->page_down(); }
int media_list_count(const media_list* l) { return l->count(); }
int media_list_selected(const media_list* l) { return l->selected(); }
