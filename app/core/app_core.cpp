#include "app/core/app_core.h"

#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/defaults.h"
#include "app/protocol/layers.h"

app_core::app_core(const tick_clock& c) : clock(c)
{
    timers_init(timers, clock);
    // Meter ids stay out of bulk requests while the spectrum is disabled, the
    // screen is locked or a scene call waits for its answer.
    store.hooks.meters_excluded = [this] {
        return options.spectrum_disabled || screen_locked || scene_call_pending(scenes) != 0;
    };
    links_connect(store);
    scene_store_connect(scenes, engine);
    scene_jobs_connect(scene_work);
    engine.names = &names;
    engine.hooks.value_report = [this] { shell_value_report(*this); };
    // A locked mixer is locked from the end of the read, not from the next tick.
    engine.hooks.apply_lock_mode = [this](int mode) {
        lock_mode = mode;
        lock_overlay_apply(*this);
    };
    hooks.transport_open = [this] {
        link_round_trip_reset(engine);   // a new connection may lead elsewhere
        if (engine.transport)
            engine.transport->open();
    };
    hooks.transport_close = [this] {
        if (engine.transport)
            engine.transport->close();
    };
    hooks.send_identity_query = [this] { link_send_identity_query(engine); };
    media.clock = &clock;
    media.link_send = [this](const uint8_t* frame, size_t len) {
        link_send_built(engine, frame, len);
        return 0;
    };
    media_init(media);
    engine.hooks.media_frame = [this](const uint8_t* p, size_t n) { media_on_status(media, p, n); };
    engine.hooks.media_poll = [this] { media_poll(media); };
    hooks.send_text = [this](const char* text) { link_send_text(engine, text); };
    texts.model = MODEL_TEXT;
    texts.hooks.send_command_text = [this](std::string_view t) { return link_send_command_text(engine, t); };
    engine.hooks.device_text = [this](uint8_t cmd, std::string_view t) { device_text_received(texts, cmd, t); };
}

void app_store_setup(app_core& app)
{
    layers();
    param_desc_init();
    param_store_init(app.store, param_defaults());
    scene_names_default(app.scenes);
    if (app.options.media_log_level >= 0)
        media_set_log_level(app.media, app.options.media_log_level);
}
