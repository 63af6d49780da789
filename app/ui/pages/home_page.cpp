/*
 * Builds the home page: a navigation bar across the top and a holder below it that shows one of
 * the pages from PAGE_BRIEF to PAGE_SETTING. The bar's home, layer, media and system buttons form
 * one radio group. Clicks open pages, and nav_follow then lights the button of the page actually
 * shown, also when a switch comes from elsewhere through the shown hook. Each layer button carries
 * thin level bars for the channels of that layer, and bar_of_slot maps a channel slot to its bar
 * so that a fader level change moves just that bar. A link icon shows the connection state and
 * opens the device list.
 */
#include "app/ui/pages/home_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/protocol/layers.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/res_image.h"
#include "app/ui/pages/home_layers.h"
#include "app/ui/radio_group.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/util/color565.h"

namespace {

constexpr int NAV_HEIGHT = 64;
constexpr int NAV_PAD = 2;
constexpr int NAV_BORDER_W = 2;
constexpr int NAV_GAP = 4;
constexpr color565 NAV_BG = 0x4208;
constexpr color565 NAV_LINE = 0x630C;      // border and separator
constexpr color565 NAV_BTN_BORDER = 0xA514;
constexpr int NAV_BTN_MIN_W = 120;
constexpr int PAGE_GAP = 2;
constexpr color565 LINK_ONLINE = 0x57EF;
constexpr color565 LINK_OFFLINE = 0xF800;
// The stock bar look: a muted track and the indicator in the primary blue.
constexpr color565 BAR_COLOR = rgb888_to_565(0x2196F3);
constexpr int BAR_TRACK_OPA = 51;

// Guarded pointer to the home page; it reads null once that page is deleted, and home_page_record
// then returns null.
QPointer<page_object> g_home;

// The image's shape in one colour.
QImage recolored(const QImage& src, color565 c)
{
    if (src.isNull())
        return src;
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // SourceIn keeps each pixel's alpha and takes the colour from the fill, so the image's shape
    // is left in one flat colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), qcolor565(c));
    return img;
}

QLabel* text_label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignCenter);
    // Transparent to the mouse, so a click on the text reaches the button underneath.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_set_color(l, 0xFFFF);
    return l;
}

// The navigation bar's frame.
class nav_frame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), qcolor565(NAV_LINE));
        p.fillRect(rect().adjusted(NAV_BORDER_W, NAV_BORDER_W, -NAV_BORDER_W, -NAV_BORDER_W),
                   qcolor565(NAV_BG));
    }
};

// Home, media and system: an image beside its label.
nav_button* icon_button(const char* text, const char* image, QWidget* parent)
{
    auto* b = new nav_button(parent);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(NAV_GAP);
    row->addStretch(1);
    auto* icon = new QLabel(b);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(QPixmap::fromImage(recolored(res_image(image), 0xFFFF)));
    row->addWidget(icon);
    row->addWidget(text_label(lang_lookup(text), b));
    row->addStretch(1);
    return b;
}

