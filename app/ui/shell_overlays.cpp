#include "app/ui/shell_overlays.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

constexpr int IDENTITY_FONT_PX = 24;
constexpr int IDENTITY_PAD = 32;
constexpr int IDENTITY_RADIUS = 8;
constexpr int BLOCK_ALPHA_80 = 204;
const QColor PALETTE_GREY(0x9E, 0x9E, 0x9E);

// Takes every pointer event that reaches it.
class input_blocker : public QWidget {
public:
    explicit input_blocker(QWidget* parent, int dim_alpha = 0) : QWidget(parent), alpha_(dim_alpha)
    {
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (alpha_ > 0)
            QPainter(this).fillRect(rect(), QColor(0, 0, 0, alpha_));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void resizeEvent(QResizeEvent*) override
    {
        if (QWidget* box = findChild<QWidget*>("identity_box")) {
            box->adjustSize();
            box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
        }
    }

private:
    int alpha_;
};

QPointer<input_blocker> g_lock;
QPointer<input_blocker> g_identity;

}  // namespace

void lock_overlay_set(bool on)
{
    if (!on) {
        delete g_lock;
        return;
    }
    if (g_lock || !ui_screen())
        return;
    g_lock = new input_blocker(ui_screen());
    ui_fill_parent(g_lock);
    g_lock->show();
    ui_raise(g_lock);
}

bool lock_overlay_present() { return !g_lock.isNull(); }

void show_identity_blocked()
{
    if (g_identity || !ui_top())
        return;
    g_identity = new input_blocker(ui_top(), BLOCK_ALPHA_80);
    auto* box = new QWidget(g_identity);
    box->setObjectName("identity_box");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QString("#identity_box { background: black; border: 1px solid %1;"
                               " border-radius: %2px; }")
                           .arg(PALETTE_GREY.name())
                           .arg(IDENTITY_RADIUS));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(IDENTITY_PAD, IDENTITY_PAD, IDENTITY_PAD, IDENTITY_PAD);
    auto* label = new QLabel(QString::fromUtf8(lang_lookup(IDENTITY_BLOCKED_TEXT)), box);
    label->setFont(ui_font(IDENTITY_FONT_PX));
    label->setStyleSheet("color: white;");
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(label);
    ui_fill_parent(g_identity);
    g_identity->show();
    ui_add_system(g_identity);
}

QWidget* identity_blocked_layer() { return g_identity; }
