/*
 * Builds the dialog's panel as a child of the dim layer, styled with the settings panel colour, a
 * line-coloured border and rounded corners, and gives it a padded vertical column that callers
 * fill through column(). The layer starts hidden; open shows and raises it before centring the
 * panel, and every press on the layer is taken, with on_outside_press called only for presses that
 * miss the panel.
 */
#include "app/ui/pages/setting_dialog.h"

#include <QMouseEvent>

#include "app/ui/pages/setting_look.h"
#include "app/ui/ui_context.h"

namespace {

constexpr int DIALOG_PAD = 32;
constexpr int DIALOG_GAP = 16;
constexpr int DIALOG_RADIUS = 8;

}  // namespace

setting_dialog::setting_dialog(QWidget* parent, int alpha) : dim_layer(parent, alpha)
{
    box_ = new QWidget(this);
    box_->setObjectName("setting_dialog_box");
    box_->setAttribute(Qt::WA_StyledBackground);
    box_->setStyleSheet(QString("#setting_dialog_box { background: %1; border: 1px solid %2; border-radius: %3px; }")
                            .arg(css565(SETTING_PANEL), css565(SETTING_LINE))
                            .arg(DIALOG_RADIUS));
    column_ = new QVBoxLayout(box_);
    column_->setContentsMargins(DIALOG_PAD, DIALOG_PAD, DIALOG_PAD, DIALOG_PAD);
    column_->setSpacing(DIALOG_GAP);
    // Kept hidden from construction, so a dialog shows only through open().
    hide();
}

void setting_dialog::open()
{
    show();
    ui_raise(this);
    centre_children();
}

void setting_dialog::mousePressEvent(QMouseEvent* e)
{
    // Accepted in every case, so no press on the layer reaches the widgets beneath it.
    e->accept();
    // The panel is a child of the layer, so its geometry and the press position share the layer's
    // coordinates.
    if (on_outside_press && !box_->geometry().contains(e->position().toPoint()))
        on_outside_press();
}
