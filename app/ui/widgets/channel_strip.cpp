/*
 * Builds one mixer channel column as a widget, stacked top to bottom by relayout(). From the top:
 * a level value box, an enter button, three toggles, a pan readout and slider, a name box with the
 * fader beside its meters above the channel name, and a clickable badge. User actions reach the
 * page only through act(), which passes an action code to the registered callback; the toggle
 * setters never call it. The routing panel and the info label are created on first use and float
 * over the phantom button's place. Meter geometry follows the fader's travel and is recomputed
 * whenever the fader is resized or its knob image changes.
 */
#include "app/ui/widgets/channel_strip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/ui/res_image.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/routing_panel.h"

namespace {

constexpr int FADER_KIND = 15;
constexpr int PAN_H = 30;
constexpr int PART_PERCENT = 90;   // buttons, pan, routing panel and info label
constexpr int FADER_ROW_GAP = 4;
constexpr int FADER_PAD = 16;
constexpr int BTN_PAD = 8;
constexpr int BTN_RADIUS = 4;
constexpr int ICON_OFFSET_Y = -32;
constexpr int METER_DEFAULT_MAX = 100;
constexpr color565 VALUE_BG = 0x422A;
constexpr color565 VALUE_BORDER = 0x1BD0;
constexpr color565 VALUE_TEXT = 0xFFE0;
constexpr color565 ENTER_BG = 0x738E;
constexpr color565 TOGGLE_BG = 0x4A49;
constexpr color565 TOGGLE_ACTIVE = 0xF800;
constexpr color565 BADGE_BG = 0x7458;
constexpr int ICON_BUILTIN = 18;

// Text the catalogue gives a level in dB (as the fader parameter would show it).
QString level_text(float db)
{
    // Goes through the encoded value, so the text is whatever the catalogue prints for that raw
    // value rather than a direct format of db.
    return QString::fromStdString(value_text(FADER_KIND, value_encode(FADER_KIND, db)));
}

// A small channel glyph (a microphone) in white, shown until the page sets
// the channel's own icon.
QImage builtin_icon()
{
    // Drawn into an 18 by 18 transparent image; strip_icon::render() falls back to it whenever no
    // source, or an unreadable one, is given.
    QImage img(ICON_BUILTIN, ICON_BUILTIN, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 1, 6, 10), 3, 3);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3.5, 5, 11, 9), 180 * 16, 180 * 16);
    p.drawLine(QPointF(9, 14), QPointF(9, 16.5));
    p.drawLine(QPointF(5.5, 16.5), QPointF(12.5, 16.5));
    return img;
}

// Integer percent, truncated: percent_of(85, 90) is 7650 / 100 = 76.
int percent_of(int w, int pct) { return w * pct / 100; }

}  // namespace

// ---- strip_label ----

strip_label::strip_label(QWidget* parent) : QWidget(parent) {}

void strip_label::set_text(const QString& text)
{
    // The same text skips the geometry notice and the repaint.
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text, so layouts and relayout() must see the change.
    updateGeometry();
    update();
}

void strip_label::set_text_color(std::optional<color565> c)
{
    color_ = c;
    update();
}

void strip_label::set_box(color565 bg, uint8_t bg_opa, int border_w, color565 border, int pad, int radius)
{
    bg_ = bg;
    bg_opa_ = bg_opa;
    border_w_ = border_w;
    border_ = border;
    pad_ = pad;
    radius_ = radius;
    updateGeometry();
    update();
}

void strip_label::set_alignment(Qt::Alignment a)
{
    align_ = a;
    update();
}

void strip_label::set_clickable(bool on) { clickable_ = on; }

QSize strip_label::sizeHint() const
{
    const QFontMetrics fm(font());
    // Each newline-separated line counts: the width is the widest line and the height is one font
    // line per line, plus padding and border on both sides. With pad 8 and border 1, two lines
    // measure 2 × line height + 18.
    const QStringList lines = text_.split('\n');
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const int edge = 2 * (pad_ + border_w_);
    return {w + edge, fm.height() * static_cast<int>(lines.size()) + edge};
}

