// The aux volume link page (page 13): which of the aux outputs 1–6 follow
// the main volume (the bit field ID_AUX_VOLUME_LINK), six toggle buttons
// over the output page in that page's sub-page holder.
#pragma once
#include <array>

#include "app/ui/page_manager.h"

struct app_core;
class close_btn;
class text_btn;

constexpr int OUTLINK_BUTTONS = 6;

struct outlink_record : page_data {
    page_object* page = nullptr;
    app_core* core = nullptr;
    close_btn* close = nullptr;
    std::array<text_btn*, OUTLINK_BUTTONS> buttons{};
};

page_desc outlink_page_desc();
outlink_record* outlink_page_record();
// The link word the buttons stand for: bit i for button i, bits 6–15 clear.
uint16_t outlink_word(const outlink_record& r);
