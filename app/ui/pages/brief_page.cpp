/*
 * Builds and runs the overview page: three fixed rows of channel strips (inputs, then inputs with
 * DCAs and effects, then outputs), each with a fader, level meters, a value label, a name bar, two
 * DCA markers and an icon. brief_create builds the strips and a slot-to-strip index in the page's
 * brief_record, which every other slot reaches through page data. On enter the page asks the
 * parameter store to re-notify the values it shows, and brief_param_changed turns those notices
 * into fader updates, coalesced icon and DCA-marker refreshes, and a delayed layout of the link
 * marks. Two repeating timers, running only between enter and leave, request meter words and
 * redraw the meters. Fader moves write back to the store, and a short tap opens the strip's own
 * page.
 */
#include "app/ui/pages/brief_page.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <span>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/curves/chan_colour.h"
#include "app/curves/strip_maths.h"
#include "app/protocol/layers.h"
#include "app/res/res_paths.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/res_image.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"

namespace {

constexpr int PAGE_PAD = 2;
constexpr int GAP = 2;
constexpr int STRIP_PAD = 2;
constexpr color565 STRIP_BG = 0x4AAD;
constexpr color565 VALUE_TEXT = 0xFF80;
constexpr int VALUE_BG_OPA = 140;
constexpr int VALUE_ABOVE_CENTRE = 8;
constexpr int METER_COLUMN_PERCENT = 40;
constexpr int METER_W = 8;
constexpr int METER_GAP = 3;
constexpr int METER_INSET = 4;
constexpr int METER_MAX = 120;
constexpr int NAME_PAD_Y = 6;
constexpr int MARKER_SIZE = 16;
constexpr color565 MARKER_BG = 0xF42C;
constexpr uint8_t ICON_RECOLOR_OPA = 204;
constexpr uint16_t ICON_ZOOM = 179;            // the 40-pixel icons at 28 pixels
constexpr uint32_t SHORT_CLICK_MS = 400;       // a longer press is no tap
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_DISPLAY_MS = 20;
constexpr uint32_t LINK_LAYOUT_MS = 50;
// Value kind handed to the value codec and the text formatter for every fader level on this page.
constexpr int FADER_KIND = 15;
// enter re-notifies icon ids from ID_CHAN_ICON through this id, while brief_param_changed queues
// an icon refresh only for ids up to ID_CHAN_ICON_REFRESH_LAST.
constexpr param_id ID_CHAN_ICON_LAST = 2485;
constexpr param_id ID_CHAN_ICON_REFRESH_LAST = 2484;
// enter re-notifies every code from DCA_FIRST_CODE through DCA_LAST_CODE for each DCA strip, which
// covers both its fader code and its member codes.
constexpr int DCA_FIRST_CODE = 152;
constexpr int DCA_MEMBERS_LAST_SHOWN = 159;    // the markers read DCA 1 and 2 from codes 156-159
constexpr int DCA_LAST_CODE = 160;
// Indexed directly by channel type, so entry 0 is never read; brief_param_changed rejects types
// outside CHAN_INPUT..CHAN_DCA before indexing.
constexpr int FADER_CODES[] = {0, 8, 106, 58, 153};   // by chan_type 1-4

// One place in the layout: the channel a strip shows.
struct brief_entry {
    int chan_type;
    int channel;
    bool stereo;
};

// The overview's three rows.
constexpr brief_entry ROW_1[] = {{CHAN_INPUT, 0, false}, {CHAN_INPUT, 1, false}, {CHAN_INPUT, 2, false},
                                 {CHAN_INPUT, 3, false}, {CHAN_INPUT, 4, false}, {CHAN_INPUT, 5, false},
                                 {CHAN_INPUT, 6, false}, {CHAN_INPUT, 7, false}, {CHAN_INPUT, 8, false}};
constexpr brief_entry ROW_2[] = {{CHAN_INPUT, 9, false}, {CHAN_INPUT, 10, false}, {CHAN_INPUT, 11, false},
                                 {CHAN_INPUT, 12, true}, {CHAN_INPUT, 24, true},  {CHAN_DCA, 0, false},
                                 {CHAN_DCA, 1, false},   {CHAN_FX, 0, false},     {CHAN_FX, 1, false}};
constexpr brief_entry ROW_3[] = {{CHAN_OUTPUT, 0, false}, {CHAN_OUTPUT, 1, false}, {CHAN_OUTPUT, 2, false},
                                 {CHAN_OUTPUT, 3, false}, {CHAN_OUTPUT, 4, false}, {CHAN_OUTPUT, 5, false},
                                 {CHAN_OUTPUT, OUTPUT_MAIN_LEFT, true}};
// Spans let rows of different lengths share one table. Every strip gets stretch 1 in its row, so
// the seven strips of row 3 come out wider than the nine of rows 1 and 2.
const std::span<const brief_entry> BRIEF_LAYOUT[] = {ROW_1, ROW_2, ROW_3};

// Set when the record is attached in brief_create; QPointer goes null once the page is destroyed,
// which makes brief_page_record return null.
QPointer<page_object> g_brief;

struct strip_look {
    color565 name_bg;
    const char* knob;
};

// Name-bar colour and fader knob image by channel type. The first input of a pair is green, other
// inputs grey, main left red and other outputs blue. An unknown type gets no knob, so the fader
// keeps its own.
strip_look look_of(int type, int ch)
{
    switch (type) {
    case CHAN_INPUT:
        if (chan_first_of_pair(CHAN_INPUT, ch))
            return {PALETTE_GREEN, "res/assets/slider/small/img_slider_green.png"};
        return {0x8410, "res/assets/slider/small/img_slider_grey.png"};
    case CHAN_FX: return {0xF567, "res/assets/slider/small/img_slider_gold.png"};
    case CHAN_OUTPUT:
        if (ch == OUTPUT_MAIN_LEFT)
            return {0xE002, "res/assets/slider/small/img_slider_red.png"};
        return {0x7458, "res/assets/slider/small/img_slider_blue.png"};
    case CHAN_DCA: return {0xF42C, "res/assets/slider/small/img_slider_orange.png"};
    default: return {STRIP_BG, nullptr};
    }
}

// DCA marker, created hidden; refresh_dca_markers decides whether it shows.
QLabel* marker_label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(MARKER_SIZE, MARKER_SIZE);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, qcolor565(MARKER_BG));
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setFont(*font_get(12));
    l->hide();
    return l;
}