void strip_label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (bg_opa_ > 0 || border_w_ > 0) {
        // Antialiasing is used only for rounded boxes and is switched off after the box.
        p.setRenderHint(QPainter::Antialiasing, radius_ > 0);
        p.setPen(border_w_ > 0 ? QPen(qcolor565(border_), border_w_) : QPen(Qt::NoPen));
        p.setBrush(bg_opa_ > 0 ? QBrush(qcolor565(bg_, bg_opa_)) : QBrush(Qt::NoBrush));
        // The pen is centred on the path, so a half-border inset keeps the whole border inside the
        // widget.
        const qreal half = border_w_ / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_, radius_);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Without a colour of its own the text takes the strip's.
    color565 c = PALETTE_GREY_DARKEN_4;
    if (color_) {
        c = *color_;
    } else {
        // The nearest enclosing channel_strip supplies text_color; with none, the palette default
        // stays.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* strip = qobject_cast<channel_strip*>(w)) {
                c = strip->text_color;
                break;
            }
    }
    p.setPen(qcolor565(c));
    const int inset = pad_ + border_w_;
    // Text sits inside padding plus border, and the alignment flags go through as the painter's
    // int flags.
    p.drawText(rect().adjusted(inset, inset, -inset, -inset), static_cast<int>(align_), text_);
}

void strip_label::mousePressEvent(QMouseEvent* e)
{
    // A non-left press, or any press on a non-clickable label, is ignored and so goes on to the
    // parent.
    if (!clickable_ || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Remembered so that a release only counts after a press on this label.
    pressed_ = true;
}

void strip_label::mouseReleaseEvent(QMouseEvent* e)
{
    if (!clickable_ || !pressed_) {
        e->ignore();
        return;
    }
    pressed_ = false;
    // A click needs the release inside the label; dragging off before release cancels it.
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

// ---- strip_button ----

strip_button::strip_button(const char* text, QWidget* parent) : QAbstractButton(parent)
{
    // The given text is looked up in the translation table before it becomes the button text.
    setText(QString::fromUtf8(lang_lookup(text)));
}

void strip_button::set_look(color565 bg, color565 active_bg, int border_w, color565 border)
{
    bg_ = bg;
    active_bg_ = active_bg;
    border_w_ = border_w;
    border_ = border;
    update();
}

QSize strip_button::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * BTN_PAD, fm.height() + 2 * BTN_PAD};
}

void strip_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The checked colour applies only to checkable buttons; any button shows it while held down.
    const bool active = isDown() || (isCheckable() && isChecked());
    p.setPen(border_w_ > 0 ? QPen(qcolor565(border_), border_w_) : QPen(Qt::NoPen));
    p.setBrush(qcolor565(active ? active_bg_ : bg_));
    const qreal half = border_w_ / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), BTN_RADIUS, BTN_RADIUS);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- strip_icon ----

strip_icon::strip_icon(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    render();
}

bool strip_icon::set(const QString& src, uint8_t recolor_opa, color565 recolor, uint16_t zoom)
{
    // Returns false and skips the re-render when nothing changed, so callers lay out again only on
    // a change.
    if (src == src_ && recolor_opa == recolor_opa_ && recolor == recolor_ && zoom == zoom_)
        return false;
    src_ = src;
    recolor_opa_ = recolor_opa;
    recolor_ = recolor;
    zoom_ = zoom;
    render();
    return true;
}

void strip_icon::render()
{
    // An empty source and an image that fails to load both give the built-in glyph.
    QImage img = src_.isEmpty() ? builtin_icon() : res_image(src_.toUtf8().constData());
    if (img.isNull())
        img = builtin_icon();
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Zoom is in 256ths: 256 keeps the size, 128 scales an 18 px glyph to 9 px and 512 doubles it.
    // A zoom of 0 leaves the image unscaled, and each side stays at least 1 px.
    if (zoom_ != 256 && zoom_ > 0) {
        const int w = std::max(1, img.width() * zoom_ / 256), h = std::max(1, img.height() * zoom_ / 256);
        img = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Recolouring mixes every pixel towards the colour and keeps its alpha.
    const QColor rc = qcolor565(recolor_);
    const int a = recolor_opa_;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            // Rounded blend weighted by the recolour opacity: 0 keeps the pixel and 255 gives the
            // colour. At 128, a white colour over a black pixel gives (255×128 + 127) / 255 = 128.
            auto mix = [a](int c, int o) { return (c * a + o * (255 - a) + 127) / 255; };
            line[x] = qRgba(mix(rc.red(), qRed(px)), mix(rc.green(), qGreen(px)), mix(rc.blue(), qBlue(px)),
                            qAlpha(px));
        }
    }
    tinted_ = std::move(img);
    // The widget takes the rendered size, and relayout() places it from that size.
    resize(tinted_.size());
    update();
}