nav_button* layer_button(home_record& r, int layer, QWidget* parent)
{
    auto* b = new nav_button(parent);
    auto* column = new QVBoxLayout(b);
    column->setContentsMargins(1, 1, 1, 1);  // inside the 1-pixel border
    column->setSpacing(0);
    column->addWidget(text_label(tr_format("分层%d", layer + 1).c_str(), b));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    auto add_bar = [&](int chan_type, int channel) {
        auto* bar = new layer_bar(b);
        row->addWidget(bar);
        // The stored index is bars.size() before the push, which is the new bar's place in r.bars,
        // one index space shared by every layer. A slot listed again in a later layer points to
        // the later bar, and a slot outside the table still gets a bar that never moves.
        const int slot = chan_slot_of(chan_type, channel);
        if (slot >= 0 && slot < static_cast<int>(r.bar_of_slot.size()))
            r.bar_of_slot[static_cast<size_t>(slot)] = static_cast<uint8_t>(r.bars.size());
        r.bars.push_back(bar);
    };
    for (const home_layer_entry& e : home_layer_entries(layer))
        if (e.chan_type != CHAN_NONE)
            add_bar(e.chan_type, e.channel);
    // The last layer also gets a bar for the main left output.
    if (layer == home_layer_count() - 1)
        add_bar(CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
    row->addStretch(1);
    column->addLayout(row, 1);
    return b;
}

// Shows page id in the home page's holder and sends it select (0, 0); a
// page that is not part of the build gives the short notice instead.
void show_with_select(page_id id)
{
    if (!page_check_available(id))
        return;
    page_navigate(page_root(), id);
    page_send(page_find(page_root(), id), page_msg::select(0, 0), false);
}

// The lit navigation button names the page shown in the holder: a click
// whose page is missing, a layer chosen from the panel or a page opened by
// other means all end here. Pages without a button of their own (the
// channel pages) leave lit the button they were opened from.
void nav_follow(home_record& r)
{
    const page_object* shown = holder_current(r.holder);
    QAbstractButton* lit = nullptr;
    // A holder with no page maps to 0 and falls to default, so the lit button stays as it was.
    switch (shown ? shown->id() : 0) {
    case PAGE_BRIEF: lit = r.home_btn; break;
    case PAGE_LAYER:
        // A layer index with no button leaves lit null, and nothing changes.
        if (const int l = page_current_layer(); l >= 0 && l < static_cast<int>(r.layer_btns.size()))
            lit = r.layer_btns[static_cast<size_t>(l)];
        break;
    case PAGE_PLAYER: lit = r.media_btn; break;
    case PAGE_SETTING: lit = r.system_btn; break;
    default: return;
    }
    if (lit)
        radio_group_select(r.nav_group, lit);
}

void home_create(page_object* page, page_id)
{
    home_record& r = page_record_attach<home_record>(page, g_home);
    // Every slot starts unmapped; layer_button fills in the slots that get bars.
    r.bar_of_slot.fill(HOME_NO_BAR);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PAGE_GAP);

    r.nav_bar = new nav_frame(page);
    r.nav_bar->setFixedHeight(NAV_HEIGHT);
    r.nav_bar->setFont(*font_get(16));
    auto* nav = new QHBoxLayout(r.nav_bar);
    // The margins cover the padding plus the frame's painted border, so the buttons sit inside it.
    const int inset = NAV_PAD + NAV_BORDER_W;
    nav->setContentsMargins(inset, inset, inset, inset);
    nav->setSpacing(NAV_GAP);

    r.home_btn = icon_button("主页", "res/common/img_home.png", r.nav_bar);
    nav->addWidget(r.home_btn);
    // Layer buttons are built in order, so layer_btns[i] belongs to layer i, which nav_follow and
    // the click handlers below rely on.
    for (int i = 0; i < home_layer_count(); ++i) {
        r.layer_btns.push_back(layer_button(r, i, r.nav_bar));
        nav->addWidget(r.layer_btns.back());
    }
    auto* separator = new QWidget(r.nav_bar);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette sp = separator->palette();
    sp.setColor(QPalette::Window, qcolor565(NAV_LINE));
    separator->setPalette(sp);
    nav->addWidget(separator);
    r.media_btn = icon_button("多媒体", "res/media/img_usb_music.png", r.nav_bar);
    nav->addWidget(r.media_btn);
    r.system_btn = icon_button("系统设置", "res/setting/png_icon_setting.png", r.nav_bar);
    nav->addWidget(r.system_btn);
    nav->addStretch(1);
    r.link = new link_icon(r.nav_bar);
    r.link->set_image(recolored(res_image("res/common/img_offline.png"), LINK_OFFLINE));
    nav->addWidget(r.link);
    column->addWidget(r.nav_bar);

    r.holder = holder_create(page);
    page->holders.push_back(r.holder);
    column->addWidget(r.holder, 1);
    // This relies on the page ids from PAGE_BRIEF to PAGE_SETTING being consecutive; PAGE_LAYER is
    // the page shown first.
    for (page_id id = PAGE_BRIEF; id <= PAGE_SETTING; ++id)
        holder_add(r.holder, id);
    holder_select(r.holder, PAGE_LAYER);

    // The group's members run layers first, then home, media and system, unlike the home-first
    // order of home_nav_open.
    std::vector<QAbstractButton*> members(r.layer_btns.begin(), r.layer_btns.end());
    members.push_back(r.home_btn);
    members.push_back(r.media_btn);
    members.push_back(r.system_btn);
    r.nav_group = radio_group_create(members, page);
    // Lights a button at start from the page the holder now shows.
    nav_follow(r);

    // Every page switch closes the rename dialog, whenever that hook is set.
    page_set_switch_hook([](page_holder*, page_object*) {
        if (home_page_hooks().close_rename_dialog)
            home_page_hooks().close_rename_dialog();
    });
    // Looks the record up again on each call rather than capturing it, so a deleted home page just
    // skips the update.
    page_set_shown_hook([] {
        if (home_record* h = home_page_record())
            nav_follow(*h);
    });
    QObject::connect(r.home_btn, &QAbstractButton::clicked, page, [] {
        page_open_brief(-1);
        if (home_page_hooks().refresh_panel_lights)
            home_page_hooks().refresh_panel_lights();
    });
    for (int i = 0; i < static_cast<int>(r.layer_btns.size()); ++i)
        QObject::connect(r.layer_btns[static_cast<size_t>(i)], &QAbstractButton::clicked, page,
                         [i] { page_select_layer(i); });
    QObject::connect(r.media_btn, &QAbstractButton::clicked, page, [] { show_with_select(PAGE_PLAYER); });
    QObject::connect(r.system_btn, &QAbstractButton::clicked, page, [] { show_with_select(PAGE_SETTING); });
    // After each of those (connected later, so called later): the button of
    // the page actually shown is lit, also when the click opened nothing.
    for (QAbstractButton* b : members)
        QObject::connect(b, &QAbstractButton::clicked, page, [&r] { nav_follow(r); });
    // The device list is a dialog over whatever is shown: it opens even
    // without the brief page; without it the icon says it is not there.
    QObject::connect(r.link, &QAbstractButton::clicked, page, [] {
        // The brief page is opened first only when it is part of the build; the device list is
        // opened either way.
        if (page_desc_of(PAGE_BRIEF))
            page_open_brief(-1);
        if (home_page_hooks().open_device_list)
            home_page_hooks().open_device_list();
        else
            page_missing_notice();
    });
}

