/*
 * Runs the whole surface through kt40_main inside a fresh temporary folder that holds its
 * nativecfg.ini, against a started kt40-mixer unless with_mixer is false. The benchmark body gets
 * the window and the mixer once the window is up. It reaches the plain-function start hook through
 * the file-level g_body, which is set before kt40_main and cleared after it.
 */
#include "bench/qt/surface_run.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/startup.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

namespace fs = std::filesystem;

void watching_transport::send(const uint8_t* d, size_t n)
{
    inner->send(d, n);
    if (on_send)
        on_send(d, n);
}

namespace {

// kt40_started_hook takes a plain function: the run's body waits here.
std::function<void(main_window&)> g_body;

}  // namespace

int surface_bench_run(const std::string& name, std::function<void(main_window&, mixer_process&)> body,
                      const surface_bench& how)
{
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("kt40_bench_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::ofstream("nativecfg.ini") << how.ini;
    mixer_process mixer;
    int rc = 1;
    if (how.with_mixer && !mixer.start(how.mixer_args)) {
        std::fprintf(stderr, "kt40-mixer did not start\n");
    } else {
        g_body = [&](main_window& w) { body(w, mixer); };
        kt40_started_hook = [](main_window& w) {
            // A zero-delay timer makes the body run from the event loop after the hook has
            // returned, not inside the hook.
            QTimer::singleShot(0, &w, [&w] {
                g_body(w);
                w.close();
            });
        };
        // The surface's own console lines come after the bench's.
        std::fflush(stdout);
        char arg0[] = "kt40";
        char* args[] = {arg0, nullptr};
        rc = kt40_main(1, args);
        g_body = nullptr;
        mixer.stop();
    }
    // The old working folder is restored first, so remove_all never deletes the current directory.
    fs::current_path(old);
    fs::remove_all(dir);
    return rc;
}
