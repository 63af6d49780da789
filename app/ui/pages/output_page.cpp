/*
 * The output channel page: a channel strip (fader, mute, solo, badge, meters), an EQ section with
 * its graph and a scrolling tab row, and delay, phase and frequency-shift boxes. A header holds
 * back, reset, bypass and a headphone-level button, and a sub-page holder opens the compressor,
 * aux link and send pages. output_select binds one output channel, restyles the page for main or
 * aux and re-announces codes 58–105, which output_param_changed routes through show_code into the
 * widgets. Edits flow into the parameter store from channel_edit targets, strip callbacks, graph
 * drags and header buttons, then return through param_changed. Meter timers run from select until
 * leave or destruction.
 */
#include "app/ui/pages/output_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/curves/routing_entries.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

constexpr color565 BADGE_AUX = 0x7458;
constexpr color565 BADGE_MAIN = 0xE002;
constexpr int ROW_GAP = 6;
constexpr int HEADER_H = 44;
constexpr int HEADPHONE_BTN_W = 200;
constexpr int TAB_W = 132;
// The top of the strip's meter range; the same range is set again in set_look on each select.
constexpr int METER_MAX = 120;
// Idle arrows are drawn at about half opacity, and fully opaque while pressed.
constexpr double ARROW_OPA = 127 / 255.0;
constexpr int SCROLL_ANIM_MS = 300;
// The value codec kind passed to value_encode when the fader position is written.
constexpr int FADER_KIND = 15;
// The two main outputs; is_main uses them to choose the red knob, the main badge colour, the
// routing display and the aux link button.
constexpr int MAIN_LEFT = 8, MAIN_RIGHT = 9;

// Output codes the page edits or shows.
constexpr int C_FADER = 58, C_PHASE = 59, C_ON = 60, C_FBC = 61, C_DELAY = 63, C_SOLO = 70;
constexpr int C_EQ_ON = 72, C_HPF_TYPE = 74;
constexpr int C_BAND_FIRST = 79;   // bands 0–6: frequency, gain, Q, (type)
// The select loop re-announces every code in this range, 48 codes in all.
constexpr int C_FIRST = 58, C_LAST = 105;

QPointer<page_object> g_page;

param_values values_of(const output_record& r) { return param_values(r.core->store.values); }
param_id id_of(const output_record& r, int code) { return param_id_of(CHAN_OUTPUT, r.channel, code); }
bool is_main(const output_record& r) { return r.channel == MAIN_LEFT || r.channel == MAIN_RIGHT; }
option_box* tab(output_record& r, int t) { return r.tabs[static_cast<size_t>(t)]; }

// ---- showing values ----

void show_box(output_record& r, value_box* b, param_id id) { chan_show_box(b, values_of(r), id); }

// Icon and colour live in per-slot parameters, not in the channel's own codes.
void show_icon(output_record& r) { chan_show_icon(r.strip, r.core->store, chan_slot_of(CHAN_OUTPUT, r.channel)); }

// The main output's routing panel shows the aux outputs in its volume link.
void show_routing(output_record& r)
{
    // Zero masks for any channel other than the two mains clear the routing panel.
    uint32_t lo = 0, hi = 0;
    if (is_main(r))
        routing_masks_of_aux_link(param_get(r.core->store, ID_AUX_VOLUME_LINK), &lo, &hi);
    strip_set_routing(r.strip, lo, hi);
}

void show_headphone(output_record& r)
{
    // The level is formatted as text by the value catalogue before it is placed on the button.
    const std::string level = param_text(values_of(r), ID_HEADPHONE_VOLUME);
    text_btn_set_text(r.headphone, tr_format("耳机音量: %s", level.c_str()).c_str());
}

