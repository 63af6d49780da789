#include "app/core/device_link.h"

#include "app/core/app_core.h"

namespace {

// A new socket for the new far end: datagrams still on their way from the
// old mixer never reach the engine.
void reopen(app_core& app)
{
    if (app.hooks.transport_close)
        app.hooks.transport_close();
    if (app.hooks.transport_open)
        app.hooks.transport_open();
}

}  // namespace

void device_link_release(app_core& app)
{
    if (app.options.transport != TRANSPORT_UDP)
        return;
    app.options.udp_peer = 0;
    reopen(app);
    app.shell.link_alive = false;
    app.store.read_set.clear_all();
    app.store.write_set.clear_all();
}

bool device_link_choose(app_core& app, uint32_t address)
{
    if (app.options.transport == TRANSPORT_BLOCKED || address == 0)
        return false;
    app.options.transport = TRANSPORT_UDP;
    app.options.udp_peer = address;
    reopen(app);
    param_full_read(app.store);
    return true;
}
