/*
 * Shows the mixer's layers as pages of a view switcher, each a horizontally scrolling row of
 * channel strips built from layer_of(l), with the main output strip added to the last layer only.
 * Each strip's tag packs its channel type and channel, and strip_of_slot maps channel slots back
 * to strips, so an announced parameter reaches the strip that shows it. Strip gestures are written
 * to the core's parameter store. Selecting the page passes every shown value to param_notify and
 * starts the meter polling timers, and leaving stops them. Icon, DCA-routing and link-mark changes
 * are collected and applied later from one-shot timers.
 */
#include "app/ui/pages/layer_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/res_image.h"
#include "app/res/res_paths.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/radio_group.h"
#include "app/ui/ui_context.h"
#include "app/ui/view_switcher.h"
#include "app/curves/chan_colour.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/catalogue/links.h"
#include "app/protocol/layers.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/curves/routing_entries.h"
#include "app/curves/strip_maths.h"

namespace {

constexpr int STRIP_MIN_W = 140;
constexpr int STRIP_GAP = 1;
constexpr color565 STRIP_BG = 0x3186;
constexpr int METER_MAX = 120;
// Not referenced anywhere else in this file.
constexpr int MAIN_RIGHT = 9;
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_DISPLAY_MS = 20;
constexpr uint32_t LINK_LAYOUT_MS = 50;
constexpr int SCROLL_ANIM_MS = 250;
constexpr int ARROW_OPA = 127;
constexpr int ARROW_OUTLINE = 2;     // pixels of dark edge around the white arrows
constexpr int ENCODER_PAN = 2;
constexpr uint8_t ICON_RECOLOR_OPA = 204;
constexpr uint16_t ICON_ZOOM = 256;
constexpr int FADER_KIND = 15;
constexpr int PAN_KIND = 2;
// Last id of the icon parameter range that starts at ID_CHAN_ICON; layer_select and
// layer_param_changed both use the span ID_CHAN_ICON..ID_CHAN_ICON_LAST.
constexpr param_id ID_CHAN_ICON_LAST = 2485;

// Input codes, and the codes of the other channel types, that the strips show.
constexpr int IN_PHANTOM = 1, IN_ON = 6, IN_PAN = 7, IN_FADER = 8, IN_SOLO = 19;
constexpr int FX_FADER = 106, FX_ON = 107, FX_SOLO = 118;
constexpr int OUT_FADER = 58, OUT_ON = 60, OUT_SOLO = 70;
constexpr int DCA_FADER = 153, DCA_MUTE = 154, DCA_SOLO = 155, DCA_MEMBERS_LAST = 159;

QPointer<page_object> g_layer_page;

param_values values_of(const app_core& core) { return param_values(core.store.values); }

// Type goes in the bits above the low byte and the channel in the low byte, so the channel must
// fit in 0..255; for example, type 2 and channel 5 give 517. layer_strip_type and
// layer_strip_channel undo this.
int strip_tag_of(int chan_type, int channel) { return chan_type << 8 | channel; }

// r.current must already index a view that exists; layer_create sets it to 0, and layer_select
// sets it from the switcher.
layer_view_rec& current_view(layer_record& r) { return r.layers[static_cast<size_t>(r.current)]; }

// Calls fn whenever the watched widget is resized.
class resize_watch : public QObject {
public:
    // Parented to the watched widget, so it is deleted with it. The filter returns false, so the
    // resize still reaches the widget.
    resize_watch(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            fn_();
        return false;
    }

private:
    std::function<void()> fn_;
};

// ---- showing parameter values on the strips ----

void set_info_from(layer_record& r, channel_strip* s, param_id id)
{
    strip_set_info(s, param_text(values_of(*r.core), id).c_str());
}

// One announced value on the strip of its channel.
void show_param(layer_record& r, param_id id, uint16_t value)
{
    // Ids outside the four strip channel types, and channels whose slot has no strip on this page,
    // are dropped silently.
    const int type = param_type_of(id);
    if (type < CHAN_INPUT || type > CHAN_DCA)
        return;
    const int slot = chan_slot_of(type, param_chan_of(id));
    if (slot < 0 || slot >= CHAN_SLOT_COUNT)
        return;
    channel_strip* s = r.strip_of_slot[static_cast<size_t>(slot)];
    if (!s)
        return;
    const int code = param_code_of(id);
    switch (type) {
    case CHAN_INPUT:
        switch (code) {
        case IN_PHANTOM: strip_set_phantom(s, value != 0); break;
        // For inputs, effects and outputs a zero ON word means muted; the DCA mute code below has
        // the opposite sense, where nonzero is muted.
        case IN_ON: strip_set_mute(s, value == 0); break;
        // Pan is read back through the store's value view rather than decoded from the announced
        // word.
        case IN_PAN: strip_set_pan(s, static_cast<int>(std::lround(param_value(values_of(*r.core), id)))); break;
        case IN_FADER: strip_set_fader(s, static_cast<float>(value_decode(FADER_KIND, value))); break;
        case IN_SOLO: strip_set_solo(s, solo_active(value)); break;
        default: break;
        }
        break;
    case CHAN_FX:
        switch (code) {
        case FX_FADER: strip_set_fader(s, static_cast<float>(value_decode(FADER_KIND, value))); break;
        case FX_ON: strip_set_mute(s, value == 0); break;
        case FX_SOLO: strip_set_solo(s, solo_active(value)); break;
        // The effect type is shown as text in the strip's info line, built from the stored value.
        case CODE_FX_TYPE: set_info_from(r, s, id); break;
        default: break;
        }
        break;
    case CHAN_OUTPUT:
        switch (code) {
        case OUT_FADER: strip_set_fader(s, static_cast<float>(value_decode(FADER_KIND, value))); break;
        case OUT_ON: strip_set_mute(s, value == 0); break;
        case OUT_SOLO: strip_set_solo(s, solo_active(value)); break;
        default: break;
        }
        break;
    case CHAN_DCA:
        switch (code) {
        case DCA_FADER: strip_set_fader(s, static_cast<float>(value_decode(FADER_KIND, value))); break;
        case DCA_MUTE: strip_set_mute(s, value != 0); break;
        case DCA_SOLO: strip_set_solo(s, solo_active(value)); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

// Shows the store's current value of id (after the page wrote it).
void show_stored(layer_record& r, param_id id) { show_param(r, id, param_get(r.core->store, id)); }

// ---- deferred refreshes ----

void refresh_icons(layer_record& r)
{
    // The flag and timer id are cleared first, so a change that arrives after this refresh queues
    // a fresh one.
    r.icons_queued = false;
    r.icon_timer = TIMER_NONE;
    ++r.icon_refreshes;
    const param_store& st = r.core->store;
    for (channel_strip* s : current_view(r).strips) {
        const int slot = chan_slot_of(layer_strip_type(s), layer_strip_channel(s));
        const int icon = param_get(st, static_cast<param_id>(ID_CHAN_ICON + slot));
        const int colour = param_get(st, static_cast<param_id>(ID_CHAN_COLOUR + slot));
        // An icon index past the resource count falls back to icon 0. Only the visible layer's
        // strips are refreshed.
        strip_set_icon(s, res_icon_path(icon < res_icon_count() ? icon : 0), ICON_RECOLOR_OPA, chan_colour(colour),
                       ICON_ZOOM);
    }
}

// Unlike the icons, this refresh covers the DCA strips of every layer, not just the visible one.
void refresh_dca_routing(layer_record& r)
{
    r.dca_routing_queued = false;
    r.dca_timer = TIMER_NONE;
    ++r.dca_refreshes;
    const param_store& st = r.core->store;
    for (const layer_view_rec& v : r.layers)
        for (channel_strip* s : v.strips) {
            if (layer_strip_type(s) != CHAN_DCA)
                continue;
            const int d = layer_strip_channel(s);
            auto word = [&](int k) {
                return static_cast<uint32_t>(param_get(st, param_id_of(CHAN_DCA, d, CODE_DCA_MEMBERS + k)));
            };
            // Four 16-bit member words become two 32-bit masks, with words 0 and 2 in the low
            // halves. For example, word0 = 0x0003 and word1 = 0x0001 give lo = 0x00010003.
            strip_set_routing(s, word(0) | word(1) << 16, word(2) | word(3) << 16);
        }
}

void show_aux_link(layer_record& r, uint16_t value)
{
    // main_strip exists only after layer_create has built the last layer.
    if (!r.main_strip)
        return;
    uint32_t lo = 0, hi = 0;
    routing_masks_of_aux_link(value, &lo, &hi);
    strip_set_routing(r.main_strip, lo, hi);
}

// A link mark: the link image, floating over the strips, hidden until placed.
QWidget* new_link_mark(QWidget* content)
{
    auto* mark = new QLabel(content);
    mark->setPixmap(QPixmap::fromImage(res_image("res/common/img_link.png")));
    mark->adjustSize();
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->hide();
    return mark;
}

// Link marks sit on the right edge of the left strip of each linked pair,
// half way down, between the two strips.
void layout_link_marks(layer_record& r)
{
    r.link_layout_timer = TIMER_NONE;
    layer_view_rec& v = current_view(r);
    // Marks form a pool that only grows: all of them are hidden, then reused in strip order, and a
    // new one is made only when a view has more linked pairs than marks.
    for (QWidget* m : v.marks)
        m->hide();
    size_t used = 0;
    for (channel_strip* s : v.strips) {
        if (!chan_link_is_left(r.core->store, layer_strip_type(s), layer_strip_channel(s)))
            continue;
        if (used == v.marks.size())
            v.marks.push_back(new_link_mark(v.content));
        QWidget* mark = v.marks[used++];
        const QRect g = s->geometry();
        // g.right() + 1 is the first pixel past the strip, which is the one-pixel gap, so the mark
        // is centred on the boundary between the two strips.
        mark->move(g.right() + 1 - mark->width() / 2, g.center().y() - mark->height() / 2);
        mark->show();
        mark->raise();
    }
}

void schedule_link_layout(layer_record& r)
{
    // At most one layout is pending: layout_link_marks clears link_layout_timer itself. The lambda
    // holds r by reference, and the record's destructor stops this timer.
    if (!r.core || r.link_layout_timer != TIMER_NONE)
        return;
    r.link_layout_timer = timer_start(r.core->timers, LINK_LAYOUT_MS, [&r] { layout_link_marks(r); });
}

void update_arrows(layer_record& r)
{
    const layer_scroll* v = current_view(r).view;
    const int x = v->scroll_x(), max = v->scroll_max();
    // Both arrows are hidden when the row fits (max 0). The left arrow hides at the start and the
    // right one at the end.
    r.arrow_left->setVisible(max > 0 && x > 0);
    r.arrow_right->setVisible(max > 0 && x < max);
}

// ---- meters ----

bool meters_live(const layer_record& r)
{
    // Meters run only while the core's link is up and the store has finished its read.
    return r.core && r.core->shell.link_alive && r.core->store.read_finished;
}

void request_meters(layer_record& r)
{
    if (!meters_live(r))
        return;
    for (channel_strip* s : current_view(r).strips) {
        // A negative meter id means the strip has no meter; those strips are skipped.
        const int id = meter_id_of(layer_strip_type(s), layer_strip_channel(s), nullptr);
        if (id >= 0)
            param_request(r.core->store, static_cast<param_id>(id));
    }
}

// While the link is down (or before the first full read) the stored words
// are stale: every meter falls to nothing instead, and rises again with the
// readings once the link is back.
void show_meters(layer_record& r)
{
    // Polling and display run on separate timers (every 50 ms and every 20 ms), so each display
    // pass shows whatever words the latest requests brought back.
    const bool live = meters_live(r);
    const param_store& st = r.core->store;
    for (channel_strip* s : current_view(r).strips) {
        const int type = layer_strip_type(s), ch = layer_strip_channel(s);
        int byte = 0;
        const int id = meter_id_of(type, ch, &byte);
        if (id < 0)
            continue;
        const uint16_t word = param_get(st, static_cast<param_id>(id));
        const auto segments_of = [word, live](int b) {
            // b selects the high byte of the word and otherwise the low byte; a dead link gives a
            // target of 0 segments.
            return live ? meter_segments(static_cast<uint8_t>(b ? word >> 8 : word & 0xFF)) : 0;
        };
        // meter_fall receives the strip's current height and the new target, so what is drawn
        // depends on both rather than jumping straight to the reading.
        strip_set_meter(s, 0, meter_fall(strip_get_meter(s, 0), segments_of(byte)));
        // Fixed stereo inputs and the main output show the right side from
        // the word's high byte (input n + 1, output 9).
        const bool stereo = (type == CHAN_INPUT && chan_first_of_pair(CHAN_INPUT, ch)) || s == r.main_strip;
        if (stereo)
            strip_set_meter(s, 1, meter_fall(strip_get_meter(s, 1), segments_of(1)));
    }
}

void start_meter_timers(layer_record& r)
{
    if (!r.core)
        return;
    // Each timer is started only if it is not already running, so repeated selects never start a
    // second pair.
    if (r.meter_request_timer == TIMER_NONE)
        r.meter_request_timer = timer_start_repeating(r.core->timers, METER_REQUEST_MS, [&r] { request_meters(r); });
    if (r.meter_display_timer == TIMER_NONE)
        r.meter_display_timer = timer_start_repeating(r.core->timers, METER_DISPLAY_MS, [&r] { show_meters(r); });
}

void stop_meter_timers(layer_record& r)
{
    if (!r.core)
        return;
    timer_stop(r.core->timers, r.meter_request_timer);
    timer_stop(r.core->timers, r.meter_display_timer);
    // The ids are reset so start_meter_timers can start them again on the next select.
    r.meter_request_timer = r.meter_display_timer = TIMER_NONE;
}

// ---- strip actions ----

void act_fader(layer_record& r, channel_strip* s, int type, int ch)
{
    param_store& st = r.core->store;
    const param_id id = param_id_of(type, ch, CODE_FADER);
    // The LEVEL_FLAGS bits of the stored word are kept, and the encoded fader position is ORed in
    // with them.
    const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
    param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, strip_get_fader(s)) | flags));
}

void on_strip_action(channel_strip* s, int action, void* user)
{
    layer_record& r = *static_cast<layer_record*>(user);
    const int type = layer_strip_type(s), ch = layer_strip_channel(s);
    // Opening the channel needs no core, so it is handled before the core check.
    if (action == STRIP_ACT_ENTER) {
        // No return target: the channel page's back button comes here, even
        // if an earlier opener left its target behind.
        page_return_target() = {};
        page_open_strip(type, ch);
        return;
    }
    if (!r.core)
        return;
    param_store& st = r.core->store;
    switch (action) {
    case STRIP_ACT_MUTE: {
        const param_id id = param_id_of(type, ch, CODE_ON);
        // The toggle goes to 1 only from 0, so any nonzero ON word becomes 0.
        param_set(st, id, param_get(st, id) == 0 ? 1 : 0);
        show_stored(r, id);
        break;
    }
    case STRIP_ACT_SOLO: {
        const param_id id = param_id_of(type, ch, CODE_SOLO);
        // DCAs set their solo directly from the stored word; other channels go through
        // chan_toggle_solo. Either way the strip is then repainted from the store.
        if (type == CHAN_DCA)
            dca_set_solo(st, ch, param_get(st, id) == 0);
        else
            chan_toggle_solo(st, type, ch);
        show_stored(r, id);
        break;
    }
    case STRIP_ACT_PHANTOM:
        if (type == CHAN_INPUT) {
            const param_id id = param_id_of(type, ch, CODE_PHANTOM);
            // The strip has already flipped its phantom control, and the store takes the strip's
            // new state.
            param_set(st, id, strip_get_phantom(s) ? 1 : 0);
            show_stored(r, id);
        }
        break;
    case STRIP_ACT_PAN:
        if (type == CHAN_INPUT)
            param_set_quiet(st, param_id_of(type, ch, CODE_PAN), value_encode(PAN_KIND, strip_get_pan(s)));
        break;
    case STRIP_ACT_FADER:
        act_fader(r, s, type, ch);
        break;
    default:
        break;
    }
}

// ---- creation ----

const char* knob_of(int type, int ch)
{
    switch (type) {
    case CHAN_INPUT: return "res/assets/slider/normal/img_slider_grey.png";
    case CHAN_FX: return "res/assets/slider/normal/img_slider_gold.png";
    case CHAN_OUTPUT:
        if (ch == OUTPUT_MAIN_LEFT)
            return "res/assets/slider/normal/img_slider_red.png";
        // Outputs above 5 other than the main left get no knob image and keep the strip's default.
        return ch <= 5 ? "res/assets/slider/normal/img_slider_blue.png" : nullptr;
    case CHAN_DCA: return "res/assets/slider/normal/img_slider_orange.png";
    default: return nullptr;
    }
}

channel_strip* add_strip(layer_record& r, layer_view_rec& v, QHBoxLayout* row, int type, int ch)
{
    channel_strip* s = strip_create(v.content);
    s->setFixedWidth(STRIP_MIN_W);
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    s->set_background(STRIP_BG);
    s->set_text_color(0xFFFF);
    if (const char* knob = knob_of(type, ch))
        s->set_knob_image(knob);
    switch (type) {
    case CHAN_INPUT:
        // The first channel of a fixed input pair is a stereo strip: it has no phantom control and
        // uses meter mode 1, which show_meters pairs with a second meter.
        if (chan_first_of_pair(CHAN_INPUT, ch)) {
            s->badge->set_box(PALETTE_GREEN, 255, 0, 0, 4, 0);
            strip_hide_phantom(s);
            strip_set_meter_mode(s, 1);
        } else {
            s->badge->set_box(0x8410, 255, 0, 0, 4, 0);
        }
        break;
    case CHAN_FX:
        strip_hide_phantom(s);
        strip_hide_pan(s);
        strip_show_info(s);
        s->badge->set_box(0xF567, 255, 0, 0, 4, 0);
        break;
    case CHAN_OUTPUT:
        if (ch == OUTPUT_MAIN_LEFT) {
            strip_hide_phantom(s);
            strip_hide_pan(s);
            strip_set_meter_mode(s, 1);
            strip_show_routing(s);
            strip_set_routing(s, 0, 0);
            s->meters[0]->show();
            s->badge->set_box(0xE002, 255, 0, 0, 4, 0);
        } else if (ch <= 5) {
            strip_hide_phantom(s);
            strip_hide_pan(s);
            s->badge->set_box(0x7458, 255, 0, 0, 4, 0);
        }
        break;
    case CHAN_DCA:
        strip_show_routing(s);
        s->badge->set_box(0xF42C, 255, 0, 0, 4, 0);
        break;
    default:
        break;
    }
    const std::string name = chan_default_name(type, ch);
    strip_set_name(s, name.c_str());
    strip_set_badge(s, name.c_str());
    strip_set_meter_range(s, -1, 0, METER_MAX);
    strip_set_meter(s, -1, 0);
    strip_set_tag(s, strip_tag_of(type, ch));
    // The record is the callback's user pointer, so it must outlive its strips.
    strip_set_event_cb(s, on_strip_action, &r);
    const int slot = chan_slot_of(type, ch);
    // Only strips with a valid slot can receive announced values through show_param.
    if (slot >= 0 && slot < CHAN_SLOT_COUNT)
        r.strip_of_slot[static_cast<size_t>(slot)] = s;
    row->addWidget(s);
    // v.strips keeps the left-to-right order that the link marks and the right arrow rely on.
    v.strips.push_back(s);
    return s;
}

void layer_create(page_object* page, page_id)
{
    layer_record& r = page_record_attach<layer_record>(page, g_layer_page);

    r.pager = view_switcher_create(page);
    ui_fill_parent(r.pager);
    r.layer_count = LAYER_COUNT;
    r.layers.resize(static_cast<size_t>(r.layer_count));
    std::vector<QAbstractButton*> pans;
    for (int l = 0; l < r.layer_count; ++l) {
        layer_view_rec& v = r.layers[static_cast<size_t>(l)];
        v.view = new layer_scroll;
        v.content = new QWidget;
        auto* row = new QHBoxLayout(v.content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(STRIP_GAP);
        // Stretches before and after the strips centre the row whenever it is narrower than the
        // view.
        row->addStretch(1);
        for (const layer_entry& e : layer_of(l).entries)
            if (e.chan_type != CHAN_NONE)
                add_strip(r, v, row, e.chan_type, e.channel);
        if (l == r.layer_count - 1)
            r.main_strip = add_strip(r, v, row, CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
        row->addStretch(1);
        // One mark is made up front; layout_link_marks adds more as needed.
        v.marks.push_back(new_link_mark(v.content));
        v.view->setWidget(v.content);
        view_add(r.pager, v.view);
        // Pan buttons of inputs that are not the first of a pair, from every layer, join a single
        // radio group. This way only one pan at a time is armed for the encoder.
        for (channel_strip* s : v.strips)
            if (layer_strip_type(s) == CHAN_INPUT && !chan_first_of_pair(CHAN_INPUT, layer_strip_channel(s)))
                pans.push_back(s->pan);
        // These connections use the page as context, so they end when the page is destroyed. They
        // also capture the record by reference, which is owned by that same page.
        QObject::connect(v.view, &layer_scroll::scrolled, page, [&r] { update_arrows(r); });
        QObject::connect(v.view, &layer_scroll::scroll_ended, page, [&r] { schedule_link_layout(r); });
    }
    view_show(r.pager, 0);
    r.current = 0;

    r.arrow_left = new arrow_button("res/common/img_arrow_left.png", page);
    r.arrow_right = new arrow_button("res/common/img_arrow_right.png", page);
    auto place_arrows = [&r] {
        const QWidget* p = r.page;
        const QSize a = r.arrow_left->sizeHint(), b = r.arrow_right->sizeHint();
        r.arrow_left->setGeometry(0, (p->height() - a.height()) / 2, a.width(), a.height());
        r.arrow_right->setGeometry(p->width() - b.width(), (p->height() - b.height()) / 2, b.width(), b.height());
    };
    place_arrows();
    new resize_watch(page, place_arrows);
    r.arrow_left->raise();
    r.arrow_right->raise();
    QObject::connect(r.arrow_left, &QAbstractButton::clicked, page, [&r] { current_view(r).view->scroll_to(0); });
    QObject::connect(r.arrow_right, &QAbstractButton::clicked, page, [&r] {
        const layer_view_rec& v = current_view(r);
        // scroll_to clamps the target, so the last strip's right edge simply means scroll to the
        // end.
        v.view->scroll_to(v.strips.empty() ? 0 : v.strips.back()->geometry().right());
    });
    update_arrows(r);

    r.pan_group = radio_group_create(pans, page);
}

// ---- descriptor slots ----

void layer_select(page_object* page, int a, int n)
{
    auto* r = page->data_as<layer_record>();
    // Only (0, layer) is for this page: a channel's select (type, channel)
    // must never be read as a layer number.
    if (!r || a != 0)
        return;
    // A layer of -1 means the layer the page manager currently holds. An out-of-range n leaves the
    // view as it is, and max(0, …) keeps current valid if the switcher reports no visible view.
    if (n == -1)
        n = page_current_layer();
    if (n >= 0 && n < r->layer_count)
        view_show(r->pager, n);
    r->current = std::max(0, view_visible_index(r->pager));
    update_arrows(*r);
    // Any armed pan is released on every select.
    radio_group_select(r->pan_group, nullptr);
    // User names may have changed while the page was hidden.
    for (channel_strip* s : current_view(*r).strips)
        strip_set_name(s, chan_display_name(layer_strip_type(s), layer_strip_channel(s)).c_str());
    if (!r->core)
        return;
    param_store& st = r->core->store;
    // Each value the visible strips display is passed to param_notify: on, solo and fader for
    // every strip, plus phantom and pan for inputs, effect type for effects, and the member words
    // for DCAs.
    for (channel_strip* s : current_view(*r).strips) {
        const int type = layer_strip_type(s), ch = layer_strip_channel(s);
        for (int code : {CODE_ON, CODE_SOLO, CODE_FADER})
            param_notify(st, param_id_of(type, ch, code));
        if (type == CHAN_INPUT) {
            param_notify(st, param_id_of(type, ch, IN_PHANTOM));
            param_notify(st, param_id_of(type, ch, IN_PAN));
        } else if (type == CHAN_FX) {
            param_notify(st, param_id_of(type, ch, CODE_FX_TYPE));
        } else if (type == CHAN_DCA) {
            for (int code = CODE_DCA_MEMBERS; code <= DCA_MEMBERS_LAST; ++code)
                param_notify(st, param_id_of(type, ch, code));
        }
    }
    param_notify(st, ID_AUX_VOLUME_LINK);
    param_notify(st, ID_INPUT_LINK_MASK);
    for (uint32_t id = ID_CHAN_ICON; id <= ID_CHAN_ICON_LAST; ++id)
        param_notify(st, static_cast<param_id>(id));
    start_meter_timers(*r);
}

void layer_leave(page_object* page)
{
    auto* r = page->data_as<layer_record>();
    if (!r)
        return;
    // Meters are polled only while the page is showing.
    stop_meter_timers(*r);
    radio_group_select(r->pan_group, nullptr);
}

void layer_encoder(page_object* page, int index, int step)
{
    auto* r = page->data_as<layer_record>();
    // Only the pan encoder acts, and only while a pan button is checked; the step goes to the
    // input whose pan is checked in the current view.
    if (!r || !r->core || index != ENCODER_PAN)
        return;
    QAbstractButton* checked = radio_group_checked(r->pan_group);
    if (!checked)
        return;
    for (channel_strip* s : current_view(*r).strips)
        if (s->pan == checked && layer_strip_type(s) == CHAN_INPUT) {
            param_step(r->core->store, param_id_of(CHAN_INPUT, layer_strip_channel(s), IN_PAN), step, 0);
            return;
        }
}

void layer_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<layer_record>();
    // Meter ids are ignored here because show_meters reads them from the store on its own timer.
    if (!r || !r->core || param_is_meter(id))
        return;
    if (id == ID_INPUT_LINK_MASK) {
        schedule_link_layout(*r);
    } else if (id == ID_AUX_VOLUME_LINK) {
        show_aux_link(*r, value);
    } else if (id >= ID_CHAN_ICON && id <= ID_CHAN_ICON_LAST) {
        // A burst of icon changes queues one zero-delay refresh that redraws all visible icons at
        // once; DCA member words are batched the same way below.
        if (!r->icons_queued) {
            r->icons_queued = true;
            r->icon_timer = timer_start(r->core->timers, 0, [r] { refresh_icons(*r); });
        }
    } else if (param_type_of(id) == CHAN_DCA && param_code_of(id) >= CODE_DCA_MEMBERS
               && param_code_of(id) <= DCA_MEMBERS_LAST) {
        if (!r->dca_routing_queued) {
            r->dca_routing_queued = true;
            r->dca_timer = timer_start(r->core->timers, 0, [r] { refresh_dca_routing(*r); });
        }
    } else {
        show_param(*r, id, value);
    }
}

// The announced name is not used: the strip is renamed from chan_display_name.
void layer_channel_name(page_object* page, uint8_t slot, const char*)
{
    auto* r = page->data_as<layer_record>();
    if (!r || slot >= CHAN_SLOT_COUNT)
        return;
    if (channel_strip* s = r->strip_of_slot[slot])
        strip_set_name(s, chan_display_name(layer_strip_type(s), layer_strip_channel(s)).c_str());
}

const bool registered = page_register(layer_page_desc());

}  // namespace

// ---- widgets ----

layer_scroll::layer_scroll(QWidget* parent) : QScrollArea(parent)
{
    // The scrollbars are hidden; scrolling comes from dragging, the arrows and the scroll
    // animation.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &layer_scroll::scrolled);
    // Range changes also emit scrolled, so the arrows update when the content width changes as
    // well as when the position does.
    connect(bar, &QScrollBar::rangeChanged, this, &layer_scroll::scrolled);
    anim = new QPropertyAnimation(bar, "value", this);
    anim->setDuration(SCROLL_ANIM_MS);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // scroll_ended drives the deferred link-mark layout, once after an animation and once after a
    // drag.
    connect(anim, &QPropertyAnimation::finished, this, &layer_scroll::scroll_ended);
}

void layer_scroll::scroll_to(int x)
{
    QScrollBar* bar = horizontalScrollBar();
    // Stopping first lets a new target start from wherever a running animation had got to. For
    // example, with a maximum of 600 a target of 900 animates to 600.
    anim->stop();
    anim->setStartValue(bar->value());
    anim->setEndValue(std::clamp(x, bar->minimum(), bar->maximum()));
    anim->start();
}

int layer_scroll::scroll_x() const { return horizontalScrollBar()->value(); }
int layer_scroll::scroll_max() const { return horizontalScrollBar()->maximum(); }

// A press that no strip control took (the strip's background, a label, the
// fader away from its knob) drags the layer sideways.
void layer_scroll::mousePressEvent(QMouseEvent* e)
{
    // Other buttons are ignored, so they pass on to the parent.
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    anim->stop();
    pressed = true;
    moved = false;
    // Viewport positions, not screen ones: the viewport stays put while the
    // strips move, and on a scaled window screen pixels are not interface pixels.
    press_x = e->position().x();
    press_scroll = scroll_x();
}

void layer_scroll::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed) {
        e->ignore();
        return;
    }
    const int dx = static_cast<int>(std::lround(e->position().x() - press_x));
    if (dx != 0)
        moved = true;
    // Dragging right scrolls left: press_scroll 300 and a 40-pixel drag right give 260, and the
    // scrollbar clamps the value to its range.
    horizontalScrollBar()->setValue(press_scroll - dx);
}