void strip_icon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opa_ / 255.0);
    p.drawImage(0, 0, tinted_);
}

// ---- channel_strip ----

channel_strip::channel_strip(QWidget* parent) : QWidget(parent)
{
    value_label = new strip_label(this);
    value_label->set_box(VALUE_BG, 255, 1, VALUE_BORDER, 8, 0);
    value_label->set_text_color(VALUE_TEXT);
    value_label->set_text(level_text(0.0f));

    btn_enter = new strip_button("进入", this);
    btn_enter->set_look(ENTER_BG, PALETTE_LIGHT_BLUE, 0, 0);
    btn_mute = new strip_button("静音", this);
    btn_solo = new strip_button("监听", this);
    btn_phantom = new strip_button("+48V", this);
    // Mute, solo and phantom are checkable toggles sharing one look; enter stays a plain push
    // button.
    for (strip_button* b : {btn_mute, btn_solo, btn_phantom}) {
        b->setCheckable(true);
        b->set_look(TOGGLE_BG, TOGGLE_ACTIVE, 1, 0x0000);
    }

    pan_label = new strip_label(this);
    pan_label->set_text(QString::fromStdString(pan_text(0)));
    pan = new pan_slider(this);

    name_box = new QWidget(this);
    fader_row = new QWidget(name_box);
    // The fader and the meter box share fader_row, which relayout() sizes inside name_box above
    // the name label.
    fader = fader_create(fader_row);
    fader->set_padding(FADER_PAD);
    meter_box = new QWidget(fader_row);
    meter_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Meter 0 always exists; strip_set_meter_mode() adds or removes the others.
    meters[0] = meter_create(meter_box);
    name_label = new strip_label(name_box);
    name_label->set_text(QStringLiteral("CH"));
    name_label->set_text_color(0xFFFF);
    name_label->set_alignment(Qt::AlignRight | Qt::AlignVCenter);

    badge = new strip_label(this);
    badge->set_text(QStringLiteral("CH"));
    badge->set_box(BADGE_BG, 255, 0, 0, 4, 0);
    badge->set_clickable(true);

    chan_icon = new strip_icon(this);

    QObject::connect(btn_enter, &QAbstractButton::clicked, this, [this] { act(STRIP_ACT_ENTER); });
    QObject::connect(btn_mute, &QAbstractButton::clicked, this, [this] { act(STRIP_ACT_MUTE); });
    QObject::connect(btn_solo, &QAbstractButton::clicked, this, [this] { act(STRIP_ACT_SOLO); });
    QObject::connect(btn_phantom, &QAbstractButton::clicked, this, [this] { act(STRIP_ACT_PHANTOM); });
    QObject::connect(badge, &strip_label::clicked, this, [this] { act(STRIP_ACT_BADGE); });
    QObject::connect(pan, &pan_slider::value_changed, this, [this](int v) {
        pan_label->set_text(QString::fromStdString(pan_text(v)));
        // The pan text can change width, and its row uses its hint width, so the column is laid
        // out again before the page is told.
        relayout();
        act(STRIP_ACT_PAN);
    });
    // When a drag ends, the readout is set from the slider's final value, covering any
    // strip_set_pan() calls skipped during the drag.
    QObject::connect(pan, &pan_slider::drag_ended, this, [this] {
        pan_label->set_text(QString::fromStdString(pan_text(pan->value())));
        relayout();
    });
    QObject::connect(fader, &::fader::value_changed, this, [this](float db) {
        value_label->set_text(level_text(db));
        act(STRIP_ACT_FADER);
    });
    // The strip's eventFilter sees the fader's events before the fader does.
    fader->installEventFilter(this);

    resize(sizeHint());
    relayout();
}

void channel_strip::act(int action)
{
    // Without a callback, actions are dropped.
    if (event_cb)
        event_cb(this, action, event_user);
}

