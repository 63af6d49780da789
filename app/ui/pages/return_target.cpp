/*
 * Keeps the return target, the keep flag and the send-overview hook as function-local statics
 * shared by every page, and turns a target into navigation when a back button is pressed.
 */
#include "app/ui/pages/return_target.h"

#include "app/catalogue/param_layout.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/home_page.h"

return_target& page_return_target()
{
    static return_target t;
    return t;
}

bool& page_keep_return_target()
{
    static bool keep = false;
    return keep;
}

std::function<void(int, int)>& page_send_overview_hook()
{
    static std::function<void(int, int)> hook;
    return hook;
}

void page_go_back(const return_target& t)
{
    page_object* root = page_root();
    switch (t.source) {
    case RETURN_BRIEF:
        page_navigate(root, PAGE_BRIEF);
        page_send(page_find(root, PAGE_BRIEF), page_msg::select(0, 0), false);
        break;
    case RETURN_OUTPUT_OVERVIEW:
    case RETURN_FX_OVERVIEW: {
        const int type = t.source == RETURN_OUTPUT_OVERVIEW ? CHAN_OUTPUT : CHAN_FX;
        // The keep flag is true only around page_open_strip, so the re-opened page keeps its first
        // target; the hook then shows the overview.
        page_keep_return_target() = true;
        page_open_strip(type, t.index);
        page_keep_return_target() = false;
        if (page_send_overview_hook())
            page_send_overview_hook()(type, t.index);
        break;
    }
    default:
        page_navigate(root, PAGE_LAYER);
        page_send(page_find(root, PAGE_LAYER), page_msg::select(0, -2), false);
        break;
    }
    // Runs after every branch, but only when that hook has been set.
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}