// Only fader levels move the bars, by their position on the fader taper.
void home_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<home_record>();
    if (!r || param_kind_of(id) != 15)
        return;
    // Only channel types from CHAN_INPUT to CHAN_DCA have slots; levels of any other type are
    // dropped here.
    const int type = param_type_of(id);
    if (type < CHAN_INPUT || type > CHAN_DCA)
        return;
    const int slot = chan_slot_of(type, param_chan_of(id));
    if (slot < 0 || slot >= static_cast<int>(r->bar_of_slot.size()))
        return;
    const uint8_t bar = r->bar_of_slot[static_cast<size_t>(slot)];
    // set_value clamps to 0–100 and repaints only when the value changes.
    if (bar != HOME_NO_BAR)
        r->bars[bar]->set_value(slider_percent(15, value));
}

const bool registered = page_register(home_page_desc());

}  // namespace

// ---- widgets ----

layer_bar::layer_bar(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void layer_bar::set_value(int v)
{
    v = std::clamp(v, 0, 100);
    if (v == value_)
        return;
    value_ = v;
    update();
}

void layer_bar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal round = width() / 2.0;
    p.setBrush(qcolor565(BAR_COLOR, BAR_TRACK_OPA));
    p.drawRoundedRect(QRectF(rect()), round, round);
    // The lit part grows from the bottom: a height of 40 with value 25 lights the lowest 10
    // pixels.
    const int lit = height() * value_ / 100;
    if (lit > 0) {
        p.setBrush(qcolor565(BAR_COLOR));
        p.drawRoundedRect(QRectF(0, height() - lit, width(), lit), round, round);
    }
}

nav_button::nav_button(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setMinimumWidth(NAV_BTN_MIN_W);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void nav_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor565(NAV_BTN_BORDER), 1));
    // Checked buttons fill with half-transparent pink; the half-pixel inset puts the 1-pixel pen
    // on whole pixels.
    p.setBrush(isChecked() ? qcolor565(PALETTE_PINK, 127) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
}

link_icon::link_icon(QWidget* parent) : QAbstractButton(parent) {}

void link_icon::set_image(const QImage& img)
{
    img_ = img;
    // updateGeometry is called because sizeHint follows the image's size.
    updateGeometry();
    update();
}

QSize link_icon::sizeHint() const { return img_.isNull() ? QSize(32, 32) : img_.size(); }

void link_icon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The image is centred in the widget whatever size the layout gives it.
    p.drawImage(QPoint((width() - img_.width()) / 2, (height() - img_.height()) / 2), img_);
}

// ---- module functions ----

home_hooks& home_page_hooks()
{
    // A function-local static: the hooks exist on first use, so other modules can set them before
    // the page is built.
    static home_hooks hooks;
    return hooks;
}

page_desc home_page_desc()
{
    page_desc d;
    d.id = PAGE_HOME;
    d.name = "home";
    d.create = home_create;
    // Select messages do nothing on this page.
    d.select = [](page_object*, int, int) {};
    d.param_changed = home_param_changed;
    // One holder once the record exists, none before it.
    d.holder_count = [](page_object* p) { return p->data_as<home_record>() ? 1 : 0; };
    d.holder = [](page_object* p, int index) -> page_holder* {
        auto* r = p->data_as<home_record>();
        return r && index == 0 ? r->holder : nullptr;
    };
    return d;
}

void home_set_link_state(bool online)
{
    home_record* r = home_page_record();
    if (!r)
        return;
    r->online = online;
    // Each state change recolours a fresh copy of the image, green when online and red when
    // offline.
    r->link->set_image(online ? recolored(res_image("res/common/img_online.png"), LINK_ONLINE)
                              : recolored(res_image("res/common/img_offline.png"), LINK_OFFLINE));
}

home_record* home_page_record() { return g_home ? g_home->data_as<home_record>() : nullptr; }

bool home_nav_open(int index)
{
    home_record* r = home_page_record();
    if (!r || index < 0)
        return false;
    // Index order is home, the layers in order, media, system: with two layers, index 3 is media.
    std::vector<QAbstractButton*> bar{r->home_btn};
    bar.insert(bar.end(), r->layer_btns.begin(), r->layer_btns.end());
    bar.push_back(r->media_btn);
    bar.push_back(r->system_btn);
    if (static_cast<size_t>(index) >= bar.size() || !bar[static_cast<size_t>(index)])
        return false;
    // A real click, so the same handlers run as for a touch, nav_follow included.
    bar[static_cast<size_t>(index)]->click();
    return true;
}
