/*
 * Builds the channel info cell from nested layouts and fills it through free functions that the
 * page calls with mixer values. The cell paints its own coloured ground, a black panel behind the
 * body and a light veil while pressed. Its child widgets let mouse events through, so presses
 * reach the cell. Levels pass through the value codec and the fader law, so the bar and the dB
 * text show the stored, quantised value. Meter bytes are eased by meter_fall before the meter sees
 * them, and the second level pair is created by the first call that shows it.
 */
#include "app/ui/widgets/info_cell.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/curves/fader_law.h"
#include "app/curves/strip_maths.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "app/ui/widgets/level_meter.h"

namespace {

constexpr int LEVEL_KIND = 15;   // the fader's value kind: sends share its scale
constexpr int LEVEL_FONT_PX = 18;
constexpr int BAR_W = 8;
constexpr color565 BAR_FILL = 0x9EDF;
constexpr color565 PRE_RED = 0xF800;
constexpr int METER_MAX = 120;
constexpr const char* LEVEL_START = "-119.9dB";

// Every label is white on a transparent ground and ignores the mouse, so a press anywhere on the
// cell lands on the cell itself.
QLabel* white_label(QWidget* parent, const char* text, int px)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setFont(ui_font(px));
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

info_bar* make_bar(QWidget* parent)
{
    auto* b = new info_bar(parent);
    b->setFixedWidth(BAR_W);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return b;
}

// Meters share the bar's width and span 0 ... METER_MAX. They start at 20 rather than empty and
// ignore the mouse like the rest of the cell.
level_meter* make_meter(QWidget* parent)
{
    level_meter* m = meter_create(parent);
    m->setFixedWidth(BAR_W);
    m->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    meter_set_range(m, 0, METER_MAX);
    meter_set_value(m, 20);
    m->setAttribute(Qt::WA_TransparentForMouseEvents);
    return m;
}

}  // namespace

info_bar::info_bar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void info_bar::set_value(int v)
{
    // Values outside 0 ... 100 are clamped, and an equal value skips the repaint.
    v = std::clamp(v, 0, 100);
    if (v == value_)
        return;
    value_ = v;
    update();
}

void info_bar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fill height inside the one-pixel border: with a height of 102 and value 50, fill is 50 and
    // the fill rectangle starts at y 51, ending just above the bottom border line.
    const int fill = (height() - 2) * value_ / 100;
    p.fillRect(QRect(1, height() - 1 - fill, width() - 2, fill), qcolor565(BAR_FILL));
    p.setPen(QColor(255, 255, 255, 76));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

info_cell::info_cell(QWidget* parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);

    body = new QWidget(this);   // its black ground is painted by the cell
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(body);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(2);

    text_col = new QWidget(body);
    text_col->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* tv = new QVBoxLayout(text_col);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    name_label = white_label(text_col, "CH1", UI_FONT_DEFAULT_PX);
    name_label->setWordWrap(true);
    tv->addWidget(name_label);
    tv->addStretch(1);
    level_label = white_label(text_col, LEVEL_START, LEVEL_FONT_PX);
    tv->addWidget(level_label);
    pre_mark = white_label(text_col, "P", 12);
    pre_mark->setAlignment(Qt::AlignCenter);
    pre_mark->setMinimumWidth(14);
    pre_mark->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(css565(PRE_RED)));
    pre_mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tv->addWidget(pre_mark, 0, Qt::AlignLeft);
    h->addWidget(text_col, 1);

    level_bar = make_bar(body);
    h->addWidget(level_bar);
    meter = make_meter(body);
    h->addWidget(meter);
    meter2 = make_meter(body);
    h->addWidget(meter2);
    // The second meter exists from the start but stays hidden until info_cell_show_second_meter
    // turns it on.
    meter2->hide();
    v->addWidget(body, 1);

    foot_label = white_label(this, "CUSTOM", UI_FONT_DEFAULT_PX);
    foot_label->setAlignment(Qt::AlignHCenter);
    v->addWidget(foot_label);
}

void info_cell::set_background(color565 c)
{
    bg_ = c;
    update();
}

void info_cell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), qcolor565(bg_));
    // The body draws nothing itself, so its black ground is painted here at its geometry in cell
    // coordinates. The pressed veil then goes over both.
    p.fillRect(body->geometry(), Qt::black);
    if (isDown())
        p.fillRect(rect(), QColor(255, 255, 255, 60));
}

info_cell* info_cell_create(QWidget* parent) { return new info_cell(parent); }

void info_cell_set_name(info_cell* c, const char* text) { c->name_label->setText(QString::fromUtf8(text)); }

void info_cell_set_foot(info_cell* c, const char* text) { c->foot_label->setText(QString::fromUtf8(text)); }

void info_cell_set_level(info_cell* c, int second, double db)
{
    // The second pair stays null until info_cell_show_second_level first creates it, so calls for
    // it return early before then.
    info_bar* bar = second ? c->level_bar2 : c->level_bar;
    QLabel* label = second ? c->level_label2 : c->level_label;
    if (!bar || !label)
        return;
    // Encoding and decoding again snaps db to a value the codec can hold, so the bar position and
    // the text both describe the same stored level.
    const uint16_t raw = value_encode(LEVEL_KIND, db);
    const int32_t pos = fader_pos_of(fader_law(), FADER_LAW_COUNT, float(value_decode(LEVEL_KIND, raw)));
    // Travel position scaled to the bar's 0 ... 100: a position of half FADER_POS_MAX draws a
    // half-full bar.
    bar->set_value(pos * 100 / FADER_POS_MAX);
    label->setText(QString::fromStdString(value_text(LEVEL_KIND, raw)));
}

void info_cell_set_meter(info_cell* c, int second, uint8_t raw)
{
    level_meter* m = second ? c->meter2 : c->meter;
    // meter_fall combines the meter's current value with the byte's segment count. meter2 exists
    // from construction, so second needs no null check here.
    meter_set_value(m, meter_fall(meter_get_value(m), meter_segments(raw)));
}

void info_cell_show_second_level(info_cell* c, bool on)
{
    // Created only once; later calls just toggle visibility. The new bar goes in before the first
    // meter, so the body reads text, bar, second bar, meters.
    if (on && !c->level_label2) {
        c->level_label2 = white_label(c->text_col, LEVEL_START, LEVEL_FONT_PX);
        c->text_col->layout()->addWidget(c->level_label2);
        c->level_bar2 = make_bar(c->body);
        auto* h = static_cast<QHBoxLayout*>(c->body->layout());
        h->insertWidget(h->indexOf(c->meter), c->level_bar2);
    }
    if (c->level_label2) {
        c->level_label2->setVisible(on);
        c->level_bar2->setVisible(on);
    }
}

void info_cell_show_second_meter(info_cell* c, bool on) { c->meter2->setVisible(on); }
