/*
 * Edits one effect return channel. The page holds a channel strip (fader, mute, solo, meter), an
 * EQ section, a row with the effect program, its two parameters and an overview button, and rows
 * of send boxes. efx_create builds all of this once and ties the strip, graph, edit model and two
 * list dialogs to one efx_record attached to the page. The descriptor's select, enter, leave and
 * encoder slots then switch channel, clear the selection and start or stop the meter timers.
 * Changed values come back through efx_param_changed, which routes them by id. The record's type
 * field keeps the last valid effect type, so parameter names and texts stay consistent.
 */
#include "app/ui/pages/efx_page.h"

#include <QPointer>
#include <algorithm>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/effects.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/fx_list_dialog.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/press_timer.h"
#include "app/ui/radio_group.h"
#include "app/ui/ui_context.h"
#include "app/ui/ui_font.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

constexpr color565 BADGE_FX = 0xF567;
constexpr color565 EDIT_PRESSED = 0x051F;
constexpr int ROW_GAP = 6;
constexpr int SELECT_FONT_PX = 18;
constexpr int METER_MAX = 120;
constexpr int FADER_KIND = 15;
constexpr int AUX_SENDS = 6;

// Effect-return codes the page edits or shows.
constexpr int C_FADER = 106, C_ON = 107, C_SOLO = 118, C_EQ_ON = 120;
// The return's high-pass type code and first EQ band code, handed to the EQ section in efx_create.
constexpr int C_HPF_TYPE = 122, C_BAND_FIRST = 127;
// Reset restores the defaults of codes 120 to 145, starting at the EQ on flag.
constexpr int C_RESET_FIRST = 120, C_RESET_LAST = 145;
// Every code in this range is notified again when a return is selected, so the page redraws from
// the store.
constexpr int C_FIRST = 106, C_LAST = 151;
// Parameters the mixer may change with the type: the two knobs and the two after them.
constexpr int C_TYPE_READ_FIRST = 147, C_TYPE_READ_LAST = 150;

// A QPointer, so efx_page_record yields null once the page is destroyed.
QPointer<page_object> g_efx_page;

param_values values_of(const efx_record& r) { return param_values(r.core->store.values); }

param_id id_of(const efx_record& r, int code) { return param_id_of(CHAN_FX, r.channel, code); }

param_id program_id(const efx_record& r) { return static_cast<param_id>(ID_FX_PROGRAM + r.channel); }

int program_of(const efx_record& r) { return param_get(r.core->store, program_id(r)); }

// A program number above the per-effect type count counts as a user program. Only a user program
// lets the type list open.
bool user_program(const efx_record& r) { return program_of(r) > FX_TYPES_PER_EFFECT; }

// The first type the return offers: 1 for effect 1, 17 for effect 2.
int first_type(const efx_record& r) { return 1 + r.channel * FX_TYPES_PER_EFFECT; }

// The edit image opens the type list; it is offered only while the
// program box is selected and holds a user program.
void show_edit_image(efx_record& r)
{
    // Called after every selection change, program change and overview press, so the image is
    // never left stale.
    r.edit_image->setVisible(r.edit->checked() == r.program && user_program(r));
}

// ---- showing values ----

void show_param(efx_record& r, int code)
{
    // Both parameters share this path. The flag picks the box, the code and the text and percent
    // helpers.
    const bool first = code == CODE_FX_PARAM1;
    value_box* b = first ? r.param1 : r.param2;
    const param_id id = id_of(r, code);
    const uint16_t raw = param_get(r.core->store, id);
    // Written by the type the page shows, the last valid one.
    const std::string text = first ? fx_param1_text(r.type, raw) : fx_param2_text(r.type, raw);
    // An empty text shows "-" instead of a blank box.
    value_box_set_value(b, text.empty() ? "-" : text.c_str());
    const int pct = first ? fx_param1_percent(r.type, raw) : fx_param2_percent(r.type, raw);
    // A negative percent leaves the box's previous bar unchanged.
    if (pct >= 0)
        value_box_set_bar(b, pct);
}

void show_type(efx_record& r, uint16_t value)
{
    // A type the table does not know is ignored: the page keeps the last
    // valid type, its names and its ranges.
    if (!fx_type_row_of(value))
        return;
    // Every name, title and parameter text below is read from this cached type, not straight from
    // the store.
    r.type = value;
    value_box_set_value(r.program, fx_type_name(r.type).c_str());
    value_box_set_title(r.param1, fx_param1_name(r.type).c_str());
    value_box_set_title(r.param2, fx_param2_name(r.type).c_str());
    show_param(r, CODE_FX_PARAM1);
    show_param(r, CODE_FX_PARAM2);
    // When a type arrives, codes 147 to 150 are asked for again. The request is skipped while
    // choose_type has type_write set around its own write.
    if (!r.type_write)
        param_request_range(r.core->store, id_of(r, C_TYPE_READ_FIRST), id_of(r, C_TYPE_READ_LAST));
}

