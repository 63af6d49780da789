/*
 * Drives the input channel page: a channel strip, an EQ section with its graph, a row of link,
 * dynamics, gain, rename and phase controls, and two rows of five sends. All of them are edited
 * through one channel_edit, whose target_of maps each member to a parameter id. input_select binds
 * the page to a channel, sets texts, and announces all 58 input codes plus the link mask and icon
 * so input_param_changed fills the controls. It then starts the meter timers and prepares the
 * dynamics sub-page holder. The first channel of a fixed stereo pair differs: its main right send,
 * second meter and look involve the partner channel.
 */
#include "app/ui/pages/input_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/core/app_core.h"
#include "app/protocol/layers.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/press_timer.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

constexpr color565 BADGE_MONO = 0x8410;
constexpr int ROW_GAP = 6;
// Top of the meter range passed to strip_set_meter_range.
constexpr int METER_MAX = 120;
// Kinds passed to value_encode for fader and pan values.
constexpr int FADER_KIND = 15, PAN_KIND = 2;
// The top bit of an aux send's value is its "P" flag: shown as the box's mark and flipped by a
// long press.
constexpr uint16_t SEND_P_FLAG = 0x8000;
// Only the first six sends are aux sends; only they carry the mark and the long press.
constexpr int AUX_SENDS = 6;

// Input codes the page edits or shows.
constexpr int C_PHANTOM = 1, C_GAIN = 4, C_PHASE = 5, C_ON = 6, C_PAN = 7, C_FADER = 8;
constexpr int C_MAIN_R = 18, C_SOLO = 19;
constexpr int C_EQ_ON = 32, C_HPF_TYPE = 34;
constexpr int C_BAND_FIRST = 39;   // bands 0–3; band 4 (codes 55–57) is not shown
// act_reset restores defaults for codes 32 through 57, the EQ range.
constexpr int C_EQ_FIRST = 32, C_LAST = 57;
// announce and act_link walk codes 0 through 57.
constexpr int INPUT_CODES = 58;
// Fixed stereo pair whose meters read two words: channel 12 also shows 14 and 15.
constexpr int TWO_WORD_METER_CHANNEL = 12;
constexpr int TWO_WORD_METER_EXTRA = 14;

QPointer<page_object> g_input_page;

param_values values_of(const app_core& core) { return param_values(core.store.values); }

param_id id_of(const input_record& r, int code) { return param_id_of(CHAN_INPUT, r.channel, code); }

bool first_of_pair(const input_record& r) { return chan_first_of_pair(CHAN_INPUT, r.channel); }

// Main right of the first channel of a fixed pair is the second channel's.
param_id send_id_of(const input_record& r, int code)
{
    // For the first channel n of a fixed pair, main right resolves to channel n+1's code 18; every
    // other code stays on this channel.
    if (code == C_MAIN_R && first_of_pair(r))
        return param_id_of(CHAN_INPUT, r.channel + 1, C_MAIN_R);
    return id_of(r, code);
}

// ---- showing values ----

void show_box(input_record& r, value_box* b, param_id id) { chan_show_box(b, values_of(*r.core), id); }

void show_send(input_record& r, int send, param_id id, uint16_t value)
{
    value_box* b = r.sends[static_cast<size_t>(send)];
    show_box(r, b, id);
    // Sends from the sixth on ignore the flag bit when shown.
    if (send < AUX_SENDS)
        value_box_set_mark(b, (value & SEND_P_FLAG) != 0);
}

void show_icon(input_record& r) { chan_show_icon(r.strip, r.core->store, chan_slot_of(CHAN_INPUT, r.channel)); }

