// Pieces the channel pages (input, output, effects) share: the page frame
// with the editing column and the channel strip; the header row; the filter
// and EQ section (graph and tabs) with its displays, edit targets and graph
// drags; value boxes and buttons; the strip's icon, badge and meters.
#pragma once
#include <QHBoxLayout>
#include <QRect>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/curves/box_layout.h"
#include "app/protocol/param_store.h"
#include "app/ui/pages/channel_edit.h"
#include "app/util/core_timers.h"

struct app_core;
class channel_strip;
class eq_graph;
class image_btn;
class option_box;
class page_object;
class step_pad;
class text_btn;
class value_box;
struct eq_curve;

constexpr int CHAN_BOX_H = 68;

// Calls fn whenever the watched widget is resized.
class resize_watch : public QObject {
public:
    resize_watch(QWidget* w, std::function<void()> fn);

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    std::function<void()> fn_;
};

// A rectangle of w in the coordinates of the active screen.
QRect chan_screen_rect(const QWidget* w, const box_rect& b);

text_btn* chan_button(QWidget* parent, const char* text, bool checkable);
value_box* chan_value_box(QWidget* parent, const char* value);

// The page's layout: a row of the editing area (a column the page fills)
// and, at the right edge, the channel strip in 12 % of the width and at
// most 140 pixels.
struct chan_page_frame {
    QWidget* editing = nullptr;
    QVBoxLayout* column = nullptr;
    channel_strip* strip = nullptr;
};
chan_page_frame chan_page_frame_create(page_object* page);
// The column's last row: the page's controls and, at their right, the
// stepping pad it returns.
step_pad* chan_page_add_controls(const chan_page_frame& f, QWidget* controls, timer_list& timers);

// Back image, then reset and bypass at the right. A page's own header
// buttons go in at CHAN_HEADER_EXTRA (after the stretch, before reset).
constexpr int CHAN_HEADER_EXTRA = 2;
QWidget* chan_header_create(QWidget* parent, image_btn** back, text_btn** reset, text_btn** bypass);

// A box's value text and its bar from the catalogue.
void chan_show_box(value_box* b, param_values v, param_id id);
// The strip's icon image and colour from the slot's icon and colour ids.
void chan_show_icon(channel_strip* s, const param_store& st, int slot);
// Edits the strip's badge in place; the committed text names the channel
// (empty: its default name again). `channel` is read at commit.
void chan_edit_badge(channel_strip* s, app_core& core, int chan_type, const int& channel);

// Sets codes first to last of the channel to their defaults (the header's
// reset).
void chan_set_defaults(param_store& st, int chan_type, int channel, param_code first, param_code last);

// ---- meters ----

// Meters are asked for and shown only while the link is up and read.
bool chan_meters_live(const app_core& core);
// The signed meter byte of a channel (INT8_MIN when it has none).
int8_t chan_meter_byte(const param_store& st, int chan_type, int channel);
// Moves meter `index` of the strip towards the byte's level (falling slowly).
void chan_show_meter(channel_strip* s, int index, int8_t byte);
// The repeating meter request and display timers; starting one that runs
// already changes nothing.
void chan_meter_timers_start(timer_list& timers, timer_id& request, timer_id& display,
                             std::function<void()> on_request, std::function<void()> on_display);
void chan_meter_timers_stop(timer_list& timers, timer_id& request, timer_id& display);

// ---- filters and EQ ----

// Tabs in page order: high-pass, low-pass, then one a band.
enum eq_tab : int { EQ_TAB_HPF = 0, EQ_TAB_LPF = 1, EQ_TAB_BAND1 = 2 };
constexpr int EQ_BANDS_MAX = 7;
constexpr int EQ_TAB_H = 156;   // room for two-line family names ("BUTTER\nWORTH")

// The codes of one channel type's filters and bands: the high-pass type;
// high-pass frequency, low-pass type and frequency follow it; band k has
// frequency, gain and Q at band_first + 4k.
struct eq_codes {
    param_code hpf_type;
    param_code band_first;
};

struct eq_section {
    int chan_type = CHAN_INPUT;
    int channel = 0;
    eq_codes codes{};
    eq_graph* graph = nullptr;
    std::vector<option_box*> tabs;   // high-pass, low-pass, the bands

    param_id id_of(param_code code) const { return param_id_of(chan_type, channel, code); }
    int bands() const { return static_cast<int>(tabs.size()) - EQ_TAB_BAND1; }
};

// The graph: red curve, a band of gain 0 and Q 1 at each start frequency
// (at most EQ_BANDS_MAX), high-pass at 23 Hz, low-pass at 16 kHz.
void eq_section_create(eq_section& e, QWidget* parent, timer_list& timers, std::initializer_list<double> band_freqs);
// The row of tabs ("高通", "低通", the band numbers), one a curve of the
// graph, each EQ_TAB_H high.
QHBoxLayout* eq_section_tab_row(eq_section& e, QWidget* parent);
// Shows a filter or band code of the channel; false for any other code.
bool eq_section_show(eq_section& e, param_values v, param_code code, param_id id, uint16_t value);
// The tab index of a member, or −1.
int eq_section_tab_of(const eq_section& e, const QAbstractButton* m);
// What selecting tab `tab` in its current mode edits.
edit_target eq_section_target(const eq_section& e, int tab);
// A drag on the graph: writes the curve's frequency (and a band's gain) and
// selects the curve's tab in frequency mode. Returns the tab it selected,
// or −1 (no curve of the section, or its tab was the selection already).
int eq_section_drag(eq_section& e, param_store& st, channel_edit& edit, const eq_curve* c);
// The wheel over a curve's handle steps that curve (a band's gain, a pass
// filter's frequency), its tab selected in that mode; elsewhere on the
// graph the wheel is the encoder's.
void eq_section_wheel(eq_section& e, channel_edit& edit);
