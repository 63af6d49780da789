/*
 * Runs the input dynamics page for one input channel: a gate column and a compressor column, a
 * step pad, and a channel_edit that keeps one value box selected at a time. Selecting a channel
 * re-announces the gate codes and compressor codes 25–31, so in_charts_param_changed refills every
 * control. The repeating meter timer ends itself once the page is hidden; select and enter start
 * it again. Dragging the gate chart writes only the threshold; the envelope is redrawn from fixed
 * constants. Every lambda captures the record by reference and so relies on it living as long as
 * the page.
 */
#include "app/ui/pages/in_charts_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/toggle_switch.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"

namespace {

// Input codes of the page.
constexpr int C_GATE_ON = 2, C_GATE_THRESHOLD = 3;
// Compressor parameters are addressed as this base plus a COMP_* offset, as the on switch and the
// ratio check below do.
constexpr int C_COMP_FIRST = 25;   // on, ratio, attack, release, threshold
constexpr int C_COMP_GAIN = 31;    // announced, shown nowhere
constexpr color565 GATE_COLOUR = 0x07E0;

// Becomes null when the page is destroyed, which in_charts_page_record relies on.
QPointer<page_object> g_page;

param_id id_of(const in_charts_record& r, int code) { return param_id_of(CHAN_INPUT, r.channel, code); }

param_values values_of(const in_charts_record& r) { return param_values(r.core->store.values); }

void apply_gate_envelope(in_charts_record& r)
{
    // The envelope is fixed, so it is reapplied from the header constants whenever a drag may have
    // moved it.
    gate_chart_set_attack(r.gate_chart, GATE_SHOWN_ATTACK);
    gate_chart_set_hold(r.gate_chart, GATE_SHOWN_HOLD);
    gate_chart_set_release(r.gate_chart, GATE_SHOWN_RELEASE);
}

// ---- the level marker ----

void stop_meter(in_charts_record& r)
{
    timer_stop(r.core->timers, r.meter_timer);
    // Resetting the id lets start_meter begin a fresh timer later.
    r.meter_timer = TIMER_NONE;
}

// Every 50 ms while the page is on screen: ask for the channel's meter word
// and move both markers to the level last read. Off screen the timer ends.
void meter_tick(in_charts_record& r)
{
    if (!r.page->isVisible()) {
        stop_meter(r);
        return;
    }
    dyn_meter_request(*r.core, CHAN_INPUT, r.channel);
    double db = 0;
    // Both charts show the same channel level; when no level can be read, the marker is hidden
    // rather than left at a stale position.
    for (dyn_chart* c : {r.gate_chart, r.comp.chart}) {
        if (dyn_meter_level(*r.core, CHAN_INPUT, r.channel, &db))
            dyn_chart_set_level(c, db);
        else
            dyn_chart_hide_level(c);
    }
}

void start_meter(in_charts_record& r)
{
    // The guard keeps a single repeating timer when select and enter both call this.
    if (r.meter_timer == TIMER_NONE)
        r.meter_timer = timer_start_repeating(r.core->timers, DYN_METER_MS, [&r] { meter_tick(r); });
}

// ---- user actions ----

void toggle_code(in_charts_record& r, int code)
{
    const param_id id = id_of(r, code);
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    param_set(r.core->store, id, param_get(r.core->store, id) == 0 ? 1 : 0);
}

void close_page(in_charts_record& r)
{
    // Deselecting leaves no box for the encoder or the pad to step once the page is closed.
    dyn_panel_close(r.page);
    r.edit->deselect();
}

edit_target target_of(in_charts_record& r, QAbstractButton* m)
{
    // The gate threshold is the gate column's only box; every other member is resolved by the
    // compressor column.
    if (m == r.gate_threshold)
        return dyn_box_target(r.gate_threshold, id_of(r, C_GATE_THRESHOLD));
    return comp_column_target(r.comp, m);
}

// ---- creation ----

void build_gate_column(in_charts_record& r)
{
    QWidget* parent = r.panel.panel;
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    col->addLayout(dyn_title_row(parent, &r.gate_title, &r.gate_on, GATE_COLOUR));
    // The gate chart is created with no points and the gate level grid as its scale.
    r.gate_chart = gate_chart_create(parent, r.core->timers, nullptr, 0, gate_level_grid().data(),
                                     static_cast<int>(gate_level_grid().size()));
    dyn_chart_set_color(r.gate_chart, GATE_COLOUR);
    r.gate_chart->setMinimumSize(200, 200);
    r.gate_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Applied at creation so the envelope is drawn before any drag.
    apply_gate_envelope(r);
    col->addWidget(r.gate_chart, 1);
    r.gate_threshold = dyn_box(parent, "0dB");
    col->addWidget(r.gate_threshold);
    r.panel.row->addLayout(col, 1);
}

void connect_actions(in_charts_record& r)
{
    QObject* ctx = r.page;
    QObject::connect(r.panel.close, &QAbstractButton::clicked, ctx, [&r] { close_page(r); });
    QObject::connect(r.gate_on, &QAbstractButton::clicked, ctx, [&r] { toggle_code(r, C_GATE_ON); });
    QObject::connect(r.comp.on, &QAbstractButton::clicked, ctx, [&r] { toggle_code(r, C_COMP_FIRST + COMP_ON); });
    QObject::connect(r.gate_chart, &dyn_chart::value_changed, ctx, [&r] {
        // Only the threshold is the mixer's: the envelope is a fixed picture.
        apply_gate_envelope(r);
        // The chart's threshold is encoded with the gate threshold kind before it is stored.
        param_set(r.core->store, id_of(r, C_GATE_THRESHOLD),
                  value_encode(KIND_GATE_THRESHOLD, gate_chart_get_threshold(r.gate_chart)));
    });
    QObject::connect(r.comp.chart, &dyn_chart::value_changed, ctx,
                     [&r] { comp_column_write_chart(r.comp, r.core->store); });
}

void in_charts_create(page_object* page, page_id)
{
    // Without a core the page stays empty, and every slot below checks r.core before touching the
    // record.
    in_charts_record& r = page_record_attach<in_charts_record>(page, g_page);
    if (!r.core)
        return;
    r.panel = dyn_panel_build(page);
    build_gate_column(r);
    dyn_panel_separator(r.panel);
    r.comp = comp_column_build(r.panel, r.core->timers, CHAN_INPUT, C_COMP_FIRST);
    r.pad = dyn_panel_step_column(r.panel, r.core->timers);
    r.edit = new channel_edit(page, r.core->store, r.pad);
    // The gate threshold is the first member, followed by the compressor boxes in the order
    // comp_column returns them.
    std::vector<QAbstractButton*> members{r.gate_threshold};
    for (QAbstractButton* b : r.comp.boxes())
        members.push_back(b);
    r.edit->set_members(members);
    r.edit->target_of = [&r](QAbstractButton* m) { return target_of(r, m); };
    connect_actions(r);
}

// ---- descriptor slots ----

void in_charts_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<in_charts_record>();
    // An invalid channel leaves the page showing the previous one.
    if (!r || !r->core || !chan_valid(CHAN_INPUT, channel))
        return;
    r->channel = channel;
    // The compressor column keeps its own channel copy, so both must be updated together.
    r->comp.channel = channel;
    // A selection made on another channel must not step this one.
    r->edit->deselect();
    r->gate_title->setText(QString::fromUtf8(lang_lookup("噪声门")));
    value_box_set_title(r->gate_threshold, lang_lookup("阈值"));
    comp_column_texts(r->comp);
    param_store& st = r->core->store;
    // Notifying each code routes its current value through in_charts_param_changed, which refills
    // the controls for the new channel.
    for (int code : {C_GATE_ON, C_GATE_THRESHOLD})
        param_notify(st, id_of(*r, code));
    // The loop includes C_COMP_GAIN, which reaches comp_column_show like the other codes.
    for (int code = C_COMP_FIRST; code <= C_COMP_GAIN; ++code)
        param_notify(st, id_of(*r, code));
    start_meter(*r);
}

