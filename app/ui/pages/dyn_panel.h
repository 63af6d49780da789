// What the two dynamics sub-pages share (the input dynamics page and the
// output compressor page): the dimmed overlay with its centred panel and
// close button, the compressor column (title, on switch, transfer chart,
// threshold, ratio, attack and release boxes) bound to a channel's
// compressor codes, the stepping column, and the input level marker fed
// from the channel's meter word.
#pragma once
#include <QHBoxLayout>
#include <QLabel>

#include "app/catalogue/value_codec.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/channel_edit.h"
#include "app/util/color565.h"
#include "app/util/core_timers.h"

struct app_core;
class close_btn;
class dyn_chart;
class step_pad;
class toggle_switch;
class value_box;

constexpr int KIND_GATE_THRESHOLD = 5;
constexpr int KIND_COMP_THRESHOLD = 10;
constexpr int KIND_RATIO = 12;
constexpr uint32_t DYN_METER_MS = 50;

// The panel over the page: black at opacity 153 over the parent, a centred
// panel 80 % × 80 % with a green shadow, the close button floating at its
// top left, and a row for the columns.
struct dyn_panel {
    QWidget* panel = nullptr;
    close_btn* close = nullptr;
    QHBoxLayout* row = nullptr;
};
// The panel's share of the page in percent (the send overview's is 90).
dyn_panel dyn_panel_build(page_object* page, int percent = 80);
// A thin vertical separator line in the row.
void dyn_panel_separator(dyn_panel& p);
// The stepping column at the right end of the row.
step_pad* dyn_panel_step_column(dyn_panel& p, timer_list& timers);
// Closes the holder that shows the page (the channel page's sub-page holder).
void dyn_panel_close(page_object* page);

// The compressor's codes relative to its first one (input 25, output 64).
enum comp_rel : int { COMP_ON = 0, COMP_RATIO = 1, COMP_ATTACK = 2, COMP_RELEASE = 3, COMP_THRESHOLD = 4 };

struct comp_column {
    QLabel* title = nullptr;
    toggle_switch* on = nullptr;
    dyn_chart* chart = nullptr;
    value_box* threshold = nullptr;
    value_box* ratio = nullptr;
    value_box* attack = nullptr;
    value_box* release = nullptr;
    int chan_type = 0, channel = 0, first_code = 0;

    param_id id(int rel) const;
    // The selection group's members in page order: threshold, ratio, attack, release.
    std::vector<QAbstractButton*> boxes() const;
};
comp_column comp_column_build(dyn_panel& p, timer_list& timers, int chan_type, int first_code);
void comp_column_texts(comp_column& c);
// Shows a change of one of the column's ids; false when the id is not one.
bool comp_column_show(comp_column& c, param_values v, param_id id, uint16_t value);
// The edit target of a box of the column (the edit icon over its value).
edit_target comp_column_target(const comp_column& c, QAbstractButton* box);
// A chart drag: the threshold, then the ratio.
void comp_column_write_chart(const comp_column& c, param_store& st);

// A column's title row: the title and the on switch, its track in `colour`.
QHBoxLayout* dyn_title_row(QWidget* parent, QLabel** title, toggle_switch** on, color565 colour);
// A value box of the panels, initial text `value`.
value_box* dyn_box(QWidget* parent, const char* value);
// Shows an id's text and slider position in a box.
void dyn_show_box(value_box* b, param_values v, param_id id);
edit_target dyn_box_target(value_box* b, param_id id);

// The channel's input level for the marker, in dB (the meter byte read as a
// signed level); false while the link is down or values are still being read.
bool dyn_meter_level(const app_core& core, int chan_type, int channel, double* db);
// Asks for the channel's meter word.
void dyn_meter_request(app_core& core, int chan_type, int channel);