void show_code(input_record& r, int code, param_id id, uint16_t value)
{
    const param_values v = values_of(*r.core);
    switch (code) {
    case C_PHANTOM: strip_set_phantom(r.strip, value != 0); return;
    case C_PHASE:
        // Value 0 shows the reversed icon; any other value shows the normal one.
        value_box_set_icon(r.phase, value == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png");
        return;
    // Code 6 is the channel's on state, so 0 shows as muted.
    case C_ON: strip_set_mute(r.strip, value == 0); return;
    // Pan is rounded to the nearest integer before it reaches the strip.
    case C_PAN: strip_set_pan(r.strip, static_cast<int>(std::lround(param_value(v, id)))); return;
    case C_FADER: strip_set_fader(r.strip, static_cast<float>(param_value(v, id))); return;
    case C_SOLO: strip_set_solo(r.strip, solo_active(value)); return;
    case C_GAIN: show_box(r, r.gain, id); return;
    case C_EQ_ON: r.bypass->setChecked(value == 0); return;
    default: break;
    }
    // Codes the switch did not handle are matched against the send table first; only a code
    // matching no send goes to the EQ section.
    for (int s = 0; s < SEND_COUNT; ++s)
        if (INPUT_SEND_CODES[s] == code) {
            show_send(r, s, id, value);
            return;
        }
    eq_section_show(r.eq, v, code, id, value);
}

// ---- the edit model's targets ----

edit_target target_of(input_record& r, QAbstractButton* m)
{
    // EQ tabs are resolved by the EQ section before anything else.
    if (const int tab = eq_section_tab_of(r.eq, m); tab >= 0)
        return eq_section_target(r.eq, tab);
    edit_target t;
    t.anchor = m;
    // Typed entry is the default; the phase box only toggles, so it is neither typed nor given an
    // entry area.
    t.typed = true;
    if (m == r.gain) {
        t.id = id_of(r, C_GAIN);
        // The entry area is the box's value rectangle in screen coordinates.
        t.area = chan_screen_rect(r.gain, r.gain->value_rect());
    } else if (m == r.strip->pan) {
        t.id = id_of(r, C_PAN);
        t.area = ui_screen_area(m);
    } else if (m == r.phase) {
        t.id = id_of(r, C_PHASE);
        t.typed = false;
    } else {
        for (int s = 0; s < SEND_COUNT; ++s)
            if (m == r.sends[static_cast<size_t>(s)]) {
                // send_id_of redirects main right of a pair's first channel to the partner
                // channel's code.
                t.id = send_id_of(r, INPUT_SEND_CODES[s]);
                t.area = chan_screen_rect(r.sends[static_cast<size_t>(s)], r.sends[static_cast<size_t>(s)]->value_rect());
            }
    }
    return t;
}

// ---- meters ----

bool meters_live(const input_record& r) { return chan_meters_live(*r.core); }

void request_meters(input_record& r)
{
    if (!meters_live(r))
        return;
    // Channel 12 also requests channel 14's meter word, because its meters read two words.
    param_request(r.core->store, static_cast<param_id>(meter_id_of(CHAN_INPUT, r.channel, nullptr)));
    if (r.channel == TWO_WORD_METER_CHANNEL)
        param_request(r.core->store, static_cast<param_id>(meter_id_of(CHAN_INPUT, TWO_WORD_METER_EXTRA, nullptr)));
}

int8_t meter_byte(const param_store& st, int channel) { return chan_meter_byte(st, CHAN_INPUT, channel); }

void show_meters(input_record& r)
{
    if (!meters_live(r))
        return;
    const param_store& st = r.core->store;
    // Both bytes are read, but the right one is shown only for the first channel of a pair.
    int8_t left = meter_byte(st, r.channel);
    int8_t right = meter_byte(st, r.channel + 1);
    if (r.channel == TWO_WORD_METER_CHANNEL) {
        // For channel 12: left = max(byte 12, byte 14) and right = max(byte 13, byte 15); the
        // larger byte wins.
        left = std::max(left, meter_byte(st, TWO_WORD_METER_EXTRA));
        right = std::max(right, meter_byte(st, TWO_WORD_METER_EXTRA + 1));
    }
    chan_show_meter(r.strip, 0, left);
    if (first_of_pair(r))
        chan_show_meter(r.strip, 1, right);
}

void start_meter_timers(input_record& r)
{
    // Two timers run: one asks for meter words, the other draws what the store holds.
    chan_meter_timers_start(r.core->timers, r.meter_request_timer, r.meter_display_timer, [&r] { request_meters(r); },
                            [&r] { show_meters(r); });
}

void stop_meter_timers(input_record& r)
{
    chan_meter_timers_stop(r.core->timers, r.meter_request_timer, r.meter_display_timer);
}

// ---- user actions ----

void act_reset(input_record& r) { chan_set_defaults(r.core->store, CHAN_INPUT, r.channel, C_EQ_FIRST, C_LAST); }

void act_bypass(input_record& r)
{
    const param_id id = id_of(r, C_EQ_ON);
    // Toggles the EQ on code; the bypass button is checked while that code is 0.
    param_set(r.core->store, id, param_get(r.core->store, id) == 0 ? 1 : 0);
}

// Linking copies this channel's settings (all but the pan) to its partner
// and pans the pair apart; unlinking centres both.
void act_link(input_record& r)
{
    param_store& st = r.core->store;
    // Clearing the low bit gives the pair: channel 5 → even 4, odd 5, and channel 4 gives the same
    // pair.
    const int even = r.channel & ~1, odd = even + 1;
    const param_id pan_even = param_id_of(CHAN_INPUT, even, C_PAN), pan_odd = param_id_of(CHAN_INPUT, odd, C_PAN);
    // Unlinking clears the link and centres both pans at 0.
    if (chan_linked(st, CHAN_INPUT, r.channel)) {
        set_chan_linked(st, CHAN_INPUT, r.channel, false);
        param_set(st, pan_even, value_encode(PAN_KIND, 0));
        param_set(st, pan_odd, value_encode(PAN_KIND, 0));
        return;
    }
    // Every code whose kind is not pan is copied to the partner, including sends and EQ.
    const int other = r.channel ^ 1;
    for (int code = 0; code < INPUT_CODES; ++code) {
        const param_id from = id_of(r, code);
        if (param_kind_of(from) != PAN_KIND)
            param_set(st, param_id_of(CHAN_INPUT, other, code), param_get(st, from));
    }
    // After copying, the pair is panned hard apart (even −100, odd +100), and the link flag is set
    // last.
    param_set(st, pan_even, value_encode(PAN_KIND, -100));
    param_set(st, pan_odd, value_encode(PAN_KIND, 100));
    set_chan_linked(st, CHAN_INPUT, r.channel, true);
}

void act_dynamics(input_record& r)
{
    // Until the dynamics page exists the holder stays hidden and the
    // operator is told why nothing opened.
    if (!sub_holder_open(r.holder, PAGE_IN_CHARTS, r.chan_type, r.channel))
        page_missing_notice();
    // The selection is cleared whether or not the dynamics page opened.
    r.edit->deselect();
}

void on_strip_action(channel_strip* s, int action, void* user)
{
    // user is the record pointer registered in input_create.
    input_record& r = *static_cast<input_record*>(user);
    param_store& st = r.core->store;
    switch (action) {
    // A muted strip writes on = 0; an unmuted one writes 1.
    case STRIP_ACT_MUTE: param_set(st, id_of(r, C_ON), strip_get_mute(s) ? 0 : 1); break;
    case STRIP_ACT_SOLO: chan_toggle_solo(st, CHAN_INPUT, r.channel); break;
    case STRIP_ACT_PHANTOM: param_set(st, id_of(r, C_PHANTOM), strip_get_phantom(s) ? 1 : 0); break;
    case STRIP_ACT_BADGE: chan_edit_badge(s, *r.core, CHAN_INPUT, r.channel); break;
    case STRIP_ACT_PAN: param_set(st, id_of(r, C_PAN), value_encode(PAN_KIND, strip_get_pan(s))); break;
    case STRIP_ACT_FADER: {
        const param_id id = id_of(r, C_FADER);
        // The LEVEL_FLAGS bits of the stored value are kept; only the level part is replaced by
        // the encoded fader position.
        const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
        param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, strip_get_fader(s)) | flags));
        break;
    }
    default:   // enter: this is the channel's page already
        break;
    }
}

