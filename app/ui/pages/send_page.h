// The send overview (page 12): what every input and effect return of the
// layers sends to one destination, an aux or main output or an effect, one
// info cell per source with its meters, send level and pre-fader mark. A
// page of the output and effects pages' holders; tapping a cell opens that
// source's page, whose back button returns here.
#pragma once
#include <vector>

#include "app/ui/page_manager.h"
#include "app/util/core_timers.h"

struct app_core;
class image_btn;
class info_cell;

constexpr uint32_t SEND_METER_MS = 50;

struct send_card {
    info_cell* cell = nullptr;
    int chan_type = 0;
    int channel = 0;
    bool stereo = false;   // the source is the first of a fixed pair
};

struct send_record : page_data {
    ~send_record() override;

    page_object* page = nullptr;
    app_core* core = nullptr;
    image_btn* back = nullptr;
    std::vector<send_card> cards;
    int dest_type = 0;    // CHAN_OUTPUT or CHAN_FX
    int dest_index = 0;
    timer_id timer = TIMER_NONE;
    bool levels_dirty = false;
};

page_desc send_page_desc();
// The record of the overview page made last (the output and effects pages
// each hold one).
send_record* send_page_record();
// Shows the levels of every card at once (the timer does it when they changed).
void send_refresh_levels(send_record& r);