// ---- showing values ----

void show_fader(brief_strip* s, uint16_t value)
{
    s->value_label->setText(QString::fromUtf8(value_text_bare(FADER_KIND, value).c_str()) + QStringLiteral("\ndB"));
    s->value_label->adjustSize();
    fader_set_value(s->fader_w, static_cast<float>(value_decode(FADER_KIND, value)));
    // The label keeps its place above the fader's centre as its text grows.
    const QRect f = s->fader_w->geometry();
    s->value_label->move(f.center().x() - s->value_label->width() / 2,
                         f.center().y() - VALUE_ABOVE_CENTRE - s->value_label->height() / 2);
}

// Runs from the zero-delay timer queued in brief_param_changed. Clearing the queued flag and the
// timer id first lets the next change queue a new refresh. A burst of icon changes in one pass
// therefore costs one refresh. An icon index at or past res_icon_count falls back to icon 0.
void refresh_icons(brief_record& r)
{
    r.icons_queued = false;
    r.icon_timer = TIMER_NONE;
    ++r.icon_refreshes;
    const param_store& st = r.core->store;
    for (brief_strip* s : r.strips) {
        const int slot = chan_slot_of(s->chan_type, s->channel);
        const int icon = param_get(st, static_cast<param_id>(ID_CHAN_ICON + slot));
        const int colour = param_get(st, static_cast<param_id>(ID_CHAN_COLOUR + slot));
        // strip_icon::set redraws only what differs; a new size needs a new place.
        if (s->icon->set(QString::fromUtf8(res_icon_path(icon < res_icon_count() ? icon : 0)), ICON_RECOLOR_OPA,
                         chan_colour(colour), ICON_ZOOM))
            s->relayout();
    }
}

