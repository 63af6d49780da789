// kt40-mixer: a simulated KT40 mixer for the surface to talk to.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/catalogue/param_layout.h"
#include "app/util/translate.h"
#include "peer/mixer_ctl.h"
#include "peer/mixer_options.h"
#include "peer/mixer_server.h"
#include "peer/mixer_state.h"
#include "platform/atomic_file.h"

namespace {
std::atomic<bool> stop_requested{false};
void on_signal(int) { stop_requested = true; }
}  // namespace

int main(int argc, char** argv)
{
    // Values are described in English words in the log and on the control port.
    lang_startup("en");
    param_desc_init();
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0)
        return mixer_ctl_main(argc, argv);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    mixer_options o;
    std::string err;
    const int rc = mixer_parse_args(argc, argv, o, err);
    if (rc == 1) {
        std::fputs(mixer_usage().c_str(), stdout);
        return 0;
    }
    if (rc < 0) {
        std::fprintf(stderr, "kt40-mixer: %s\n%s", err.c_str(), mixer_usage().c_str());
        return 2;
    }

    // What a killed earlier run left beside the state file.
    atomic_remove_stale(o.state_file);
    mixer_state state;
    mixer_state_factory(state, o.name);
    if (o.reset) {
        std::printf("starting from factory values\n");
    } else if (mixer_state_load(o.state_file, state, err)) {
        std::printf("state loaded from %s\n", o.state_file.c_str());
    } else if (!err.empty()) {
        // Keep the damaged file for inspection and start fresh rather than refuse to run.
        std::fprintf(stderr, "kt40-mixer: %s: %s; starting from factory values\n", o.state_file.c_str(),
                     err.c_str());
        std::error_code ec;
        std::filesystem::rename(o.state_file, o.state_file + ".damaged", ec);
    }
    if (o.name_given)
        state.texts["DEVNAME"] = o.name;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(o.state_file).parent_path(), ec);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);
    return mixer_serve(o, state, stop_requested);
}