void in_charts_enter(page_object* page)
{
    auto* r = page->data_as<in_charts_record>();
    if (!r || !r->core)
        return;
    r->edit->deselect();
    // Raising the close button keeps it above the charts.
    r->panel.close->raise();
    // The timer may have ended itself while the page was hidden.
    start_meter(*r);
}

void in_charts_leave(page_object* page)
{
    auto* r = page->data_as<in_charts_record>();
    if (r && r->core)
        r->edit->deselect();
}

void in_charts_encoder(page_object* page, int index, int step)
{
    auto* r = page->data_as<in_charts_record>();
    if (!r || !r->core)
        return;
    // Clockwise lowers the ratio: one detent of its table towards 1:1.
    const bool ratio = r->edit->selected_id == id_of(*r, C_COMP_FIRST + COMP_RATIO);
    // Only a selected ratio box has its step negated: a +1 detent is passed on as -1.
    r->edit->encoder(index, ratio ? -step : step);
}

void in_charts_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<in_charts_record>();
    // Only codes of the input channel currently shown are handled.
    if (!r || !r->core || param_type_of(id) != CHAN_INPUT || param_chan_of(id) != r->channel)
        return;
    const param_values v = values_of(*r);
    switch (param_code_of(id)) {
    case C_GATE_ON:
        r->gate_on->setChecked(value != 0);
        dyn_chart_set_active(r->gate_chart, value != 0);
        return;
    case C_GATE_THRESHOLD:
        dyn_show_box(r->gate_threshold, v, id);
        gate_chart_set_threshold(r->gate_chart, param_value(v, id));
        return;
    // Every other code of this channel, including codes 25–31, is passed to the compressor column.
    default: comp_column_show(r->comp, v, id, value); return;
    }
}

// Registration runs during static initialisation, before any page is created.
const bool registered = page_register(in_charts_page_desc());

}  // namespace

in_charts_record::~in_charts_record()
{
    // Without a core there is no timer service, and no meter timer was ever started.
    if (core)
        stop_meter(*this);
}

page_desc in_charts_page_desc()
{
    page_desc d;
    d.id = PAGE_IN_CHARTS;
    d.name = "in_charts";
    d.create = in_charts_create;
    d.leave = in_charts_leave;
    d.enter = in_charts_enter;
    d.select = in_charts_select;
    d.encoder = in_charts_encoder;
    d.param_changed = in_charts_param_changed;
    return d;
}

in_charts_record* in_charts_page_record() { return g_page ? g_page->data_as<in_charts_record>() : nullptr; }