void channel_strip::set_background(color565 c)
{
    bg_color = c;
    update();
}

void channel_strip::set_text_color(color565 c)
{
    text_color = c;
    update();
    // Children repaint too, since strip_label reads text_color from the strip at paint time.
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
}

void channel_strip::set_knob_image(const char* path)
{
    fader_set_knob_image(fader, path);
    // The meters are laid out from the fader's travel, so they are realigned after the knob image
    // is set.
    layout_meters();
}

bool channel_strip::eventFilter(QObject* obj, QEvent* e)
{
    // The meters follow the fader's travel: let the fader lay itself out for
    // its new size first (its own handler), then align them.
    if (obj == fader && e->type() == QEvent::Resize) {
        // Runs the fader's own event handling directly, then returns true so the event is not
        // delivered a second time.
        static_cast<QObject*>(fader)->event(e);
        layout_meters();
        return true;
    }
    // A level that arrived during the drag is shown with the knob's release;
    // the fader itself applies it in its own release handler.
    if (obj == fader && e->type() == QEvent::MouseButtonRelease && label_pending_db) {
        value_label->set_text(level_text(*label_pending_db));
        label_pending_db.reset();
    }
    return QWidget::eventFilter(obj, e);
}

void channel_strip::resizeEvent(QResizeEvent*) { relayout(); }

void channel_strip::relayout()
{
    // The content area excludes border and padding on every side; negative sizes clamp to 0.
    const int inset = border_w + pad;
    const int x0 = inset, cw = std::max(0, width() - 2 * inset);
    const int top = inset, ch = std::max(0, height() - 2 * inset);
    const int part_w = percent_of(cw, PART_PERCENT);
    const int label_h = QFontMetrics(font()).height();

    struct item {
        QWidget* w;
        int width;    // -1: the width it asks for
        int height;   // -1: what remains (the name box)
    };
    const item items[] = {
        {value_label, cw, value_label->sizeHint().height()},
        {btn_enter, part_w, btn_enter->sizeHint().height()},
        {btn_mute, part_w, btn_mute->sizeHint().height()},
        {btn_solo, part_w, btn_solo->sizeHint().height()},
        {btn_phantom, part_w, btn_phantom->sizeHint().height()},
        {pan_label, -1, pan_label->sizeHint().height()},
        {pan, part_w, PAN_H},
        {name_box, cw, -1},
        {badge, -1, badge->sizeHint().height()},
    };
    constexpr int n = static_cast<int>(std::size(items));
    // Every item except the name box has a fixed height, and the gaps between the nine items count
    // as well. With ch = 600 and fixed = 420, the name box gets 180 px. If fixed exceeds ch, it
    // gets 0 and the column runs past the bottom.
    int fixed = gap * (n - 1);
    for (const item& it : items)
        if (it.height >= 0)
            fixed += it.height;
    const int rest = std::max(0, ch - fixed);

    int y = top;
    for (const item& it : items) {
        // Width -1 uses the hint width capped at the content width; every item is centred
        // horizontally.
        const int w = it.width >= 0 ? it.width : std::min(cw, it.w->sizeHint().width());
        const int h = it.height >= 0 ? it.height : rest;
        it.w->setGeometry(x0 + (cw - w) / 2, y, w, h);
        y += h + gap;
    }
    // Remembered for place_floating(), which covers these places even while the phantom button and
    // pan are hidden.
    phantom_rect = btn_phantom->geometry();
    pan_rect = pan->geometry();

    // Inside the name box: the fader row over the name.
    const int name_h = std::min(label_h, name_box->height());
    fader_row->setGeometry(0, 0, name_box->width(), name_box->height() - name_h);
    name_label->setGeometry(0, name_box->height() - name_h, name_box->width(), name_h);
    const int row_w = fader_row->width();
    // The meter box takes the mode's percentage of the row; the fader takes the rest minus the row
    // gap.
    const int box_w = percent_of(row_w, strip_meter_box_percent(meter_mode));
    const int fader_w = std::max(0, row_w - box_w - FADER_ROW_GAP);
    fader->setGeometry(0, 0, fader_w, fader_row->height());
    meter_box->setGeometry(fader_w + FADER_ROW_GAP, 0, box_w, fader_row->height());
    layout_meters();

    const QSize icon = chan_icon->size();
    // The icon sits at the left edge with its bottom 32 px above the content bottom, raised over
    // the column parts.
    chan_icon->move(x0, top + ch - icon.height() + ICON_OFFSET_Y);
    chan_icon->raise();
    // Floating parts are placed last, from rectangles this pass just computed.
    place_floating();
}