// A drag on the graph writes the curve's frequency (and a band's gain) and
// selects the curve's tab in frequency mode.
void on_graph_event(eq_graph*, int code, eq_curve* c, void* user)
{
    input_record& r = *static_cast<input_record*>(user);
    // Only EQ_EVENT_CHANGED writes anything; other graph events are ignored.
    if (code == EQ_EVENT_CHANGED)
        eq_section_drag(r.eq, r.core->store, *r.edit, c);
}

// ---- creation ----

QWidget* build_controls(input_record& r, QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(ROW_GAP);

    // The EQ tab row sits above the control row.
    v->addLayout(eq_section_tab_row(r.eq, area));

    auto* row = new QHBoxLayout;
    row->setSpacing(ROW_GAP);
    r.link = chan_button(area, "链接", true);
    text_btn_set_scheme(r.link, 4);
    r.dynamics = chan_button(area, "噪声门／限幅", false);
    r.rename = chan_button(area, "重命名/图标", false);
    r.gain = chan_value_box(area, "0dB");
    r.phase = chan_value_box(area, "");
    // Equal fixed height and stretch 1 give the five controls equal widths.
    for (QWidget* w : {static_cast<QWidget*>(r.link), static_cast<QWidget*>(r.dynamics), static_cast<QWidget*>(r.gain),
                       static_cast<QWidget*>(r.rename), static_cast<QWidget*>(r.phase)}) {
        w->setFixedHeight(CHAN_BOX_H);
        row->addWidget(w, 1);
    }
    v->addLayout(row);

    // Sends 0–4 form the first row, sends 5–9 the second.
    for (int first : {0, 5}) {
        auto* sends = new QHBoxLayout;
        sends->setSpacing(ROW_GAP);
        for (int s = first; s < first + 5; ++s) {
            r.sends[static_cast<size_t>(s)] = chan_value_box(area, "0.0dB");
            sends->addWidget(r.sends[static_cast<size_t>(s)], 1);
        }
        v->addLayout(sends);
    }
    return area;
}

