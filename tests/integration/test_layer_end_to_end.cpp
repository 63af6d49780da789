// The layer page against kt40-mixer, on the real window (surface_run.h).
#include "app/catalogue/param_step.h"
#include "app/ui/widgets/pan_slider.h"
#include "surface_run.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture that seeds the simulator before each test, so every test starts from input 1 at raw 1200
// and input 2 at raw 1100 (0 dB and -10 dB, as the comment below says), both on, with no input
// link.
struct LayerEndToEnd : SurfaceEndToEnd {
    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        // Known starting values: input 1 and 2 on, at 0 dB and -10 dB, unlinked.
        set(param_id_of(CHAN_INPUT, 0, CODE_FADER), 1200);
        set(param_id_of(CHAN_INPUT, 0, CODE_ON), 1);
        set(param_id_of(CHAN_INPUT, 1, CODE_FADER), 1100);
        set(param_id_of(CHAN_INPUT, 1, CODE_ON), 1);
        set(ID_INPUT_LINK_MASK, 0);
    }

    // Link up and every value read; then layer 1 shown by its button.
    static void connect_and_show_layer_1()
    {
        // Returns once the link is up and every value has been read, so the strips show the seeded
        // values rather than their defaults.
        wait_for_read();
        home_record* home = home_page_record();
        ASSERT_NE(home, nullptr);
        // A fatal ASSERT in this static helper ends only the helper; the calling test carries on
        // unless it checks for a fatal failure itself.
        QTest::mouseClick(home->layer_btns[0], Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
    }

    // The first fully opaque colour of an image.
    static QRgb opaque_colour(const QImage& img)
    {
        // Scans row by row from the top-left pixel and drops the alpha byte, so the result
        // compares directly with the masked 24-bit colours in the link icon test; an image with no
        // fully opaque pixel gives 0.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    return img.pixel(x, y) & 0xFFFFFF;
        return 0;
    }
};

TEST_F(LayerEndToEnd, FaderDragAndMuteClickReachTheMixer)
{
    run_surface([this](main_window& w) {
        connect_and_show_layer_1();
        channel_strip* s = strip_in(w, CHAN_INPUT, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->isVisible());
        // Waits for the strip to show 0.0 dB, which is how the seeded raw 1200 reads, so the drag
        // starts from a known knob position.
        ASSERT_TRUE(QTest::qWaitFor([s] { return strip_get_fader(s) == 0.0f; }, ANSWER_WAIT_MS));

        const param_id fader_id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
        // A negative offset moves the knob up the screen, so the stored raw value must rise above
        // 1200.
        drag_fader(s, -40);
        const uint16_t dragged = stored(fader_id);
        ASSERT_GT(dragged, 1200) << "the knob went up";
        // Encoding the strip's dB reading with codec 15 must give exactly the stored raw value, so
        // the strip and the store agree after the drag.
        EXPECT_EQ(dragged, value_encode(15, strip_get_fader(s)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(fader_id) == dragged; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(fader_id) << ", surface " << dragged;
        // Acknowledged: nothing left to send.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui_core()->store.write_set.is_pending(fader_id); }, ANSWER_WAIT_MS));

        const param_id on_id = param_id_of(CHAN_INPUT, 0, CODE_ON);
        // Each click toggles mute: the first sets CODE_ON to 0 at the mixer and the second
        // restores 1, so mute is the inverse of the on value.
        QTest::mouseClick(s->btn_mute, Qt::LeftButton);
        EXPECT_TRUE(strip_get_mute(s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(on_id) == 0; }, ANSWER_WAIT_MS));
        QTest::mouseClick(s->btn_mute, Qt::LeftButton);
        EXPECT_FALSE(strip_get_mute(s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(on_id) == 1; }, ANSWER_WAIT_MS));
    });
}

// The mixer's values that are not meters.
std::vector<long> settled_values(const mixer_process& mixer)
{
    // The control port's "values" answer is read as a bracketed, comma-separated list; turning
    // those characters into spaces lets the stream read plain numbers, and the n-th number is
    // taken as id n.
    std::string all = mixer.ctl("values");
    for (char& c : all)
        if (c == '[' || c == ']' || c == ',')
            c = ' ';
    std::istringstream in(all);
    std::vector<long> out;
    long v;
    for (uint32_t id = 0; in >> v; ++id)
        out.push_back(param_is_meter(id) ? 0 : v);
    return out;
}

TEST_F(LayerEndToEnd, TheWheelOverAFaderStepsThatFaderOnly)
{
    const param_id in3 = param_id_of(CHAN_INPUT, 2, CODE_FADER);
    set(in3, 1100);   // -10 dB
    run_surface([&](main_window& w) {
        connect_and_show_layer_1();
        channel_strip* s3 = strip_in(w, CHAN_INPUT, 2);
        channel_strip* s5 = strip_in(w, CHAN_INPUT, 4);
        ASSERT_TRUE(s3 && s5);
        ASSERT_TRUE(QTest::qWaitFor([s3] { return strip_get_fader(s3) == -10.0f; }, ANSWER_WAIT_MS));
        // Input 5's pan touched first: the encoder now steps it.
        QTest::mouseClick(s5->pan, Qt::LeftButton);
        ASSERT_TRUE(s5->pan->isChecked());
        // Lets the pan click, and any writes it causes, settle before the snapshot is taken.
        QTest::qWait(300);
        std::vector<long> before = settled_values(mixer);
        ASSERT_EQ(before.size(), size_t(PARAM_COUNT));

        // The expected value comes from step_value applied to the surface's own store: one level
        // step up from raw 1100.
        const uint16_t want = step_value(param_values(ui_core()->store.values), in3, +1, STEP_LEVEL);
        ASSERT_NE(want, 1100);
        // One wheel notch over input 3's fader while input 5's pan is the encoder target; only the
        // fader may step.
        wheel_over(w, s3->fader, 1);
        EXPECT_EQ(stored(in3), want);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.get(in3) == want; }, ANSWER_WAIT_MS));
        // Nothing else changed at the mixer (input 5's pan above all).
        QTest::qWait(500);
        std::vector<long> after = settled_values(mixer);
        // Only input 3's fader may differ from the snapshot, so it is patched in and every other
        // non-meter id must match.
        before[in3] = want;
        for (uint32_t id = 0; id < PARAM_COUNT && id < after.size(); ++id)
            EXPECT_EQ(after[id], before[id]) << "id " << id;
    });
}