// Runs from its own zero-delay timer; marker d of each strip shows whether the strip's slot is a
// member of DCA d, so "1" is DCA 0 and "2" is DCA 1.
void refresh_dca_markers(brief_record& r)
{
    r.dca_queued = false;
    r.dca_timer = TIMER_NONE;
    ++r.dca_refreshes;
    const param_store& st = r.core->store;
    for (brief_strip* s : r.strips) {
        const int slot = chan_slot_of(s->chan_type, s->channel);
        for (int d = 0; d < 2; ++d)
            s->dca_labels[static_cast<size_t>(d)]->setVisible(dca_has_member(st, d, slot));
    }
}

// Transparent to the mouse, so a tap on the mark still reaches the strip beneath it.
QLabel* new_link_mark(QWidget* page)
{
    auto* mark = new QLabel(page);
    mark->setPixmap(QPixmap::fromImage(res_image("res/common/img_link.png")));
    mark->adjustSize();
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->hide();
    return mark;
}

// A mark on the right edge of the left strip of each linked input pair, half
// way down: between the two strips.
void layout_link_marks(brief_record& r)
{
    // Clearing the timer id first lets schedule_link_layout start a new timer once this run ends.
    r.link_layout_timer = TIMER_NONE;
    // Marks form a pool that only grows. All are hidden, then one is reused per linked pair. For
    // example, three pairs grow the pool to three, and when one pair remains later, two stay
    // hidden.
    for (QLabel* m : r.link_marks)
        m->hide();
    size_t used = 0;
    for (brief_strip* s : r.strips) {
        if (s->chan_type != CHAN_INPUT || !chan_link_is_left(r.core->store, CHAN_INPUT, s->channel))
            continue;
        if (used == r.link_marks.size())
            r.link_marks.push_back(new_link_mark(r.page));
        QLabel* mark = r.link_marks[used++];
        // GAP / 2 is 1, so the mark centres one pixel past the strip's right edge, in the middle
        // of the two-pixel gap to its neighbour.
        const QPoint edge = s->mapTo(r.page, QPoint(s->width() + GAP / 2, s->height() / 2));
        mark->move(edge.x() - mark->width() / 2, edge.y() - mark->height() / 2);
        mark->show();
        mark->raise();
    }
}

// Coalesces layout requests: while a timer is pending, more link-mask changes or strip resizes add
// nothing.
void schedule_link_layout(brief_record& r)
{
    if (!r.core || r.link_layout_timer != TIMER_NONE)
        return;
    r.link_layout_timer = timer_start(r.core->timers, LINK_LAYOUT_MS, [&r] { layout_link_marks(r); });
}

// ---- meters ----

bool meters_live(const brief_record& r) { return r.core && r.core->shell.link_alive && r.core->store.read_finished; }

// Asks the device for each strip's meter word; DCA strips have no meters and channels without a
// meter id are skipped.
void request_meters(brief_record& r)
{
    if (!meters_live(r))
        return;
    for (brief_strip* s : r.strips) {
        const int id = meter_id_of(s->chan_type, s->channel, nullptr);
        if (id >= 0 && s->meter_count() > 0)
            param_request(r.core->store, static_cast<param_id>(id));
    }
}

