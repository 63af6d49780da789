// The dynamics page, the output page, its compressor and the headphone
// popup of the whole surface against kt40-mixer: the real window (under
// Xvfb), driven with synthetic mouse events, and the simulator read and
// changed through its control port. Each test runs in its own network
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

#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/in_charts_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/outcomp_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

namespace fs = std::filesystem;

namespace {

// How long the start-up read of every value may take, and how long one change may take to reach
// the other side.
constexpr int READ_WAIT_MS = 20000;
constexpr int ANSWER_WAIT_MS = 3000;

// The start-up hook lambda captures nothing, so the scenario reaches it through this global;
// TearDown clears it along with the hook.
std::function<void(main_window&)> g_scenario;

// Parameter id of the first input channel (index 0) for a given code.
param_id in1(int code) { return param_id_of(CHAN_INPUT, 0, code); }

struct DynamicsEndToEnd : ::testing::Test {
    fs::path old_dir = fs::current_path();
    fs::path dir;
    mixer_process mixer;

    void SetUp() override
    {
        // The directory name carries the process id, so concurrent runs do not share one; changing
        // into it makes the program find the nativecfg.ini written next.
        dir = fs::temp_directory_path() / ("kt40_dyn_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        // The settings file must exist before kt40_main starts; it selects the TCP link to the
        // simulator.
        std::ofstream("nativecfg.ini") << "[app]\nLINK=tcp\n";
        ASSERT_TRUE(mixer.start()) << mixer.log();
    }
    void TearDown() override
    {
        mixer.stop();
        fs::current_path(old_dir);
        fs::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    // The control port answers with the value it now holds. Because this helper returns void, a
    // failed ASSERT ends only the helper, not the test.
    void set(int id, int value)
    {
        ASSERT_EQ(mixer.ctl("set " + std::to_string(id) + " " + std::to_string(value)), std::to_string(value));
    }

    // The hook posts the scenario with a zero-delay timer, so it runs once the event loop is
    // going. Closing the window afterwards is what lets kt40_main return.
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
        const std::string console = testing::internal::GetCapturedStdout();
        // The program's console output is captured to keep passing runs quiet and is shown only
        // when something failed.
        if (HasFailure())
            std::fputs(console.c_str(), stderr);
        EXPECT_EQ(rc, 0);
    }

    // Reads the surface's own copy of a value, not the mixer's. This lets a test compare the two
    // after a click.
    static uint16_t stored(param_id id) { return param_get(ui_core()->store, id); }

    // Link up, every value read, layer n shown, "进入" of the strip clicked.
    static bool enter_strip(main_window& w, int layer, int chan_type, int channel)
    {
        // A read that does not finish is recorded with EXPECT, not ASSERT, so the function still
        // goes on to report whether a strip was found.
        EXPECT_TRUE(QTest::qWaitFor([] { return ui_core()->store.read_finished; }, READ_WAIT_MS));
        QTest::mouseClick(home_page_record()->layer_btns[static_cast<size_t>(layer)], Qt::LeftButton);
        // A strip's tag packs the channel type above the low byte: type 2, channel 5 gives 0x205.
        // The visibility check skips strips belonging to layers not shown.
        for (channel_strip* s : w.findChildren<channel_strip*>())
            if (s->tag == (chan_type << 8 | channel) && s->isVisible()) {
                QTest::mouseClick(s->btn_enter, Qt::LeftButton);
                return true;
            }
        ADD_FAILURE() << "no visible strip of type " << chan_type << " channel " << channel;
        return false;
    }
};

TEST_F(DynamicsEndToEnd, GateAndCompressorOfInputOne)
{
    set(in1(2), 1);
    set(in1(3), 50);   // gate threshold −50 dB
    set(in1(25), 1);
    run_surface([this](main_window& w) {
        ASSERT_TRUE(enter_strip(w, 0, CHAN_INPUT, 0));
        input_record* in = input_page_record();
        ASSERT_NE(in, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([in] { return in->dynamics->isVisible(); }, ANSWER_WAIT_MS));
        QTest::mouseClick(in->dynamics, Qt::LeftButton);
        in_charts_record* r = in_charts_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->gate_chart->isVisible(); }, ANSWER_WAIT_MS));
        EXPECT_EQ(r->gate_threshold->value_text(), "-50dB");

