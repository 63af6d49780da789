// The whole surface on a real window (under Xvfb) choosing between two
// kt40-mixer instances on the private network of netns_lan_run.sh: the list
// opens at start-up, shows both simulators, connects to the one clicked or
// to a typed address, and the next start talks to the chosen one at once.
// Each test runs in its own namespace and X server; the search's requests go
// to DISCOVER's broadcast address of that network only.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"
#include "tests/support/test_lan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fs = std::filesystem;

namespace {

constexpr int LIST_WAIT_MS = 5000;
constexpr int READ_WAIT_MS = 20000;
constexpr int SECOND_CTL_PORT = 8089;
constexpr param_id MARK_ID = 700;

std::function<void(main_window&)> g_scenario;

struct DeviceListEndToEnd : ::testing::Test {
    fs::path old_dir = fs::current_path();
    fs::path dir;
    mixer_process first, second;

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(in_test_lan(why)) << why;
        dir = fs::temp_directory_path() / ("kt40_devices_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        write_settings("[app]\nLINK=udp\nDISCOVER=10.77.1.255\n");
        ASSERT_TRUE(first.start({"--bind", "10.77.0.1", "--name", "Stage Left"})) << first.log();
        ASSERT_TRUE(second.start({"--bind", "10.77.0.2", "--ctl-port", std::to_string(SECOND_CTL_PORT),
                                  "--name", "FOH"},
                                 SECOND_CTL_PORT))
            << second.log();
        ASSERT_EQ(first.ctl("set 700 111"), "111");
        ASSERT_EQ(second.ctl("set 700 222"), "222");
    }
    void TearDown() override
    {
        first.stop();
        second.stop();
        fs::current_path(old_dir);
        fs::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    static void write_settings(const std::string& text) { std::ofstream("nativecfg.ini") << text; }
    static std::string settings()
    {
        std::ifstream in("nativecfg.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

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
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0);
    }

    // The list once a search has listed `count` mixers. A machine this
    // loaded can keep a simulator off the processor past the search's quiet
    // period; the operator's remedy is REFRESH, and so is the test's (twice
    // at most).
    static device_list_box* listed(size_t count)
    {
        device_list_box* b = nullptr;
        if (!QTest::qWaitFor([&b] {
                b = device_list_box_get();
                return b && b->searches_done() > 0 && !b->searching();
            }, LIST_WAIT_MS))
            return nullptr;
        for (int again = 0; b->entries().size() != count && again < 2; ++again) {
            const int done = b->searches_done();
            QTest::mouseClick(b->refresh_key(), Qt::LeftButton);
            if (!QTest::qWaitFor([b, done] { return b->searches_done() > done; }, LIST_WAIT_MS))
                return nullptr;
        }
        return b->entries().size() == count ? b : nullptr;
    }
    static std::map<std::string, std::string> names(device_list_box* b)
    {
        std::map<std::string, std::string> m;
        for (device_entry* e : b->entries())
            m[ipv4_text(e->address())] = e->name_label()->text().toStdString();
        return m;
    }
    static device_entry* entry_of(device_list_box* b, uint32_t address)
    {
        for (device_entry* e : b->entries())
            if (e->address() == address)
                return e;
        return nullptr;
    }
    static bool read_finished() { return QTest::qWaitFor([] { return ui_core()->store.read_finished; }, READ_WAIT_MS); }
    static uint16_t stored(param_id id) { return param_get(ui_core()->store, id); }
};

TEST_F(DeviceListEndToEnd, TheListShowsBothMixersAndConnectsToTheOneClicked)
{
    run_surface([this](main_window&) {
        device_list_box* b = listed(2);
        ASSERT_NE(b, nullptr) << "the list opens at start-up and finds both";
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(names(b), (std::map<std::string, std::string>{{"10.77.0.1", "Stage Left"}, {"10.77.0.2", "FOH"}}));
        device_entry* foh = entry_of(b, TEST_LAN_SECOND);
        ASSERT_NE(foh, nullptr);
        QTest::mouseClick(foh, Qt::LeftButton);
        QTest::mouseClick(b->connect_key(), Qt::LeftButton);
        EXPECT_FALSE(device_list_is_open());
        ASSERT_TRUE(read_finished());
        EXPECT_EQ(stored(MARK_ID), 222);
        EXPECT_NE(settings().find("MIXER=10.77.0.2"), std::string::npos) << settings();

        // The device key opens the list again; the link lets the mixer go.
        home_record* home = home_page_record();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([home] { return home->online; }, READ_WAIT_MS));
        QTest::mouseClick(home->link, Qt::LeftButton);
        EXPECT_TRUE(device_list_is_open());
        EXPECT_EQ(ui_core()->options.udp_peer, 0u);
        b = listed(2);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b->demo_key(), Qt::LeftButton);
        EXPECT_FALSE(device_list_is_open());
        EXPECT_EQ(ui_core()->options.udp_peer, 0u);
        // Without a mixer the indicator goes red within a tick or two.
        EXPECT_TRUE(QTest::qWaitFor([home] { return !home->online; }, 3000));
    });
}

TEST_F(DeviceListEndToEnd, ATypedAddressConnects)
{
    run_surface([this](main_window&) {
        ASSERT_TRUE(QTest::qWaitFor([] { return device_list_box_get() != nullptr; }, LIST_WAIT_MS));
        device_list_box* b = device_list_box_get();
        QTest::mouseClick(b->address_edit(), Qt::LeftButton);
        QTest::keyClicks(b->address_edit(), "10.77.0.1");
        QTest::mouseClick(b->connect_key(), Qt::LeftButton);
        EXPECT_FALSE(device_list_is_open());
        ASSERT_TRUE(read_finished());
        EXPECT_EQ(stored(MARK_ID), 111);
        EXPECT_NE(settings().find("MIXER=10.77.0.1"), std::string::npos) << settings();
    });
}

TEST_F(DeviceListEndToEnd, TheNextStartTalksToTheChosenMixerAtOnce)
{
    write_settings("[app]\nLINK=udp\nMIXER=10.77.0.2\nDISCOVER=10.77.1.255\n");
    run_surface([](main_window&) {
        EXPECT_FALSE(device_list_is_open());
        ASSERT_TRUE(read_finished());
        EXPECT_EQ(stored(MARK_ID), 222);
    });
}

}  // namespace
