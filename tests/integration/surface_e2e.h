// The fixture of the end-to-end tests that run the whole surface (the real
// window, pages and link) against kt40-mixer: a working folder with its own
// nativecfg.ini (TCP to the simulator), the simulator as a child process,
// and a scenario run inside the started program, driven with synthetic
// mouse and key events. Each test runs in its own network namespace and X
// server (netns_xvfb_run.sh).
#pragma once
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

constexpr int READ_WAIT_MS = 20000;
constexpr int ANSWER_WAIT_MS = 5000;

inline std::function<void(main_window&)> g_scenario;

struct SurfaceEndToEnd : ::testing::Test {
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::filesystem::path dir;
    mixer_process mixer;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("kt40_surface_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("nativecfg.ini") << "; the surface's own settings\n[app]\nLINK=tcp\n";
    }
    void TearDown() override
    {
        mixer.stop();
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    // Starts the program and runs the scenario once its window is up; the
    // window is closed after it.
    void run_surface(std::function<void(main_window&)> scenario)
    {
        g_scenario = std::move(scenario);
        kt40_started_hook = [](main_window& w) {
            QTimer::singleShot(0, &w, [&w] {
                g_scenario(w);
                w.close();
            });
        };
        char arg0[] = "kt40";
        char* argv[] = {arg0, nullptr};
        testing::internal::CaptureStdout();
        const int rc = kt40_main(1, argv);
        // Failures inside the scenario were printed into the capture too.
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(out.c_str(), stderr);
        EXPECT_EQ(rc, 0);
    }

    // Link up and every value read.
    static bool read_done()
    {
        return QTest::qWaitFor([] { return ui_core() && ui_core()->store.read_finished; }, READ_WAIT_MS);
    }
    // Every value read; then the settings opened by the home page's "系统设置"
    // button and the menu entry chosen by a click.
    static void open_entry(int entry)
    {
        ASSERT_TRUE(read_done());
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_SETTING));
        setting_record* r = setting_page_record();
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r->rows[static_cast<size_t>(entry)], Qt::LeftButton);
        QCoreApplication::processEvents();   // widgets of a new page appear with the next pass
        ASSERT_EQ(holder_current(r->stack)->id(), setting_entries()[static_cast<size_t>(entry)].page);
    }
    static bool label_shows(QLabel* l, const char* text)
    {
        return QTest::qWaitFor([&] { return l->text() == QString::fromUtf8(text); }, ANSWER_WAIT_MS);
    }
};