void show_code(efx_record& r, int code, param_id id, uint16_t value)
{
    const param_values v = values_of(r);
    switch (code) {
    case C_FADER: strip_set_fader(r.strip, static_cast<float>(param_value(v, id))); return;
    // Mute is shown when the on code is 0.
    case C_ON: strip_set_mute(r.strip, value == 0); return;
    case C_SOLO: strip_set_solo(r.strip, solo_active(value)); return;
    // The bypass button is checked when EQ on is 0, the inverse of what act_bypass writes.
    case C_EQ_ON: r.bypass->setChecked(value == 0); return;
    case CODE_FX_TYPE: show_type(r, value); return;
    case CODE_FX_PARAM1:
    case CODE_FX_PARAM2: show_param(r, code); return;
    default: break;
    }
    // A code that is not one of the fixed ones is checked against the send codes. Anything left
    // after that is offered to the EQ section.
    for (int s = 0; s < EFX_SEND_COUNT; ++s)
        if (EFX_SEND_CODES[s] == code) {
            chan_show_box(r.sends[static_cast<size_t>(s)], v, id);
            return;
        }
    eq_section_show(r.eq, v, code, id, value);
}

void show_program(efx_record& r)
{
    value_box_set_title(r.program, fx_program_label(program_of(r)).c_str());
    show_edit_image(r);
}

// ---- the edit model's targets ----

edit_target target_of(efx_record& r, QAbstractButton* m)
{
    // EQ tabs are checked first and get the EQ section's own target.
    if (const int tab = eq_section_tab_of(r.eq, m); tab >= 0)
        return eq_section_target(r.eq, tab);
    edit_target t;
    t.anchor = m;
    // The program and the two parameters are stepped only: their texts
    // depend on the type, and a typed value would bypass its range.
    if (m == r.program) {
        t.id = program_id(r);
    } else if (m == r.param1) {
        t.id = id_of(r, CODE_FX_PARAM1);
    } else if (m == r.param2) {
        t.id = id_of(r, CODE_FX_PARAM2);
    } else {
        for (int s = 0; s < EFX_SEND_COUNT; ++s)
            if (m == r.sends[static_cast<size_t>(s)]) {
                value_box* b = r.sends[static_cast<size_t>(s)];
                t.id = id_of(r, EFX_SEND_CODES[s]);
                // Only sends get a screen area and typed editing. The program and the parameters
                // keep the default target, which only allows stepping.
                t.area = chan_screen_rect(b, b->value_rect());
                t.typed = true;
            }
    }
    return t;
}

// ---- meters ----

void request_meters(efx_record& r)
{
    // Meter requests and drawing both depend on chan_meters_live, so no request goes out while
    // meters are not live.
    if (chan_meters_live(*r.core))
        param_request(r.core->store, static_cast<param_id>(meter_id_of(CHAN_FX, r.channel, nullptr)));
}

void show_meters(efx_record& r)
{
    if (chan_meters_live(*r.core))
        chan_show_meter(r.strip, 0, chan_meter_byte(r.core->store, CHAN_FX, r.channel));
}

void start_meter_timers(efx_record& r)
{
    // Both lambdas hold the record by reference. The timers are stopped in efx_leave and in the
    // destructor before the record can go.
    chan_meter_timers_start(r.core->timers, r.meter_request_timer, r.meter_display_timer, [&r] { request_meters(r); },
                            [&r] { show_meters(r); });
}

void stop_meter_timers(efx_record& r)
{
    chan_meter_timers_stop(r.core->timers, r.meter_request_timer, r.meter_display_timer);
}

// ---- user actions ----

void act_reset(efx_record& r) { chan_set_defaults(r.core->store, CHAN_FX, r.channel, C_RESET_FIRST, C_RESET_LAST); }

// The button's new state is the truth: bypass on means the EQ is off.
void act_bypass(efx_record& r)
{
    param_set_quiet(r.core->store, id_of(r, C_EQ_ON), r.bypass->isChecked() ? 0 : 1);
}

