// The input dynamics page (page 11): the noise gate and the compressor of
// one input channel, each with its on switch, its chart and its value
// boxes, over the input page in that page's sub-page holder. One box at a
// time is selected and stepped with "+", "-", the drag handle or the
// encoder, or typed; the charts can be dragged.
#pragma once
#include "app/ui/page_manager.h"
#include "app/ui/pages/dyn_panel.h"

struct in_charts_record : page_data {
    ~in_charts_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    int chan_type = 1;   // CHAN_INPUT
    int channel = 0;
    dyn_panel panel;
    QLabel* gate_title = nullptr;
    toggle_switch* gate_on = nullptr;
    dyn_chart* gate_chart = nullptr;
    value_box* gate_threshold = nullptr;
    comp_column comp;
    step_pad* pad = nullptr;
    channel_edit* edit = nullptr;
    timer_id meter_timer = TIMER_NONE;   // the level marker
};

page_desc in_charts_page_desc();
in_charts_record* in_charts_page_record();

// The gate chart's fixed envelope: attack, hold and release.
constexpr double GATE_SHOWN_ATTACK = 80, GATE_SHOWN_HOLD = 2300, GATE_SHOWN_RELEASE = 1500;