void layer_scroll::mouseReleaseEvent(QMouseEvent* e)
{
    if (!pressed) {
        e->ignore();
        return;
    }
    pressed = false;
    // Only a press that actually moved counts as a scroll, so a still tap triggers no link layout.
    if (moved)
        emit scroll_ended();
}

namespace {

// The image with a dark edge around its shape: the white arrows must stay
// visible over the white fader cards as well as over the dark strips.
QImage outlined(const QImage& src, int edge)
{
    if (src.isNull())
        return src;
    QImage shape = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&shape);
        // SourceIn keeps each pixel's alpha and replaces its colour, leaving a black silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shape.rect(), Qt::black);
    }
    QImage out(src.width() + 2 * edge, src.height() + 2 * edge, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The silhouette is stamped at every offset inside a disc of radius edge; for edge 2 that is
    // 13 offsets. The source is then drawn on top, in an image 2·edge wider and taller.
    for (int dy = -edge; dy <= edge; ++dy)
        for (int dx = -edge; dx <= edge; ++dx)
            if (dx * dx + dy * dy <= edge * edge)
                p.drawImage(edge + dx, edge + dy, shape);
    p.drawImage(edge, edge, src);
    return out;
}

}  // namespace

arrow_button::arrow_button(const char* image, QWidget* parent)
    : QAbstractButton(parent), img(outlined(res_image(image), ARROW_OUTLINE))
{
    resize(sizeHint());
}

