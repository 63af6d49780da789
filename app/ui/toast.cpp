/*
 * Keeps a single on-screen notice. The first toast() builds a full-size layer over the top widget,
 * holding one centred label and a check timer. Later calls only restyle and retext that label, so
 * a new notice replaces the shown one and restarts its duration. The timer runs while a notice is
 * up and calls toast_check(), which hides the layer and stops the timer once the duration has
 * passed; toast_hide() does the same at once.
 */
#include "app/ui/toast.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

struct toast_record {
    // QPointer, so a layer deleted along with its parent reads as null and the next toast() builds
    // a fresh one.
    QPointer<QWidget> layer;
    QLabel* label = nullptr;
    uint32_t shown_at = 0;
    uint32_t duration = 0;
    QTimer* timer = nullptr;   // child of the layer
};

toast_record g_toast;

// The label is centred at its natural size; re-centred when the screen changes.
class toast_layer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        centre();
    }

public:
    void centre()
    {
        if (auto* l = findChild<QLabel*>()) {
            l->adjustSize();
            // Integer centring: a 300 px label in an 800 px layer lands at x = 250.
            l->move((width() - l->width()) / 2, (height() - l->height()) / 2);
        }
    }
};

void create_toast()
{
    auto* layer = new toast_layer(ui_top());
    ui_fill_parent(layer);
    g_toast.layer = layer;
    g_toast.label = new QLabel(layer);
    g_toast.label->setAlignment(Qt::AlignCenter);
    g_toast.timer = new QTimer(layer);
    g_toast.timer->setInterval(TOAST_CHECK_MS);
    QObject::connect(g_toast.timer, &QTimer::timeout, toast_check);
    layer->hide();
}

}  // namespace

void toast(const char* text, uint16_t color, uint32_t duration_ms, const QFont* font, bool modal)
{
    if (!g_toast.layer)
        create_toast();
    QLabel* l = g_toast.label;
    l->setFont(font ? *font : ui_font());
    l->setStyleSheet(QString("QLabel { color: %1; background: %2; border: 1px solid %3;"
                             " border-radius: 12px; padding: 16px 48px; }")
                         .arg(css565(color), css565(COLOR_TOAST_BG), css565(COLOR_WHITE)));
    l->setText(QString::fromUtf8(text));
    // Each notice measures its duration from now; with a duration of 0 the next timer tick hides
    // it.
    g_toast.shown_at = ui_now_ms();
    g_toast.duration = duration_ms;
    if (!g_toast.timer->isActive())
        g_toast.timer->start();
    // With mouse transparency off, the full-size layer takes every click, which is what blocks
    // input beneath a modal notice.
    g_toast.layer->setAttribute(Qt::WA_TransparentForMouseEvents, !modal);
    g_toast.layer->show();
    static_cast<toast_layer*>(g_toast.layer.data())->centre();
    ui_raise(g_toast.layer);
}

void toast_hide()
{
    if (!g_toast.layer)
        return;
    g_toast.layer->hide();
    g_toast.timer->stop();
}

void toast_check()
{
    if (g_toast.layer && ms_since(ui_now_ms(), g_toast.shown_at) >= g_toast.duration)
        toast_hide();
}

bool toast_visible() { return g_toast.layer && g_toast.layer->isVisible(); }

QString toast_text() { return g_toast.label && g_toast.layer ? g_toast.label->text() : QString(); }