void show_code(output_record& r, int code, param_id id, uint16_t value)
{
    const param_values v = values_of(r);
    switch (code) {
    // The fader takes the decoded value of the stored word, not the raw word.
    case C_FADER: strip_set_fader(r.strip, static_cast<float>(param_value(v, id))); return;
    case C_PHASE:
        // A value of 0 shows the reversed icon; any other value shows the normal one.
        value_box_set_icon(r.phase, value == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png");
        return;
    case C_ON: strip_set_mute(r.strip, value == 0); return;
    case C_FBC: show_box(r, r.fbc, id); return;
    case C_DELAY: show_box(r, r.delay, id); return;
    case C_SOLO: strip_set_solo(r.strip, solo_active(value)); return;
    // The bypass box is checked when the EQ is off (value 0).
    case C_EQ_ON: r.bypass->setChecked(value == 0); return;
    // Every other code, including the HPF and band codes, goes to the EQ section.
    default: eq_section_show(r.eq, v, code, id, value); return;
    }
}

// ---- the edit model's targets ----

edit_target target_of(output_record& r, QAbstractButton* m)
{
    // A tab button gets the EQ section's own target; other buttons get a target anchored to
    // themselves.
    if (const int t = eq_section_tab_of(r.eq, m); t >= 0)
        return eq_section_target(r.eq, t);
    edit_target e;
    e.anchor = m;
    e.typed = true;
    if (m == r.delay) {
        e.id = id_of(r, C_DELAY);
        e.area = chan_screen_rect(r.delay, r.delay->value_rect());
    } else if (m == r.fbc) {
        e.id = id_of(r, C_FBC);
        e.area = chan_screen_rect(r.fbc, r.fbc->value_rect());
    } else if (m == r.phase) {
        e.id = id_of(r, C_PHASE);
        // The phase target is the only one here that is not typed and has no value area set.
        e.typed = false;
    }
    // A button that matches none of the cases returns with only its anchor and the typed flag set.
    return e;
}

// ---- meters ----

bool two_meters(const output_record& r) { return chan_first_of_pair(CHAN_OUTPUT, r.channel); }

void request_meters(output_record& r)
{
    // Meter requests are sent only while meters are live, and show_meters has the same guard.
    if (chan_meters_live(*r.core))
        param_request(r.core->store, static_cast<param_id>(meter_id_of(CHAN_OUTPUT, r.channel, nullptr)));
}

void show_meters(output_record& r)
{
    if (!chan_meters_live(*r.core))
        return;
    const param_store& st = r.core->store;
    chan_show_meter(r.strip, 0, chan_meter_byte(st, CHAN_OUTPUT, r.channel));
    // A channel that is the first of a pair also shows its partner: channel 0 shows meters for 0
    // and 1.
    if (two_meters(r))
        chan_show_meter(r.strip, 1, chan_meter_byte(st, CHAN_OUTPUT, r.channel + 1));
}

void start_meter_timers(output_record& r)
{
    chan_meter_timers_start(r.core->timers, r.meter_request_timer, r.meter_display_timer, [&r] { request_meters(r); },
                            [&r] { show_meters(r); });
}

void stop_meter_timers(output_record& r)
{
    chan_meter_timers_stop(r.core->timers, r.meter_request_timer, r.meter_display_timer);
}

// ---- user actions ----

void act_reset(output_record& r) { chan_set_defaults(r.core->store, CHAN_OUTPUT, r.channel, C_EQ_ON, C_LAST); }

void act_bypass(output_record& r)
{
    const param_id id = id_of(r, C_EQ_ON);
    // The EQ on code flips: 0 becomes 1, and any other value becomes 0.
    param_set(r.core->store, id, param_get(r.core->store, id) == 0 ? 1 : 0);
}

// A sub-page over the page; a sub-page that is not built yet says so.
void act_sub_page(output_record& r, page_id id)
{
    // A sub-page that cannot be opened shows a notice; the selection is cleared in both cases.
    if (!sub_holder_open(r.holder, id, r.chan_type, r.channel))
        page_missing_notice();
    r.edit->deselect();
}

void act_back(output_record& r)
{
    // Back returns to the stored target only when the page was reached from the brief page,
    // otherwise to a default return_target.
    page_go_back(r.ret.source == RETURN_BRIEF ? r.ret : return_target{});
}

void on_strip_action(channel_strip* s, int action, void* user)
{
    output_record& r = *static_cast<output_record*>(user);
    param_store& st = r.core->store;
    switch (action) {
    // The strip already shows the new mute state, so muted writes 0 to C_ON and unmuted writes 1.
    case STRIP_ACT_MUTE: param_set(st, id_of(r, C_ON), strip_get_mute(s) ? 0 : 1); break;
    case STRIP_ACT_SOLO: chan_toggle_solo(st, CHAN_OUTPUT, r.channel); break;
    case STRIP_ACT_BADGE: chan_edit_badge(s, *r.core, CHAN_OUTPUT, r.channel); break;
    case STRIP_ACT_FADER: {
        const param_id id = id_of(r, C_FADER);
        // The flag bits of the old word are kept, and only the level part is replaced by the
        // encoded fader position.
        const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
        param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, strip_get_fader(s)) | flags));
        break;
    }
    case STRIP_ACT_ENTER:
        // Enter switches to the brief page, selects its first entry and refreshes the panel lights
        // if that hook is set.
        page_navigate(page_root(), PAGE_BRIEF);
        page_send(page_find(page_root(), PAGE_BRIEF), page_msg::select(0, 0), true);
        if (home_page_hooks().refresh_panel_lights)
            home_page_hooks().refresh_panel_lights();
        break;
    default: break;
    }
}

