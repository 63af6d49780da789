// Where a channel page's back button leads: set by the page that opens a
// channel page just before it opens it, cleared just after; the channel page
// copies it when it is entered and selected.
#pragma once
#include <functional>

enum return_source : int {
    RETURN_LAYER = 0,         // the layer page (any other value too)
    RETURN_FX_OVERVIEW = 2,   // the send overview of effect `index`
    RETURN_OUTPUT_OVERVIEW = 3,
    RETURN_BRIEF = 8,
};

struct return_target {
    int source = RETURN_LAYER;
    int index = 0;
};

return_target& page_return_target();

// Set while a back button re-opens the effects page at its send overview:
// the effects page then keeps the target it was first opened with.
bool& page_keep_return_target();

// What going back to a send overview needs from the output and effects
// pages: show that page's send overview of (chan_type, index). Empty until
// those pages exist.
std::function<void(int chan_type, int index)>& page_send_overview_hook();

// The back button of a channel page: to the brief page, to the send
// overview the page was opened from, or to the layer page; then the panel
// lights follow.
void page_go_back(const return_target& t);