void channel_strip::layout_meters()
{
    const strip_meter_layout l =
        strip_meters_of(meter_mode, meter_box->width(), fader_travel_top(fader), fader_travel_bottom(fader));
    for (int i = 0; i < STRIP_METERS_MAX; ++i)
        if (level_meter* m = meters[static_cast<size_t>(i)]) {
            const meter_rect& r = l.meters[static_cast<size_t>(i)];
            m->setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
        }
}

// The routing panel and the information label float over the phantom
// button's place; the panel reaches down to the pan slider's bottom right.
void channel_strip::place_floating()
{
    if (route_panel && routing_shown) {
        const QPoint tl = phantom_rect.topLeft();
        route_panel->setGeometry(QRect(tl, pan_rect.bottomRight()));
        route_panel->raise();
    }
    if (info_label && info_shown) {
        const int cw = std::max(0, width() - 2 * (border_w + pad));
        // The info label is as wide as the buttons and as tall as its text.
        info_label->setGeometry(phantom_rect.x(), phantom_rect.y(), percent_of(cw, PART_PERCENT),
                                info_label->sizeHint().height());
        info_label->raise();
    }
}

void channel_strip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), qcolor565(bg_color));
    if (border_w > 0) {
        const QColor c = qcolor565(border_color);
        // The border is four filled bands, border_w px thick, drawn over the background along each
        // edge.
        p.fillRect(0, 0, width(), border_w, c);
        p.fillRect(0, height() - border_w, width(), border_w, c);
        p.fillRect(0, 0, border_w, height(), c);
        p.fillRect(width() - border_w, 0, border_w, height(), c);
    }
}

// ---- module functions ----

channel_strip* strip_create(QWidget* parent) { return new channel_strip(parent); }

void strip_set_event_cb(channel_strip* s, strip_event_fn cb, void* user_data)
{
    s->event_cb = cb;
    // user_data is handed back with each callback.
    s->event_user = user_data;
}

void strip_set_tag(channel_strip* s, int32_t value) { s->tag = value; }

void strip_set_fader(channel_strip* s, float db)
{
    fader_set_value(s->fader, db);
    // While the user drags, the label waits: the eventFilter shows this level on release, and a
    // later call during the same drag replaces the pending value.
    if (s->fader->is_dragging())
        s->label_pending_db = db;
    else
        s->value_label->set_text(level_text(db));
}

static void set_checked(channel_strip* s, QAbstractButton* b, bool on)
{
    // An equal state returns early without repainting.
    if (b->isChecked() == on)
        return;
    // The clicked signal is not emitted by setChecked; nothing reaches the page.
    b->setChecked(on);
    s->update();
}

void strip_set_mute(channel_strip* s, bool on) { set_checked(s, s->btn_mute, on); }
void strip_set_solo(channel_strip* s, bool on) { set_checked(s, s->btn_solo, on); }
void strip_set_phantom(channel_strip* s, bool on) { set_checked(s, s->btn_phantom, on); }

void strip_set_pan(channel_strip* s, int v)
{
    s->pan->set_value(v);
    if (s->pan->is_dragging())
        return;   // the text follows when the knob is let go
    s->pan_label->set_text(QString::fromStdString(pan_text(s->pan->value())));
    // relayout() follows because the pan readout is laid out at its hint width.
    s->relayout();
}

void strip_set_name(channel_strip* s, const char* text) { s->name_label->set_text(QString::fromUtf8(text)); }

void strip_set_badge(channel_strip* s, const char* text)
{
    s->badge->set_text(QString::fromUtf8(text));
    // The badge also uses its hint width, so new text needs a relayout.
    s->relayout();
}

