/*
 * Builds the channel-info sends page: a dyn_panel with one info cell for each input or effect
 * entry of every layer, nine per row, and a back image in the last column of row 3. send_select
 * sets the destination, an output or an effect, and each card's stereo layout and names.
 * send_refresh_levels then shows each source's send level to that destination and its pre-fader
 * mark. A repeating meter timer runs while the page is visible and a destination is set; it polls
 * meters and redraws levels when send_param_changed has marked them dirty. Clicking a card opens
 * that source's channel page with a return target that comes back here through the overview hook.
 */
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/send_page.h"

#include <QGridLayout>
#include <QPointer>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/core/app_core.h"
#include "app/protocol/layers.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/pages/dyn_panel.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/info_cell.h"

namespace {

constexpr int PANEL_PERCENT = 90;
constexpr int COLUMNS = 9;
constexpr int BACK_ROW = 3;
constexpr color565 BACK_PRESSED = 0x051F;
constexpr color565 INPUT_BG = 0x8430;
constexpr color565 FX_BG = 0xF567;
// For example, the word 0x8123 shows the pre-fader mark and 0x0123 does not.
constexpr uint16_t PRE_FADER = 0x8000;   // bit 15 of a send word
// A send to destination i uses base + i; for example, an input's send to output 2 is column 11.
constexpr int C_IN_FADER = 8, C_IN_SEND_OUT = 9, C_IN_SEND_FX = 21;
constexpr int C_FX_FADER = 106, C_FX_SEND_OUT = 108;
constexpr int KIND_FADER = 15, KIND_SEND = 16;

QPointer<page_object> g_page;

void stop_timer(send_record& r)
{
    timer_stop(r.core->timers, r.timer);
    r.timer = TIMER_NONE;
}

// Sets one level of a card from a send word; returns the word.
uint16_t show_send(send_record& r, info_cell* c, int second, param_id id)
{
    const param_store& st = r.core->store;
    // The level comes from the decoded value, and the raw word is returned so the caller can test
    // PRE_FADER.
    info_cell_set_level(c, second, param_value(param_values(st.values), id));
    return param_get(st, id);
}

std::string card_title(int type, int channel)
{
    if (type == CHAN_FX)
        return "EFX" + std::to_string(chan_display_number(CHAN_FX, channel));
    // Input channel 24 shows its default name instead of a "CH" title.
    if (channel == 24)
        return chan_default_name(CHAN_INPUT, 24);
    return "CH" + chan_short_name(CHAN_INPUT, channel);
}

void meter_tick(send_record& r)
{
    // The timer stops itself once the page is hidden; send_enter starts it again.
    if (!r.page->isVisible()) {
        stop_timer(r);
        return;
    }
    param_store& st = r.core->store;
    for (const send_card& k : r.cards) {
        if (k.cell->isHidden())
            continue;
        for (int second = 0; second <= (k.stereo ? 1 : 0); ++second) {
            int byte = 0;
            const int id = meter_id_of(k.chan_type, k.channel + second, &byte);
            if (id < 0)
                continue;
            param_request(st, static_cast<param_id>(id));
            const uint16_t word = param_get(st, static_cast<param_id>(id));
            // meter_id_of says which byte of the word belongs to this channel. With byte 1, the
            // word 0x3A10 gives 0x3A; with byte 0 it gives 0x10.
            info_cell_set_meter(k.cell, second, static_cast<uint8_t>(byte ? word >> 8 : word & 0xFF));
        }
    }
    // Parameter changes only set the flag, so a burst of changes costs one refresh per tick.
    if (r.levels_dirty) {
        r.levels_dirty = false;
        send_refresh_levels(r);
    }
}

void start_timer(send_record& r)
{
    // At most one timer exists. The lambda holds r by reference, which is why the record's
    // destructor stops the timer.
    if (r.timer == TIMER_NONE)
        r.timer = timer_start_repeating(r.core->timers, SEND_METER_MS, [&r] { meter_tick(r); });
}

void open_source(const send_record& r, const send_card& k)
{
    // The target is set only around the opening and cleared after it, so only the page opened here
    // records it.
    page_return_target() = {r.dest_type == CHAN_FX ? RETURN_FX_OVERVIEW : RETURN_OUTPUT_OVERVIEW, r.dest_index};
    page_open_strip(k.chan_type, k.channel);
    page_return_target() = {};
}

// Back from a source's page to an output's overview: the output page shows
// it in its holder. Other destinations go to the hook that was there before.
std::function<void(int, int)> g_other_overview;

void open_output_overview(int type, int index)
{
    output_record* o = output_page_record();
    if (type == CHAN_OUTPUT && o && o->core)
        sub_holder_open(o->holder, PAGE_CHINFO, CHAN_OUTPUT, index);
    else if (g_other_overview)
        g_other_overview(type, index);
}

void install_overview_hook()
{
    std::function<void(int, int)>& hook = page_send_overview_hook();
    using fn = void (*)(int, int);
    // When the hook already is open_output_overview, this returns early, so g_other_overview never
    // becomes open_output_overview itself and calls itself.
    if (hook && hook.target<fn>() && *hook.target<fn>() == open_output_overview)
        return;
    g_other_overview = hook;
    hook = open_output_overview;
}

void send_create(page_object* page, page_id)
{
    send_record& r = page_record_attach<send_record>(page, g_page);
    if (!r.core)
        return;
    dyn_panel p = dyn_panel_build(page, PANEL_PERCENT);
    p.close->hide();   // the back image stands in its place
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    p.row->addLayout(grid);
    int n = 0;
    for (int l = 0; l < LAYER_COUNT; ++l) {
        for (const layer_entry& e : layer_of(l).entries) {
            if (e.chan_type != CHAN_INPUT && e.chan_type != CHAN_FX)
                continue;
            // stereo stays false until send_select sets it.
            send_card k{info_cell_create(p.panel), e.chan_type, e.channel, false};
            k.cell->set_background(e.chan_type == CHAN_INPUT ? INPUT_BG : FX_BG);
            grid->addWidget(k.cell, n / COLUMNS, n % COLUMNS);
            // The lambda keeps an index rather than a pointer, because push_back may move the
            // cards; i is the index this card is about to get.
            QObject::connect(k.cell, &QAbstractButton::clicked, page, [&r, i = r.cards.size()] {
                open_source(r, r.cards[i]);
            });
            r.cards.push_back(k);
            ++n;
        }
    }
    r.back = new image_btn("res/common/img_back.png", BACK_PRESSED, p.panel);
    r.back->setFixedSize(48, 48);
    escape_button_set(page, r.back);
    grid->addWidget(r.back, BACK_ROW, COLUMNS - 1, Qt::AlignCenter);
    // Equal stretch on rows 0..BACK_ROW and on every column spreads the cells evenly.
    for (int row = 0; row <= BACK_ROW; ++row)
        grid->setRowStretch(row, 1);
    for (int col = 0; col < COLUMNS; ++col)
        grid->setColumnStretch(col, 1);
    QObject::connect(r.back, &QAbstractButton::clicked, page, [&r] {
        // The meter timer stops before the panel closes.
        stop_timer(r);
        dyn_panel_close(r.page);
    });
    install_overview_hook();
}

void send_select(page_object* page, int type, int index)
{
    auto* r = page->data_as<send_record>();
    // Only outputs and effects with a valid index are accepted as destinations.
    if (!r || !r->core || (type != CHAN_OUTPUT && type != CHAN_FX) || !chan_valid(type, index))
        return;
    r->dest_type = type;
    r->dest_index = index;
    param_store& st = r->core->store;
    for (send_card& k : r->cards) {
        // The first channel of a pair shows two levels and two meters, for itself and channel + 1.
        k.stereo = chan_first_of_pair(k.chan_type, k.channel);
        info_cell_show_second_level(k.cell, k.stereo);
        info_cell_show_second_meter(k.cell, k.stereo);
        info_cell_set_name(k.cell, card_title(k.chan_type, k.channel).c_str());
        info_cell_set_foot(k.cell, chan_display_name(k.chan_type, k.channel).c_str());
    }
    start_timer(*r);
    for (const send_card& k : r->cards)
        param_notify(st, param_id_of(k.chan_type, k.channel, k.chan_type == CHAN_FX ? C_FX_FADER : C_IN_FADER));
    send_refresh_levels(*r);
}

void send_leave(page_object* page)
{
    auto* r = page->data_as<send_record>();
    if (r && r->core)
        stop_timer(*r);
}

void send_enter(page_object* page)
{
    auto* r = page->data_as<send_record>();
    // dest_type stays 0 until send_select, so the timer does not start before a destination
    // exists.
    if (r && r->core && r->dest_type != 0)
        start_timer(*r);
}

void send_param_changed(page_object* page, uint16_t id, uint16_t, bool)
{
    auto* r = page->data_as<send_record>();
    if (!r || !r->core)
        return;
    const int kind = param_kind_of(id);
    // Only fader and send parameters mark levels dirty; the redraw happens at the next meter tick.
    if (kind == KIND_FADER || kind == KIND_SEND)
        r->levels_dirty = true;
}

void send_channel_name(page_object* page, uint8_t slot, const char*)
{
    auto* r = page->data_as<send_record>();
    if (!r || !r->core)
        return;
    // Every card whose channel maps to the slot gets its foot text read again from
    // chan_display_name.
    for (const send_card& k : r->cards)
        if (chan_slot_of(k.chan_type, k.channel) == slot)
            info_cell_set_foot(k.cell, chan_display_name(k.chan_type, k.channel).c_str());
}

const bool registered = page_register(send_page_desc());

}  // namespace