// Meter 1 from the strip's byte of its word; the second meter of a stereo
// strip (fixed input pair, main output) from the high byte, which holds the
// pair's second channel. While the link is down or the first full read runs
// the stored words are stale: the meters fall to nothing instead.
void show_meters(brief_record& r)
{
    // For byte 0 the first meter takes the low byte and a stereo strip's second meter the high
    // byte. When meter_id_of reports byte 1, the first meter also reads the high byte. Each meter
    // moves from its current value through meter_fall.
    const bool live = meters_live(r);
    const param_store& st = r.core->store;
    for (brief_strip* s : r.strips) {
        int byte = 0;
        const int id = meter_id_of(s->chan_type, s->channel, &byte);
        if (id < 0 || s->meter_count() == 0)
            continue;
        const uint16_t word = param_get(st, static_cast<param_id>(id));
        const auto segments_of = [word, live](int b) {
            return live ? meter_segments(static_cast<uint8_t>(b ? word >> 8 : word & 0xFF)) : 0;
        };
        for (int m = 0; m < s->meter_count(); ++m) {
            level_meter* meter = s->meters[static_cast<size_t>(m)];
            meter_set_value(meter, meter_fall(meter_get_value(meter), segments_of(m == 0 ? byte : 1)));
        }
    }
}

// Each timer starts only if not already running, so a repeated enter does not double them:
// requests every 50 ms, redraws every 20 ms.
void start_meter_timers(brief_record& r)
{
    if (!r.core)
        return;
    if (r.meter_request_timer == TIMER_NONE)
        r.meter_request_timer = timer_start_repeating(r.core->timers, METER_REQUEST_MS, [&r] { request_meters(r); });
    if (r.meter_display_timer == TIMER_NONE)
        r.meter_display_timer = timer_start_repeating(r.core->timers, METER_DISPLAY_MS, [&r] { show_meters(r); });
}

// Resets the ids so the next enter can start the timers again.
void stop_meter_timers(brief_record& r)
{
    if (!r.core)
        return;
    timer_stop(r.core->timers, r.meter_request_timer);
    timer_stop(r.core->timers, r.meter_display_timer);
    r.meter_request_timer = r.meter_display_timer = TIMER_NONE;
}

// ---- user actions ----

void fader_moved(brief_record& r, brief_strip* s)
{
    // Only the level part of the stored word changes: the bits under LEVEL_FLAGS are read back
    // from the store and OR-ed onto the newly encoded fader value.
    if (!r.core)
        return;
    param_store& st = r.core->store;
    const param_id id = param_id_of(s->chan_type, s->channel, CODE_FADER);
    const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
    param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, fader_get_value(s->fader_w)) | flags));
}

// The return target is set only for the duration of page_open_strip, so the return to the brief
// page applies to this open alone. Afterwards it is put back to the layer default for opens made
// elsewhere.
void strip_clicked(brief_strip* s)
{
    page_return_target() = {RETURN_BRIEF, 0};
    page_open_strip(s->chan_type, s->channel);
    page_return_target() = {RETURN_LAYER, -1};
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}

// ---- descriptor slots ----

void brief_create(page_object* page, page_id)
{
    // -1 in strip_of_slot means no strip on this page shows that slot.
    brief_record& r = page_record_attach<brief_record>(page, g_brief);
    r.strip_of_slot.fill(-1);

    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::black);
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(PAGE_PAD, PAGE_PAD, PAGE_PAD, PAGE_PAD);
    column->setSpacing(GAP);
    for (std::span<const brief_entry> row_entries : BRIEF_LAYOUT) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(GAP);
        for (const brief_entry& e : row_entries) {
            if (e.chan_type == CHAN_NONE) {
                auto* spacer = new QWidget(page);
                spacer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
                row->addWidget(spacer, 1);
                continue;
            }
            auto* s = new brief_strip(e.chan_type, e.channel, page);
            row->addWidget(s, 1);
            const int index = static_cast<int>(r.strips.size());
            r.strips.push_back(s);
            const int slot = chan_slot_of(e.chan_type, e.channel);
            if (slot >= 0 && slot < CHAN_SLOT_COUNT)
                r.strip_of_slot[static_cast<size_t>(slot)] = index;
            // The lambdas hold the record by reference; with page as the context object Qt drops
            // them when the page is destroyed.
            QObject::connect(s->fader_w, &fader::value_changed, page, [&r, s] { fader_moved(r, s); });
            QObject::connect(s, &brief_strip::clicked, page, [s] { strip_clicked(s); });
        }
        column->addLayout(row, 1);
    }
    // One mark exists from the start; layout_link_marks adds more as pairs appear.
    r.link_marks.push_back(new_link_mark(page));
}

