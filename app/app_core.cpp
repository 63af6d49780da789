#include "app/app_core.h"

app_core::app_core(const tick_clock& c) : clock(c)
{
    timers_init(timers, clock);
    // Meter ids stay out of bulk requests while the spectrum is disabled; the
    // screen lock and a waiting scene call add to this when they exist.
    store.hooks.meters_excluded = [this] { return options.spectrum_disabled; };
    hooks.transport_open = [this] {
        if (engine.transport)
            engine.transport->open();
    };
    hooks.transport_close = [this] {
        if (engine.transport)
            engine.transport->close();
    };
    hooks.send_identity_query = [this] { link_send_identity_query(engine); };
    hooks.send_text = [this](const char* text) { link_send_text(engine, text); };
}
