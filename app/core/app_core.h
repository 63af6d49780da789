// The window-free state of one running surface: options, clock, timers, the
// parameter store and the shell's link supervision. The shell owns one; tests
// build their own around a manual clock.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "app/core/app_options.h"
#include "app/media/media_client.h"
#include "app/protocol/device_text.h"
#include "app/protocol/id_names.h"
#include "app/protocol/panel_surface.h"
#include "app/protocol/param_store.h"
#include "app/protocol/scene_jobs.h"
#include "app/protocol/scene_store.h"
#include "app/protocol/sync_engine.h"
#include "app/util/clock.h"
#include "app/util/core_timers.h"

constexpr uint32_t SUPERVISION_PERIOD_MS = 1000;
constexpr uint32_t LINK_TIMEOUT_MS = 5100;
constexpr uint32_t FULL_READ_DELAY_MS = 1000;
constexpr int RECONNECT_TICKS = 10;
constexpr param_id ID_HEARTBEAT = 1;
constexpr param_id ID_STATUS_FIRST = 2494;
constexpr param_id ID_STATUS_LAST = 2507;

// What the supervision tick needs from the parts outside the shell. Every
// hook may be empty.
struct shell_hooks {
    // Puts up (true) or removes (false) the lock overlay.
    std::function<void(bool)> lock_overlay;
    // True while the media player page is the page shown inside home.
    std::function<bool()> player_shown;
    // True while the device list window is open.
    std::function<bool()> device_list_open;
    // Online (true) / offline (false) indicator of the home page.
    std::function<void(bool)> show_link_state;
    std::function<void()> transport_open;
    std::function<void()> transport_close;
    std::function<void()> send_identity_query;
    std::function<void(const char*)> send_text;
};

struct shell_state {
    bool link_alive = false;
    uint32_t last_report = 0;        // tick of the last value report
    bool prev_link_alive = false;
    int reconnect_countdown = RECONNECT_TICKS;
    bool full_read_done = false;
    bool quit = false;
    bool engine_enabled = false;
    timer_id tick_timer = TIMER_NONE;
};

struct app_core {
    explicit app_core(const tick_clock& clock);
    app_core(const app_core&) = delete;
    app_core& operator=(const app_core&) = delete;

    const tick_clock& clock;
    app_options options;
    timer_list timers;
    param_store store;
    shell_state shell;
    shell_hooks hooks;
    id_names names;
    int lock_mode = LOCK_FREE;
    // Set while the lock dialog holds the surface locked.
    bool screen_locked = false;
    // Scene names, calls and saves; its phases and frames run in the engine.
    scene_store scenes;
    // The device link's sync engine; its transport and its wake-up are
    // attached by the shell.
    sync_engine engine{clock, timers, store, options};
    // The media client: fed by the engine's status frames and poll, sends
    // through the engine; the player page registers its events.
    media_ctx media;
    // Scene call and save progress, export and import; the scenes page and
    // the panel's scene keys start them.
    scene_jobs scene_work{engine, scenes};
    // Received device texts (commands 57 and 58) and where they go.
    device_texts texts;
    // The hardware panel: lights and faders out, keys, faders and encoders in.
    // Its screen hooks (pages, layer, confirmation) are the shell's.
    panel_surface panel{timers, store, engine, options};
};

// Start-up of the store: layer tables, id descriptors, defaults table, every
// value at its default, the sixteen scenes named in the current language;
// the media client takes its log level from the options.
void app_store_setup(app_core& app);

// The 1000 ms supervision tick: lock overlay, heartbeat requests, link
// supervision, reconnect countdown.
void supervision_tick(app_core& app);
// The lock overlay for the current lock mode: present unless the mode is
// free, or media only while the player is shown. Run by every tick and at
// once when a full read has read the mode.
void lock_overlay_apply(app_core& app);
// Starts the repeating supervision tick on the core timers.
void supervision_start(app_core& app);
// Called by the frame codec whenever a value report (command 6) is decoded.
void shell_value_report(app_core& app);
