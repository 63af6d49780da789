/*
 * One edit box, one full-screen catcher and one edit icon are created lazily and reused, held in
 * QPointers in g_objects. g_entry holds the callback, target, id, flags and user pointer of the
 * entry in progress. edit_text raises the catcher, puts the box above it and fills g_entry. Enter,
 * Escape or a press on the catcher end the entry through edit_text_commit or edit_text_cancel.
 * Both run close_entry, which hides the pieces and resets g_entry. The icon works on its own and
 * only calls its own callback when pressed.
 */
#include "app/ui/text_entry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "app/ui/res_image.h"
#include "app/res/res_paths.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "platform/desktop/native_edit.h"

namespace {

constexpr int EDIT_FONT_PX = 24;
constexpr int EDIT_ICON_SIZE = 32;   // the drawn stand-in when the volume lacks the image
constexpr const char* EDIT_ICON_IMAGE = "res/common/img_edit.png";

// Full-screen and transparent: a click outside the edit box ends the entry.
class input_catcher : public QWidget {
public:
    explicit input_catcher(QWidget* parent) : QWidget(parent)
    {
        // Presses on the catcher do not pass on to the screen behind it.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

// The icon image tinted white; a drawn pencil when the image is missing.
class edit_icon_widget : public QWidget {
public:
    explicit edit_icon_widget(QWidget* parent) : QWidget(parent)
    {
        // SourceIn paints white only where the image has alpha, so the icon keeps its shape.
        QImage img = res_image(res_path(EDIT_ICON_IMAGE));
        if (!img.isNull()) {
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), Qt::white);
            pix_ = QPixmap::fromImage(img);
        }
        // Sized to the image, or 32 by 32 for the drawn pencil.
        setFixedSize(pix_.isNull() ? QSize(EDIT_ICON_SIZE, EDIT_ICON_SIZE) : pix_.size());
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> on_click;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!pix_.isNull()) {
            p.drawPixmap(0, 0, pix_);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        const qreal s = width();
        // At 32 px the diagonal runs from (8,24) to (24,8) and the underline at y 27.2 from x 6.4
        // to 25.6.
        p.drawLine(QPointF(s * 0.25, s * 0.75), QPointF(s * 0.75, s * 0.25));
        p.drawLine(QPointF(s * 0.2, s * 0.85), QPointF(s * 0.8, s * 0.85));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Accepting keeps the press from reaching the icon's parent.
        e->accept();
        if (on_click)
            on_click();
    }

private:
    QPixmap pix_;
};

struct entry_state {
    edit_commit_fn cb;
    // A QPointer, so a target deleted during the entry reads as null at commit.
    QPointer<QWidget> target;
    uint16_t id = 0;
    uint16_t flags = 0;
    void* user = nullptr;
};

struct entry_objects {
    QPointer<input_catcher> catcher;
    QPointer<native_edit> box;
    QPointer<edit_icon_widget> icon;
};

entry_state g_entry;
entry_objects g_objects;

void input_catcher::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    // EDIT_COMMIT_ON_CLICK_OUTSIDE decides whether a press outside keeps or drops the typed text.
    if (g_entry.flags & EDIT_COMMIT_ON_CLICK_OUTSIDE)
        edit_text_commit();
    else
        edit_text_cancel();
}

void ensure_objects()
{
    if (!g_objects.catcher) {
        // The catcher is made once on the active screen and stretched over it.
        g_objects.catcher = new input_catcher(ui_screen());
        ui_fill_parent(g_objects.catcher);
        g_objects.catcher->hide();
    }
    if (!g_objects.box) {
        // The box is made on the top layer, and its Enter and Escape lead to the same functions as
        // the catcher.
        g_objects.box = new native_edit(ui_top(), ui_font(EDIT_FONT_PX));
        g_objects.box->on_commit = edit_text_commit;
        g_objects.box->on_cancel = edit_text_cancel;
    }
}

void close_entry()
{
    if (g_objects.box) {
        g_objects.box->hide();
        // The next entry starts unmasked; the hidden password leaves the box.
        g_objects.box->setEchoMode(QLineEdit::Normal);
        g_objects.box->clear();
    }
    if (g_objects.catcher)
        g_objects.catcher->hide();
    // Resetting g_entry drops the callback and target of the ended entry.
    g_entry = entry_state{};
}

}  // namespace

