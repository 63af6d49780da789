// A container that shows one of its child views at a time; every view fills it.
#pragma once
#include <QWidget>
#include <vector>

class view_switcher : public QWidget {
    Q_OBJECT
public:
    explicit view_switcher(QWidget* parent);
    std::vector<QWidget*> views;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

view_switcher* view_switcher_create(QWidget* parent);
// Reparents the view and makes it fill the switcher; the first view is shown,
// later ones start hidden.
void view_add(view_switcher* sw, QWidget* view);
void view_show(view_switcher* sw, QWidget* view);
// An index past the end does nothing.
void view_show(view_switcher* sw, int index);
QWidget* view_visible(const view_switcher* sw);
int view_visible_index(const view_switcher* sw);   // -1 when none
