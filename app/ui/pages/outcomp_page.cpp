/*
 * The output compressor sub-page, built from a dyn_panel holding one compressor column, a step pad
 * and a channel_edit that steps the selected value box. Selecting a channel points the column at
 * it, asks the mixer for codes 64–69 and re-announces the stored values so that
 * outcomp_param_changed fills the column. It then starts a repeating meter timer that draws the
 * output's level on the chart. The timer stops itself once the page is hidden, and the destructor
 * also stops it. Encoder turns reach channel_edit, with the ratio's direction reversed.
 */
#include "app/ui/pages/outcomp_page.h"

#include <QPointer>

#include "app/catalogue/param_layout.h"
#include "app/core/app_core.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/toggle_switch.h"

namespace {

constexpr int C_COMP_FIRST = 64;   // on, ratio, attack, release, threshold
// The upper bound of the select loop, so that loop covers the six codes 64 to 69.
constexpr int C_COMP_GAIN = 69;    // read and announced, shown nowhere

// A QPointer becomes null when the page object is destroyed, so outcomp_page_record then returns
// null instead of a dangling record.
QPointer<page_object> g_page;

void stop_meter(outcomp_record& r)
{
    timer_stop(r.core->timers, r.meter_timer);
    // Clearing the id lets start_meter create a new timer later; a stale id would make it think a
    // timer were still running.
    r.meter_timer = TIMER_NONE;
}

// Every 50 ms while the page is on screen: the output's level on the curve.
void meter_tick(outcomp_record& r)
{
    // The leave handler does not stop this timer, so this check and the destructor are the only
    // places it stops.
    if (!r.page->isVisible()) {
        stop_meter(r);
        return;
    }
    dyn_meter_request(*r.core, CHAN_OUTPUT, r.channel);
    double db = 0;
    // When no level is available the marker is hidden rather than left at an old position.
    if (dyn_meter_level(*r.core, CHAN_OUTPUT, r.channel, &db))
        dyn_chart_set_level(r.comp.chart, db);
    else
        dyn_chart_hide_level(r.comp.chart);
}

void start_meter(outcomp_record& r)
{
    // The guard keeps select and enter from each starting a second timer on the same page.
    if (r.meter_timer == TIMER_NONE)
        r.meter_timer = timer_start_repeating(r.core->timers, DYN_METER_MS, [&r] { meter_tick(r); });
}

void connect_actions(outcomp_record& r)
{
    QObject* ctx = r.page;
    QObject::connect(r.panel.close, &QAbstractButton::clicked, ctx, [&r] {
        dyn_panel_close(r.page);
        r.edit->deselect();
    });
    // The switch already shows the new state: a quiet write.
    QObject::connect(r.comp.on, &QAbstractButton::clicked, ctx, [&r] {
        const bool on = r.comp.on->isChecked();
        // A switch press writes 1 or 0 and greys the chart or restores it to match.
        param_set_quiet(r.core->store, r.comp.id(COMP_ON), on ? 1 : 0);
        dyn_chart_set_active(r.comp.chart, on);
    });
    // A drag on the chart writes the column's values back to the store.
    QObject::connect(r.comp.chart, &dyn_chart::value_changed, ctx,
                     [&r] { comp_column_write_chart(r.comp, r.core->store); });
}

void outcomp_create(page_object* page, page_id)
{
    outcomp_record& r = page_record_attach<outcomp_record>(page, g_page);
    // Without a core nothing is built, and every other handler returns early on a null core, so
    // the widget pointers are never touched.
    if (!r.core)
        return;
    r.panel = dyn_panel_build(page);
    r.comp = comp_column_build(r.panel, r.core->timers, CHAN_OUTPUT, C_COMP_FIRST);
    r.pad = dyn_panel_step_column(r.panel, r.core->timers);
    r.edit = new channel_edit(page, r.core->store, r.pad);
    r.edit->set_members(r.comp.boxes());
    // The lambda holds the record by reference, so it is only valid while the page's record
    // exists.
    r.edit->target_of = [&r](QAbstractButton* m) { return comp_column_target(r.comp, m); };
    connect_actions(r);
}

void outcomp_select(page_object* page, int, int channel)
{
    auto* r = page->data_as<outcomp_record>();
    if (!r || !r->core || !chan_valid(CHAN_OUTPUT, channel))
        return;
    r->channel = channel;
    r->comp.channel = channel;
    // A selection made on another channel must not step this one.
    r->edit->deselect();
    comp_column_texts(r->comp);
    param_store& st = r->core->store;
    // param_request fetches each code from the mixer, and param_notify replays the stored value at
    // once, so the column shows something before the answer arrives.
    for (int code = C_COMP_FIRST; code <= C_COMP_GAIN; ++code) {
        const param_id id = param_id_of(CHAN_OUTPUT, channel, code);
        param_request(st, id);
        param_notify(st, id);
    }
    start_meter(*r);
}

void outcomp_enter(page_object* page)
{
    auto* r = page->data_as<outcomp_record>();
    if (!r || !r->core)
        return;
    r->edit->deselect();
    r->panel.close->raise();
    start_meter(*r);
}

void outcomp_leave(page_object* page)
{
    auto* r = page->data_as<outcomp_record>();
    if (r && r->core)
        r->edit->deselect();
}

void outcomp_encoder(page_object* page, int index, int step)
{
    auto* r = page->data_as<outcomp_record>();
    if (!r || !r->core)
        return;
    // Clockwise lowers the ratio.
    const bool ratio = r->edit->selected_id == r->comp.id(COMP_RATIO);
    // For example, a step of +1 with the ratio box selected reaches channel_edit as -1; every
    // other box gets the step unchanged.
    r->edit->encoder(index, ratio ? -step : step);
}

void outcomp_param_changed(page_object* page, uint16_t id, uint16_t value, bool)
{
    auto* r = page->data_as<outcomp_record>();
    if (r && r->core)
        comp_column_show(r->comp, param_values(r->core->store.values), id, value);
}

// Registers the descriptor during static initialisation; the flag exists only to run that call.
const bool registered = page_register(outcomp_page_desc());

}  // namespace

outcomp_record::~outcomp_record()
{
    // The timers belong to the core, so there is nothing to stop when the record was never
    // attached to one.
    if (core)
        stop_meter(*this);
}

page_desc outcomp_page_desc()
{
    page_desc d;
    d.id = PAGE_OUTCOMP;
    d.name = "outcomp";
    d.create = outcomp_create;
    d.leave = outcomp_leave;
    d.enter = outcomp_enter;
    d.select = outcomp_select;
    d.encoder = outcomp_encoder;
    d.param_changed = outcomp_param_changed;
    return d;
}

outcomp_record* outcomp_page_record() { return g_page ? g_page->data_as<outcomp_record>() : nullptr; }
