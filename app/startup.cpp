#include "app/startup.h"

#include <QApplication>
#include <QPointer>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/param_layout.h"
#include "app/core/cmdline.h"
#include "app/core/device_link.h"
#include "app/core/version_text.h"
#include "app/main_loop.h"
#include "app/panel_shell.h"
#include "app/protocol/layers.h"
#include "platform/preset_file.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/font_cache.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/copy_page.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/lang_page.h"
#include "app/ui/pages/scene_page.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/password_dialog.h"
#include "app/ui/pages/rename_dialog.h"
#include "app/ui/pages/reset_dialog.h"
#include "app/ui/pages/player_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/shell_overlays.h"
#include "app/ui/status_overlay.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "app/ui/wheel_input.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/main_window.h"
#include "platform/desktop/options_window.h"
#include "platform/atomic_file.h"
#include "platform/discovery_search.h"
#include "platform/ini.h"
#include "platform/link_port.h"
#include "platform/link_settings.h"
#include "platform/playlist_file.h"
#include "platform/relay_probe.h"
#include "platform/settings_file.h"

void (*kt40_started_hook)(main_window&) = nullptr;

namespace {

constexpr size_t SETTING_MAX = 11;
constexpr int EXIT_FILE_NOT_WRITTEN = 2;   // "-mkdef" could not write the default scene file

// The settings file found at start-up (working directory or the user's
// configuration folder); every later read and write goes to it.
std::string g_settings = SETTINGS_FILE;

std::string setting(const char* key)
{
    return ini_read(g_settings, SETTINGS_SECTION, key, SETTING_MAX);
}

// Says which settings file the surface uses, and what of it is skipped.
void locate_settings()
{
    const settings_location where = settings_locate();
    g_settings = where.path;
    std::printf("settings: %s%s\n", where.path.c_str(), where.exists ? "" : " (not there yet: defaults)");
    for (const std::string& problem : ini_problems(where.path))
        std::printf("settings: %s\n", problem.c_str());
    // What a killed earlier run left beside the files it writes.
    atomic_remove_stale(g_settings);
    atomic_remove_stale(PLAYLIST_FILE);
}

// The default scene file; a failure is reported and the surface runs on.
bool make_scene_file()
{
    std::string error;
    if (ensure_scene_file(DEFAULT_SCENE_FILE, &error))
        return true;
    std::printf("%s could not be written: %s\n", DEFAULT_SCENE_FILE, error.c_str());
    return false;
}

// An installed program keeps its data in ../share/kt40 beside bin/.
std::string installed_data_dir()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (exe.parent_path().parent_path() / "share" / "kt40").string();
}