void act_overview(efx_record& r)
{
    // A holder that cannot open shows a notice. The selection is cleared in either case.
    if (!sub_holder_open(r.holder, PAGE_CHINFO, CHAN_FX, r.channel))
        page_missing_notice();
    r.edit->deselect();
    show_edit_image(r);
}

// Both lists check the entry of the current type within the return's sixteen.
int type_entry(const efx_record& r) { return r.type > 0 ? (r.type - 1) % FX_TYPES_PER_EFFECT : -1; }

void open_programs(efx_record& r)
{
    const int program = program_of(r);
    // The program list checks the current type's entry only for programs 1 to the per-effect
    // count. Otherwise the check is left as it was.
    if (program >= 1 && program <= FX_TYPES_PER_EFFECT)
        r.programs->check(type_entry(r));
    r.programs->open();
}

void open_types(efx_record& r)
{
    // The long press on the program box and the edit image both come here, so both do nothing for
    // a preset program.
    if (!user_program(r))
        return;
    r.types->check(type_entry(r));
    r.types->open();
}

void choose_program(efx_record& r, int entry)
{
    // List entries start at 0 and programs at 1, so entry 0 stores program 1. Out-of-range entries
    // are ignored.
    if (entry >= 0 && entry < FX_LIST_ENTRIES)
        param_set(r.core->store, program_id(r), static_cast<uint16_t>(entry + 1));
}

void choose_type(efx_record& r, int entry)
{
    if (entry < 0 || entry >= FX_LIST_ENTRIES)
        return;
    // A read of the parameters still waiting to go out would bring back the
    // old type's values over the defaults written here.
    for (int code : {CODE_FX_PARAM1, CODE_FX_PARAM2})
        r.core->store.read_set.ack(id_of(r, code));
    // type_write is raised only around the type write, so show_type skips its follow-up read for
    // this change.
    r.type_write = true;
    fx_choose_type(r.core->store, r.channel, first_type(r) + entry);
    r.type_write = false;
}

void on_strip_action(channel_strip* s, int action, void* user)
{
    // user is the record pointer registered with strip_set_event_cb in efx_create.
    efx_record& r = *static_cast<efx_record*>(user);
    param_store& st = r.core->store;
    switch (action) {
    case STRIP_ACT_MUTE: param_set(st, id_of(r, C_ON), strip_get_mute(s) ? 0 : 1); break;
    case STRIP_ACT_SOLO: chan_toggle_solo(st, CHAN_FX, r.channel); break;
    case STRIP_ACT_BADGE: chan_edit_badge(s, *r.core, CHAN_FX, r.channel); break;
    case STRIP_ACT_FADER: {
        const param_id id = id_of(r, C_FADER);
        // The flag bits of the stored word are kept, and only the level part is replaced by the
        // encoded fader position.
        const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
        param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, strip_get_fader(s)) | flags));
        break;
    }
    default:   // enter: this is the return's page already; no phantom or pan here
        break;
    }
}

void on_graph_event(eq_graph*, int code, eq_curve* c, void* user)
{
    efx_record& r = *static_cast<efx_record*>(user);
    // Only EQ_EVENT_CHANGED events write the dragged curve. Other graph events are ignored.
    if (code == EQ_EVENT_CHANGED)
        eq_section_drag(r.eq, r.core->store, *r.edit, c);
}

// Stepping: the program box steps the program, and a new program goes to
// the mixer at once, so it loads the program's type without waiting for
// the next send phase.
void step(efx_record& r, int index, int s)
{
    // Only the encoder steps, and only while a box is checked and the selected id is positive.
    if (index != EDIT_ENCODER || !r.edit->checked() || r.edit->selected_id <= 0)
        return;
    // Every box other than the program goes through the channel edit model's usual stepping.
    if (r.edit->checked() != r.program) {
        r.edit->encoder(index, s);
        return;
    }
    const param_id id = program_id(r);
    const uint16_t before = param_get(r.core->store, id);
    // Only a changed value is sent, so stepping past either end of the range sends nothing.
    const uint16_t after = param_step(r.core->store, id, s, 0);
    if (after != before)
        link_send_pair_now(r.core->engine, id, after);
}

// ---- creation ----

