/*
 * Stops the browser's timers when the page record is destroyed, and gives access to the run-wide
 * player state and the core's media client, or null without a core.
 */
#include "app/ui/pages/player_record.h"

#include "app/core/app_core.h"
#include "app/ui/ui_context.h"

player_record::~player_record()
{
    // The browser's timers call back into this record.
    if (app_core* core = ui_core())
        for (timer_id t : {touched_timer, pending_timer, spinner_timer})
            timer_stop(core->timers, t);
}

player_module& player_state()
{
    static player_module m;
    return m;
}

media_ctx* player_media()
{
    app_core* core = ui_core();
    return core ? &core->media : nullptr;
}
