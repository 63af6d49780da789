// The input channel page (page 5): one input channel edited completely.
// Beside its channel strip: the EQ graph with the high-pass and low-pass
// filters and four bands, six filter tabs, preamp gain, phase, the sends to
// the aux outputs, the effects and the main output, the stereo link with
// the channel's neighbour, bypass and reset of the EQ, the dynamics
// sub-page and the rename button. One control at a time is selected and
// stepped with "+", "-", the drag handle or the encoder, or typed.
#pragma once
#include <array>
#include <vector>

#include "app/util/core_timers.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/chan_page_parts.h"
#include "app/ui/pages/return_target.h"


enum input_tab : int { TAB_HPF = EQ_TAB_HPF, TAB_LPF = EQ_TAB_LPF, TAB_BAND1 = EQ_TAB_BAND1, TAB_COUNT = 6 };
// Send boxes in page order: aux 1–6, effect 1–2, main left, main right.
enum input_send : int { SEND_AUX1 = 0, SEND_FX1 = 6, SEND_MAIN_L = 8, SEND_MAIN_R = 9, SEND_COUNT = 10 };
constexpr int INPUT_SEND_CODES[SEND_COUNT] = {9, 10, 11, 12, 13, 14, 21, 22, 17, 18};

struct input_record : page_data {
    ~input_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    int chan_type = 1;   // CHAN_INPUT
    int channel = 0;
    channel_strip* strip = nullptr;
    eq_section eq;   // filters and EQ: graph and tabs
    eq_graph*& graph = eq.graph;
    std::vector<option_box*>& tabs = eq.tabs;
    image_btn* back = nullptr;
    text_btn* reset = nullptr;
    text_btn* bypass = nullptr;
    text_btn* link = nullptr;
    text_btn* dynamics = nullptr;
    text_btn* rename = nullptr;
    value_box* gain = nullptr;
    value_box* phase = nullptr;
    std::array<value_box*, SEND_COUNT> sends{};
    step_pad* pad = nullptr;
    page_holder* holder = nullptr;   // the dynamics sub-page
    channel_edit* edit = nullptr;
    return_target ret;
    timer_id meter_request_timer = TIMER_NONE;
    timer_id meter_display_timer = TIMER_NONE;
};

page_desc input_page_desc();

// The record of the input page, or null before it exists.
input_record* input_page_record();
