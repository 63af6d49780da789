// The hardware panel against kt40-mixer's virtual panel, on the real window
// (surface_run.h), with the panel taken over (PANEL=yes).
#include <QPushButton>
#include <cJSON.h>
#include <fstream>

#include "app/protocol/layers.h"
#include "app/ui/message_box.h"
#include "app/ui/pages/scene_page.h"
#include "surface_run.h"

namespace {

struct PanelEndToEnd : SurfaceEndToEnd {
    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        // The base SetUp runs first, then this config is written so it is in place before any test
        // calls run_surface. The values set below are the ones the tests look for on the panel:
        // 1200 at input 1 on layer one, 1150 and 640 at positions 0 and 7 on layer two, and input
        // 3 starting with ON at 1, which the mute test reads as unmuted.
        std::ofstream("nativecfg.ini") << "[app]\nLINK=tcp\nPANEL=yes\n";
        set(param_id_of(CHAN_INPUT, 0, CODE_FADER), 1200);
        set(param_id_of(CHAN_INPUT, 2, CODE_ON), 1);
        set(param_id_of(CHAN_INPUT, 24, CODE_FADER), 1150);
        set(param_id_of(CHAN_OUTPUT, 0, CODE_FADER), 640);
    }

    // A JSON array of numbers from the control port.
    std::vector<int> numbers(const std::string& command, const char* member = nullptr) const
    {
        std::vector<int> out;
        // With a member name the answer is taken as an object and that member's array is read;
        // without one the whole answer must be the array.
        cJSON* root = cJSON_Parse(mixer.ctl(command).c_str());
        const cJSON* a = member ? cJSON_GetObjectItem(root, member) : root;
        const cJSON* it = nullptr;
        cJSON_ArrayForEach(it, a) out.push_back(it->valueint);
        // The parsed tree is freed only after every valueint has been copied out, so the returned
        // vector holds plain ints and nothing that points into it.
        cJSON_Delete(root);
        return out;
    }
    bool light_on(int n) const
    {
        // Each call asks the control port afresh, so inside qWaitFor the lights are polled live
        // rather than read once.
        const auto on = numbers("panel lights", "on");
        return std::find(on.begin(), on.end(), n) != on.end();
    }
    int fader_slot(int s) const
    {
        const auto f = numbers("panel faders");
        // A slot beyond the reported faders gives -1 instead of an out-of-range index; with eight
        // faders, fader_slot(9) is -1 and fails any comparison with a real position.
        return s < static_cast<int>(f.size()) ? f[static_cast<size_t>(s)] : -1;
    }

    static void show_layer(int n)
    {
        home_record* home = home_page_record();
        ASSERT_NE(home, nullptr);
        // The index is zero-based, so show_layer(1) opens what the tests call layer two.
        QTest::mouseClick(home->layer_btns[static_cast<size_t>(n)], Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        ASSERT_EQ(page_current_layer(), n);
    }
};

TEST_F(PanelEndToEnd, PanelFaderMovesInputOneAtTheSurfaceAndTheMixer)
{
    run_surface([this](main_window& w) {
        wait_for_read();
        show_layer(0);
        channel_strip* s = strip_in(w, CHAN_INPUT, 0);
        ASSERT_NE(s, nullptr);
        // The panel took the fader positions over once everything was read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fader_slot(0) == 1200; }, ANSWER_WAIT_MS));

        // The panel's move has to show up in three places: in the store, on the strip as -20.0,
        // and back at the simulator.
        ASSERT_EQ(mixer.ctl("panel fader 0 1000"), "fader 0 1000");
        const param_id id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id) == 1000; }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([s] { return strip_get_fader(s) == -20.0f; }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(id) == 1000; }, ANSWER_WAIT_MS));
        // The surface does not send the panel its own move back.
        EXPECT_EQ(fader_slot(0), 1000);
    });
}

TEST_F(PanelEndToEnd, MutingInputThreeOnTheScreenLightsItsMuteKey)
{
    run_surface([this](main_window& w) {
        wait_for_read();
        show_layer(0);
        channel_strip* s = strip_in(w, CHAN_INPUT, 2);
        ASSERT_NE(s, nullptr);
        // The layer light has to be on as well; without it, an empty light list from a panel not
        // yet updated would already make the mute light read as off.
        EXPECT_TRUE(QTest::qWaitFor([&] { return light_on(LIGHT_LAYER) && !light_on(LIGHT_MUTE + 2); },
                                    ANSWER_WAIT_MS));
        // Clicking the strip's mute button must light the panel key for input 3, which is
        // LIGHT_MUTE offset by the channel index 2.
        QTest::mouseClick(s->btn_mute, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return light_on(LIGHT_MUTE + 2); }, ANSWER_WAIT_MS));
        // And the panel's own mute key unmutes it again.
        ASSERT_EQ(mixer.ctl("panel key 18"), "key 18");
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(param_id_of(CHAN_INPUT, 2, CODE_ON)) == 1; },
                                    ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([s] { return !strip_get_mute(s); }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !light_on(LIGHT_MUTE + 2); }, ANSWER_WAIT_MS));
    });
}