// A drag on the graph writes the curve's frequency (and a band's gain) and
// selects the curve's tab in frequency mode.
void on_graph_event(eq_graph*, int code, eq_curve* c, void* user)
{
    output_record& r = *static_cast<output_record*>(user);
    // Only value changes are handled; other graph events are ignored.
    if (code != EQ_EVENT_CHANGED)
        return;
    // A non-negative result is the tab of the dragged curve, which is then scrolled into view.
    if (const int t = eq_section_drag(r.eq, r.core->store, *r.edit, c); t >= 0)
        r.tab_scroll->ensureWidgetVisible(tab(r, t), 0, 0);
}

// ---- the scrolling tab row ----

void update_arrows(output_record& r)
{
    const QScrollBar* bar = r.tab_scroll->horizontalScrollBar();
    // Each arrow shows only while there is room to scroll in its direction.
    r.arrow_left->setVisible(bar->value() > bar->minimum());
    r.arrow_right->setVisible(bar->value() < bar->maximum());
}

image_btn* new_arrow(QWidget* parent, const char* image)
{
    // Arrows are image buttons with a fixed opacity effect; press and release change that effect's
    // opacity.
    auto* b = new image_btn(image, 0xFFFF, parent);
    auto* opa = new QGraphicsOpacityEffect(b);
    opa->setOpacity(ARROW_OPA);
    b->setGraphicsEffect(opa);
    QObject::connect(b, &QAbstractButton::pressed, b, [opa] { opa->setOpacity(1.0); });
    QObject::connect(b, &QAbstractButton::released, b, [opa] { opa->setOpacity(ARROW_OPA); });
    // A hidden arrow keeps its place: the row's view must not change width
    // (and its scroll range) as the arrows come and go.
    QSizePolicy sp = b->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    b->setSizePolicy(sp);
    return b;
}

// ---- creation ----

QWidget* build_header(output_record& r, QWidget* parent)
{
    // The shared header creates back, reset and bypass through the out-pointers.
    QWidget* row = chan_header_create(parent, &r.back, &r.reset, &r.bypass);
    // Shows the headphone level and opens the popup that changes it.
    r.headphone = chan_button(row, "", false);
    r.headphone->setFixedSize(HEADPHONE_BTN_W, HEADER_H);
    // The headphone button goes at the header's extra slot between the shared buttons.
    static_cast<QHBoxLayout*>(row->layout())->insertWidget(CHAN_HEADER_EXTRA, r.headphone);
    return row;
}