QWidget* build_effect_row(efx_record& r, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(ROW_GAP);
    r.select_label = new QLabel(row);
    r.select_label->setFont(ui_font(SELECT_FONT_PX));
    r.select_label->setAlignment(Qt::AlignCenter);
    label_set_color(r.select_label, PALETTE_LIGHT_BLUE);
    r.select_label->setCursor(Qt::PointingHandCursor);
    // The program and parameter boxes show "-" until their values arrive.
    r.program = chan_value_box(row, "-");
    r.edit_image = new image_btn("res/common/img_edit.png", EDIT_PRESSED, row);
    r.edit_image->hide();
    r.param1 = chan_value_box(row, "-");
    r.param2 = chan_value_box(row, "-");
    r.overview = chan_button(row, "输入", false);
    r.overview->setFixedHeight(CHAN_BOX_H);
    h->addWidget(r.select_label);
    // The program box gets twice the stretch of each parameter box and the overview button.
    h->addWidget(r.program, 2);
    h->addWidget(r.edit_image);
    h->addWidget(r.param1, 1);
    h->addWidget(r.param2, 1);
    h->addWidget(r.overview, 1);
    return row;
}

QWidget* build_controls(efx_record& r, QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(ROW_GAP);
    v->addLayout(eq_section_tab_row(r.eq, area));
    v->addWidget(build_effect_row(r, area));
    // Builds two rows of sends: the first starts at 0, the second at half the send count, and each
    // row holds half the sends.
    for (int first : {0, EFX_SEND_COUNT / 2}) {
        auto* sends = new QHBoxLayout;
        sends->setSpacing(ROW_GAP);
        for (int s = first; s < first + EFX_SEND_COUNT / 2; ++s) {
            r.sends[static_cast<size_t>(s)] = chan_value_box(area, "0.0dB");
            sends->addWidget(r.sends[static_cast<size_t>(s)], 1);
        }
        v->addLayout(sends);
    }
    return area;
}

void connect_actions(efx_record& r)
{
    // With the page as context, these connections end when the page is destroyed. The lambdas hold
    // the record by reference.
    QObject* ctx = r.page;
    QObject::connect(r.back, &QAbstractButton::clicked, ctx, [&r] { page_go_back(r.ret); });
    QObject::connect(r.reset, &QAbstractButton::clicked, ctx, [&r] { act_reset(r); });
    QObject::connect(r.bypass, &QAbstractButton::clicked, ctx, [&r] { act_bypass(r); });
    QObject::connect(r.overview, &QAbstractButton::clicked, ctx, [&r] { act_overview(r); });
    QObject::connect(r.edit_image, &QAbstractButton::clicked, ctx, [&r] { open_types(r); });
    // A short click on the label opens the program list. A long press on the program box opens the
    // type list.
    auto* label_press = new press_timer(r.select_label, r.core->timers);
    label_press->on_short_click = [&r] { open_programs(r); };
    auto* program_press = new press_timer(r.program, r.core->timers);
    program_press->on_long_press = [&r] { open_types(r); };
    r.programs->on_ok = [&r](int entry) { choose_program(r, entry); };
    r.types->on_ok = [&r](int entry) { choose_type(r, entry); };
}

// Going back to an effect return's send overview from an input page: the
// holder shows it. Other channel types go to whatever hook was there before.
std::function<void(int, int)> g_other_overview;

void open_overview(int type, int index)
{
    efx_record* e = efx_page_record();
    // For an effect return, this page's holder shows the overview even when the request comes from
    // another page. Other types fall through to the earlier hook.
    if (type == CHAN_FX && e && e->core) {
        if (sub_holder_open(e->holder, PAGE_CHINFO, CHAN_FX, index))
            e->edit->deselect();
    } else if (g_other_overview) {
        g_other_overview(type, index);
    }
}

void install_overview_hook()
{
    std::function<void(int, int)>& hook = page_send_overview_hook();
    using fn = void (*)(int, int);
    // target<fn>() points at the stored function pointer only when the hook holds a plain function
    // of this type. A match means this hook is already installed, so g_other_overview is not set
    // to point back at itself.
    if (hook && hook.target<fn>() && *hook.target<fn>() == open_overview)
        return;   // a page made again keeps the one hook
    g_other_overview = hook;
    hook = open_overview;
}

