#include "app/ui/pages/output_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/curves/chan_colour.h"
#include "app/curves/routing_entries.h"
#include "app/curves/strip_maths.h"
#include "app/protocol/defaults.h"
#include "app/res/res_paths.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/text_entry.h"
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

constexpr color565 PAGE_BG = 0x2966;
constexpr color565 STRIP_BG = 0x3186;
constexpr color565 BADGE_AUX = 0x7458;
constexpr color565 BADGE_MAIN = 0xE002;
constexpr color565 BACK_PRESSED = 0x051F;
constexpr color565 RESET_PRESSED = 0xFA08;
constexpr int PAGE_GAP = 8;
constexpr int STRIP_MAX_W = 140;
constexpr int STRIP_PERCENT = 12;
constexpr int ROW_GAP = 6;
constexpr int HEADER_H = 44;
constexpr int HEADPHONE_BTN_W = 200;
constexpr int TAB_H = 156;   // room for two-line family names
constexpr int TAB_W = 132;
constexpr int BOX_H = 68;
constexpr int METER_MAX = 120;
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_DISPLAY_MS = 20;
constexpr uint8_t ICON_RECOLOR_OPA = 204;
constexpr uint16_t ICON_ZOOM = 256;
constexpr double ARROW_OPA = 127 / 255.0;
constexpr int SCROLL_ANIM_MS = 300;
constexpr int FADER_KIND = 15;
constexpr int FREQ_KIND_HPF = 20, FREQ_KIND_LPF = 21, FREQ_KIND_EQ = 22, GAIN_KIND_EQ = 23;
constexpr int MAIN_LEFT = 8, MAIN_RIGHT = 9;

// Output codes the page edits or shows.
constexpr int C_FADER = 58, C_PHASE = 59, C_ON = 60, C_FBC = 61, C_DELAY = 63, C_SOLO = 70;
constexpr int C_EQ_ON = 72, C_HPF_TYPE = 74, C_HPF_FREQ = 75, C_LPF_TYPE = 76, C_LPF_FREQ = 77;
constexpr int C_BAND_FIRST = 79, C_BAND_LAST = 105;   // bands 0–6: frequency, gain, Q, (type)
constexpr int TAB_BANDS = OUT_TAB_COUNT - OUT_TAB_BAND1;
constexpr int C_FIRST = 58, C_LAST = 105;

QPointer<page_object> g_page;