void strip_set_meter_mode(channel_strip* s, int mode)
{
    // Only modes 0, 1 and 2 are accepted; any other value leaves the meters as they are.
    if (mode < 0 || mode > 2)
        return;
    const int count = strip_meter_count(mode);
    // Meter 0 is never touched. Meters below the mode's count are created with range 0 to 100 and
    // shown, and those at or beyond it are deleted, so existing meters keep their ranges across
    // mode changes.
    for (int i = 1; i < STRIP_METERS_MAX; ++i) {
        level_meter*& m = s->meters[static_cast<size_t>(i)];
        if (i < count && !m) {
            m = meter_create(s->meter_box);
            meter_set_range(m, 0, METER_DEFAULT_MAX);
            m->show();
        } else if (i >= count && m) {
            delete m;
            m = nullptr;
        }
    }
    s->meter_mode = mode;
    // The mode sets the meter box width, hence the full relayout.
    s->relayout();
}

void strip_set_meter_range(channel_strip* s, int index, int32_t min, int32_t max)
{
    // Index -1 addresses every existing meter; an index with no meter does nothing.
    for (int i = 0; i < STRIP_METERS_MAX; ++i)
        if ((index == -1 || index == i) && s->meters[static_cast<size_t>(i)])
            meter_set_range(s->meters[static_cast<size_t>(i)], min, max);
}

void strip_set_meter(channel_strip* s, int index, int32_t value)
{
    for (int i = 0; i < STRIP_METERS_MAX; ++i)
        if ((index == -1 || index == i) && s->meters[static_cast<size_t>(i)])
            meter_set_value(s->meters[static_cast<size_t>(i)], value);
}

int32_t strip_get_meter(const channel_strip* s, int index)
{
    // Out-of-range indices and absent meters read as 0.
    if (index < 0 || index >= STRIP_METERS_MAX || !s->meters[static_cast<size_t>(index)])
        return 0;
    return meter_get_value(s->meters[static_cast<size_t>(index)]);
}

// Hidden parts keep their place in the column: they are only not drawn and
// not clickable.
void strip_hide_phantom(channel_strip* s) { s->btn_phantom->hide(); }
void strip_show_phantom(channel_strip* s) { s->btn_phantom->show(); }

void strip_hide_pan(channel_strip* s)
{
    s->pan_label->hide();
    s->pan->hide();
}

void strip_show_routing(channel_strip* s)
{
    // The panel is created on the first call; later calls only show it again. Phantom, pan and
    // meter 0 are hidden while it is up.
    if (!s->route_panel)
        s->route_panel = new routing_panel(s);
    strip_hide_phantom(s);
    strip_hide_pan(s);
    if (s->meters[0])
        s->meters[0]->hide();
    s->routing_shown = true;
    s->route_panel->show();
    s->relayout();
}

void strip_set_routing(channel_strip* s, uint32_t mask_lo, uint32_t mask_hi)
{
    // Masks are ignored until strip_show_routing() has created the panel.
    if (s->route_panel)
        s->route_panel->set_masks(mask_lo, mask_hi);
}

void strip_show_info(channel_strip* s)
{
    // Built on first use as a light green box with black text, padding 2 and radius 4.
    if (!s->info_label) {
        s->info_label = new strip_label(s);
        s->info_label->set_box(PALETTE_LIGHT_GREEN, 255, 0, 0, 2, 4);
        s->info_label->set_text_color(0x0000);
    }
    s->info_shown = true;
    s->info_label->show();
    s->relayout();
}

void strip_set_info(channel_strip* s, const char* text)
{
    // Text set before strip_show_info() is dropped.
    if (!s->info_label)
        return;
    s->info_label->set_text(QString::fromUtf8(text));
    s->relayout();
}

void strip_set_icon(channel_strip* s, const char* src, uint8_t recolor_opa, color565 recolor, uint16_t zoom)
{
    // A null src counts as empty and gives the built-in glyph; a relayout follows only when the
    // icon changed.
    if (s->chan_icon->set(QString::fromUtf8(src ? src : ""), recolor_opa, recolor, zoom))
        s->relayout();
}

bool strip_get_mute(const channel_strip* s) { return s->btn_mute->isChecked(); }
bool strip_get_phantom(const channel_strip* s) { return s->btn_phantom->isChecked(); }
int strip_get_pan(const channel_strip* s) { return s->pan->value(); }
float strip_get_fader(const channel_strip* s) { return fader_get_value(s->fader); }
