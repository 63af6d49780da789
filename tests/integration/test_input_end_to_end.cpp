// The input page of the whole surface against kt40-mixer (surface_run.h):
// opened by "进入" on the layer page, edited with the mouse, and followed
// when the simulator's values change through its control port.
#include "app/catalogue/value_codec.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "surface_run.h"

namespace {

param_id in1(int code) { return param_id_of(CHAN_INPUT, 0, code); }

struct InputEndToEnd : SurfaceEndToEnd {
    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        // Input 1: gain 20, band 2 flat at 223 Hz, band 1 flat.
        set(in1(4), 20);
        set(in1(40), value_encode(23, 0));
        set(in1(43), 223);
        set(in1(44), value_encode(23, 0));
    }

    // Link up, every value read, layer 1 shown, "进入" of input 1 clicked.
    static input_record* open_input_1(main_window& w)
    {
        wait_for_read();
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        channel_strip* strip = strip_in(w, CHAN_INPUT, 0);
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
        EXPECT_EQ(page_current_layer(), 0);
    });
}

}  // namespace