        // "+" on the gate threshold: one detent up at the mixer.
        QTest::mouseClick(r->gate_threshold, Qt::LeftButton);
        QTest::mouseClick(r->pad->plus, Qt::LeftButton);
        // The surface's store changes at the click itself. The gate threshold is kept as a
        // magnitude (50 for −50 dB), so one step up gives a smaller number.
        const uint16_t after = stored(in1(3));
        EXPECT_LT(after, 50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(in1(3)) == after; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(in1(3)) << ", surface " << after;

        // The mixer's ratio changes: the box and the chart's end point follow.
        const dyn_point end_before = r->comp.chart->plot.p_end;
        // Paint count and end point are taken before the ratio changes, so a later repaint and a
        // moved end point can be told apart from the initial state.
        const int paints = r->comp.chart->paint_count;
        set(in1(26), value_encode(12, 8));
        // value_encode(12, 8) above is the mixer-side encoding of ratio 8, shown by the box as "1
        // : 8".
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->comp.ratio->value_text() == "1 : 8"; }, ANSWER_WAIT_MS));
        EXPECT_EQ(comp_chart_get_ratio(r->comp.chart), 8.0);
        EXPECT_NE(r->comp.chart->plot.p_end, end_before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return r->comp.chart->paint_count > paints; }, ANSWER_WAIT_MS));

        // The level marker moves with the simulator's meter.
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->comp.chart->plot.level_shown; }, ANSWER_WAIT_MS));

        // Closing the panel must also hide the holder it was shown in on the input page.
        QTest::mouseClick(r->panel.close, Qt::LeftButton);
        EXPECT_FALSE(sub_holder_shown(in->holder));
    });
}

TEST_F(DynamicsEndToEnd, OutputFromLayerTwoAndTheHeadphonePopup)
{
    // Aux output 1 is reached from layer index 1, the second layer button.
    const int ch = 0;   // aux output 1, on layer 2
    // Codes 83 and 84 are band 2's frequency and gain, which eq_graph_get_band calls band 1,
    // counting from 0.
    const param_id band2_f = param_id_of(CHAN_OUTPUT, ch, 83), band2_g = param_id_of(CHAN_OUTPUT, ch, 84);
    set(band2_f, 300);
    set(band2_g, value_encode(23, 0));
    run_surface([&](main_window& w) {
        ASSERT_TRUE(enter_strip(w, 1, CHAN_OUTPUT, ch));
        ASSERT_TRUE(page_shown_is(PAGE_OUTPUT));
        output_record* r = output_page_record();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->channel, ch);
        eq_graph* g = r->graph;
        ASSERT_TRUE(QTest::qWaitFor([g] { return g->isVisible() && eq_graph_get_band(g, 1)->freq == 300; },
                                    ANSWER_WAIT_MS));
        QTest::qWait(150);   // the graph's recalculation

        // Drag band 2's handle up: its gain (and frequency) reach the mixer.
        int x, y;
        // The drag moves in ten steps of (+3, −4) with short waits, ending at (+30, −40), the same
        // point where the release happens.
        g->plot.handle_centre(*eq_graph_get_band(g, 1), &x, &y);
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(x, y));
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(g, QPoint(x + 3 * i, y - 4 * i));
            QTest::qWait(15);
        }
        QTest::mouseRelease(g, Qt::LeftButton, {}, QPoint(x + 30, y - 40));
        // Both values are read after the release, because dragging a handle may shift the
        // frequency as well as the gain.
        const uint16_t gain = stored(band2_g), f = stored(band2_f);
        EXPECT_GT(gain, value_encode(23, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(band2_g) == gain && mixer.get(band2_f) == f; },
                                    ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(band2_g) << ", surface " << gain;

        // The compressor opens over the page.
        QTest::mouseClick(r->compressor, Qt::LeftButton);
        outcomp_record* c = outcomp_page_record();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([c] { return c->comp.chart->isVisible(); }, ANSWER_WAIT_MS));
        QTest::mouseClick(c->panel.close, Qt::LeftButton);

        // The headphone popup: "+" raises the level at the mixer.
        QTest::mouseClick(r->headphone, Qt::LeftButton);
        headphone_popup* p = headphone_popup_widget();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([p] { return p->plus->isVisible(); }, ANSWER_WAIT_MS));
        // The level is taken from the surface's store before and after "+", so the step is checked
        // before any answer comes back from the mixer.
        const uint16_t before = stored(ID_HEADPHONE_VOLUME);
        QTest::mouseClick(p->plus, Qt::LeftButton);
        const uint16_t up = stored(ID_HEADPHONE_VOLUME);
        EXPECT_GT(up, before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(ID_HEADPHONE_VOLUME) == up; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(ID_HEADPHONE_VOLUME) << ", surface " << up;
        QTest::mouseClick(p->close, Qt::LeftButton);
        EXPECT_FALSE(p->isVisible());

        // A change made at the mixer shows the popup with the new level.
        set(ID_HEADPHONE_VOLUME, value_encode(16, -12.5));
        // A level change at the mixer opens the popup even though its close button was pressed
        // just before.
        EXPECT_TRUE(QTest::qWaitFor([p] { return p->isVisible(); }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([p] { return p->label->text().contains("-12.5dB"); }, ANSWER_WAIT_MS))
            << p->label->text().toStdString();
        // When the mixer's change opened the popup, the "+" key stays hidden.
        EXPECT_TRUE(p->plus->isHidden());
    });
}

}  // namespace
