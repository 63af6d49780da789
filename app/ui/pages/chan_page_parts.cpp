/*
 * Builds and drives the parts the channel pages share: the frame that sizes the strip to the page
 * width, the header row, value boxes, and the strip's icon, badge and meters, plus the filter and
 * EQ section. The EQ section maps parameter codes onto tabs and curves in both directions.
 * eq_section_show takes a stored code and updates one tab line and one curve. Graph drags and the
 * wheel write curve values back to the store and select the matching tab through channel_edit.
 * eq_section_create must run before eq_section_tab_row, because the tab count comes from the
 * graph's band count, and the tabs vector then bounds every band index used.
 */
#include "app/ui/pages/chan_page_parts.h"

#include <QEvent>
#include <QPalette>
#include <algorithm>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/curves/chan_colour.h"
#include "app/curves/strip_maths.h"
#include "app/protocol/defaults.h"
#include "app/res/res_paths.h"
#include "app/ui/page_manager.h"
#include "app/ui/step_target.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

constexpr color565 PAGE_BG = 0x2966;
constexpr color565 STRIP_BG = 0x3186;
constexpr color565 BACK_PRESSED = 0x051F;
constexpr color565 RESET_PRESSED = 0xFA08;
constexpr int PAGE_GAP = 8;
constexpr int ROW_GAP = 6;
constexpr int STRIP_MAX_W = 140;
constexpr int STRIP_PERCENT = 12;
constexpr int HEADER_H = 44;
constexpr int HEADER_BTN_W = 120;
constexpr uint8_t ICON_RECOLOR_OPA = 204;
constexpr uint16_t ICON_ZOOM = 256;
// Meters are requested every 50 ms but drawn every 20 ms, so chan_show_meter runs several times
// per new reading and the fall eases between requests.
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_DISPLAY_MS = 20;
// Kinds handed to value_encode when a graph drag turns a curve's frequency or gain back into a
// stored word.
constexpr int FREQ_KIND_HPF = 20, FREQ_KIND_LPF = 21, FREQ_KIND_EQ = 22, GAIN_KIND_EQ = 23;

// Offsets from the high-pass type code.
constexpr int HPF_FREQ = 1, LPF_TYPE = 2, LPF_FREQ = 3;

// Indexed by tab: two pass filters, then bands 1 to 7; eq_section_tab_row clamps the band count to
// EQ_BANDS_MAX, so it never reads past these nine titles.
constexpr const char* TAB_TITLES[EQ_TAB_BAND1 + EQ_BANDS_MAX] = {"高通", "低通", "1", "2", "3", "4", "5", "6", "7"};

// Any tab other than EQ_TAB_HPF yields the low-pass curve, so only the two pass tabs belong here;
// callers check for null in case the graph lacks that curve.
eq_curve* pass_curve(const eq_section& e, int tab)
{
    return tab == EQ_TAB_HPF ? eq_graph_get_hpf(e.graph) : eq_graph_get_lpf(e.graph);
}

// tab must be below tabs.size(), so the tab row has to be built before any display, target or drag
// uses it.
option_box* tab_box(const eq_section& e, int tab) { return e.tabs[static_cast<size_t>(tab)]; }

// A pass filter's type (lines 1 and 2 of its tab) and its curve's shape.
void show_filter_type(eq_section& e, int tab, uint16_t value)
{
    const filter_texts t = filter_text(value);
    option_box_set_option(tab_box(e, tab), 1, t.family.c_str());
    option_box_set_option(tab_box(e, tab), 2, t.slope.c_str());
    if (eq_curve* c = pass_curve(e, tab))
        eq_curve_set_shape(*c, value);
}

// Line `line` of a tab: the value's text and its position.
void show_tab_line(eq_section& e, param_values v, int tab, int line, param_id id)
{
    // Text and bar both come from the catalogue entry of id, so they agree with the same stored
    // value.
    option_box* b = tab_box(e, tab);
    option_box_set_option(b, line, param_text(v, id).c_str());
    option_box_set_bar(b, line, param_slider_percent(v, id));
}