QWidget* build_tab_row(output_record& r, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    r.arrow_left = new_arrow(row, "res/common/img_arrow_left.png");
    r.arrow_right = new_arrow(row, "res/common/img_arrow_right.png");
    r.tab_scroll = new QScrollArea(row);
    r.tab_scroll->setFrameShape(QFrame::NoFrame);
    r.tab_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r.tab_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no resizing, the tab strip keeps its natural width and the view scrolls over it.
    r.tab_scroll->setWidgetResizable(false);
    r.tab_scroll->setFixedHeight(EQ_TAB_H);
    r.tab_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* strip = new QWidget;
    strip->setLayout(eq_section_tab_row(r.eq, strip));
    // The tabs get a fixed width before adjustSize, so the strip's width and the scroll range come
    // from the tab count.
    for (option_box* b : r.tabs)
        b->setFixedWidth(TAB_W);
    strip->adjustSize();
    r.tab_scroll->setWidget(strip);
    h->addWidget(r.arrow_left);
    h->addWidget(r.tab_scroll, 1);
    h->addWidget(r.arrow_right);
    // Arrow visibility follows both scrolling and range changes, such as a resize of the view.
    QObject::connect(r.tab_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, row, [&r] { update_arrows(r); });
    QObject::connect(r.tab_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, row, [&r] { update_arrows(r); });
    // Arrow presses jump all the way to one end with an animation, not by a single tab.
    QObject::connect(r.arrow_left, &QAbstractButton::clicked, row, [&r] { output_scroll_tabs(r, false, true); });
    QObject::connect(r.arrow_right, &QAbstractButton::clicked, row, [&r] { output_scroll_tabs(r, true, true); });
    return row;
}

QWidget* build_controls(output_record& r, QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(ROW_GAP);
    v->addWidget(build_tab_row(r, area));
    auto* row = new QHBoxLayout;
    row->setSpacing(ROW_GAP);
    // Placeholder texts; the real titles and values come from set_texts and show_code on select.
    r.delay = chan_value_box(area, "0.0mS");
    r.phase = chan_value_box(area, "");
    r.fbc = chan_value_box(area, lang_lookup("关"));
    r.rename = chan_button(area, "重命名/图标", false);
    r.compressor = chan_button(area, "限幅", false);
    r.sends = chan_button(area, "输入", false);
    r.aux_link = chan_button(area, "辅助输出群组", false);
    // Every control gets the same height and an equal stretch, so the row divides its width
    // evenly.
    for (QWidget* w : {static_cast<QWidget*>(r.delay), static_cast<QWidget*>(r.phase), static_cast<QWidget*>(r.fbc),
                       static_cast<QWidget*>(r.rename), static_cast<QWidget*>(r.compressor),
                       static_cast<QWidget*>(r.sends), static_cast<QWidget*>(r.aux_link)}) {
        w->setFixedHeight(CHAN_BOX_H);
        row->addWidget(w, 1);
    }
    v->addLayout(row);
    return area;
}

void connect_actions(output_record& r)
{
    QObject* ctx = r.page;
    QObject::connect(r.back, &QAbstractButton::clicked, ctx, [&r] { act_back(r); });
    QObject::connect(r.headphone, &QAbstractButton::clicked, ctx, [] { headphone_popup_open(); });
    QObject::connect(r.reset, &QAbstractButton::clicked, ctx, [&r] { act_reset(r); });
    QObject::connect(r.bypass, &QAbstractButton::clicked, ctx, [&r] {
        act_bypass(r);
        // After the toggle, the box is set from the stored EQ on word instead of the click's own
        // check state.
        r.bypass->setChecked(param_get(r.core->store, id_of(r, C_EQ_ON)) == 0);
    });
    QObject::connect(r.rename, &QAbstractButton::clicked, ctx, [&r] {
        // The rename dialog opens only when its hook has been set.
        if (page_rename_dialog_hook())
            page_rename_dialog_hook()(r.chan_type, r.channel);
    });
    QObject::connect(r.compressor, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_OUTCOMP); });
    QObject::connect(r.sends, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_CHINFO); });
    QObject::connect(r.aux_link, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_OUTLINK); });
}