void efx_create(page_object* page, page_id)
{
    // Without a core, the page stays empty, and every later slot returns early because it checks
    // core.
    efx_record& r = page_record_attach<efx_record>(page, g_efx_page);
    if (!r.core)
        return;

    r.eq.chan_type = CHAN_FX;
    r.eq.codes = {C_HPF_TYPE, C_BAND_FIRST};
    const chan_page_frame f = chan_page_frame_create(page);
    r.strip = f.strip;
    strip_set_event_cb(r.strip, on_strip_action, &r);
    r.strip->set_knob_image("res/assets/slider/normal/img_slider_gold.png");
    r.strip->badge->set_box(BADGE_FX, 255, 0, 0, 4, 0);
    strip_hide_phantom(r.strip);
    strip_hide_pan(r.strip);
    strip_set_meter_mode(r.strip, 0);
    // The meter's upper bound is METER_MAX (120).
    strip_set_meter_range(r.strip, -1, 0, METER_MAX);

    f.column->addWidget(chan_header_create(f.editing, &r.back, &r.reset, &r.bypass));
    eq_section_create(r.eq, f.editing, r.core->timers, {50.0, 223.6, 1000.0, 4472.1});
    eq_graph_set_event_cb(r.eq.graph, on_graph_event, &r);
    f.column->addWidget(r.eq.graph, 1);
    r.pad = chan_page_add_controls(f, build_controls(r, f.editing), r.core->timers);

    r.programs = new fx_list_dialog(ui_screen());
    r.types = new fx_list_dialog(ui_screen());
    // The dialogs live on the screen, outside the page: they go with it.
    QObject::connect(page, &QObject::destroyed, r.programs, &QObject::deleteLater);
    QObject::connect(page, &QObject::destroyed, r.types, &QObject::deleteLater);

    r.edit = new channel_edit(page, r.core->store, r.pad);
    eq_section_wheel(r.eq, *r.edit);
    // Selection order: EQ tabs, program, the two parameters, then the sends.
    std::vector<QAbstractButton*> members(r.eq.tabs.begin(), r.eq.tabs.end());
    members.push_back(r.program);
    members.push_back(r.param1);
    members.push_back(r.param2);
    for (value_box* b : r.sends)
        members.push_back(b);
    r.edit->set_members(members);
    r.edit->target_of = [&r](QAbstractButton* m) { return target_of(r, m); };
    // The group's existing handler is wrapped: it runs first, then the edit image is updated for
    // the new selection.
    auto chosen = r.edit->group->on_select;
    r.edit->group->on_select = [&r, chosen](radio_group* g, QAbstractButton* b) {
        chosen(g, b);
        show_edit_image(r);
    };

    r.holder = sub_holder_create(page, {PAGE_CHINFO});
    // The hook is installed each time the page is made. install_overview_hook keeps it from
    // chaining to itself.
    install_overview_hook();
    connect_actions(r);
}

// ---- descriptor slots ----

void set_texts(efx_record& r)
{
    const int ch = r.channel;
    strip_set_name(r.strip, chan_default_name(CHAN_FX, ch).c_str());
    strip_set_badge(r.strip, chan_display_name(CHAN_FX, ch).c_str());
    r.select_label->setText(QString::fromUtf8(lang_lookup("选择效果")));
    value_box_set_title(r.program, lang_lookup("效果"));
    value_box_set_title(r.param1, lang_lookup("参数1"));
    value_box_set_title(r.param2, lang_lookup("参数2"));
    // Each of the six aux sends is titled with its number when it is the first of a pair, and with
    // the output's default name otherwise.
    for (int n = 0; n < AUX_SENDS; ++n) {
        const std::string t = chan_first_of_pair(CHAN_OUTPUT, n) ? tr_format("辅助输出%d", n + 1)
                                                                  : chan_default_name(CHAN_OUTPUT, n);
        value_box_set_title(r.sends[static_cast<size_t>(n)], t.c_str());
    }
    value_box_set_title(r.sends[EFX_SEND_MAIN_L], lang_lookup("主输出(左)"));
    value_box_set_title(r.sends[EFX_SEND_MAIN_R], lang_lookup("主输出(右)"));
    for (fx_list_dialog* d : {r.programs, r.types})
        d->set_buttons_text(lang_lookup("取消"), lang_lookup("确认"));
    // Entry e stands for program e + 1 and for type first_type + e, matching choose_program and
    // choose_type.
    for (int e = 0; e < FX_LIST_ENTRIES; ++e) {
        r.programs->set_entry_text(e, fx_program_entry_text(ch, e + 1));
        r.types->set_entry_text(e, fx_type_name(first_type(r) + e));
    }
    text_btn_set_text(r.reset, lang_lookup("复位"));
    text_btn_set_text(r.bypass, lang_lookup("直通"));
    r.strip->btn_enter->setText(lang_lookup("进入"));
    r.strip->btn_mute->setText(lang_lookup("静音"));
    r.strip->btn_solo->setText(lang_lookup("监听"));
}

