// The mute groups page (page 17, inside the settings frame): three mute
// groups, each with its mute key and its members chosen from channel keys in
// five sections. Everything shown lives in the mute-group parameters.
#pragma once
#include <QLabel>
#include <array>
#include <utility>
#include <vector>

#include "app/catalogue/mute_keys.h"
#include "app/util/core_timers.h"
#include "app/ui/page_manager.h"
#include "app/ui/widgets/buttons.h"

class radio_group;

constexpr int MUTE_PAGE_GROUPS = 3;
constexpr uint32_t MUTE_NAMES_DELAY_MS = 500;

struct mute_channel_key {
    chan_key chan;
    text_btn* key = nullptr;
};

struct mute_group_record : page_data {
    ~mute_group_record() override;
    page_object* page = nullptr;
    std::array<text_btn*, MUTE_PAGE_GROUPS> group_keys{};
    std::array<text_btn*, MUTE_PAGE_GROUPS> mute_keys{};
    radio_group* groups = nullptr;
    std::vector<mute_channel_key> channels;   // the five sections in order
    std::vector<std::pair<QLabel*, const char*>> captions;
    text_btn* select_all = nullptr;
    text_btn* clear_all = nullptr;
    int selected = -1;                        // group 0-2, or none
    bool refresh_queued = false;
    int refreshes = 0;                        // how often the queued refresh ran
    timer_id names_timer = TIMER_NONE;
};

page_desc mute_group_page_desc();
mute_group_record* mute_group_page_record();