void connect_actions(input_record& r)
{
    QObject* ctx = r.page;
    // Goes back to the page recorded in r.ret at select or enter.
    QObject::connect(r.back, &QAbstractButton::clicked, ctx, [&r] { page_go_back(r.ret); });
    QObject::connect(r.reset, &QAbstractButton::clicked, ctx, [&r] { act_reset(r); });
    QObject::connect(r.bypass, &QAbstractButton::clicked, ctx, [&r] {
        // The button's checked state is read back from the store after the toggle.
        act_bypass(r);
        r.bypass->setChecked(param_get(r.core->store, id_of(r, C_EQ_ON)) == 0);
    });
    QObject::connect(r.link, &QAbstractButton::clicked, ctx, [&r] {
        act_link(r);
        // The link button reflects the store's link state after the action, not a local toggle.
        r.link->setChecked(chan_linked(r.core->store, CHAN_INPUT, r.channel));
    });
    QObject::connect(r.dynamics, &QAbstractButton::clicked, ctx, [&r] { act_dynamics(r); });
    QObject::connect(r.rename, &QAbstractButton::clicked, ctx, [&r] {
        // Without a rename hook the operator gets the missing-page notice.
        if (page_rename_dialog_hook())
            page_rename_dialog_hook()(r.chan_type, r.channel);
        else
            page_missing_notice();
    });
    // A long press on an aux send toggles its "P" flag.
    for (int s = 0; s < AUX_SENDS; ++s) {
        // Each of the first six sends gets its own press_timer, parented to its box.
        auto* t = new press_timer(r.sends[static_cast<size_t>(s)], r.core->timers);
        t->on_long_press = [&r, s] {
            const param_id id = id_of(r, INPUT_SEND_CODES[s]);
            // XOR flips only the P flag and leaves the rest of the value unchanged.
            param_set(r.core->store, id, param_get(r.core->store, id) ^ SEND_P_FLAG);
        };
    }
}