TEST_F(LayerEndToEnd, MixerChangeMovesTheStripItsLabelAndTheLayerBar)
{
    run_surface([this](main_window& w) {
        connect_and_show_layer_1();
        channel_strip* s = strip_in(w, CHAN_INPUT, 0);
        ASSERT_NE(s, nullptr);
        home_record* home = home_page_record();
        // Slot 0's bar on the home page; HOME_NO_BAR means the slot has no bar, and the checks
        // below would then index nothing.
        const uint8_t bar = home->bar_of_slot[0];
        ASSERT_NE(bar, HOME_NO_BAR);

        set(param_id_of(CHAN_INPUT, 0, CODE_FADER), 1100);
        EXPECT_TRUE(QTest::qWaitFor([s] { return strip_get_fader(s) == -10.0f; }, ANSWER_WAIT_MS));
        EXPECT_EQ(s->value_label->text(), "-10.0dB");
        // The bar shows the raw value as a percentage worked out by the same codec 15.
        EXPECT_EQ(home->bars[bar]->value(), slider_percent(15, 1100));

        set(param_id_of(CHAN_INPUT, 0, CODE_FADER), 0);
        EXPECT_TRUE(QTest::qWaitFor([s] { return s->value_label->text() == "-∞"; }, ANSWER_WAIT_MS));
        // Raw 0 is the bottom of the scale: the label shows "-∞", the strip reports -120 dB and
        // the bar reads 0.
        EXPECT_EQ(strip_get_fader(s), -120.0f);
        EXPECT_EQ(home->bars[bar]->value(), 0);

        set(param_id_of(CHAN_INPUT, 0, CODE_ON), 0);
        EXPECT_TRUE(QTest::qWaitFor([s] { return strip_get_mute(s); }, ANSWER_WAIT_MS));
    });
}

TEST_F(LayerEndToEnd, LinkedPairMovesTogether)
{
    run_surface([this](main_window& w) {
        connect_and_show_layer_1();
        set(ID_INPUT_LINK_MASK, 1);   // inputs 1 and 2
        // The drag must not start before the link mask has reached the surface's store, or it
        // would be handled as an unlinked fader.
        ASSERT_TRUE(QTest::qWaitFor([] { return stored(ID_INPUT_LINK_MASK) == 1; }, ANSWER_WAIT_MS));
        channel_strip* left = strip_in(w, CHAN_INPUT, 0);
        channel_strip* right = strip_in(w, CHAN_INPUT, 1);
        ASSERT_TRUE(left && right);
        ASSERT_TRUE(QTest::qWaitFor([right] { return strip_get_fader(right) == -10.0f; }, ANSWER_WAIT_MS));

        // Dragging the right strip of the pair must carry the left one along in the store, on
        // screen and at the mixer.
        drag_fader(right, -60);
        const param_id l_id = param_id_of(CHAN_INPUT, 0, CODE_FADER), r_id = param_id_of(CHAN_INPUT, 1, CODE_FADER);
        const uint16_t dragged = stored(r_id);
        ASSERT_GT(dragged, 1100);
        EXPECT_EQ(stored(l_id), dragged);
        EXPECT_EQ(strip_get_fader(left), strip_get_fader(right));
        EXPECT_EQ(left->value_label->text(), right->value_label->text());
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(l_id) == dragged && mixer.get(r_id) == dragged; },
                                    ANSWER_WAIT_MS));
    });
}

TEST_F(LayerEndToEnd, HomeLinkIconGreenWhileTheMixerAnswersRedWhenItStops)
{
    run_surface([this](main_window&) {
        home_record* home = home_page_record();
        ASSERT_NE(home, nullptr);
        // Both colours are given as RGB565 words and masked to 24 bits, the same form
        // opaque_colour returns.
        const QRgb green = qcolor565(0x57EF).rgb() & 0xFFFFFF, red = qcolor565(0xF800).rgb() & 0xFFFFFF;
        ASSERT_TRUE(QTest::qWaitFor([home] { return home->online; }, READ_WAIT_MS));
        EXPECT_EQ(opaque_colour(home->link->image()), green);
        // Stopping the simulator ends its reports; the icon turns red only after supervision
        // notices the silence.
        mixer.stop();
        // Down after 5.1 s without a report, seen at the next supervision tick.
        EXPECT_TRUE(QTest::qWaitFor([home] { return !home->online; }, 9000));
        EXPECT_EQ(opaque_colour(home->link->image()), red);
    });
}

}  // namespace
