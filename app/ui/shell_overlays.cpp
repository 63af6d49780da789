/*
 * Keeps at most one lock layer and one identity layer, each in a QPointer, so a layer deleted
 * elsewhere reads as absent and can be put up again. The lock layer covers the active screen and
 * is raised; the identity layer covers the top layer and is handed to ui_add_system.
 */
#include "app/ui/shell_overlays.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/dim_layer.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

constexpr int IDENTITY_FONT_PX = 24;
constexpr int IDENTITY_PAD = 32;
constexpr int IDENTITY_RADIUS = 8;
const QColor BOX_BORDER_GREY(0x9E, 0x9E, 0x9E);

QPointer<dim_layer> g_lock;
QPointer<dim_layer> g_identity;

}  // namespace

void lock_overlay_set(bool on)
{
    if (!on) {
        // Deleting a null QPointer does nothing, so a second removal changes nothing, and the
        // pointer becomes null once the layer is gone.
        delete g_lock;
        return;
    }
    // Without an active screen nothing appears, and a later call with true tries again.
    if (g_lock || !ui_screen())
        return;
    // Dim level 0: the layer draws no shade but still covers the screen.
    g_lock = new dim_layer(ui_screen(), 0);
    g_lock->show();
    ui_raise(g_lock);
}

bool lock_overlay_present() { return !g_lock.isNull(); }

void show_identity_blocked()
{
    if (g_identity || !ui_top())
        return;
    g_identity = new dim_layer(ui_top(), DIM_80);
    auto* box = new QWidget(g_identity);
    box->setObjectName("identity_box");
    box->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector keeps the background, border and radius off the label inside.
    box->setStyleSheet(QString("#identity_box { background: black; border: 1px solid %1;"
                               " border-radius: %2px; }")
                           .arg(BOX_BORDER_GREY.name())
                           .arg(IDENTITY_RADIUS));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(IDENTITY_PAD, IDENTITY_PAD, IDENTITY_PAD, IDENTITY_PAD);
    auto* label = new QLabel(QString::fromUtf8(lang_lookup(IDENTITY_BLOCKED_TEXT)), box);
    label->setFont(ui_font(IDENTITY_FONT_PX));
    label->setStyleSheet("color: white;");
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
    // Centred once the box holds its label.
    g_identity->centre_children();
    g_identity->show();
    ui_add_system(g_identity);
}

QWidget* identity_blocked_layer() { return g_identity; }