// Values from the link reach the curves only through param_value, limited
// to their kind's range: a Q of 0 from the mixer never divides by zero.
void show_pass_freq(eq_section& e, param_values v, int tab, param_id id)
{
    show_tab_line(e, v, tab, 0, id);
    if (eq_curve* c = pass_curve(e, tab))
        eq_curve_set_freq(*c, param_value(v, id));
}

// A band's frequency, gain or Q; its fourth code (and any band without a
// tab) is not shown.
bool show_band(eq_section& e, param_values v, param_code code, param_id id)
{
    const int offset = code - e.codes.band_first;
    const int k = offset / 4, what = offset % 4;
    // Rejects codes below the bands, bands past the tabs built, and each band's unused fourth
    // code; false tells eq_section_show the code is not an EQ one.
    if (offset < 0 || k >= e.bands() || what > 2)
        return false;
    show_tab_line(e, v, EQ_TAB_BAND1 + k, what, id);
    eq_curve* c = eq_graph_get_band(e.graph, k);
    // A band without a curve still counts as shown, since its tab text was updated.
    if (!c)
        return true;
    // The line index picks the curve property: 0 frequency, 1 gain, 2 Q.
    const double x = param_value(v, id);
    if (what == 0)
        eq_curve_set_freq(*c, x);
    else if (what == 1)
        eq_curve_set_gain(*c, x);
    else
        eq_curve_set_q(*c, x);
    return true;
}

// The tab of a curve of the graph, or −1.
int curve_tab(const eq_section& e, const eq_curve* c)
{
    // A hit test that misses every handle gives null, which maps to −1 so the wheel and drag
    // ignore it.
    if (!c)
        return -1;
    if (c == eq_graph_get_hpf(e.graph))
        return EQ_TAB_HPF;
    if (c == eq_graph_get_lpf(e.graph))
        return EQ_TAB_LPF;
    // Bounded by both the graph's bands and the tabs built, so a band with no tab never yields a
    // tab index.
    for (int k = 0; k < eq_graph_band_count(e.graph) && k < e.bands(); ++k)
        if (eq_graph_get_band(e.graph, k) == c)
            return EQ_TAB_BAND1 + k;
    return -1;
}

// Writes the dragged curve's values; its tab, or −1.
int graph_write(eq_section& e, param_store& st, const eq_curve* c)
{
    // Only frequencies, and a band's gain, are written; Q and the filter types stay as stored.
    // With hpf_type 10, the high-pass frequency goes to code 11 and the low-pass frequency to 13.
    const int tab = curve_tab(e, c);
    if (tab == EQ_TAB_HPF) {
        param_set(st, e.id_of(e.codes.hpf_type + HPF_FREQ), value_encode(FREQ_KIND_HPF, c->freq));
    } else if (tab == EQ_TAB_LPF) {
        param_set(st, e.id_of(e.codes.hpf_type + LPF_FREQ), value_encode(FREQ_KIND_LPF, c->freq));
    } else if (tab >= EQ_TAB_BAND1) {
        const int k = tab - EQ_TAB_BAND1;
        // Band k's frequency and gain sit at band_first + 4k and + 4k + 1, the layout that
        // show_band reads back.
        param_set(st, e.id_of(e.codes.band_first + 4 * k), value_encode(FREQ_KIND_EQ, c->freq));
        param_set(st, e.id_of(e.codes.band_first + 4 * k + 1), value_encode(GAIN_KIND_EQ, c->gain));
    }
    return tab;
}

}  // namespace

resize_watch::resize_watch(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn))
{
    // The watcher is a QObject child of w, so Qt deletes it with the widget and it needs no other
    // owner.
    w->installEventFilter(this);
}

bool resize_watch::eventFilter(QObject*, QEvent* e)
{
    if (e->type() == QEvent::Resize)
        fn_();
    // Returning false lets the resize still reach the widget itself.
    return false;
}

QRect chan_screen_rect(const QWidget* w, const box_rect& b)
{
    // b is in w's coordinates; only the top-left corner is mapped and the size is kept, so
    // ui_screen() has to be an ancestor of w.
    return QRect(w->mapTo(ui_screen(), QPoint(b.x1, b.y1)), QSize(b.w(), b.h()));
}

