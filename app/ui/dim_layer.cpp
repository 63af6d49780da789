/*
 * A full-parent overlay that swallows pointer input, optionally paints translucent black, and
 * recentres its direct children whenever it is resized.
 */
#include "app/ui/dim_layer.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/ui/step_target.h"
#include "app/ui/ui_context.h"

dim_layer::dim_layer(QWidget* parent, int alpha) : QWidget(parent), alpha_(alpha)
{
    // Unaccepted mouse events are not passed on to the parent either.
    setAttribute(Qt::WA_NoMousePropagation);
    ui_fill_parent(this);
    // The wheel over a dialog changes nothing on the page behind it.
    step_target_block(this);
}

void dim_layer::centre_children()
{
    for (QWidget* box : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        box->adjustSize();
        // Integer halves: a 100 px box in a 301 px layer lands at x = 100.
        box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
    }
}

void dim_layer::paintEvent(QPaintEvent*)
{
    // With alpha 0 nothing is painted, but the layer still takes the clicks.
    if (alpha_ > 0)
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, alpha_));
}

void dim_layer::resizeEvent(QResizeEvent*) { centre_children(); }
// Accepting each event keeps clicks from reaching the widgets underneath.
void dim_layer::mousePressEvent(QMouseEvent* e) { e->accept(); }
void dim_layer::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void dim_layer::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void dim_layer::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
