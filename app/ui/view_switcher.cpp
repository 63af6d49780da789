/*
 * Keeps a list of views that all fill the switcher; view_show leaves only the chosen one visible,
 * and the list drops any view once it is destroyed.
 */
#include "app/ui/view_switcher.h"

#include <QEvent>
#include <algorithm>

view_switcher::view_switcher(QWidget* parent) : QWidget(parent) {}

void view_switcher::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Views follow the switcher's size on every resize, including views added earlier.
    for (QWidget* v : views)
        v->setGeometry(rect());
}

view_switcher* view_switcher_create(QWidget* parent) { return new view_switcher(parent); }

void view_add(view_switcher* sw, QWidget* view)
{
    view->setParent(sw);
    view->setGeometry(sw->rect());
    view->setAutoFillBackground(false);
    // The list forgets a view that is deleted.
    QObject::connect(view, &QObject::destroyed, sw, [sw, view] {
        std::erase(sw->views, view);
    });
    sw->views.push_back(view);
    view->setVisible(sw->views.size() == 1);
}

void view_show(view_switcher* sw, QWidget* view)
{
    if (std::find(sw->views.begin(), sw->views.end(), view) == sw->views.end())
        return;
    for (QWidget* v : sw->views)
        v->setVisible(v == view);
}

void view_show(view_switcher* sw, int index)
{
    // Negative indices are ignored as well.
    if (index < 0 || index >= static_cast<int>(sw->views.size()))
        return;
    view_show(sw, sw->views[static_cast<size_t>(index)]);
}

int view_visible_index(const view_switcher* sw)
{
    // isHidden() is the view's own hidden flag, so the shown view is found even while the switcher
    // itself is not on screen.
    for (size_t i = 0; i < sw->views.size(); ++i)
        if (!sw->views[i]->isHidden())
            return static_cast<int>(i);
    return -1;
}

QWidget* view_visible(const view_switcher* sw)
{
    const int i = view_visible_index(sw);
    return i < 0 ? nullptr : sw->views[static_cast<size_t>(i)];
}