send_record::~send_record()
{
    if (core)
        stop_timer(*this);
}

void send_refresh_levels(send_record& r)
{
    // With an output destination i that is the first of a pair, the second level shows the send to
    // i + 1. For a stereo input at channel 4 and output 2, level 0 is channel 4 at column 11 and
    // level 1 is channel 5 at column 12.
    const int i = r.dest_index;
    const bool to_output = r.dest_type == CHAN_OUTPUT;
    const bool dest_pair = to_output && chan_first_of_pair(CHAN_OUTPUT, i);
    for (const send_card& k : r.cards) {
        info_cell* c = k.cell;
        uint16_t word = 0;
        if (k.chan_type == CHAN_FX) {
            // Effect cards are shown only for output destinations and hidden when the destination
            // is an effect.
            c->setVisible(to_output);
            if (!to_output)
                continue;
            word = show_send(r, c, 0, param_id_of(CHAN_FX, k.channel, C_FX_SEND_OUT + i));
            if (dest_pair)
                show_send(r, c, 1, param_id_of(CHAN_FX, k.channel, C_FX_SEND_OUT + 1 + i));
        } else if (to_output) {
            word = show_send(r, c, 0, param_id_of(CHAN_INPUT, k.channel, C_IN_SEND_OUT + i));
            if (dest_pair)
                show_send(r, c, 1, param_id_of(CHAN_INPUT, k.stereo ? k.channel + 1 : k.channel, C_IN_SEND_OUT + 1 + i));
            else if (k.stereo)
                show_send(r, c, 1, param_id_of(CHAN_INPUT, k.channel + 1, C_IN_SEND_OUT + i));
        } else {
            word = show_send(r, c, 0, param_id_of(CHAN_INPUT, k.channel, C_IN_SEND_FX + i));
            if (k.stereo)
                show_send(r, c, 1, param_id_of(CHAN_INPUT, k.channel + 1, C_IN_SEND_FX + i));
        }
        // The pre-fader mark follows the first level's word only.
        c->pre_mark->setVisible((word & PRE_FADER) != 0);
    }
}

page_desc send_page_desc()
{
    page_desc d;
    d.id = PAGE_CHINFO;
    d.name = "chinfo";
    d.create = send_create;
    d.leave = send_leave;
    d.enter = send_enter;
    d.select = send_select;
    d.param_changed = send_param_changed;
    d.channel_name = send_channel_name;
    return d;
}

// Returns null once the page has been destroyed.
send_record* send_page_record() { return g_page ? g_page->data_as<send_record>() : nullptr; }