void load_id_names(app_core& app)
{
    bool found = false;
    app.names = id_names_load_file("id_24ch.h", &found);
    if (!found)
        app.names = id_names_load_file(std::string(KT40_SOURCE_DIR) + "/app/protocol/id_24ch.h", &found);
    if (!found)
        app.names = id_names_load_file(installed_data_dir() + "/id_24ch.h", &found);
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

// Device texts to the system and network pages, their dialogs and notices;
// the lock state; the copy page's busy flag; the scene work's notices,
// progress and save dialog.
void connect_system_pages(app_core& app)
{
    sys_page_config& sys = sys_page_setup();
    sys.model = MODEL_TEXT;
    sys.ui_version = version_text(__DATE__);
    sys.open_password = password_dialog_open;
    sys.open_lock = [] { lock_dialog_open(false); };
    sys.open_reset = factory_reset_open;
    sys.close_dialogs = [] {
        password_dialog_close();
        factory_reset_close();
    };
    device_text_hooks& t = app.texts.hooks;
    t.notice = [](const char* text, bool success, uint32_t ms, bool modal) {
        toast(text, success ? COLOR_GREEN : COLOR_RED, ms, nullptr, modal);
    };
    t.device_name = sys_page_set_device_name;
    t.firmware = sys_page_set_firmware;
    t.network_value = network_page_reply;
    t.network_saved = network_page_saved;
    t.password_changed = password_dialog_close;
    t.reset_done = factory_reset_close;
    t.command_answered = password_dialogs_answered;
    app.engine.hooks.hotspot_names = network_page_hotspots;
    app.engine.hooks.device_lock_changed = lock_state_changed;
    app.engine.hooks.writes_drained = copy_page_writes_drained;
    scene_page_connect(app);
}

// The root page on the active screen with the main holder; home shows
// itself when added, then the brief page of strip 0.
void create_root(app_core& app, main_window& window)
{
    page_object* root = page_root_create(window.screen());
    holder_add(page_main_holder(), PAGE_HOME);
    app.store.hooks.notify = [root = QPointer<page_object>(root)](param_id id, uint16_t value,
                                                                 bool from_device) {
        page_send(root, page_msg::param_changed(id, value, from_device), true);
    };
    app.engine.hooks.channel_name = [root = QPointer<page_object>(root)](int m, const std::string& name) {
        page_send(root, page_msg::channel_name(static_cast<uint8_t>(m), name.c_str()), true);
    };
    app.scenes.name_changed = [root = QPointer<page_object>(root)](int n, const std::string& name) {
        page_send(root, page_msg::scene_name(static_cast<uint8_t>(n), name.c_str()), true);
    };
    app.engine.hooks.identity_blocked = show_identity_blocked;
    app.engine.hooks.headphone_refresh = headphone_popup_show;
    chan_name_hooks names;
    names.user_name = [&app](int slot) { return link_channel_name(app.engine, slot); };
    names.display_index = layer_display_index;
    names.first_of_pair = chan_first_of_pair;
    chan_names_connect(std::move(names));
    app.hooks.lock_overlay = lock_overlay_set;
    app.hooks.show_link_state = home_set_link_state;
    app.hooks.player_shown = [] { return page_shown_is(PAGE_PLAYER); };
    connect_system_pages(app);
    panel_shell_connect(app);
    // Last: the page opened here announces the stored values through the
    // hooks above.
    page_open_brief(0);
}

constexpr size_t DISCOVER_SETTING_MAX = 511;
constexpr uint32_t SAVE_FAILED_MS = 3000;

// The chosen mixer is the one the next start talks to.
void save_mixer_choice(uint32_t address, bool link_changed)
{
    bool saved = ini_write(g_settings, SETTINGS_SECTION, "MIXER", ipv4_text(address));
    if (link_changed)
        saved = ini_write(g_settings, SETTINGS_SECTION, "LINK", "udp") && saved;
    if (!saved) {
        std::printf("%s: the mixer address could not be saved\n", g_settings.c_str());
        toast(lang_lookup("The mixer address could not be saved"), COLOR_RED, SAVE_FAILED_MS);
    }
}

// The device list on the link and the platform's search; it opens at once
// when the link is UDP and no mixer has been chosen yet.
void setup_device_list(app_core& app)
{
    device_hooks& h = device_list_hooks();
    h.release = [&app] { device_link_release(app); };
    const discovery_match match{app.options.identity.product_id, app.options.identity.variant, MODEL_TEXT};
    h.search = [match](const std::atomic<bool>& cancel) {
        // Read for every search, so that an edited setting counts at once.
        const std::string setting = ini_read(g_settings, SETTINGS_SECTION, "DISCOVER", DISCOVER_SETTING_MAX);
        const steady_tick_clock clock;
        return discovery_run(discovery_targets(setting.empty() ? nullptr : &setting, stdout), match,
                             clock, cancel, stdout);
    };
    h.connect = [&app](uint32_t address) {
        const bool link_changed = app.options.transport != TRANSPORT_UDP;
        if (device_link_choose(app, address))
            save_mixer_choice(address, link_changed);
    };
    app.hooks.device_list_open = device_list_is_open;
    home_page_hooks().open_device_list = device_list_open;
    if (app.options.transport == TRANSPORT_UDP && app.options.udp_peer == 0)
        device_list_open();
}

// While the widget library starts: a display that cannot be opened ends
// the program with one line that says so, not with an abort. The platform
// plugin's own warnings are held back until then; once started, they are
// passed on.
class display_failure_guard {
public:
    display_failure_guard() { previous_ = qInstallMessageHandler(handle); }
    ~display_failure_guard()
    {
        qInstallMessageHandler(previous_);
        for (const held_message& m : held_)
            qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.c_str()), m.text);
        held_.clear();
    }
    display_failure_guard(const display_failure_guard&) = delete;
    display_failure_guard& operator=(const display_failure_guard&) = delete;

