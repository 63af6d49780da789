// The whole surface in one process against kt40-mixer, for the benchmarks
// that measure it on a real window, and a transport wrapper that shows them
// every frame the surface sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/protocol/link_transport.h"

class main_window;
class mixer_process;

// Passes everything to the surface's transport and shows each sent frame to on_send.
struct watching_transport final : link_transport {
    link_transport* inner = nullptr;
    std::function<void(const uint8_t*, size_t)> on_send;
    void open() override { inner->open(); }
    void close() override { inner->close(); }
    int poll(ring_buf* q) override { return inner->poll(q); }
    size_t queued_bytes() const override { return inner->queued_bytes(); }
    void send(const uint8_t* d, size_t n) override;
};

// The whole surface in a fresh folder ("kt40_bench_<name>_<pid>" in the
// temporary folder) holding nativecfg.ini with `ini`, against kt40-mixer started there
// with mixer_args (none when with_mixer is false). `body` runs once the
// window is up; the window then closes. Returns kt40's exit code, or 1 when
// the simulator did not start.
struct surface_bench {
    std::string ini = "[app]\nLINK=tcp\n";
    std::vector<std::string> mixer_args;
    bool with_mixer = true;
};
int surface_bench_run(const std::string& name, std::function<void(main_window&, mixer_process&)> body,
                      const surface_bench& how = {});
