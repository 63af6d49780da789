/*
 * Paints two button kinds by hand. A text button draws a rounded box whose pressed or checked
 * colours come from a numbered scheme or from explicit colours. Its label is mouse-transparent,
 * created on demand and kept the button's size. A tile button stacks a title box over a value
 * strip that gets the remaining height, and recolours the title whenever it is pressed, released
 * or toggled. Its paint event fills the strip's area itself.
 */
#include "app/ui/widgets/buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cstdarg>
#include <cstdio>

#include "app/ui/font_cache.h"
#include "app/ui/ui_context.h"

namespace {

constexpr int BTN_RADIUS = 4;
constexpr color565 TEXT_BTN_BG = 0x5AEB;
constexpr color565 TILE_BG = 0x52CB;
constexpr color565 TILE_ACTIVE = 0xFCC0;
constexpr color565 TILE_STRIP = 0x39E8;
constexpr color565 TILE_STRIP_ACTIVE = 0x146A;
constexpr int TILE_STRIP_MIN_H = 16;

}  // namespace

void label_set_color(QLabel* l, color565 c)
{
    // Inside a button a label would take the button's text role.
    l->setForegroundRole(QPalette::WindowText);
    // The palette is copied, changed and set back, so only WindowText of this label changes.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, qcolor565(c));
    l->setPalette(pal);
}

// ---- text button ----

text_btn::text_btn(QWidget* parent) : QAbstractButton(parent)
{
    resize(sizeHint());
}

void text_btn::set_text(const char* text)
{
    const bool empty = !text || !*text;
    if (empty) {
        if (label_)
            label_->hide();
        return;
    }
    if (!label_) {
        label_ = new QLabel(this);
        label_->setAlignment(Qt::AlignCenter);
        // Mouse-transparent, so presses on the text reach the button.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_set_color(label_, 0xFFFF);
        // Sized to the button here and on each resize, so centred text stays centred.
        label_->setGeometry(rect());
    }
    label_->setText(QString::fromUtf8(text));
    label_->show();
}

void text_btn::set_scheme(int scheme)
{
    struct look { color565 bg, border; };
    // Schemes 1 to 4 take a border lightened from their background by 76. The others use fixed
    // pairs, and any unknown number falls back to the default pair, which equals the members'
    // initial colours.
    auto lightened = [](color565 bg) { return look{bg, rgb565_lighten(bg, 76)}; };
    look l;
    switch (scheme) {
    case 1: l = lightened(0xE002); break;
    case 2: l = lightened(0xF4C0); break;
    case 3: l = lightened(0x156C); break;
    case 4: l = lightened(0x2567); break;
    case 5: l = {0x12E3, 0x1E26}; break;
    case 6: l = {0x8050, 0xC8D9}; break;
    case 7: l = {0xE505, 0xFEE5}; break;
    default: l = {0x34DF, 0x061E}; break;
    }
    active_bg_ = l.bg;
    active_border_ = l.border;
    update();
}

void text_btn::set_active_colours(color565 bg, color565 border)
{
    active_bg_ = bg;
    active_border_ = border;
    update();
}

void text_btn::resizeEvent(QResizeEvent*)
{
    if (label_)
        label_->setGeometry(rect());
}

void text_btn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = isDown() || isChecked();
    // Inactive buttons get a light grey border at alpha 102 of 255.
    p.setPen(active ? QPen(qcolor565(active_border_), 1) : QPen(qcolor565(PALETTE_GREY_LIGHTEN_2, 102), 1));
    p.setBrush(qcolor565(active ? active_bg_ : TEXT_BTN_BG));
    // A half-pixel inset puts the 1 px pen on pixel centres, so the outline is not smeared over
    // two pixels; the radius shrinks by the same half pixel.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), BTN_RADIUS - 0.5, BTN_RADIUS - 0.5);
}

// ---- tile button ----

tile_btn::tile_btn(QWidget* parent) : QAbstractButton(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_box = new QWidget(this);
    title_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* title_layout = new QVBoxLayout(title_box);
    title_layout->setContentsMargins(0, 0, 0, 0);
    title_label_ = new QLabel(title_box);
    title_label_->setAlignment(Qt::AlignCenter);
    title_label_->setFont(*font_get(16));
    title_layout->addWidget(title_label_);
    // Stretch 0 here and 1 for the strip: the strip takes whatever height the title box leaves.
    column->addWidget(title_box, 0);

    // The strip's background is painted by the tile, clipped to its corners.
    value_strip_ = new QWidget(this);
    value_strip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    value_strip_->setMinimumHeight(TILE_STRIP_MIN_H);
    auto* strip_layout = new QVBoxLayout(value_strip_);
    strip_layout->setContentsMargins(0, 0, 0, 0);
    value_label_ = new QLabel(value_strip_);
    value_label_->setAlignment(Qt::AlignCenter);
    label_set_color(value_label_, 0xFFFF);
    strip_layout->addWidget(value_label_);
    column->addWidget(value_strip_, 1);

    connect(this, &QAbstractButton::pressed, this, &tile_btn::mirror_state);
    connect(this, &QAbstractButton::released, this, &tile_btn::mirror_state);
    connect(this, &QAbstractButton::toggled, this, &tile_btn::mirror_state);
    // Called once so the title colour is right before the first state change.
    mirror_state();
    resize(sizeHint());
}

void tile_btn::mirror_state()
{
    // The flag also picks the strip colour in paintEvent; the title turns black while checked or
    // down and white otherwise.
    mirrored = isChecked() || isDown();
    label_set_color(title_label_, mirrored ? 0x0000 : 0xFFFF);
    update();
}

void tile_btn::set_title(const char* text) { title_label_->setText(QString::fromUtf8(text ? text : "")); }

void tile_btn::set_value_text(const char* text)
{
    const bool empty = !text || !*text;
    value_label_->setVisible(!empty);
    value_label_->setText(empty ? QString() : QString::fromUtf8(text));
}

void tile_btn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const color565 own = (isChecked() || isDown()) ? TILE_ACTIVE : TILE_BG;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), BTN_RADIUS - 0.5, BTN_RADIUS - 0.5);
    p.setPen(QPen(qcolor565(own), 1));
    p.setBrush(qcolor565(own));
    p.drawPath(shape);
    p.setClipPath(shape);
    // Uses the strip's current layout geometry, so the fill follows every resize.
    p.fillRect(value_strip_->geometry(), qcolor565(mirrored ? TILE_STRIP_ACTIVE : TILE_STRIP));
}

// ---- module functions ----

text_btn* text_btn_create(QWidget* parent) { return new text_btn(parent); }
void text_btn_set_text(text_btn* b, const char* text) { b->set_text(text); }
void text_btn_set_textf(text_btn* b, const char* fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    // Output longer than 255 bytes is cut off; vsnprintf still terminates the buffer.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    b->set_text(buf);
}
void text_btn_set_scheme(text_btn* b, int scheme) { b->set_scheme(scheme); }

tile_btn* tile_btn_create(QWidget* parent) { return new tile_btn(parent); }
void tile_btn_set_title(tile_btn* t, const char* text) { t->set_title(text); }
void tile_btn_set_value(tile_btn* t, const char* text) { t->set_value_text(text); }