text_btn* chan_button(QWidget* parent, const char* text, bool checkable)
{
    text_btn* b = text_btn_create(parent);
    // The text goes through lang_lookup, so callers pass the lookup key, not display text.
    text_btn_set_text(b, lang_lookup(text));
    b->setCheckable(checkable);
    return b;
}

value_box* chan_value_box(QWidget* parent, const char* value)
{
    value_box* b = value_box_create(parent);
    b->setFixedHeight(CHAN_BOX_H);
    value_box_set_value(b, value);
    return b;
}

chan_page_frame chan_page_frame_create(page_object* page)
{
    chan_page_frame f;
    // The Window colour is painted only with autoFillBackground set.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, qcolor565(PAGE_BG));
    page->setPalette(pal);

    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(0, 1, 3, 1);
    h->setSpacing(PAGE_GAP);
    f.editing = new QWidget(page);
    f.column = new QVBoxLayout(f.editing);
    f.column->setContentsMargins(0, 0, 0, 0);
    f.column->setSpacing(ROW_GAP);
    // Stretch 1 gives the editing column all the width the fixed-width strip leaves.
    h->addWidget(f.editing, 1);

    channel_strip* s = strip_create(page);
    f.strip = s;
    s->set_background(STRIP_BG);
    s->set_text_color(0xFFFF);
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    h->addWidget(s);
    // An 800-pixel page gives min(140, 96) = 96 pixels; a 1280-pixel page gives min(140, 153) =
    // 140.
    auto size_strip = [page, s] { s->setFixedWidth(std::min(STRIP_MAX_W, page->width() * STRIP_PERCENT / 100)); };
    size_strip();
    // Re-runs the sizing on every page resize; the watcher belongs to the page, so nothing else
    // keeps it.
    new resize_watch(page, size_strip);
    return f;
}

step_pad* chan_page_add_controls(const chan_page_frame& f, QWidget* controls, timer_list& timers)
{
    // Created without a parent; addLayout on the column adopts it.
    auto* lower = new QHBoxLayout;
    lower->setSpacing(PAGE_GAP);
    lower->addWidget(controls, 1);
    auto* pad = new step_pad(f.editing, timers);
    lower->addWidget(pad);
    f.column->addLayout(lower);
    return pad;
}

QWidget* chan_header_create(QWidget* parent, image_btn** back, text_btn** reset, text_btn** bypass)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(HEADER_H);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(PAGE_GAP);
    *back = new image_btn("res/common/img_back.png", BACK_PRESSED, row);
    *reset = chan_button(row, "复位", false);
    (*reset)->set_active_colours(RESET_PRESSED, RESET_PRESSED);
    *bypass = chan_button(row, "直通", true);
    // Only reset and bypass get the fixed header size; the back image keeps its own.
    for (text_btn* b : {*reset, *bypass})
        b->setFixedSize(HEADER_BTN_W, HEADER_H);
    h->addWidget(*back);
    // The row's items are back at 0, stretch at 1 and reset at 2, which is what CHAN_HEADER_EXTRA
    // relies on; reordering these lines moves where page buttons land.
    h->addStretch(1);
    h->addWidget(*reset);
    h->addWidget(*bypass);
    return row;
}

void chan_show_box(value_box* b, param_values v, param_id id)
{
    value_box_set_value(b, param_text(v, id).c_str());
    value_box_set_bar(b, param_slider_percent(v, id));
}

void chan_show_icon(channel_strip* s, const param_store& st, int slot)
{
    // Icon and colour are per slot: each id base plus the channel's slot.
    const int icon = param_get(st, static_cast<param_id>(ID_CHAN_ICON + slot));
    const int colour = param_get(st, static_cast<param_id>(ID_CHAN_COLOUR + slot));
    // An icon number beyond the resource list falls back to icon 0, so an unknown stored value
    // still shows an image.
    strip_set_icon(s, res_icon_path(icon < res_icon_count() ? icon : 0), ICON_RECOLOR_OPA, chan_colour(colour),
                   ICON_ZOOM);
}