// Calls fn whenever the watched widget is resized.
class resize_watch : public QObject {
public:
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

param_values values_of(const output_record& r) { return param_values(r.core->store.values); }
param_id id_of(const output_record& r, int code) { return param_id_of(CHAN_OUTPUT, r.channel, code); }
bool is_main(const output_record& r) { return r.channel == MAIN_LEFT || r.channel == MAIN_RIGHT; }
option_box* tab(output_record& r, int t) { return r.tabs[static_cast<size_t>(t)]; }

QRect screen_rect(const QWidget* w, const box_rect& b)
{
    return QRect(w->mapTo(ui_screen(), QPoint(b.x1, b.y1)), QSize(b.w(), b.h()));
}

// ---- showing values ----

void show_box(output_record& r, value_box* b, param_id id)
{
    const param_values v = values_of(r);
    value_box_set_value(b, param_text(v, id).c_str());
    value_box_set_bar(b, param_slider_percent(v, id));
}

void show_icon(output_record& r)
{
    const int slot = chan_slot_of(CHAN_OUTPUT, r.channel);
    const param_store& st = r.core->store;
    const int icon = param_get(st, static_cast<param_id>(ID_CHAN_ICON + slot));
    const int colour = param_get(st, static_cast<param_id>(ID_CHAN_COLOUR + slot));
    strip_set_icon(r.strip, res_icon_path(icon < res_icon_count() ? icon : 0), ICON_RECOLOR_OPA, chan_colour(colour),
                   ICON_ZOOM);
}

// The main output's routing panel shows the aux outputs in its volume link.
void show_routing(output_record& r)
{
    uint32_t lo = 0, hi = 0;
    if (is_main(r))
        routing_masks_of_aux_link(param_get(r.core->store, ID_AUX_VOLUME_LINK), &lo, &hi);
    strip_set_routing(r.strip, lo, hi);
}

eq_curve* pass_curve(output_record& r, int t)
{
    return t == OUT_TAB_HPF ? eq_graph_get_hpf(r.graph) : eq_graph_get_lpf(r.graph);
}

void show_filter_type(output_record& r, int t, uint16_t value)
{
    const filter_texts ft = filter_text(value);
    option_box_set_option(tab(r, t), 1, ft.family.c_str());
    option_box_set_option(tab(r, t), 2, ft.slope.c_str());
    if (eq_curve* c = pass_curve(r, t))
        eq_curve_set_shape(*c, value);
}

void show_tab_line(output_record& r, int t, int line, param_id id)
{
    const param_values v = values_of(r);
    option_box_set_option(tab(r, t), line, param_text(v, id).c_str());
    option_box_set_bar(tab(r, t), line, param_slider_percent(v, id));
}

// Curves take values only through param_value, limited to their kind's
// range: a Q of 0 from the mixer never divides by zero.
void show_pass_freq(output_record& r, int t, param_id id)
{
    show_tab_line(r, t, 0, id);
    if (eq_curve* c = pass_curve(r, t))
        eq_curve_set_freq(*c, param_value(values_of(r), id));
}

void show_band(output_record& r, int code, param_id id)
{
    const int k = (code - C_BAND_FIRST) / 4, what = (code - C_BAND_FIRST) % 4;
    if (k < 0 || k >= TAB_BANDS || what > 2)
        return;
    show_tab_line(r, OUT_TAB_BAND1 + k, what, id);
    eq_curve* c = eq_graph_get_band(r.graph, k);
    if (!c)
        return;
    const double v = param_value(values_of(r), id);
    if (what == 0)
        eq_curve_set_freq(*c, v);
    else if (what == 1)
        eq_curve_set_gain(*c, v);
    else
        eq_curve_set_q(*c, v);
}

void show_headphone(output_record& r)
{
    const std::string level = param_text(values_of(r), ID_HEADPHONE_VOLUME);
    text_btn_set_text(r.headphone, tr_format("耳机音量: %s", level.c_str()).c_str());
}

void show_code(output_record& r, int code, param_id id, uint16_t value)
{
    const param_values v = values_of(r);
    switch (code) {
    case C_FADER: strip_set_fader(r.strip, static_cast<float>(param_value(v, id))); return;
    case C_PHASE:
        value_box_set_icon(r.phase, value == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png");
        return;
    case C_ON: strip_set_mute(r.strip, value == 0); return;
    case C_FBC: show_box(r, r.fbc, id); return;
    case C_DELAY: show_box(r, r.delay, id); return;
    case C_SOLO: strip_set_solo(r.strip, solo_active(value)); return;
    case C_EQ_ON: r.bypass->setChecked(value == 0); return;
    case C_HPF_TYPE: show_filter_type(r, OUT_TAB_HPF, value); return;
    case C_LPF_TYPE: show_filter_type(r, OUT_TAB_LPF, value); return;
    case C_HPF_FREQ: show_pass_freq(r, OUT_TAB_HPF, id); return;
    case C_LPF_FREQ: show_pass_freq(r, OUT_TAB_LPF, id); return;
    default: break;
    }
    if (code >= C_BAND_FIRST && code <= C_BAND_LAST)
        show_band(r, code, id);
}

// ---- the edit model's targets ----

edit_target tab_target(output_record& r, int t)
{
    option_box* b = tab(r, t);
    const int mode = option_box_get_selected(b);
    edit_target e;
    e.anchor = b;
    if (mode >= 0)
        e.area = screen_rect(b, b->option_rect(mode));
    if (t == OUT_TAB_HPF || t == OUT_TAB_LPF) {
        const bool hp = t == OUT_TAB_HPF;
        e.id = id_of(r, mode == 0 ? (hp ? C_HPF_FREQ : C_LPF_FREQ) : (hp ? C_HPF_TYPE : C_LPF_TYPE));
        e.alt = mode == 2 ? STEP_FILTER_SLOPE : STEP_FILTER_FAMILY;
        e.typed = mode == 0;
        return e;
    }
    if (mode < 0)
        return e;
    e.id = id_of(r, C_BAND_FIRST + 4 * (t - OUT_TAB_BAND1) + mode);
    e.typed = true;
    return e;
}

edit_target target_of(output_record& r, QAbstractButton* m)
{
    for (int t = 0; t < OUT_TAB_COUNT; ++t)
        if (m == tab(r, t))
            return tab_target(r, t);
    edit_target e;
    e.anchor = m;
    e.typed = true;
    if (m == r.delay) {
        e.id = id_of(r, C_DELAY);
        e.area = screen_rect(r.delay, r.delay->value_rect());
    } else if (m == r.fbc) {
        e.id = id_of(r, C_FBC);
        e.area = screen_rect(r.fbc, r.fbc->value_rect());
    } else if (m == r.phase) {
        e.id = id_of(r, C_PHASE);
        e.typed = false;
    }
    return e;
}

// ---- meters ----

bool meters_live(const output_record& r) { return r.core->shell.link_alive && r.core->store.read_finished; }

bool two_meters(const output_record& r) { return chan_first_of_pair(CHAN_OUTPUT, r.channel); }

void request_meters(output_record& r)
{
    if (meters_live(r))
        param_request(r.core->store, static_cast<param_id>(meter_id_of(CHAN_OUTPUT, r.channel, nullptr)));
}

int8_t meter_byte(const param_store& st, int channel)
{
    int byte = 0;
    const int id = meter_id_of(CHAN_OUTPUT, channel, &byte);
    if (id < 0)
        return INT8_MIN;
    const uint16_t w = param_get(st, static_cast<param_id>(id));
    return static_cast<int8_t>(byte ? w >> 8 : w & 0xFF);
}

void show_meters(output_record& r)
{
    if (!meters_live(r))
        return;
    const param_store& st = r.core->store;
    auto show = [&](int index, int channel) {
        strip_set_meter(r.strip, index,
                        meter_fall(strip_get_meter(r.strip, index),
                                   meter_segments(static_cast<uint8_t>(meter_byte(st, channel)))));
    };
    show(0, r.channel);
    if (two_meters(r))
        show(1, r.channel + 1);
}

void start_meter_timers(output_record& r)
{
    if (r.meter_request_timer == TIMER_NONE)
        r.meter_request_timer = timer_start_repeating(r.core->timers, METER_REQUEST_MS, [&r] { request_meters(r); });
    if (r.meter_display_timer == TIMER_NONE)
        r.meter_display_timer = timer_start_repeating(r.core->timers, METER_DISPLAY_MS, [&r] { show_meters(r); });
}

void stop_meter_timers(output_record& r)
{
    timer_stop(r.core->timers, r.meter_request_timer);
    timer_stop(r.core->timers, r.meter_display_timer);
    r.meter_request_timer = r.meter_display_timer = TIMER_NONE;
}

// ---- user actions ----

void act_reset(output_record& r)
{
    for (int code = C_EQ_ON; code <= C_LAST; ++code) {
        const param_id id = id_of(r, code);
        param_set(r.core->store, id, default_of(id));
    }
}

void act_bypass(output_record& r)
{
    const param_id id = id_of(r, C_EQ_ON);
    param_set(r.core->store, id, param_get(r.core->store, id) == 0 ? 1 : 0);
}

// A sub-page over the page; a sub-page that is not built yet says so.
void act_sub_page(output_record& r, page_id id)
{
    if (!sub_holder_open(r.holder, id, r.chan_type, r.channel))
        page_missing_notice();
    r.edit->deselect();
}

void act_back(output_record& r)
{
    page_go_back(r.ret.source == RETURN_BRIEF ? r.ret : return_target{});
}

void act_badge(output_record& r)
{
    const int slot = chan_slot_of(CHAN_OUTPUT, r.channel);
    strip_label* badge = r.strip->badge;
    edit_text(
        [&r, slot](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            strip_set_badge(r.strip, text.empty() ? chan_default_name(CHAN_OUTPUT, r.channel).c_str() : text.c_str());
            link_set_channel_name_announce(r.core->engine, slot, text);
        },
        ui_screen_area(badge), badge, static_cast<uint16_t>(slot), EDIT_ALLOW_EMPTY | EDIT_COMMIT_ON_CLICK_OUTSIDE,
        nullptr, badge->text().toStdString());
}

void on_strip_action(channel_strip* s, int action, void* user)
{
    output_record& r = *static_cast<output_record*>(user);
    param_store& st = r.core->store;
    switch (action) {
    case STRIP_ACT_MUTE: param_set(st, id_of(r, C_ON), strip_get_mute(s) ? 0 : 1); break;
    case STRIP_ACT_SOLO: chan_toggle_solo(st, CHAN_OUTPUT, r.channel); break;
    case STRIP_ACT_BADGE: act_badge(r); break;
    case STRIP_ACT_FADER: {
        const param_id id = id_of(r, C_FADER);
        const uint16_t flags = param_get(st, id) & LEVEL_FLAGS;
        param_set(st, id, static_cast<uint16_t>(value_encode(FADER_KIND, strip_get_fader(s)) | flags));
        break;
    }
    case STRIP_ACT_ENTER:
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
    if (code != EQ_EVENT_CHANGED)
        return;
    param_store& st = r.core->store;
    int t = -1;
    if (c == eq_graph_get_hpf(r.graph)) {
        param_set(st, id_of(r, C_HPF_FREQ), value_encode(FREQ_KIND_HPF, c->freq));
        t = OUT_TAB_HPF;
    } else if (c == eq_graph_get_lpf(r.graph)) {
        param_set(st, id_of(r, C_LPF_FREQ), value_encode(FREQ_KIND_LPF, c->freq));
        t = OUT_TAB_LPF;
    } else {
        for (int k = 0; k < eq_graph_band_count(r.graph) && k < TAB_BANDS; ++k)
            if (eq_graph_get_band(r.graph, k) == c) {
                param_set(st, id_of(r, C_BAND_FIRST + 4 * k), value_encode(FREQ_KIND_EQ, c->freq));
                param_set(st, id_of(r, C_BAND_FIRST + 4 * k + 1), value_encode(GAIN_KIND_EQ, c->gain));
                t = OUT_TAB_BAND1 + k;
            }
    }
    if (t < 0 || r.edit->checked() == tab(r, t))
        return;
    option_box_set_selected(tab(r, t), 0);
    r.edit->click(tab(r, t));
    r.tab_scroll->ensureWidgetVisible(tab(r, t), 0, 0);
}

// ---- the scrolling tab row ----

void update_arrows(output_record& r)
{
    const QScrollBar* bar = r.tab_scroll->horizontalScrollBar();
    r.arrow_left->setVisible(bar->value() > bar->minimum());
    r.arrow_right->setVisible(bar->value() < bar->maximum());
}

image_btn* new_arrow(QWidget* parent, const char* image)
{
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

text_btn* new_button(QWidget* parent, const char* text, bool checkable)
{
    text_btn* b = text_btn_create(parent);
    text_btn_set_text(b, lang_lookup(text));
    b->setCheckable(checkable);
    return b;
}

value_box* new_box(QWidget* parent, const char* value)
{
    value_box* b = value_box_create(parent);
    b->setFixedHeight(BOX_H);
    value_box_set_value(b, value);
    return b;
}

QWidget* build_header(output_record& r, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(HEADER_H);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(PAGE_GAP);
    r.back = new image_btn("res/common/img_back.png", BACK_PRESSED, row);
    // Shows the headphone level and opens the popup that changes it.
    r.headphone = new_button(row, "", false);
    r.headphone->setFixedSize(HEADPHONE_BTN_W, HEADER_H);
    r.reset = new_button(row, "复位", false);
    r.reset->set_active_colours(RESET_PRESSED, RESET_PRESSED);
    r.bypass = new_button(row, "直通", true);
    for (text_btn* b : {r.reset, r.bypass})
        b->setFixedSize(120, HEADER_H);
    h->addWidget(r.back);
    h->addStretch(1);
    h->addWidget(r.headphone);
    h->addWidget(r.reset);
    h->addWidget(r.bypass);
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
    r.tab_scroll->setWidgetResizable(false);
    r.tab_scroll->setFixedHeight(TAB_H);
    r.tab_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* strip = new QWidget;
    auto* tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(ROW_GAP);
    const char* titles[OUT_TAB_COUNT] = {"高通", "低通", "1", "2", "3", "4", "5", "6", "7"};
    for (int t = 0; t < OUT_TAB_COUNT; ++t) {
        option_box* b = option_box_create(strip);
        option_box_set_title(b, lang_lookup(titles[t]));
        for (int line = 0; line < 3; ++line)
            option_box_set_option(b, line, "");
        b->setFixedSize(TAB_W, TAB_H);
        r.tabs[static_cast<size_t>(t)] = b;
        tabs->addWidget(b);
    }
    option_box_set_anchor(tab(r, OUT_TAB_LPF), 0, true);
    strip->adjustSize();
    r.tab_scroll->setWidget(strip);
    h->addWidget(r.arrow_left);
    h->addWidget(r.tab_scroll, 1);
    h->addWidget(r.arrow_right);
    QObject::connect(r.tab_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, row, [&r] { update_arrows(r); });
    QObject::connect(r.tab_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, row, [&r] { update_arrows(r); });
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
    r.delay = new_box(area, "0.0mS");
    r.phase = new_box(area, "");
    r.fbc = new_box(area, lang_lookup("关"));
    r.rename = new_button(area, "重命名/图标", false);
    r.compressor = new_button(area, "限幅", false);
    r.sends = new_button(area, "输入", false);
    r.aux_link = new_button(area, "辅助输出群组", false);
    for (QWidget* w : {static_cast<QWidget*>(r.delay), static_cast<QWidget*>(r.phase), static_cast<QWidget*>(r.fbc),
                       static_cast<QWidget*>(r.rename), static_cast<QWidget*>(r.compressor),
                       static_cast<QWidget*>(r.sends), static_cast<QWidget*>(r.aux_link)}) {
        w->setFixedHeight(BOX_H);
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
        r.bypass->setChecked(param_get(r.core->store, id_of(r, C_EQ_ON)) == 0);
    });
    QObject::connect(r.rename, &QAbstractButton::clicked, ctx, [&r] {
        if (page_rename_dialog_hook())
            page_rename_dialog_hook()(r.chan_type, r.channel);
    });
    QObject::connect(r.compressor, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_OUTCOMP); });
    QObject::connect(r.sends, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_CHINFO); });
    QObject::connect(r.aux_link, &QAbstractButton::clicked, ctx, [&r] { act_sub_page(r, PAGE_OUTLINK); });
}

