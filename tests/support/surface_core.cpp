#include "tests/support/surface_core.h"

#include <poll.h>

surface_core::surface_core(int kind, link_port_config config, const char* serial_port)
    : port(app.options, clock, [this] { arrived.release(); }, config)
{
    app.engine.wake = [this] { arrived.release(); };
    app_store_setup(app);   // defaults and scene names, as at start-up
    app.options.transport = kind;
    app.options.udp_peer = 0x7F000001;
    if (serial_port)
        app.options.serial_port = serial_port;
    app.engine.transport = &port;
    auto names = app.store.hooks.full_read_names;
    app.store.hooks.full_read_names = [this, names] {
        ++full_reads_started;
        if (names)
            names();
    };
    app.hooks.transport_open();
    app.shell.engine_enabled = true;
    supervision_start(app);
}

surface_core::~surface_core() { app.engine.transport = nullptr; }

void surface_core::pass()
{
    // Like the surface's main loop: wake on the data-arrived semaphore, or
    // on the TCP connection becoming readable (it has no receive thread).
    const int fd = port.wake_fd();
    if (fd < 0) {
        arrived.wait(20);
    } else if (!arrived.wait(0)) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    timers_run(app.timers);
    link_engine_pass(app.engine);
}
