/*
 * Holds the process-wide UI context in file-scope globals set by ui_init() and ui_set_core(), plus
 * a list of system-layer widgets that ui_raise() restacks above anything it raises.
 */
#include "app/ui/ui_context.h"

#include <QEvent>
#include <QPointer>
#include <vector>

namespace {

QPointer<QWidget> g_screen;
QPointer<QWidget> g_top;
const tick_clock* g_clock = nullptr;
app_core* g_core = nullptr;
std::vector<QPointer<QWidget>> g_system;

// Follows the parent's size; lives as a child of the widget it resizes.
class fill_filter : public QObject {
public:
    explicit fill_filter(QWidget* w) : QObject(w), w_(w) {}

    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && obj == w_->parentWidget())
            w_->setGeometry(w_->parentWidget()->rect());
        // Returns false so the parent still handles its own resize.
        return false;
    }

private:
    QWidget* w_;
};

}  // namespace

void ui_init(QWidget* screen, QWidget* top, const tick_clock& clock)
{
    g_screen = screen;
    g_top = top;
    g_clock = &clock;
    // A re-init starts with an empty system layer.
    g_system.clear();
}

void ui_set_core(app_core* app) { g_core = app; }
app_core* ui_core() { return g_core; }

QWidget* ui_screen() { return g_screen; }
QWidget* ui_top() { return g_top; }

uint32_t ui_now_ms()
{
    // Before ui_init(), time comes from a local steady clock, so timing helpers work without
    // setup.
    static const steady_tick_clock fallback;
    return (g_clock ? g_clock : &fallback)->now_ms();
}

void ui_raise(QWidget* w)
{
    w->raise();
    // Each live system widget sharing w's parent is raised after w, keeping the system layer on
    // top; deleted ones read as null and are skipped.
    for (const QPointer<QWidget>& s : g_system)
        if (s && s != w && s->parentWidget() == w->parentWidget())
            s->raise();
}

void ui_add_system(QWidget* w)
{
    g_system.push_back(w);
    w->raise();
}

void ui_fill_parent(QWidget* w)
{
    QWidget* parent = w->parentWidget();
    if (!parent)
        return;
    w->setGeometry(parent->rect());
    parent->installEventFilter(new fill_filter(w));
}
