/*
 * One shared overlay_record holds the layer, label and spinner that status_overlay_create builds
 * hidden. The show, hide and text functions act only through that record. Each checks the layer's
 * QPointer first, so they do nothing before creation or after the layer is deleted. The spinner
 * animates with its own widget timer, started when it is shown and killed when it is hidden, so it
 * only turns while the overlay is up.
 */
#include "app/ui/status_overlay.h"

#include <QLabel>
#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/dim_layer.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"

namespace {

constexpr int SPINNER_SIZE = 60;
constexpr int SPINNER_ARC_WIDTH = 6;
constexpr int SPINNER_FRAME_MS = 30;
constexpr int SPINNER_STEP_DEG = 12;
constexpr uint16_t OVERLAY_BOX_BG = 0x2104;

struct overlay_record {
    QPointer<dim_layer> layer;
    QLabel* label = nullptr;
    spinner* spin = nullptr;
};

overlay_record g_overlay;

}  // namespace

spinner::spinner(QWidget* parent) : QWidget(parent), color_(Qt::white)
{
    setFixedSize(SPINNER_SIZE, SPINNER_SIZE);
}

void spinner::set_color(const QColor& c)
{
    color_ = c;
    update();
}

void spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The arc keeps its proportion when a smaller spinner is wanted.
    const int arc = std::max(2, SPINNER_ARC_WIDTH * width() / SPINNER_SIZE);
    // Inset by the pen width so the stroke stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(arc, arc, -arc, -arc);
    QColor track = color_;
    // A faint full circle drawn as the track beneath the moving arc.
    track.setAlpha(60);
    p.setPen(QPen(track, arc));
    p.drawEllipse(r);
    p.setPen(QPen(color_, arc, Qt::SolidLine, Qt::RoundCap));
    // QPainter angles are in sixteenths of a degree. The quarter arc starts at -angle_, so it
    // moves clockwise as angle_ grows.
    p.drawArc(r, -angle_ * 16, 90 * 16);
}

void spinner::showEvent(QShowEvent*)
{
    // The guard stops a second timer when the widget is shown again without being hidden.
    if (!timer_)
        timer_ = startTimer(SPINNER_FRAME_MS);
}

void spinner::hideEvent(QHideEvent*)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

void spinner::timerEvent(QTimerEvent*)
{
    // A 12° step every 30 ms makes a full turn in 30 frames, about 900 ms.
    angle_ = (angle_ + SPINNER_STEP_DEG) % 360;
    update();
}

void status_overlay_create(QWidget* parent)
{
    auto* layer = new dim_layer(parent, DIM_40);
    auto* box = new QWidget(layer);
    box->setObjectName("status_box");
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QString("#status_box { background: %1; border: 1px solid white;"
                               " border-radius: 12px; }")
                           .arg(css565(OVERLAY_BOX_BG)));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(48, 24, 48, 24);
    col->setSpacing(16);
    auto* spin = new spinner(box);
    auto* label = new QLabel(box);
    label->setFont(ui_font(20));
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(spin, 0, Qt::AlignHCenter);
    col->addWidget(label, 0, Qt::AlignHCenter);
    // The overlay stays hidden until status_overlay_show.
    layer->hide();
    g_overlay = {layer, label, spin};
}

void status_overlay_show(const char* text, uint16_t color)
{
    if (!g_overlay.layer)
        return;
    // The label and the spinner take the same RGB565 colour.
    g_overlay.label->setStyleSheet(QString("color: %1;").arg(css565(color)));
    g_overlay.spin->set_color(qcolor565(color));
    g_overlay.label->setText(QString::fromUtf8(text));
    g_overlay.layer->show();
    // Re-centred on each show, because a new text can change the box's size.
    g_overlay.layer->centre_children();
    ui_raise(g_overlay.layer);
}

void status_overlay_hide()
{
    if (g_overlay.layer)
        g_overlay.layer->hide();
}

void status_overlay_set_text(const char* text)
{
    if (!g_overlay.layer)
        return;
    g_overlay.label->setText(QString::fromUtf8(text));
    // Re-centred because the new text can resize the box, even while it is hidden.
    g_overlay.layer->centre_children();
}

bool status_overlay_visible() { return g_overlay.layer && g_overlay.layer->isVisible(); }

QString status_overlay_text()
{
    return g_overlay.layer ? g_overlay.label->text() : QString();
}