// Names are refreshed on every enter because channel_name messages reach only visible pages, so a
// rename made while the page was hidden is picked up here.
void brief_enter(page_object* page)
{
    auto* r = page->data_as<brief_record>();
    if (!r)
        return;
    for (brief_strip* s : r->strips)
        s->name_bar->setText(QString::fromUtf8(chan_display_name(s->chan_type, s->channel).c_str()));
    if (!r->core)
        return;
    param_store& st = r->core->store;
    // param_notify makes the store replay current values through brief_param_changed, which sets
    // faders, markers, link marks and icons without separate code for the first showing.
    for (brief_strip* s : r->strips) {
        if (s->chan_type == CHAN_DCA) {
            for (int code = DCA_FIRST_CODE; code <= DCA_LAST_CODE; ++code)
                param_notify(st, param_id_of(CHAN_DCA, s->channel, code));
        } else {
            param_notify(st, param_id_of(s->chan_type, s->channel, CODE_FADER));
        }
    }
    param_notify(st, ID_INPUT_LINK_MASK);
    for (uint32_t id = ID_CHAN_ICON; id <= ID_CHAN_ICON_LAST; ++id)
        param_notify(st, static_cast<param_id>(id));
    start_meter_timers(*r);
    // Only on the first enter: layer 0 becomes current and the panel lights are refreshed.
    if (!r->entered_once) {
        r->entered_once = true;
        page_set_current_layer(0);
        if (home_page_hooks().refresh_panel_lights)
            home_page_hooks().refresh_panel_lights();
    }
}

void brief_leave(page_object* page)
{
    // Only the meter timers stop; a hidden page keeps its widgets and its other state.
    if (auto* r = page->data_as<brief_record>())
        stop_meter_timers(*r);
}

void brief_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<brief_record>();
    // Meter words are ignored here: the display timer reads them from the store itself.
    if (!r || !r->core || param_is_meter(id))
        return;
    if (id == ID_INPUT_LINK_MASK) {
        schedule_link_layout(*r);
        return;
    }
    if (id >= ID_CHAN_ICON && id <= ID_CHAN_ICON_REFRESH_LAST) {
        if (!r->icons_queued) {
            r->icons_queued = true;
            // The timer holds the raw record pointer; the record's destructor stops it.
            r->icon_timer = timer_start(r->core->timers, 0, [r] { refresh_icons(*r); });
        }
        return;
    }
    // Any other id is split into channel type and code. For an input fader the code must equal
    // FADER_CODES[type], and strip_of then finds the strip, or null for a channel not on this
    // page.
    const int type = param_type_of(id), code = param_code_of(id);
    if (type < CHAN_INPUT || type > CHAN_DCA)
        return;
    // Only member codes up to DCA_MEMBERS_LAST_SHOWN matter, since the two markers show DCAs 1 and
    // 2 only.
    if (type == CHAN_DCA && code >= CODE_DCA_MEMBERS && code <= DCA_MEMBERS_LAST_SHOWN) {
        if (!r->dca_queued) {
            r->dca_queued = true;
            r->dca_timer = timer_start(r->core->timers, 0, [r] { refresh_dca_markers(*r); });
        }
        return;
    }
    if (code != FADER_CODES[type])
        return;
    if (brief_strip* s = r->strip_of(type, param_chan_of(id)))
        show_fader(s, value);
}