void announce(efx_record& r)
{
    param_store& st = r.core->store;
    // Notifying each code makes efx_param_changed redraw it from the store's current value.
    for (int code = C_FIRST; code <= C_LAST; ++code)
        param_notify(st, id_of(r, code));
    // Both effects' programs are notified and requested from the mixer, not only this return's.
    for (int fx = 0; fx < 2; ++fx) {
        param_notify(st, static_cast<param_id>(ID_FX_PROGRAM + fx));
        param_request(st, static_cast<param_id>(ID_FX_PROGRAM + fx));
    }
    param_notify(st, static_cast<param_id>(ID_CHAN_ICON + chan_slot_of(CHAN_FX, r.channel)));
}

void efx_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<efx_record>();
    if (!r || !r->core || !chan_valid(CHAN_FX, channel))
        return;
    // The return target is kept when page_keep_return_target says so, otherwise it is taken anew.
    if (!page_keep_return_target())
        r->ret = page_return_target();
    // The type is reset to 0 when the channel changes. show_type then accepts the new return's
    // type, and type_entry gives -1 until it arrives.
    if (r->channel != channel) {
        // The other return's type is no guide to this one's.
        r->type = 0;
        for (value_box* b : {r->program, r->param1, r->param2})
            value_box_set_value(b, "-");
    }
    r->channel = channel;
    r->eq.channel = channel;
    set_texts(*r);
    announce(*r);
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
    r->programs->hide();
    r->types->hide();
    start_meter_timers(*r);
    r->edit->deselect();
    sub_holder_close(r->holder);
    show_edit_image(*r);
}

void efx_enter(page_object* page)
{
    auto* r = page->data_as<efx_record>();
    if (!r || !r->core)
        return;
    if (!page_keep_return_target())
        r->ret = page_return_target();
    // Any press in progress on the stepping pad is cancelled when the page is entered.
    r->pad->handle->cancel();
    r->edit->deselect();
    show_edit_image(*r);
}

void efx_leave(page_object* page)
{
    auto* r = page->data_as<efx_record>();
    if (!r || !r->core)
        return;
    stop_meter_timers(*r);
    sub_holder_close(r->holder);
    r->programs->hide();
    r->types->hide();
}

void efx_encoder(page_object* page, int index, int s)
{
    auto* r = page->data_as<efx_record>();
    if (r && r->core)
        step(*r, index, s);
}

void efx_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<efx_record>();
    // Meter ids are skipped here: the display timer draws the meters.
    if (!r || !r->core || param_is_meter(id))
        return;
    const int slot = chan_slot_of(CHAN_FX, r->channel);
    if (id == program_id(*r)) {
        show_program(*r);
        return;
    }
    // A change to either the icon or the colour of this return's slot redraws the strip's icon.
    if (id == ID_CHAN_ICON + slot || id == ID_CHAN_COLOUR + slot) {
        chan_show_icon(r->strip, r->core->store, slot);
        return;
    }
    if (param_type_of(id) == CHAN_FX && param_chan_of(id) == r->channel)
        show_code(*r, param_code_of(id), id, value);
}

void efx_channel_name(page_object* page, uint8_t slot, const char* text)
{
    auto* r = page->data_as<efx_record>();
    if (!r || !r->core || slot != chan_slot_of(CHAN_FX, r->channel))
        return;
    // A null or empty name falls back to the return's default name.
    strip_set_badge(r->strip, text && *text ? text : chan_default_name(CHAN_FX, r->channel).c_str());
}

// The page registers itself during static initialisation, through this constant's initialiser.
const bool registered = page_register(efx_page_desc());

}  // namespace

efx_record::~efx_record()
{
    // The meter timers' lambdas refer to this record, so they are stopped before it goes.
    if (core)
        stop_meter_timers(*this);
}

page_desc efx_page_desc()
{
    page_desc d;
    d.id = PAGE_EFX;
    d.name = "efx";
    d.create = efx_create;
    d.leave = efx_leave;
    d.enter = efx_enter;
    d.select = efx_select;
    // Keys do nothing on this page.
    d.key = [](page_object*, uint16_t) {};
    d.encoder = efx_encoder;
    d.param_changed = efx_param_changed;
    d.channel_name = efx_channel_name;
    d.holder_count = page_own_holder_count;
    // Only index 0 or below maps to the page's own holder. Any other index gives null.
    d.holder = [](page_object* p, int index) { return index <= 0 ? page_own_holder(p, 0) : nullptr; };
    return d;
}

efx_record* efx_page_record() { return g_efx_page ? g_efx_page->data_as<efx_record>() : nullptr; }