QRect ui_screen_area(const QWidget* w)
{
    QWidget* screen = ui_screen();
    if (!w || !screen)
        return {};
    // The widget's origin mapped into the screen: a widget at (10,20) inside a child placed at
    // (100,50) gives a rectangle at (110,70) with the widget's size.
    return QRect(w->mapTo(screen, QPoint(0, 0)), w->size());
}

void edit_text(edit_commit_fn cb, QRect area, QWidget* target, uint16_t id, uint16_t flags,
               void* user, const std::string& initial)
{
    ensure_objects();
    // An empty area takes the target's area; with no target as well, ui_screen_area gives an empty
    // rectangle.
    if (area.isEmpty())
        area = ui_screen_area(target);
    // The catcher is raised first and the box after, so the box stays above the catcher.
    g_objects.catcher->show();
    ui_raise(g_objects.catcher);
    // The box lives on the top layer; the area is in screen coordinates.
    const QPoint at = ui_screen()->mapTo(ui_top(), area.topLeft());
    // EDIT_MASKED chooses password echo for this entry only, since close_entry resets it.
    g_objects.box->setEchoMode((flags & EDIT_MASKED) ? QLineEdit::Password : QLineEdit::Normal);
    g_objects.box->show_at(at.x(), at.y(), area.width(), area.height(), initial);
    ui_raise(g_objects.box);
    // g_entry is replaced only once the box is up; any earlier entry's state is overwritten.
    g_entry = {std::move(cb), target, id, flags, user};
}

void edit_text_commit()
{
    if (!g_objects.box)
        return;
    // The box is read with room for one byte past EDIT_COMMIT_MAX_BYTES, so an over-long text
    // reaches edit_commit_text longer than the limit rather than cut to it.
    const std::string text = edit_commit_text(g_objects.box->get_text(EDIT_COMMIT_MAX_BYTES + 1));
    // A copy, because close_entry resets g_entry.
    const entry_state e = g_entry;
    // Closed before the callback runs, so that the callback may open a new entry.
    close_entry();
    if (edit_commit_calls(bool(e.cb), bool(e.target), text, e.flags))
        e.cb(e.target, e.id, e.flags & 0xFF, e.user, text);
}

void edit_text_cancel() { close_entry(); }

bool edit_text_open() { return g_objects.box && g_objects.box->isVisible(); }

native_edit* edit_text_box() { return g_objects.box; }

void edit_icon_show(edit_icon_fn cb, QRect area, bool on_screen, QWidget* target, uint16_t id,
                    uint16_t flags, void* user)
{
    if (area.isEmpty())
        area = ui_screen_area(target);
    // The parent is the active screen when on_screen is set or there is no target, and otherwise
    // the target. The icon is recreated whenever the parent changes.
    QWidget* parent = on_screen || !target ? ui_screen() : target;
    if (!g_objects.icon || g_objects.icon->parentWidget() != parent) {
        delete g_objects.icon;
        g_objects.icon = new edit_icon_widget(parent);
    }
    edit_icon_widget* icon = g_objects.icon;
    // QRect::right() is left + width - 1, hence the + 1: for an area at x 100, 200 wide, right is
    // 299, so a 32 px icon goes to x 268 and ends at 299.
    QPoint top_right(area.right() - icon->width() + 1, area.top());
    if (parent != ui_screen())
        top_right = parent->mapFrom(ui_screen(), top_right);
    icon->move(top_right);
    // Through the QPointer, a click after the target is deleted passes null to the callback.
    QPointer<QWidget> t = target;
    icon->on_click = [cb, t, id, flags, user] {
        if (cb)
            cb(t, id, flags, user);
    };
    icon->show();
    icon->raise();
}

void edit_icon_hide()
{
    if (!g_objects.icon)
        return;
    g_objects.icon->hide();
    // The callback and what it captured are dropped with the hidden icon.
    g_objects.icon->on_click = nullptr;
}

QWidget* edit_icon() { return g_objects.icon; }
