#include "app/ui/desktop_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/ui/step_target.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/main_window.h"

namespace {

constexpr color565 FOCUS_RING = 0x07FF;
constexpr int FOCUS_RING_W = 2;

// The action, a child object of its overlay: gone with it.
class escape_target : public QObject {
public:
    escape_target(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

escape_target* escape_of(const QWidget* w)
{
    for (QObject* c : w->children())
        if (auto* t = dynamic_cast<escape_target*>(c))
            return t;
    return nullptr;
}

// Shows which control Tab gave the focus to; gone when that control loses it.
class focus_ring : public QWidget {
public:
    explicit focus_ring(QWidget* target) : QWidget(target)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(target->rect());
        target->installEventFilter(this);
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qcolor565(FOCUS_RING), FOCUS_RING_W));
        const qreal inset = FOCUS_RING_W / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut || e->type() == QEvent::Hide)
            deleteLater();
        else if (e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// The controls of a layer that Tab visits, in the focus chain's order.
std::vector<QWidget*> tab_stops(QWidget* layer)
{
    std::vector<QWidget*> out;
    for (QWidget* n = layer->nextInFocusChain(); n && n != layer; n = n->nextInFocusChain())
        if (layer->isAncestorOf(n) && n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus))
            out.push_back(n);
    return out;
}

void tab_within(QWidget* layer, QWidget* focus, bool forward)
{
    const std::vector<QWidget*> stops = tab_stops(layer);
    if (stops.empty())
        return;
    const auto at = std::find(stops.begin(), stops.end(), focus);
    const int n = static_cast<int>(stops.size());
    int i = forward ? 0 : n - 1;
    if (at != stops.end())
        i = (static_cast<int>(at - stops.begin()) + (forward ? 1 : n - 1)) % n;
    QWidget* next = stops[static_cast<size_t>(i)];
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    new focus_ring(next);
}

// The steps of an arrow or paging key, or 0.
int key_steps(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Down:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_PageUp:
        return KEY_PAGE_STEPS;
    case Qt::Key_PageDown:
        return -KEY_PAGE_STEPS;
    default:
        return 0;
    }
}

}  // namespace

void escape_action_set(QWidget* overlay, std::function<void()> cancel)
{
    delete escape_of(overlay);
    new escape_target(overlay, std::move(cancel));
}

void escape_button_set(QWidget* overlay, QAbstractButton* cancel)
{
    escape_action_set(overlay, [b = QPointer<QAbstractButton>(cancel)] {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    });
}

QWidget* escape_top(QWidget* root)
{
    if (!root)
        return nullptr;
    // Children are stacked in list order: the last one is in front.
    const QObjectList& kids = root->children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        auto* c = qobject_cast<QWidget*>(*it);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        if (QWidget* top = escape_top(c))
            return top;
    }
    return escape_of(root) || step_blocks(root) ? root : nullptr;
}

bool escape_run(QWidget* root)
{
    QWidget* top = escape_top(root);
    const escape_target* t = top ? escape_of(top) : nullptr;
    if (!t || !t->fn_)
        return false;
    t->fn_();
    return true;
}

desktop_keys::desktop_keys(QWidget* window, desktop_key_hooks hooks)
    : QObject(window), window_(window), hooks_(std::move(hooks))
{
    QCoreApplication::instance()->installEventFilter(this);
}

desktop_keys::~desktop_keys()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool desktop_keys::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || main_window_of(w) != window_)
        return false;
    // Typing: every key is the edit box's.
    if (qobject_cast<QLineEdit*>(w))
        return false;
    return key_press(static_cast<QKeyEvent*>(e));
}

bool desktop_keys::key_press(QKeyEvent* e)
{
    QWidget* focus = step_focus_widget();
    if (qobject_cast<QLineEdit*>(focus))
        return false;
    // Locked, no key reaches a control beneath the cover (only the password
    // entry, above, takes keys).
    if (hooks_.allowed && !hooks_.allowed())
        return true;
    QWidget* top = escape_top(ui_top());
    const bool blocked = top && step_blocks(top);
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    const int key = e->key();

    if (mods == Qt::ControlModifier && key >= Qt::Key_1 && key < Qt::Key_1 + KEY_NAV_PAGES) {
        // The navigation bar lies beneath a dialog: out of reach, as for the pointer.
        if (!blocked && hooks_.open_page)
            hooks_.open_page(key - Qt::Key_1);
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))) {
        if (!top)
            return false;
        tab_within(top, focus, key == Qt::Key_Tab && mods == Qt::NoModifier);
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Escape)
        return escape_run(ui_top());
    const int steps = key_steps(key);
    if (steps == 0)
        return false;
    // Behind a dialog nothing steps; the dialog's own controls keep their keys.
    if (blocked)
        return !(focus && top->isAncestorOf(focus));
    // A control that takes the focus only from a click (a fader) steps
    // itself; otherwise the page's selection steps, as with the encoder.
    const bool own = focus && focus->isVisible() && step_has_own(focus) && !(focus->focusPolicy() & Qt::TabFocus);
    if (own && step_deliver(focus, focus->rect().center(), steps) == step_route::taken)
        return true;
    for (int i = 0; i < std::abs(steps) && hooks_.encoder; ++i)
        hooks_.encoder(steps > 0 ? 1 : -1);
    return true;
}