void output_create(page_object* page, page_id)
{
    output_record& r = page_record_attach<output_record>(page, g_page);
    if (!r.core)
        return;

    // The shared frame provides the editing column, the strip and the place for the control area.
    const chan_page_frame f = chan_page_frame_create(page);
    f.column->addWidget(build_header(r, f.editing));
    r.eq.chan_type = CHAN_OUTPUT;
    // Seven starting centre frequencies, one for each of bands 0 to 6.
    r.eq.codes = {C_HPF_TYPE, C_BAND_FIRST};
    eq_section_create(r.eq, f.editing, r.core->timers, {50.0, 117.68, 276.96, 651.84, 1534.13, 3610.64, 8497.81});
    // The graph is used only after eq_section_create, which runs on the line before.
    eq_graph_set_event_cb(r.graph, on_graph_event, &r);
    f.column->addWidget(r.graph, 1);
    r.pad = chan_page_add_controls(f, build_controls(r, f.editing), r.core->timers);

    r.strip = f.strip;
    r.strip->set_knob_image("res/assets/slider/normal/img_slider_blue.png");
    // Creation uses the aux look; set_look switches the knob and badge colour for the main outputs
    // on each select.
    r.strip->badge->set_box(BADGE_AUX, 255, 0, 0, 4, 0);
    strip_hide_phantom(r.strip);
    strip_hide_pan(r.strip);
    r.strip->btn_enter->hide();
    strip_set_meter_range(r.strip, -1, 0, METER_MAX);
    strip_set_event_cb(r.strip, on_strip_action, &r);

    r.edit = new channel_edit(page, r.core->store, r.pad);
    eq_section_wheel(r.eq, *r.edit);
    // The edit members are the EQ tabs first, then delay, phase and frequency shift.
    std::vector<QAbstractButton*> members(r.tabs.begin(), r.tabs.end());
    members.push_back(r.delay);
    members.push_back(r.phase);
    members.push_back(r.fbc);
    r.edit->set_members(members);
    // As on the compressor page, the lambda holds the record by reference.
    r.edit->target_of = [&r](QAbstractButton* m) { return target_of(r, m); };

    // The holder floats over the page: compressor, aux volume link, send overview.
    r.holder = sub_holder_create(page, {PAGE_OUTCOMP, PAGE_OUTLINK, PAGE_CHINFO});
    connect_actions(r);
}

// ---- descriptor slots ----

void set_texts(output_record& r)
{
    // The strip name is the channel's default name, while the badge shows its display name.
    strip_set_name(r.strip, chan_default_name(CHAN_OUTPUT, r.channel).c_str());
    strip_set_badge(r.strip, chan_display_name(CHAN_OUTPUT, r.channel).c_str());
    value_box_set_title(r.delay, lang_lookup("延时"));
    value_box_set_title(r.phase, lang_lookup("相位"));
    value_box_set_title(r.fbc, lang_lookup("移频"));
    r.strip->btn_mute->setText(lang_lookup("静音"));
    r.strip->btn_solo->setText(lang_lookup("监听"));
}

void set_look(output_record& r)
{
    channel_strip* s = r.strip;
    strip_show_routing(s);
    s->meters[0]->show();
    s->badge->set_box(is_main(r) ? BADGE_MAIN : BADGE_AUX, 255, 0, 0, 4, 0);
    s->set_knob_image(is_main(r) ? "res/assets/slider/normal/img_slider_red.png"
                                 : "res/assets/slider/normal/img_slider_blue.png");
    show_routing(r);
    // The link group is the main output's: its page is reached from there.
    r.aux_link->setVisible(is_main(r));
    // Meter mode 1 shows two meters for the first channel of a pair; other channels use mode 0.
    strip_set_meter_mode(s, two_meters(r) ? 1 : 0);
    strip_set_meter_range(s, -1, 0, METER_MAX);
}

void output_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<output_record>();
    if (!r || !r->core || !chan_valid(CHAN_OUTPUT, channel))
        return;
    // The return target is taken on each select as well as on enter.
    r->ret = page_return_target();
    r->channel = channel;
    r->eq.channel = channel;
    set_look(*r);
    set_texts(*r);
    param_store& st = r->core->store;
    // Only notify here: the stored values redraw the widgets without a request to the mixer.
    for (int code = C_FIRST; code <= C_LAST; ++code)
        param_notify(st, id_of(*r, code));
    // The link word is requested, so the routing panel updates when the answer arrives.
    param_request(st, ID_AUX_VOLUME_LINK);
    show_headphone(*r);
    param_notify(st, static_cast<param_id>(ID_CHAN_ICON + chan_slot_of(CHAN_OUTPUT, channel)));
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
    start_meter_timers(*r);
    r->edit->deselect();
    r->pad->handle->cancel();
    // A new channel starts with the tab row at its left end, with no animation.
    output_scroll_tabs(*r, false, false);
    // Prepares the compressor sub-page for the channel just selected.
    sub_holder_prepare(r->holder, PAGE_OUTCOMP, r->chan_type, r->channel);
}