void output_create(page_object* page, page_id)
{
    auto owned = std::make_unique<output_record>();
    output_record& r = *owned;
    r.page = page;
    r.core = ui_core();
    page->data = std::move(owned);
    g_page = page;
    if (!r.core)
        return;

    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, qcolor565(PAGE_BG));
    page->setPalette(pal);

    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 1, 3, 1);
    h->setSpacing(PAGE_GAP);

    auto* editing = new QWidget(page);
    auto* v = new QVBoxLayout(editing);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(ROW_GAP);
    v->addWidget(build_header(r, editing));
    r.graph = eq_graph_create(editing, r.core->timers);
    r.graph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    eq_graph_set_color(r.graph, PALETTE_RED);
    for (double f : {50.0, 117.68, 276.96, 651.84, 1534.13, 3610.64, 8497.81})
        eq_graph_add_band(r.graph, f, 0, 1);
    eq_graph_add_hpf(r.graph, 23, 8);
    eq_graph_add_lpf(r.graph, 16000, 9);
    eq_graph_set_event_cb(r.graph, on_graph_event, &r);
    v->addWidget(r.graph, 1);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(PAGE_GAP);
    lower->addWidget(build_controls(r, editing), 1);
    r.pad = new step_pad(editing, r.core->timers);
    lower->addWidget(r.pad);
    v->addLayout(lower);
    h->addWidget(editing, 1);

    r.strip = strip_create(page);
    r.strip->set_background(STRIP_BG);
    r.strip->set_text_color(0xFFFF);
    r.strip->set_knob_image("res/assets/slider/normal/img_slider_blue.png");
    r.strip->badge->set_box(BADGE_AUX, 255, 0, 0, 4, 0);
    r.strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    strip_hide_phantom(r.strip);
    strip_hide_pan(r.strip);
    r.strip->btn_enter->hide();
    strip_set_meter_range(r.strip, -1, 0, METER_MAX);
    strip_set_event_cb(r.strip, on_strip_action, &r);
    h->addWidget(r.strip);
    auto size_strip = [&r] {
        r.strip->setFixedWidth(std::min(STRIP_MAX_W, r.page->width() * STRIP_PERCENT / 100));
    };
    size_strip();
    new resize_watch(page, size_strip);

    r.edit = new channel_edit(page, r.core->store, r.pad);
    std::vector<QAbstractButton*> members(r.tabs.begin(), r.tabs.end());
    members.push_back(r.delay);
    members.push_back(r.phase);
    members.push_back(r.fbc);
    r.edit->set_members(members);
    r.edit->target_of = [&r](QAbstractButton* m) { return target_of(r, m); };

    // The holder floats over the page: compressor, aux volume link, send overview.
    r.holder = sub_holder_create(page, {PAGE_OUTCOMP, PAGE_OUTLINK, PAGE_CHINFO});
    connect_actions(r);
}

