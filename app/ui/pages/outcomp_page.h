// The output compressor page (page 14): the compressor of one output
// channel with its on switch, transfer chart and value boxes, over the
// output page in that page's sub-page holder. Edited as the input dynamics
// page edits its compressor.
#pragma once
#include "app/ui/page_manager.h"
#include "app/ui/pages/dyn_panel.h"

struct outcomp_record : page_data {
    ~outcomp_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    int channel = 0;
    dyn_panel panel;
    comp_column comp;
    step_pad* pad = nullptr;
    channel_edit* edit = nullptr;
    timer_id meter_timer = TIMER_NONE;   // the level marker
};

page_desc outcomp_page_desc();
outcomp_record* outcomp_page_record();
