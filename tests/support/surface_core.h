// The surface's core (store, engine, supervision, a real transport) run by a
// main loop without Qt, for integration tests against a mixer on loopback.
#pragma once
#include <chrono>

#include "app/core/app_core.h"
#include "platform/link_port.h"
#include "platform/semaphore.h"
#include "tests/support/mixer_process.h"

// The surface's link settings for a simulator on `ports`.
inline link_port_config link_config_of(const mixer_ports& ports)
{
    link_port_config cfg;
    cfg.tcp_port = ports.tcp;
    cfg.udp_port = ports.udp;
    return cfg;
}

struct surface_core {
    steady_tick_clock clock;
    app_core app{clock};
    data_semaphore arrived;
    link_port port;

    // kind: TRANSPORT_TCP / UDP / SERIAL; the UDP peer is 127.0.0.1.
    explicit surface_core(int kind, link_port_config config = {}, const char* serial_port = nullptr);
    ~surface_core();

    // The main loop without Qt: wait at most 20 ms for the data-arrived
    // semaphore, run the timers, run one engine pass; until done() or the limit.
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pass();
        }
        return true;
    }
    void pass();
    // Full reads started so far (link-ups and scene calls start them).
    int full_reads_started = 0;
    // True once a full read has started and then finished ("read finished!").
    // A report of the last id that arrives on its own (a change the mixer
    // makes) can announce a finish before any full read; that one does not count.
    bool read_finished() const { return full_reads_started > 0 && app.engine.read_finished_announced; }
};
