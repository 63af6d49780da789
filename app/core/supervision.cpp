/*
 * Runs the periodic link supervision: a repeating timer calls supervision_tick, which refreshes
 * the lock overlay, requests the heartbeat and status values, detects the link going down or up
 * and re-opens connection-oriented transports. shell_value_report is the other half: each report
 * marks the link alive and stamps the time the tick compares against. prev_link_alive carries the
 * state from one tick to the next, so the up and down actions run once per change.
 */
#include "app/core/app_core.h"

namespace {

void link_down_actions(app_core& app)
{
    if (app.hooks.show_link_state)
        app.hooks.show_link_state(false);
    const int kind = app.options.transport;
    // Only TCP and the unset kind are closed here and given a fresh reconnect countdown; other
    // kinds are left open.
    if (kind == TRANSPORT_TCP || kind == TRANSPORT_NONE) {
        if (app.hooks.transport_close)
            app.hooks.transport_close();
        app.shell.reconnect_countdown = RECONNECT_TICKS;
    }
}

void link_up_actions(app_core& app)
{
    if (app.hooks.show_link_state)
        app.hooks.show_link_state(true);
    if (app.hooks.send_identity_query)
        app.hooks.send_identity_query();
    if (app.hooks.send_text)
        app.hooks.send_text("LAYER=");
    timer_start(app.timers, FULL_READ_DELAY_MS, [&app] {
        // With reconnect disabled only the first link-up reads every value; otherwise each link-up
        // reads them all again after the delay.
        if (app.options.reconnect_disabled && app.shell.full_read_done)
            return;
        param_full_read(app.store);
        app.shell.full_read_done = true;
    });
}

}  // namespace

void lock_overlay_apply(app_core& app)
{
    bool want_overlay = app.lock_mode != LOCK_FREE;
    if (app.lock_mode == LOCK_MEDIA_ONLY && app.hooks.player_shown && app.hooks.player_shown())
        want_overlay = false;
    if (app.hooks.lock_overlay)
        app.hooks.lock_overlay(want_overlay);
}

void supervision_tick(app_core& app)
{
    shell_state& sh = app.shell;
    const app_options& opt = app.options;

    lock_overlay_apply(app);

    // 2. Heartbeat.
    if (!opt.online_lock_disabled && !opt.local_device && opt.heartbeat_enabled)
        param_request(app.store, ID_HEARTBEAT);

    // 3. Status block.
    const bool list_open = app.hooks.device_list_open && app.hooks.device_list_open();
    if (!list_open && opt.heartbeat_enabled)
        param_request_range(app.store, ID_STATUS_FIRST, ID_STATUS_LAST);

    // 4. Link supervision.
    const uint32_t now = app.clock.now_ms();
    if (sh.link_alive && ms_since(now, sh.last_report) >= LINK_TIMEOUT_MS) {
        sh.link_alive = false;
        link_down_actions(app);
    } else if (!sh.link_alive && sh.prev_link_alive) {
        link_down_actions(app);
    } else if (sh.link_alive && !sh.prev_link_alive) {
        link_up_actions(app);
    }

    // 5.
    sh.prev_link_alive = sh.link_alive;

    // 6. Reconnect: only connection-oriented kinds are re-opened by the tick.
    if (!sh.link_alive && (opt.transport == TRANSPORT_TCP || opt.transport == TRANSPORT_NONE)) {
        // The tick that drops the link already counts one off, so the first re-open comes
        // RECONNECT_TICKS - 1 ticks later.
        if (sh.reconnect_countdown != 0)
            --sh.reconnect_countdown;
        if (sh.reconnect_countdown == 0) {
            sh.reconnect_countdown = RECONNECT_TICKS;
            if (app.hooks.transport_close)
                app.hooks.transport_close();
            if (app.hooks.transport_open)
                app.hooks.transport_open();
        }
    }
}

void supervision_start(app_core& app)
{
    // Calling twice starts no second repeating timer.
    if (timer_running(app.timers, app.shell.tick_timer))
        return;
    app.shell.tick_timer =
        timer_start_repeating(app.timers, SUPERVISION_PERIOD_MS, [&app] { supervision_tick(app); });
}

void shell_value_report(app_core& app)
{
    app.shell.link_alive = true;
    app.shell.last_report = app.clock.now_ms();
}
