/*
 * Marks widgets with a hidden step_target child that tells how wheel and key steps over them are
 * routed: to a callback, left to Qt, or blocked. step_deliver walks from the widget up to its
 * window and stops at the first target that decides. step_native, step_blocks and step_has_own
 * read the same marks. step_widget_at and step_focus_widget find the interface widget when the
 * interface is shown through a scaled QGraphicsView.
 */
#include "app/ui/step_target.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

// The target, a child object of its widget: gone with it.
class step_target : public QObject {
public:
    enum kind { handler, native, block };
    // w is the QObject parent, so the target is deleted with its widget.
    step_target(QWidget* w, kind k, step_fn fn) : QObject(w), kind_(k), fn_(std::move(fn)) {}
    kind kind_;
    step_fn fn_;
};

step_target* target_of(const QWidget* w)
{
    // Not a meta-object class of its own: found by its C++ type.
    for (QObject* c : w->children())
        if (auto* t = dynamic_cast<step_target*>(c))
            return t;
    return nullptr;
}

void set(QWidget* w, step_target::kind k, step_fn fn)
{
    // Deleting the old target first keeps at most one per widget, which target_of relies on since
    // it returns the first it finds.
    delete target_of(w);
    new step_target(w, k, std::move(fn));
}

}  // namespace

void step_target_set(QWidget* w, step_fn on_step) { set(w, step_target::handler, std::move(on_step)); }
void step_target_native(QWidget* w) { set(w, step_target::native, {}); }
void step_target_block(QWidget* w) { set(w, step_target::block, {}); }

step_route step_deliver(QWidget* w, QPoint at, int step)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (const step_target* t = target_of(p)) {
            // The point is converted into the coordinates of the widget whose target is asked: a
            // handler on a parent gets the point offset by the child's position within it.
            const QPoint here = p == w ? at : w->mapTo(p, at);
            switch (t->kind_) {
            case step_target::native:
                return step_route::native;
            case step_target::block:
                return step_route::taken;
            case step_target::handler:
                if (t->fn_ && t->fn_(step, here))
                    return step_route::taken;
                // A handler that is empty or returns false lets the walk go on to the next parent.
                break;
            }
        }
        // The walk stops at the window, so no target above it is asked.
        if (p->isWindow())
            break;
    }
    return step_route::encoder;
}

bool step_native(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // Only the nearest target counts: a handler or block below a native target makes the
        // answer false.
        if (const step_target* t = target_of(p))
            return t->kind_ == step_target::native;
        if (p->isWindow())
            break;
    }
    return false;
}

bool step_blocks(const QWidget* w)
{
    // Unlike step_deliver, only w itself is checked, not its parents.
    const step_target* t = target_of(w);
    return t && t->kind_ == step_target::block;
}

bool step_has_own(const QWidget* w)
{
    const step_target* t = target_of(w);
    return t && t->kind_ == step_target::handler;
}

QWidget* step_widget_at(QWidget* receiver, QPointF pos, QPoint* at)
{
    auto* view = receiver ? qobject_cast<QGraphicsView*>(receiver->parentWidget()) : nullptr;
    // When the receiver is not a view's viewport, it is itself the widget and pos is used
    // unchanged.
    if (!view || receiver != view->viewport()) {
        *at = pos.toPoint();
        return receiver;
    }
    const QPointF scene_pos = view->mapToScene(pos.toPoint());
    QGraphicsItem* item = view->scene() ? view->scene()->itemAt(scene_pos, view->transform()) : nullptr;
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
    // Over an item that is no proxy, or the empty border, null is returned and *at is left unset.
    if (!proxy || !proxy->widget())
        return nullptr;
    QWidget* top = proxy->widget();
    const QPoint p = proxy->mapFromScene(scene_pos).toPoint();
    // The deepest child under the point, or the proxied top widget where it has none.
    QWidget* w = top->childAt(p);
    if (!w)
        w = top;
    *at = w->mapFrom(top, p);
    return w;
}

QWidget* step_focus_widget()
{
    QWidget* f = QApplication::focusWidget();
    auto* view = qobject_cast<QGraphicsView*>(f);
    // When the focus is not on a view showing a scene, the focus widget itself is returned.
    if (!view || !view->scene())
        return f;
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    if (!proxy || !proxy->widget())
        return nullptr;
    // The focus widget inside the proxied top widget, which may be null.
    return proxy->widget()->focusWidget();
}
