// The input page of the whole surface against kt40-mixer: the real window
// (under Xvfb), driven with synthetic mouse events, and the simulator read
// and changed through its control port. Each test runs in its own network
// namespace and X server (netns_xvfb_run.sh).
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/startup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

namespace fs = std::filesystem;

namespace {

constexpr int READ_WAIT_MS = 20000;
constexpr int ANSWER_WAIT_MS = 3000;

std::function<void(main_window&)> g_scenario;

param_id in1(int code) { return param_id_of(CHAN_INPUT, 0, code); }

struct InputEndToEnd : ::testing::Test {
    fs::path old_dir = fs::current_path();
    fs::path dir;
    mixer_process mixer;

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kt40_input_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("nativecfg.ini") << "[app]\nLINK=tcp\n";
        ASSERT_TRUE(mixer.start()) << mixer.log();
        // Input 1: gain 20, band 2 flat at 223 Hz, band 1 flat.
        set(in1(4), 20);
        set(in1(40), value_encode(23, 0));
        set(in1(43), 223);
        set(in1(44), value_encode(23, 0));
    }
    void TearDown() override
    {
        mixer.stop();
        fs::current_path(old_dir);
        fs::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    void set(int id, int value)
    {
        ASSERT_EQ(mixer.ctl("set " + std::to_string(id) + " " + std::to_string(value)), std::to_string(value));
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
        // The surface's console stays out of the report, unless something failed.
        const std::string console = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(console.c_str(), stderr);
        EXPECT_EQ(rc, 0);
    }

    static uint16_t stored(param_id id) { return param_get(ui_core()->store, id); }

    // Link up, every value read, layer 1 shown, "进入" of input 1 clicked.
    static input_record* open_input_1(main_window& w)
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return ui_core()->store.read_finished; }, READ_WAIT_MS));
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        channel_strip* strip = nullptr;
        for (channel_strip* s : w.findChildren<channel_strip*>())
            if (s->tag == (CHAN_INPUT << 8 | 0))
                strip = s;
        EXPECT_NE(strip, nullptr);
        if (!strip)
            return nullptr;
        QTest::mouseClick(strip->btn_enter, Qt::LeftButton);
        return input_page_record();
    }
};

TEST_F(InputEndToEnd, EditInputOneAtTheMixer)
{
    run_surface([this](main_window& w) {
        input_record* r = open_input_1(w);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(page_shown_is(PAGE_INPUT));
        // A page made while the window is shown shows its widgets at the next pass.
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->graph->isVisible(); }, ANSWER_WAIT_MS));
        EXPECT_EQ(r->channel, 0);

        // Drag band 2's handle up and to the right: its frequency and gain
        // (codes 43 and 44) reach the mixer.
        eq_graph* g = r->graph;
        ASSERT_TRUE(QTest::qWaitFor([g] { return eq_graph_get_band(g, 1)->freq == 223; }, ANSWER_WAIT_MS));
        QTest::qWait(150);   // the graph's recalculation
        int x, y;
        g->plot.handle_centre(*eq_graph_get_band(g, 1), &x, &y);
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(x, y));
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(g, QPoint(x + 8 * i, y - 4 * i));
            QTest::qWait(15);
        }
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(x + 80, y - 40));
        const uint16_t f = stored(in1(43)), gain = stored(in1(44));
        EXPECT_GT(f, 223);
        EXPECT_GT(gain, value_encode(23, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(in1(43)) == f && mixer.get(in1(44)) == gain; },
                                    ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(in1(43)) << "/" << mixer.get(in1(44)) << ", surface " << f << "/" << gain;

        // The mixer changes band 1's gain: the tab and the handle follow.
        set(in1(40), value_encode(23, 4.5));
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->tabs[TAB_BAND1]->option(1) == "4.5dB"; }, ANSWER_WAIT_MS));
        EXPECT_EQ(eq_graph_get_band(g, 0)->gain, 4.5);
        g->plot.handle_centre(*eq_graph_get_band(g, 0), &x, &y);
        EXPECT_EQ(y, g->plot.plot_bottom() - g->plot.height_of(4.5));

        // "+" on the selected gain box: one detent up at the mixer.
        QTest::mouseClick(r->gain, Qt::LeftButton);
        ASSERT_EQ(r->edit->selected_id, in1(4));
        QTest::mouseClick(r->pad->plus, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(in1(4)) == 21; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(in1(4));
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->gain->value_text() == "21"; }, ANSWER_WAIT_MS));

        // Back to the layer page.
        QTest::mouseClick(r->back, Qt::LeftButton);
        EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    });
}

}  // namespace
