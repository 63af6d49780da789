// Starts the whole program in-process (offscreen) and inspects its window.
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/res/res_paths.h"
#include "app/startup.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/radio_group.h"
#include "platform/desktop/main_window.h"
#include "platform/desktop/options_window.h"

namespace {

QString title;
QSize client;
bool visible = false;
page_id root_id = 0;
page_id main_holder_page = 0;
bool root_fills_screen = false;
bool options_shown = false;
bool main_window_started = false;
bool device_list_opened = false;
QFont screen_font;
bool brief_shown = false, layer_shown = false, layer_live = false;
bool home_lit = false, layer_1_lit = false;

TEST(Start, OpensTheKt40WindowAndRunsUntilClosed)
{
    // A UDP link without a mixer: the device list opens at start-up. Its
    // search asks loopback only.
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    // The process id in the folder name keeps parallel runs from sharing a working folder, and
    // remove_all first clears one that an earlier crashed run left behind.
    const fs::path dir = fs::temp_directory_path() / ("kt40_start_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // kt40_main reads nativecfg.ini from the working directory, so the test moves into its own
    // folder before writing the file there.
    fs::current_path(dir);
    std::ofstream("nativecfg.ini") << "[app]\nLINK=udp\nDISCOVER=127.0.0.1\n";
    // The hook receives the main window once start-up has built it. Because the single shot has w
    // as its context, Qt drops it if the window is destroyed first.
    kt40_started_hook = [](main_window& w) {
        // Inspect once the event loop runs, then close like a user would.
        QTimer::singleShot(300, &w, [&w] {
            title = w.windowTitle();
            client = w.screen()->size();
            visible = w.isVisible();
            root_id = page_root() ? page_root()->id() : 0;
            page_object* shown = holder_current(page_main_holder());
            main_holder_page = shown ? shown->id() : 0;
            // Comparing the geometry with the screen rectangle checks that the root page covers
            // the whole screen, its origin included.
            root_fills_screen = page_root() && page_root()->geometry() == w.screen()->rect();
            screen_font = w.screen()->font();
            device_list_opened = device_list_is_open();
            brief_shown = page_shown_is(PAGE_BRIEF);
            layer_shown = page_shown_is(PAGE_LAYER);
            const layer_record* layer = layer_page_record();
            layer_live = layer && layer->meter_request_timer != TIMER_NONE
                         && layer->meter_display_timer != TIMER_NONE;
            const home_record* home = home_page_record();
            home_lit = home && radio_group_checked(home->nav_group) == home->home_btn;
            layer_1_lit = home && radio_group_checked(home->nav_group) == home->layer_btns[0];
            // The test relies on this close to let kt40_main return, so that the checks below can
            // run.
            w.close();
        });
    };
    char arg0[] = "kt40";
    char* argv[] = {arg0, nullptr};
    // Stdout is captured so that the order of the start-up prints can be checked afterwards.
    testing::internal::CaptureStdout();
    EXPECT_EQ(kt40_main(1, argv), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The hook and the working directory are restored before any check, because the ASSERT_NE
    // below would return early and leave both behind.
    kt40_started_hook = nullptr;
    fs::current_path(old);
    fs::remove_all(dir);
    EXPECT_EQ(title, "KT40");
    EXPECT_TRUE(device_list_opened);
    EXPECT_TRUE(visible);
    EXPECT_EQ(client, QSize(1280, 800));
    // The root page with the main holder, which shows home.
    EXPECT_EQ(root_id, PAGE_MAIN);
    EXPECT_EQ(main_holder_page, PAGE_HOME);
    EXPECT_TRUE(root_fills_screen);
    // The brief page ends start-up; without it layer 1 does: selected (its
    // meters polled) and its button lit.
    if (page_desc_of(PAGE_BRIEF)) {
        EXPECT_TRUE(brief_shown);
        EXPECT_TRUE(home_lit);
    } else {
        EXPECT_TRUE(layer_shown);
        EXPECT_TRUE(layer_live);
        EXPECT_TRUE(layer_1_lit);
    }
    // Start-up prints in their order.
    const size_t probe = out.find("local device: ");
    const size_t parsing = out.find("parsing cmdline...");
    const size_t parsed = out.find("parse cmdline finished!");
    const size_t registered = out.find("register page: main\n");
    ASSERT_NE(registered, std::string::npos) << out;
    EXPECT_LT(probe, parsing);
    EXPECT_LT(parsing, parsed);
    EXPECT_LT(parsed, registered);
    // the resource volume is mounted, its icons listed, its font the screen's
    EXPECT_EQ(res_icon_count(), 60);
    EXPECT_EQ(screen_font.family(), "KT40 UI");
    EXPECT_EQ(screen_font.pixelSize(), 16);
}

TEST(Start, CancellingTheOptionsWindowEndsWithCode0BeforeTheWindowAppears)
{
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("kt40_start_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    // With this configuration the options window is expected before the main window.
    std::ofstream("nativecfg.ini") << "[app]\nDEBUG=yes\n";

    options_window_shown_hook = [](options_window& w) {
        options_shown = true;
        // Rejecting is the cancel path: kt40_main must then return 0 without the started hook ever
        // firing.
        w.reject();
    };
    // This hook is set only to detect a wrongly opened main window, and closing it keeps the test
    // from hanging.
    kt40_started_hook = [](main_window& w) {
        main_window_started = true;
        w.close();
    };
    char arg0[] = "kt40";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(kt40_main(1, argv), 0);
    EXPECT_TRUE(options_shown);
    EXPECT_FALSE(main_window_started);
    options_window_shown_hook = nullptr;
    kt40_started_hook = nullptr;
    fs::current_path(old);
    fs::remove_all(dir);
}

}  // namespace
