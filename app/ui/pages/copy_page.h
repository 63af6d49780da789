// The channel copy page (page 16, inside the settings frame): copies every
// parameter of one input to other inputs, or of one output to other outputs.
// The copy is a run of ordinary writes; the page says "copying" until the
// sync engine reports that every pending write has been sent.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <array>
#include <vector>

#include "app/util/core_timers.h"
#include "app/ui/page_manager.h"
#include "app/ui/widgets/buttons.h"

constexpr int COPY_INPUTS = 12;
constexpr int COPY_OUTPUTS = 6;
constexpr int COPY_GRID_ROWS = 3;
constexpr int COPY_GRID_COLUMNS = 8;
constexpr uint32_t COPY_CHECK_MS = 1000;

struct copy_section {
    int chan_type = 0;
    int channels = 0;
    QLabel* title = nullptr;
    QLabel* source_caption = nullptr;
    QLabel* target_caption = nullptr;
    QComboBox* source = nullptr;
    std::vector<text_btn*> targets;     // grid order; keys past `channels` stay hidden
    text_btn* copy = nullptr;
    QLabel* status = nullptr;
    timer_id check_timer = TIMER_NONE;
};

struct copy_record : page_data {
    ~copy_record() override;
    page_object* page = nullptr;
    std::array<copy_section, 2> sections;   // inputs, outputs
    timer_id clear_timer = TIMER_NONE;
};

page_desc copy_page_desc();
copy_record* copy_page_record();

// Set when a copy starts; cleared when the sync engine next reports that all
// pending writes have been sent.
bool copy_busy();
void copy_page_writes_drained();
