// Pieces the channel pages (input, effects) share: the page frame with the
// editing area, stepping column and channel strip; the header row; the
// filter and EQ section (graph and tabs) with its displays, edit targets and
// graph drags; value boxes; the strip's icon and the meter bytes.
#pragma once
#include <QHBoxLayout>
#include <QRect>
#include <QVBoxLayout>
#include <array>
#include <functional>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/curves/box_layout.h"
#include "app/protocol/param_store.h"
#include "app/ui/pages/channel_edit.h"

class channel_strip;
class eq_graph;
class image_btn;
class option_box;
class page_object;
class step_pad;
class text_btn;
class value_box;
struct eq_curve;
struct timer_list;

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
// most 140 pixels. The stepping column is created for the page to place.
struct chan_page_frame {
    QWidget* editing = nullptr;
    QVBoxLayout* column = nullptr;
    step_pad* pad = nullptr;
    channel_strip* strip = nullptr;
};
chan_page_frame chan_page_frame_create(page_object* page, timer_list& timers);

// Back image, then reset and bypass at the right.
QWidget* chan_header_create(QWidget* parent, image_btn** back, text_btn** reset, text_btn** bypass);

// A box's value text and its bar from the catalogue.
void chan_show_box(value_box* b, param_values v, param_id id);
// The strip's icon image and colour from the slot's icon and colour ids.
void chan_show_icon(channel_strip* s, const param_store& st, int slot);
// The signed meter byte of a channel (INT8_MIN when it has none).
int8_t chan_meter_byte(const param_store& st, int chan_type, int channel);

// ---- filters and EQ ----

// Tabs in page order: high-pass, low-pass, bands 1–4.
enum eq_tab : int { EQ_TAB_HPF = 0, EQ_TAB_LPF = 1, EQ_TAB_BAND1 = 2, EQ_TAB_COUNT = 6 };
constexpr int EQ_TAB_BANDS = EQ_TAB_COUNT - EQ_TAB_BAND1;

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
    std::array<option_box*, EQ_TAB_COUNT> tabs{};

    param_id id_of(param_code code) const { return param_id_of(chan_type, channel, code); }
};

// The graph (red curve; bands at 50, 223.6, 1000 and 4472.1 Hz with Q 1,
// high-pass 23 Hz, low-pass 16 kHz) and the row of six tabs.
void eq_section_create(eq_section& e, QWidget* parent, timer_list& timers);
QHBoxLayout* eq_section_tab_row(eq_section& e, QWidget* parent);
// Shows a filter or band code of the channel; false for any other code.
bool eq_section_show(eq_section& e, param_values v, param_code code, param_id id, uint16_t value);
// The tab index of a member, or −1.
int eq_section_tab_of(const eq_section& e, const QAbstractButton* m);
// What selecting tab `tab` in its current mode edits.
edit_target eq_section_target(const eq_section& e, int tab);
// A drag on the graph: writes the curve's frequency (and a band's gain) and
// returns its tab, or −1 for no curve of the section.
int eq_section_graph_write(eq_section& e, param_store& st, const eq_curve* c);