// ---- descriptor slots ----

void set_texts(output_record& r)
{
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
    strip_set_meter_mode(s, two_meters(r) ? 1 : 0);
    strip_set_meter_range(s, -1, 0, METER_MAX);
}

void output_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<output_record>();
    if (!r || !r->core || !chan_valid(CHAN_OUTPUT, channel))
        return;
    r->ret = page_return_target();
    r->channel = channel;
    set_look(*r);
    set_texts(*r);
    param_store& st = r->core->store;
    for (int code = C_FIRST; code <= C_LAST; ++code)
        param_notify(st, id_of(*r, code));
    param_request(st, ID_AUX_VOLUME_LINK);
    show_headphone(*r);
    param_notify(st, static_cast<param_id>(ID_CHAN_ICON + chan_slot_of(CHAN_OUTPUT, channel)));
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
    start_meter_timers(*r);
    r->edit->deselect();
    r->pad->handle->cancel();
    output_scroll_tabs(*r, false, false);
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
    if (id == ID_CHAN_ICON + slot || id == ID_CHAN_COLOUR + slot) {
        show_icon(*r);
        return;
    }
    if (param_type_of(id) == CHAN_OUTPUT && param_chan_of(id) == r->channel)
        show_code(*r, param_code_of(id), id, value);
}

void output_channel_name(page_object* page, uint8_t slot, const char* text)
{
    auto* r = page->data_as<output_record>();
    if (!r || !r->core || slot != chan_slot_of(CHAN_OUTPUT, r->channel))
        return;
    strip_set_badge(r->strip, text && *text ? text : chan_default_name(CHAN_OUTPUT, r->channel).c_str());
}

const bool registered = page_register(output_page_desc());

}  // namespace

output_record::~output_record()
{
    if (core)
        stop_meter_timers(*this);
}

void output_scroll_tabs(output_record& r, bool to_end, bool animated)
{
    QScrollBar* bar = r.tab_scroll->horizontalScrollBar();
    const int target = to_end ? bar->maximum() : bar->minimum();
    if (!animated) {
        bar->setValue(target);
        update_arrows(r);
        return;
    }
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
    d.key = [](page_object*, uint16_t) {};
    d.encoder = output_encoder;
    d.param_changed = output_param_changed;
    d.channel_name = output_channel_name;
    d.holder_count = page_own_holder_count;
    d.holder = [](page_object* p, int index) { return index <= 0 ? page_own_holder(p, 0) : nullptr; };
    return d;
}

output_record* output_page_record() { return g_page ? g_page->data_as<output_record>() : nullptr; }
