// The output channel page (page 7): one output channel (aux outputs 1–6 or
// the main output) edited completely. Beside its channel strip: the EQ
// graph with the high-pass and low-pass filters and seven bands, nine
// filter tabs in a scrolling row, output delay, phase, the feedback
// suppressor, bypass and reset of the EQ, the rename button and the buttons
// of the three sub-pages in its holder (compressor, send overview, aux
// volume link). Edited with the input page's model.
#pragma once
#include <vector>

#include "app/ui/page_manager.h"
#include "app/ui/pages/chan_page_parts.h"
#include "app/ui/pages/return_target.h"
#include "app/util/core_timers.h"

class QScrollArea;

enum output_tab : int { OUT_TAB_HPF = EQ_TAB_HPF, OUT_TAB_LPF = EQ_TAB_LPF, OUT_TAB_BAND1 = EQ_TAB_BAND1, OUT_TAB_COUNT = 9 };

struct output_record : page_data {
    ~output_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    int chan_type = 3;   // CHAN_OUTPUT
    int channel = 0;
    channel_strip* strip = nullptr;
    eq_section eq;   // filters and EQ: graph and tabs
    eq_graph*& graph = eq.graph;
    std::vector<option_box*>& tabs = eq.tabs;
    QScrollArea* tab_scroll = nullptr;
    image_btn* arrow_left = nullptr;
    image_btn* arrow_right = nullptr;
    image_btn* back = nullptr;
    text_btn* headphone = nullptr;
    text_btn* reset = nullptr;
    text_btn* bypass = nullptr;
    value_box* delay = nullptr;
    value_box* phase = nullptr;
    value_box* fbc = nullptr;
    text_btn* rename = nullptr;
    text_btn* compressor = nullptr;
    text_btn* sends = nullptr;
    text_btn* aux_link = nullptr;
    step_pad* pad = nullptr;
    page_holder* holder = nullptr;   // compressor, aux volume link, send overview
    channel_edit* edit = nullptr;
    return_target ret;
    timer_id meter_request_timer = TIMER_NONE;
    timer_id meter_display_timer = TIMER_NONE;
};

page_desc output_page_desc();
output_record* output_page_record();
// Brings the first or the last band tab into view (the arrows).
void output_scroll_tabs(output_record& r, bool to_end, bool animated);