// Names typed at the mixer or in the rename dialog show at once.
void brief_channel_name(page_object* page, uint8_t slot, const char*)
{
    // The passed text is not used: the bar shows chan_display_name, like brief_enter.
    auto* r = page->data_as<brief_record>();
    if (!r || slot >= CHAN_SLOT_COUNT || r->strip_of_slot[slot] < 0)
        return;
    brief_strip* s = r->strips[static_cast<size_t>(r->strip_of_slot[slot])];
    s->name_bar->setText(QString::fromUtf8(chan_display_name(s->chan_type, s->channel).c_str()));
}

// Registers the descriptor during static initialisation, before start-up moves it into the table.
const bool registered = page_register(brief_page_desc());

}  // namespace

// ---- the strip ----

brief_strip::brief_strip(int type, int ch, QWidget* parent) : QWidget(parent), chan_type(type), channel(ch)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const strip_look look = look_of(type, ch);

    fader_w = fader_create(this);
    fader_w->set_card(0, 0, 0);
    fader_w->set_scale_color(0xFFFF);
    fader_w->set_padding(8);
    fader_w->setFont(*font_get(12));
    if (look.knob)
        fader_w->set_knob_image(look.knob);

    // A stereo strip (the first input of a pair, or main left) gets two meters, any other non-DCA
    // strip one, and a DCA strip none, so its meter_count is 0.
    const bool stereo = (type == CHAN_INPUT && chan_first_of_pair(CHAN_INPUT, ch))
                     || (type == CHAN_OUTPUT && ch == OUTPUT_MAIN_LEFT);
    if (type != CHAN_DCA) {
        for (int m = 0; m < (stereo ? 2 : 1); ++m) {
            level_meter* meter = meter_create(this);
            meter_set_range(meter, 0, METER_MAX);
            meter_set_value(meter, 0);
            meter->setAttribute(Qt::WA_TransparentForMouseEvents);
            meters[static_cast<size_t>(m)] = meter;
        }
    }

    value_label = new QLabel(this);
    value_label->setAlignment(Qt::AlignCenter);
    value_label->setFont(*font_get(14));
    value_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Over the fader's scale the level must stay legible: a box of the
    // strip's colour, half transparent so the knob shows through, behind it.
    value_label->setAutoFillBackground(true);
    QPalette vp = value_label->palette();
    vp.setColor(QPalette::WindowText, qcolor565(VALUE_TEXT));
    vp.setColor(QPalette::Window, qcolor565(STRIP_BG, VALUE_BG_OPA));
    value_label->setPalette(vp);

    name_bar = new QLabel(QString::fromUtf8(chan_default_name(type, ch).c_str()), this);
    name_bar->setAlignment(Qt::AlignCenter);
    name_bar->setFont(*font_get(14));
    name_bar->setContentsMargins(0, NAME_PAD_Y, 0, NAME_PAD_Y);
    name_bar->setAutoFillBackground(true);
    QPalette np = name_bar->palette();
    np.setColor(QPalette::Window, qcolor565(look.name_bg));
    np.setColor(QPalette::WindowText, Qt::white);
    name_bar->setPalette(np);

    // Room for both markers, each in its own place: "2" never moves left.
    dca_box = new QWidget(this);
    dca_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    dca_box->setFixedSize(2 * MARKER_SIZE + GAP, MARKER_SIZE);
    dca_labels = {marker_label("1", dca_box), marker_label("2", dca_box)};
    dca_labels[1]->move(MARKER_SIZE + GAP, 0);

    icon = new strip_icon(this);
    icon->set({}, ICON_RECOLOR_OPA, 0xFFFF, ICON_ZOOM);
    // Gives the value label its text and size before the first relayout.
    show_fader(this, 0);
}