void chan_edit_badge(channel_strip* s, app_core& core, int chan_type, const int& channel)
{
    // The slot sent to the link is computed here, when editing starts.
    const int slot = chan_slot_of(chan_type, channel);
    strip_label* badge = s->badge;
    // The lambda keeps the address of the caller's int, so that int must outlive the entry.
    const int* ch = &channel;
    edit_text(
        [s, &core, chan_type, ch, slot](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            // An empty commit shows the default name again, while the empty text itself is what
            // the link is told.
            strip_set_badge(s, text.empty() ? chan_default_name(chan_type, *ch).c_str() : text.c_str());
            link_set_channel_name_announce(core.engine, slot, text);
        },
        ui_screen_area(badge), badge, static_cast<uint16_t>(slot), EDIT_ALLOW_EMPTY | EDIT_COMMIT_ON_CLICK_OUTSIDE,
        nullptr, badge->text().toStdString());
}

void chan_set_defaults(param_store& st, int chan_type, int channel, param_code first, param_code last)
{
    // Inclusive range: first equal to last resets one code; first above last resets none.
    for (param_code code = first; code <= last; ++code) {
        const param_id id = param_id_of(chan_type, channel, code);
        param_set(st, id, default_of(id));
    }
}

// ---- meters ----

bool chan_meters_live(const app_core& core) { return core.shell.link_alive && core.store.read_finished; }

int8_t chan_meter_byte(const param_store& st, int chan_type, int channel)
{
    int byte = 0;
    // meter_id_of gives the word holding the channel's meter and which byte of it.
    const int id = meter_id_of(chan_type, channel, &byte);
    // A channel without a meter reads as INT8_MIN, the lowest level.
    if (id < 0)
        return INT8_MIN;
    const uint16_t w = param_get(st, static_cast<param_id>(id));
    // For the word 0xF20A, byte 0 gives 0x0A and byte 1 gives 0xF2, which reads as −14.
    return static_cast<int8_t>(byte ? w >> 8 : w & 0xFF);
}

void chan_show_meter(channel_strip* s, int index, int8_t byte)
{
    // The byte is reread as unsigned for meter_segments; meter_fall takes the strip's current and
    // new readings.
    strip_set_meter(s, index, meter_fall(strip_get_meter(s, index), meter_segments(static_cast<uint8_t>(byte))));
}

void chan_meter_timers_start(timer_list& timers, timer_id& request, timer_id& display,
                             std::function<void()> on_request, std::function<void()> on_display)
{
    // Each handle is checked on its own, so after only one of them was started, only the missing
    // timer is created.
    if (request == TIMER_NONE)
        request = timer_start_repeating(timers, METER_REQUEST_MS, std::move(on_request));
    if (display == TIMER_NONE)
        display = timer_start_repeating(timers, METER_DISPLAY_MS, std::move(on_display));
}

void chan_meter_timers_stop(timer_list& timers, timer_id& request, timer_id& display)
{
    timer_stop(timers, request);
    timer_stop(timers, display);
    // Resetting both handles lets the next start create fresh timers.
    request = display = TIMER_NONE;
}

// ---- filters and EQ ----

void eq_section_create(eq_section& e, QWidget* parent, timer_list& timers, std::initializer_list<double> band_freqs)
{
    e.graph = eq_graph_create(parent, timers);
    e.graph->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    eq_graph_set_color(e.graph, PALETTE_RED);
    // Start frequencies beyond EQ_BANDS_MAX are dropped, which keeps the bands within the tab
    // titles.
    for (double f : band_freqs)
        if (eq_graph_band_count(e.graph) < EQ_BANDS_MAX)
            eq_graph_add_band(e.graph, f, 0, 1);
    eq_graph_add_hpf(e.graph, 23, 8);
    eq_graph_add_lpf(e.graph, 16000, 9);
}