void input_create(page_object* page, page_id)
{
    // Without a core the page stays empty, and every slot below checks r.core first.
    input_record& r = page_record_attach<input_record>(page, g_input_page);
    if (!r.core)
        return;

    const chan_page_frame f = chan_page_frame_create(page);
    f.column->addWidget(chan_header_create(f.editing, &r.back, &r.reset, &r.bypass));
    r.eq.chan_type = CHAN_INPUT;
    // The EQ section is given the HPF type code and the first band code.
    r.eq.codes = {C_HPF_TYPE, C_BAND_FIRST};
    // One start value for each of the four shown bands, 0–3.
    eq_section_create(r.eq, f.editing, r.core->timers, {50.0, 223.6, 1000.0, 4472.1});
    eq_graph_set_event_cb(r.graph, on_graph_event, &r);
    f.column->addWidget(r.graph, 1);
    r.pad = chan_page_add_controls(f, build_controls(r, f.editing), r.core->timers);
    r.strip = f.strip;
    strip_set_event_cb(r.strip, on_strip_action, &r);

    r.edit = new channel_edit(page, r.core->store, r.pad);
    eq_section_wheel(r.eq, *r.edit);
    // Member order: EQ tabs, gain, pan, phase, then the sends in index order.
    std::vector<QAbstractButton*> members(r.tabs.begin(), r.tabs.end());
    members.push_back(r.gain);
    members.push_back(r.strip->pan);
    members.push_back(r.phase);
    for (value_box* b : r.sends)
        members.push_back(b);
    r.edit->set_members(members);
    r.edit->target_of = [&r](QAbstractButton* m) { return target_of(r, m); };

    // The holder is created for the dynamics page only.
    r.holder = sub_holder_create(page, {PAGE_IN_CHARTS});
    connect_actions(r);
}

// ---- descriptor slots ----

void set_texts(input_record& r)
{
    const int ch = r.channel;
    strip_set_name(r.strip, chan_default_name(CHAN_INPUT, ch).c_str());
    strip_set_badge(r.strip, chan_display_name(CHAN_INPUT, ch).c_str());
    value_box_set_title(r.gain, lang_lookup("前置增益"));
    value_box_set_title(r.phase, lang_lookup("相位"));
    // ch | 1 gives the same numbers for both channels of a pair: channels 4 and 5 both read "5&6".
    text_btn_set_text(r.link, tr_format("链接%d&%d", (ch | 1), (ch | 1) + 1).c_str());
    for (int n = 0; n < AUX_SENDS; ++n) {
        // Aux sends to the first output of a pair get a numbered title; the others use the
        // output's default name.
        const std::string t = chan_first_of_pair(CHAN_OUTPUT, n) ? tr_format("辅助输出%d", n + 1)
                                                                  : chan_default_name(CHAN_OUTPUT, n);
        value_box_set_title(r.sends[static_cast<size_t>(n)], t.c_str());
    }
    for (int n = 0; n < 2; ++n)
        value_box_set_title(r.sends[static_cast<size_t>(SEND_FX1 + n)], chan_default_name(CHAN_FX, n).c_str());
    value_box_set_title(r.sends[SEND_MAIN_L], lang_lookup("主输出(左)"));
    value_box_set_title(r.sends[SEND_MAIN_R], lang_lookup("主输出(右)"));
    r.strip->btn_enter->setText(lang_lookup("进入"));
    r.strip->btn_mute->setText(lang_lookup("静音"));
    r.strip->btn_solo->setText(lang_lookup("监听"));
}

void announce(input_record& r)
{
    param_store& st = r.core->store;
    for (int code = 0; code < INPUT_CODES; ++code) {
        // The partner's main right is requested from the mixer as well as notified, since this
        // page shows it.
        if (code == C_MAIN_R && first_of_pair(r)) {
            const param_id partner = param_id_of(CHAN_INPUT, r.channel + 1, C_MAIN_R);
            param_request(st, partner);
            param_notify(st, partner);
        }
        param_notify(st, id_of(r, code));
    }
    // The link mask and this channel's icon are notified so the link button and the strip icon
    // refresh.
    param_notify(st, ID_INPUT_LINK_MASK);
    param_notify(st, static_cast<param_id>(ID_CHAN_ICON + chan_slot_of(CHAN_INPUT, r.channel)));
}

void set_stereo_look(input_record& r)
{
    channel_strip* s = r.strip;
    const bool stereo = first_of_pair(r);
    // A stereo pair's first channel gets a green badge and slider; any other channel gets grey.
    s->badge->set_box(stereo ? PALETTE_GREEN : BADGE_MONO, 255, 0, 0, 4, 0);
    s->set_knob_image(stereo ? "res/assets/slider/normal/img_slider_green.png"
                             : "res/assets/slider/normal/img_slider_grey.png");
    // Phantom power is hidden for the first channel of a stereo pair.
    if (stereo)
        strip_hide_phantom(s);
    else
        strip_show_phantom(s);
    strip_set_meter_mode(s, stereo ? 1 : 0);
    strip_set_meter_range(s, -1, 0, METER_MAX);
    // Gain and link are hidden on a stereo pair's first channel.
    r.gain->setVisible(!stereo);
    r.link->setVisible(!stereo);
}