// The name bar takes the bottom of the inner rect and the rest goes to fader and meters. The meter
// column is 40% of the width: an upper area 50 wide gives a 20-pixel column and a 30-pixel fader.
// The meters sit 4 and 15 pixels into the column.
void brief_strip::relayout()
{
    const int name_h = name_bar->sizeHint().height();
    const QRect inner = rect().adjusted(STRIP_PAD, STRIP_PAD, -STRIP_PAD, -STRIP_PAD);
    name_bar->setGeometry(inner.left(), inner.bottom() + 1 - name_h, inner.width(), name_h);
    const QRect upper(inner.left(), inner.top(), inner.width(), std::max(0, inner.height() - name_h - GAP));
    const int column_w = upper.width() * METER_COLUMN_PERCENT / 100;
    fader_w->setGeometry(upper.left(), upper.top(), upper.width() - column_w, upper.height());
    const int column_x = upper.left() + upper.width() - column_w;
    // The meters span the fader's travel, so a level and the knob line up.
    const int top = upper.top() + fader_w->travel_top() - 1;
    const int bottom = upper.top() + fader_w->travel_bottom() + 1;
    for (int m = 0; m < meter_count(); ++m)
        meters[static_cast<size_t>(m)]->setGeometry(column_x + METER_INSET + m * (METER_W + METER_GAP), top, METER_W,
                                                    std::max(0, bottom - top + 1));
    dca_box->move(upper.right() + 1 - dca_box->width(), upper.top());
    icon->move(upper.right() + 1 - icon->width(), upper.bottom() + 1 - icon->height());
    const QRect f = fader_w->geometry();
    value_label->adjustSize();
    value_label->move(f.center().x() - value_label->width() / 2,
                      f.center().y() - VALUE_ABOVE_CENTRE - value_label->height() / 2);
    // Raised so the label stays above the fader's scale.
    value_label->raise();
}

void brief_strip::resizeEvent(QResizeEvent*)
{
    // Schedules only while the page is visible; hidden strips need no marks laid out.
    relayout();
    // The link marks sit on the strips' edges: they move with them.
    if (brief_record* r = brief_page_record(); r && r->page->isVisible())
        schedule_link_layout(*r);
}

void brief_strip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), qcolor565(STRIP_BG));
}

void brief_strip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Right and middle buttons are ignored so they pass to the parent; only a left press arms the
    // tap.
    pressed = true;
    press_ms = ui_now_ms();
}

void brief_strip::mouseReleaseEvent(QMouseEvent* e)
{
    if (!pressed) {
        e->ignore();
        return;
    }
    pressed = false;
    // A tap needs the release inside the strip and under 400 ms: pressed at 1000 ms, released at
    // 1350 ms it clicks, at 1450 ms it does not.
    if (rect().contains(e->position().toPoint()) && ui_now_ms() - press_ms < SHORT_CLICK_MS)
        emit clicked();
}

// ---- module functions ----

brief_strip* brief_record::strip_of(int type, int ch) const
{
    // Besides range checks, the found strip must carry exactly this type and channel, or null is
    // returned.
    const int slot = chan_slot_of(type, ch);
    if (!chan_valid(type, ch) || slot < 0 || slot >= CHAN_SLOT_COUNT || strip_of_slot[static_cast<size_t>(slot)] < 0)
        return nullptr;
    brief_strip* s = strips[static_cast<size_t>(strip_of_slot[static_cast<size_t>(slot)])];
    return s->chan_type == type && s->channel == ch ? s : nullptr;
}

brief_record::~brief_record()
{
    // All five timer callbacks refer to this record, so every one is stopped before it goes away.
    if (!core)
        return;
    for (timer_id t : {meter_request_timer, meter_display_timer, link_layout_timer, icon_timer, dca_timer})
        timer_stop(core->timers, t);
}

page_desc brief_page_desc()
{
    // Only create, leave, enter, param_changed and channel_name are filled; this page has no
    // holders, and its other slots stay empty.
    page_desc d;
    d.id = PAGE_BRIEF;
    d.name = "brief";
    d.create = brief_create;
    d.leave = brief_leave;
    d.enter = brief_enter;
    d.param_changed = brief_param_changed;
    d.channel_name = brief_channel_name;
    return d;
}

// Null before the page is created and after it is destroyed.
brief_record* brief_page_record() { return g_brief ? g_brief->data_as<brief_record>() : nullptr; }