// A missing image still gives the button a 32×32 size.
QSize arrow_button::sizeHint() const { return img.isNull() ? QSize(32, 32) : img.size(); }

void arrow_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The arrow is drawn at about half opacity (127/255) and at full opacity while pressed.
    p.setOpacity(isDown() ? 1.0 : ARROW_OPA / 255.0);
    p.drawImage(QPoint((width() - img.width()) / 2, (height() - img.height()) / 2), img);
}

// ---- module functions ----

layer_record::~layer_record()
{
    // The destructor stops all five timers whose callbacks reference this record.
    if (!core)
        return;
    for (timer_id t : {meter_request_timer, meter_display_timer, link_layout_timer, icon_timer, dca_timer})
        timer_stop(core->timers, t);
}

page_desc layer_page_desc()
{
    page_desc d;
    d.id = PAGE_LAYER;
    d.name = "layer";
    d.create = layer_create;
    d.leave = layer_leave;
    d.select = layer_select;
    d.encoder = layer_encoder;
    d.param_changed = layer_param_changed;
    d.channel_name = layer_channel_name;
    return d;
}

layer_record* layer_page_record() { return g_layer_page ? g_layer_page->data_as<layer_record>() : nullptr; }

void layer_page_layer_key()
{
    layer_record* r = layer_page_record();
    if (!r) {
        // Before the page exists, the key only reselects the manager's current layer.
        page_select_layer(page_current_layer());
        return;
    }
    int n = r->current;
    if (page_shown_is(PAGE_LAYER))
        n = (n + 1) % r->layer_count;
    // Selecting through the page manager keeps its current layer in step
    // with the view and refreshes the panel.
    page_select_layer(n);
}

// Unpacks the tag built by strip_tag_of.
int layer_strip_type(const channel_strip* s) { return s->tag >> 8; }
int layer_strip_channel(const channel_strip* s) { return s->tag & 0xFF; }