private:
    struct held_message {
        QtMsgType type;
        std::string category;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& text)
    {
        const bool platform = ctx.category && std::strncmp(ctx.category, "qt.qpa", 6) == 0;
        if (type == QtFatalMsg) {
            // The platform's own reason when it gave one ("could not connect
            // to display :1"), else the first line of Qt's.
            const QString why = !held_.empty() ? held_.front().text : text.section(QLatin1Char('\n'), 0, 0);
            std::fflush(stdout);
            std::fprintf(stderr, "kt40: no display: %s\n", qPrintable(why.trimmed()));
            std::fflush(stderr);
            std::_Exit(EXIT_NO_DISPLAY);
        }
        if (platform && type != QtDebugMsg) {
            held_.push_back({type, ctx.category, text});
            return;
        }
        if (previous_)
            previous_(type, ctx, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<held_message> held_;
};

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
    ui_init(window.screen(), window.surface(), app.clock);
    ui_set_core(&app);
    // Registration completes once per process (tests may start the program again).
    static const bool pages_registered = (page_register_complete(), true);
    (void)pages_registered;
    app_store_setup(app);
    scene_dialogs_set_key(scene_key_load(g_settings));
    // The receive queue exists with the engine; the transport opens here.
    if (app.hooks.transport_open)
        app.hooks.transport_open();
    res_icons_init();
    // The player page's handlers; they do nothing until the page exists.
    media_set_events(app.media, player_media_events());
    status_overlay_create(window.screen());
    create_root(app, window);
    page_rename_dialog_hook() = rename_dialog_open;
    home_page_hooks().close_rename_dialog = rename_dialog_close;
    app.shell.engine_enabled = true;
    setup_device_list(app);
    // The wheel is encoder 2 of the panel over empty space; so are the arrow
    // keys without a focused fader.
    const auto encoder = [&app](int step) { wheel_encoder_step(app, page_root(), WHEEL_ENCODER_INDEX, step); };
    new wheel_input(&window, encoder);
    desktop_key_hooks keys;
    keys.allowed = [&app] { return !app.screen_locked && app.lock_mode == LOCK_FREE; };
    keys.open_page = [](int index) { home_nav_open(index); };
    keys.encoder = encoder;
    new desktop_keys(&window, std::move(keys));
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

    // Asked for help or the version: nothing else happens, no file is written.
    const cmdline_first first = cmdline_first_pass(argc, argv);
    if (first.help) {
        std::fputs(cmdline_usage(), stdout);
        return 0;
    }
    if (first.version) {
        std::printf("kt40 %s\n", version_text(__DATE__).c_str());
        return 0;
    }

    // A directory that cannot be written leaves the surface without the file.
    const bool scene_file_ok = make_scene_file();

    if (first.mkdef) {
        // The rest of the command line is judged as in any other start.
        if (!first.error.empty()) {
            std::fputs(first.error.c_str(), stdout);
            return 1;
        }
        // Checked once more; a second failure is not printed twice.
        const bool ok = scene_file_ok ? make_scene_file() : ensure_scene_file(DEFAULT_SCENE_FILE);
        return ok ? 0 : EXIT_FILE_NOT_WRITTEN;
    }
    if (first.wdc)
        relay_wait();
    if (const std::string problem = display_problem(argc, argv, std::getenv("QT_QPA_PLATFORM"),
                                                    std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
        !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return EXIT_NO_DISPLAY;
    }

    steady_tick_clock clock;
    auto app = std::make_unique<app_core>(clock);
    // The widget library comes first here: the options window needs it.
    std::optional<QApplication> qapp;
    {
        const display_failure_guard guard;
        qapp.emplace(argc, argv);
    }
    // The window belongs to the installed menu entry kt40.desktop.
    QGuiApplication::setDesktopFileName("kt40");
    locate_settings();
    lang_page_set_file(g_settings);
    // The link settings are read before anything may change them (the
    // start-up options window).
    link_settings_load(app->options, g_settings);

    if (setting("DEBUG") == "yes" && !run_options_window(app->options))
        return 0;

    // A damaged volume is reported and leaves blank icons and the default font.
    res_mount();
    std::srand(clock.now_ms());

    main_window window;
    window.setWindowTitle(MODEL_TEXT);
    window.on_quit = [&] { app->shell.quit = true; };

    // The loop exists before the transport opens: receive threads wake it.
    main_loop loop(*app);
    app->engine.wake = [&loop] { loop.wake(); };
    loop.engine_pass = [&app] { link_engine_pass(app->engine); };
    link_port port(app->options, clock, [&loop] { loop.wake(); });
    app->engine.transport = &port;
    loop.wake_fd = [&port] { return port.wake_fd(); };

    const int rc = application_setup(*app, window, argc, argv);
    if (rc != CMDLINE_CONTINUE)
        return rc;

    main_window_show(window);
    loop.start();
    if (kt40_started_hook)
        kt40_started_hook(window);
    qapp->exec();
    // No file thread may outlive the application.
    scene_file_threads_wait();
    page_manager_reset();
    ui_set_core(nullptr);
    return 0;
}