void output_enter(page_object* page)
{
    auto* r = page->data_as<output_record>();
    if (!r || !r->core)
        return;
    r->ret = page_return_target();
    r->pad->handle->cancel();
    r->edit->deselect();
}

void output_leave(page_object* page)
{
    auto* r = page->data_as<output_record>();
    // Meter timers stop on leave, and select starts them again.
    if (r && r->core)
        stop_meter_timers(*r);
}

void output_encoder(page_object* page, int index, int step)
{
    auto* r = page->data_as<output_record>();
    if (r && r->core)
        r->edit->encoder(index, step);
}

void output_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<output_record>();
    // Meter parameters are ignored here; the display timer draws them.
    if (!r || !r->core || param_is_meter(id))
        return;
    if (id == ID_AUX_VOLUME_LINK) {
        show_routing(*r);
        return;
    }
    if (id == ID_HEADPHONE_VOLUME) {
        show_headphone(*r);
        return;
    }
    const int slot = chan_slot_of(CHAN_OUTPUT, r->channel);
    // Icon and colour are stored per slot, so only this channel's slot matters.
    if (id == ID_CHAN_ICON + slot || id == ID_CHAN_COLOUR + slot) {
        show_icon(*r);
        return;
    }
    // Only codes of this output channel reach show_code; changes on other channels are dropped.
    if (param_type_of(id) == CHAN_OUTPUT && param_chan_of(id) == r->channel)
        show_code(*r, param_code_of(id), id, value);
}

void output_channel_name(page_object* page, uint8_t slot, const char* text)
{
    auto* r = page->data_as<output_record>();
    if (!r || !r->core || slot != chan_slot_of(CHAN_OUTPUT, r->channel))
        return;
    // A null or empty name falls back to the channel's default name.
    strip_set_badge(r->strip, text && *text ? text : chan_default_name(CHAN_OUTPUT, r->channel).c_str());
}

const bool registered = page_register(output_page_desc());

}  // namespace

output_record::~output_record()
{
    // Without a core no timers were started, so there is nothing to stop.
    if (core)
        stop_meter_timers(*this);
}

void output_scroll_tabs(output_record& r, bool to_end, bool animated)
{
    QScrollBar* bar = r.tab_scroll->horizontalScrollBar();
    // Whether animated or not, the scroll goes to an end, never to one step.
    const int target = to_end ? bar->maximum() : bar->minimum();
    if (!animated) {
        // Without animation the arrows are updated here directly.
        bar->setValue(target);
        update_arrows(r);
        return;
    }
    // The animation is a child of the scroll bar and deletes itself when it stops; the arrows
    // follow through the valueChanged connection.
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(SCROLL_ANIM_MS);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

page_desc output_page_desc()
{
    page_desc d;
    d.id = PAGE_OUTPUT;
    d.name = "output";
    d.create = output_create;
    d.leave = output_leave;
    d.enter = output_enter;
    d.select = output_select;
    // Key presses are accepted and ignored.
    d.key = [](page_object*, uint16_t) {};
    d.encoder = output_encoder;
    d.param_changed = output_param_changed;
    d.channel_name = output_channel_name;
    d.holder_count = page_own_holder_count;
    // Index 0 (and any negative index) gives the page's own holder; higher indexes give null.
    d.holder = [](page_object* p, int index) { return index <= 0 ? page_own_holder(p, 0) : nullptr; };
    return d;
}

// Null once the page object has been destroyed, through the QPointer.
output_record* output_page_record() { return g_page ? g_page->data_as<output_record>() : nullptr; }
