#include "app/startup.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_core.h"
#include "app/cmdline.h"
#include "app/main_loop.h"
#include "app/res/font_cache.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/translate.h"
#include "platform/desktop/main_window.h"
#include "platform/ini.h"
#include "platform/link_port.h"
#include "platform/link_settings.h"
#include "platform/relay_probe.h"

void (*kt40_started_hook)(main_window&) = nullptr;

namespace {

constexpr size_t SETTING_MAX = 11;

std::string setting(const char* key)
{
    return ini_read(SETTINGS_FILE, SETTINGS_SECTION, key, SETTING_MAX);
}

void load_id_names(app_core& app)
{
    bool found = false;
    app.names = id_names_load_file("id_24ch.h", &found);
    if (!found)
        app.names = id_names_load_file(std::string(KT40_SOURCE_DIR) + "/app/protocol/id_24ch.h", &found);
    if (!found)
        return;
    std::printf("parse id enum %s!!!!\n", app.names.names.empty() ? "fail" : "success");
}

// Fonts of the common sizes; the 16-pixel one becomes the screen's text font.
void setup_fonts(main_window& window)
{
    font_set_screen(window.screen());
    font_preload();
    window.screen()->setFont(*font_16);
    QApplication::setFont(*font_16);
}

// Application set-up; returns an exit code when the program must end, else -1.
int application_setup(app_core& app, main_window& window, int argc, char** argv)
{
    app_options& opt = app.options;
    opt.identity = identity_from_texts(IDENTITY_PRODUCT_TEXT, IDENTITY_VARIANT_TEXT,
                                       IDENTITY_REVISION_TEXT);
    if (opt.print_friendly_writes)
        load_id_names(app);
    opt.english_ui = lang_startup(setting("LANG"));
    opt.local_device = relay_probe();
    std::printf("local device: %s\r\n", opt.local_device ? "true" : "false");
    const int rc = cmdline_second_pass(argc, argv, opt, stdout);
    if (rc != CMDLINE_CONTINUE)
        return rc;
    setup_fonts(window);
    param_store_init(app.store, nullptr);
    // The receive queue exists with the engine; the transport opens here.
    if (app.hooks.transport_open)
        app.hooks.transport_open();
    res_icons_init();
    app.shell.engine_enabled = true;
    supervision_start(app);
    return CMDLINE_CONTINUE;
}

}  // namespace

int kt40_main(int argc, char** argv)
{
    // Diagnostics must appear line by line even when standard output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // A peer that resets the connection must never kill the process.
    std::signal(SIGPIPE, SIG_IGN);

    const cmdline_first first = cmdline_first_pass(argc, argv);
    if (first.wdc)
        relay_wait();

    // A damaged volume is reported and leaves blank icons and the default font.
    res_mount();

    steady_tick_clock clock;
    std::srand(clock.now_ms());

    QApplication qapp(argc, argv);
    auto app = std::make_unique<app_core>(clock);
    // The link settings are read before anything may change them (the
    // start-up options window).
    link_settings_load(app->options, SETTINGS_FILE);

    main_window window;
    window.setWindowTitle(MODEL_TEXT);
    window.on_quit = [&] { app->shell.quit = true; };

    // The loop exists before the transport opens: receive threads wake it.
    main_loop loop(*app);
    app->wake = [&loop] { loop.wake(); };
    loop.engine_pass = [&app] { link_engine_pass(app->engine); };
    link_port port(app->options, clock, [&loop] { loop.wake(); });
    app->engine.transport = &port;

    const int rc = application_setup(*app, window, argc, argv);
    if (rc != CMDLINE_CONTINUE)
        return rc;

    main_window_show(window);
    loop.start();
    if (kt40_started_hook)
        kt40_started_hook(window);
    qapp.exec();
    return 0;
}