void input_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<input_record>();
    if (!r || !r->core || !chan_valid(CHAN_INPUT, channel))
        return;
    // The return target is captured so the back button leaves to where the page was opened from.
    r->ret = page_return_target();
    r->channel = channel;
    r->eq.channel = channel;
    set_texts(*r);
    announce(*r);
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
    edit_icon_hide();
    start_meter_timers(*r);
    set_stereo_look(*r);
    // The holder is prepared with the current channel, so a later dynamics press opens it for this
    // channel.
    sub_holder_prepare(r->holder, PAGE_IN_CHARTS, r->chan_type, r->channel);
    r->edit->deselect();
}

void input_enter(page_object* page)
{
    auto* r = page->data_as<input_record>();
    if (!r || !r->core)
        return;
    r->ret = page_return_target();
    // Any drag in progress on the step pad's handle is cancelled.
    r->pad->handle->cancel();
    r->edit->deselect();
}

void input_leave(page_object* page)
{
    auto* r = page->data_as<input_record>();
    if (!r || !r->core)
        return;
    // The meters are stopped here and started again on the next input_select.
    stop_meter_timers(*r);
}

void input_encoder(page_object* page, int index, int step)
{
    auto* r = page->data_as<input_record>();
    if (r && r->core)
        r->edit->encoder(index, step);
}

void input_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<input_record>();
    // Meter ids are skipped here; the meter timers read them straight from the store.
    if (!r || !r->core || param_is_meter(id))
        return;
    const int slot = chan_slot_of(CHAN_INPUT, r->channel);
    if (id == ID_INPUT_LINK_MASK) {
        r->link->setChecked(chan_linked(r->core->store, CHAN_INPUT, r->channel));
        return;
    }
    // A change of this slot's icon or colour redraws the strip icon.
    if (id == ID_CHAN_ICON + slot || id == ID_CHAN_COLOUR + slot) {
        show_icon(*r);
        return;
    }
    if (param_type_of(id) != CHAN_INPUT)
        return;
    const int ch = param_chan_of(id), code = param_code_of(id);
    // On a pair's first channel, every main right code ends here; only the partner's is shown, and
    // this channel's own is ignored.
    if (first_of_pair(*r) && code == C_MAIN_R) {
        // The pair's main right send lives on the second channel.
        if (ch == r->channel + 1)
            show_send(*r, SEND_MAIN_R, id, value);
        return;
    }
    if (ch == r->channel)
        show_code(*r, code, id, value);
}

void input_channel_name(page_object* page, uint8_t slot, const char* text)
{
    auto* r = page->data_as<input_record>();
    if (!r || !r->core || slot != chan_slot_of(CHAN_INPUT, r->channel))
        return;
    // A null or empty name falls back to the channel's default name.
    strip_set_badge(r->strip, text && *text ? text : chan_default_name(CHAN_INPUT, r->channel).c_str());
}

const bool registered = page_register(input_page_desc());

}  // namespace

input_record::~input_record()
{
    // Without a core no meter timers were started.
    if (core)
        stop_meter_timers(*this);
}

page_desc input_page_desc()
{
    page_desc d;
    d.id = PAGE_INPUT;
    d.name = "input";
    d.create = input_create;
    d.leave = input_leave;
    d.enter = input_enter;
    d.select = input_select;
    // Keys are accepted and ignored.
    d.key = [](page_object*, uint16_t) {};
    d.encoder = input_encoder;
    d.param_changed = input_param_changed;
    d.channel_name = input_channel_name;
    d.holder_count = page_own_holder_count;
    // Only index 0 or below returns the page's own holder; higher indexes return null.
    d.holder = [](page_object* p, int index) { return index <= 0 ? page_own_holder(p, 0) : nullptr; };
    return d;
}

input_record* input_page_record() { return g_input_page ? g_input_page->data_as<input_record>() : nullptr; }