QHBoxLayout* eq_section_tab_row(eq_section& e, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ROW_GAP);
    // The row is rebuilt from scratch so each box's position in tabs equals its eq_tab value.
    e.tabs.clear();
    const int count = EQ_TAB_BAND1 + std::min(eq_graph_band_count(e.graph), EQ_BANDS_MAX);
    for (int i = 0; i < count; ++i) {
        option_box* b = option_box_create(parent);
        option_box_set_title(b, lang_lookup(TAB_TITLES[i]));
        // All three lines exist from the start, empty until eq_section_show fills them.
        for (int line = 0; line < 3; ++line)
            option_box_set_option(b, line, "");
        b->setFixedHeight(EQ_TAB_H);
        e.tabs.push_back(b);
        row->addWidget(b);
    }
    // The low-pass frequency's bar grows from the right: it cuts from the top.
    option_box_set_anchor(tab_box(e, EQ_TAB_LPF), 0, true);
    return row;
}

bool eq_section_show(eq_section& e, param_values v, param_code code, param_id id, uint16_t value)
{
    const param_code hpf = e.codes.hpf_type;
    // Pass codes are matched first, as offsets from hpf_type; anything else is tried as a band,
    // and show_band's false is the only false returned.
    if (code == hpf)
        show_filter_type(e, EQ_TAB_HPF, value);
    else if (code == hpf + LPF_TYPE)
        show_filter_type(e, EQ_TAB_LPF, value);
    else if (code == hpf + HPF_FREQ)
        show_pass_freq(e, v, EQ_TAB_HPF, id);
    else if (code == hpf + LPF_FREQ)
        show_pass_freq(e, v, EQ_TAB_LPF, id);
    else
        return show_band(e, v, code, id);
    return true;
}

int eq_section_tab_of(const eq_section& e, const QAbstractButton* m)
{
    // A member's position in tabs is its tab index.
    for (size_t i = 0; i < e.tabs.size(); ++i)
        if (m == e.tabs[i])
            return static_cast<int>(i);
    return -1;
}

edit_target eq_section_target(const eq_section& e, int tab)
{
    option_box* b = tab_box(e, tab);
    // mode is the selected line, −1 when none is selected.
    const int mode = option_box_get_selected(b);
    edit_target t;
    t.anchor = b;
    if (mode >= 0)
        t.area = chan_screen_rect(b, b->option_rect(mode));
    if (tab == EQ_TAB_HPF || tab == EQ_TAB_LPF) {
        const param_code type = e.codes.hpf_type + (tab == EQ_TAB_HPF ? 0 : LPF_TYPE);
        // Frequency mode steps the frequency; the two type lines step the
        // family and (with the alt flag) the slope.
        t.id = e.id_of(mode == 0 ? type + HPF_FREQ : type);
        t.alt = mode == 2 ? STEP_FILTER_SLOPE : STEP_FILTER_FAMILY;
        t.typed = mode == 0;
        return t;
    }
    if (mode < 0)
        return t;   // no line chosen: nothing to step
    // The line maps straight onto the band's codes: tab EQ_TAB_BAND1 + 2 in mode 1 gives
    // band_first + 9, band 3's gain.
    t.id = e.id_of(e.codes.band_first + 4 * (tab - EQ_TAB_BAND1) + mode);
    t.typed = true;
    return t;
}

void eq_section_wheel(eq_section& e, channel_edit& edit)
{
    step_target_set(e.graph, [&e, &edit](int step, QPoint at) {
        const int tab = curve_tab(e, e.graph->plot.hit(at.x(), at.y()));
        // False hands the wheel back, as the header describes for clicks away from a handle.
        if (tab < 0)
            return false;
        option_box* b = tab_box(e, tab);
        const int line = tab >= EQ_TAB_BAND1 ? 1 : 0;   // a band's gain, a filter's frequency
        // The line is set before the click, so the selection that follows sees the new line.
        if (option_box_get_selected(b) != line) {
            option_box_set_selected(b, line);
            edit.click(b);   // selected anew in that line
        }
        // step_member clicks b only if it is not checked already, then sends the step to the page
        // as an encoder message.
        edit.step_member(b, step);
        return true;
    });
}

int eq_section_drag(eq_section& e, param_store& st, channel_edit& edit, const eq_curve* c)
{
    // The curve's values are written even when its tab is already selected; only the reselection
    // is skipped.
    const int tab = graph_write(e, st, c);
    if (tab < 0 || edit.checked() == tab_box(e, tab))
        return -1;
    option_box_set_selected(tab_box(e, tab), 0);
    edit.click(tab_box(e, tab));
    return tab;
}