TEST_F(PanelEndToEnd, LayerTwoOnTheScreenMovesThePanelFadersToItsChannels)
{
    run_surface([this](main_window&) {
        wait_for_read();
        show_layer(0);
        // Waiting for layer one's 1200 first means the 1150 and 640 checked next can only come
        // from the layer switch.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fader_slot(0) == 1200; }, ANSWER_WAIT_MS));
        show_layer(1);
        // Position 0 is the DIGI input, 7 the first aux output, 3 is empty.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fader_slot(0) == 1150 && fader_slot(7) == 640; }, ANSWER_WAIT_MS));
        // A position with no channel on this layer reads 0.
        EXPECT_EQ(fader_slot(3), 0);
        // The lights follow in their own frame, up to 50 ms after the faders.
        EXPECT_TRUE(QTest::qWaitFor([&] { return light_on(LIGHT_LAYER + 1) && !light_on(LIGHT_LAYER); },
                                    ANSWER_WAIT_MS));
        // A panel fader now moves the aux output.
        ASSERT_EQ(mixer.ctl("panel fader 7 900"), "fader 7 900");
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(param_id_of(CHAN_OUTPUT, 0, CODE_FADER)) == 900; },
                                    ANSWER_WAIT_MS));
    });
}

TEST_F(PanelEndToEnd, TheDcaPageLightsItsStripsSelectKey)
{
    run_surface([this](main_window&) {
        wait_for_read();
        show_layer(1);
        int pos = -1;
        // The search stops at the first position holding DCA 1 (channel 0); that position is also
        // the panel key sent below and the offset added to LIGHT_SELECT.
        for (int k = 0; k < PANEL_STRIPS && pos < 0; ++k) {
            const auto c = strip_at_panel_position(1, k);
            if (c && c->chan_type == CHAN_DCA && c->channel == 0)
                pos = k;
        }
        ASSERT_GE(pos, 0) << "layer 2 holds DCA 1";
        EXPECT_TRUE(QTest::qWaitFor([&] { return light_on(LIGHT_LAYER + 1) && !light_on(LIGHT_SELECT + pos); },
                                    ANSWER_WAIT_MS));
        ASSERT_EQ(mixer.ctl("panel key " + std::to_string(pos)), "key " + std::to_string(pos));
        EXPECT_TRUE(QTest::qWaitFor([] { return page_shown_is(PAGE_DCA); }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] { return light_on(LIGHT_SELECT + pos); }, ANSWER_WAIT_MS));
    });
}

TEST_F(PanelEndToEnd, SceneKeyLongPressOpensTheSaveConfirmation)
{
    run_surface([this](main_window&) {
        wait_for_read();
        ASSERT_EQ(mixer.ctl("panel key 51 long"), "key 51 long");
        ASSERT_TRUE(QTest::qWaitFor([] { return scene_confirm_box() != nullptr; }, ANSWER_WAIT_MS));
        message_box* box = scene_confirm_box();
        EXPECT_TRUE(box->isVisible());
        // The expected label names scene 2 for key 51.
        EXPECT_EQ(box->label()->text(), "保存场景2. 是否继续?");
        // The first button confirms the save; only then is the simulator's stats count expected to
        // change.
        QTest::mouseClick(box->buttons()[0], Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl("stats").find("\"17\":1") != std::string::npos; },
                                    ANSWER_WAIT_MS))
            << mixer.ctl("stats");
        // Its key blinks for two seconds; the keys wait meanwhile.
        const panel_surface& panel = ui_core()->panel;
        // Right after the confirmation the blink timer must already be running.
        EXPECT_TRUE(timer_running(ui_core()->timers, panel.scene_blink_timer));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer_running(ui_core()->timers, panel.scene_blink_timer); },
                                    ANSWER_WAIT_MS));
        // The second long press is sent only after the blink timer has stopped, so a box opening
        // again shows the keys are accepted once more.
        ASSERT_EQ(mixer.ctl("panel key 50 long"), "key 50 long");
        EXPECT_TRUE(QTest::qWaitFor([] { return scene_confirm_box() != nullptr; }, ANSWER_WAIT_MS));
    });
}

}  // namespace
