/*
 * Tests the channel strip widget: where its children sit, how the pan knob, fader, buttons and
 * meters turn input into values and action codes, and the routing panel, info label and icon. The
 * fixture makes one shown strip per test and records every action code its event callback reports.
 * Input from the mouse reports one action per changed value. The strip_set_* setters change state
 * and text without reporting anything. A value set while the fader or pan knob is being dragged
 * waits until the release.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>
#include <vector>

#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/routing_panel.h"

namespace {

// A shown strip, 140 x 700 as on the layer page, that records its actions.
struct StripTest : ::testing::Test {
    // No parent, so the unique_ptr alone owns the strip; gtest builds a new fixture for each test,
    // so no state carries over.
    std::unique_ptr<channel_strip> s{strip_create(nullptr)};
    // Action codes in the order the callback received them; tests compare the whole sequence, so a
    // duplicate or missing report fails.
    std::vector<int> actions;

    // Static so it fits the plain function-pointer callback; the user pointer given in SetUp is
    // the fixture itself.
    static void record(channel_strip*, int action, void* user)
    {
        static_cast<StripTest*>(user)->actions.push_back(action);
    }

    void SetUp() override
    {
        // 140 wide leaves 140 - 2 * (border 1 + padding 8) = 122 pixels of content, the width the
        // layout checks below build on.
        s->resize(140, 700);
        strip_set_event_cb(s.get(), record, this);
        s->show();
        // Geometry and mouse events are only meaningful once the window is exposed; an ASSERT here
        // stops the test before any step runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
    }

    QPoint in_strip(QWidget* w, QPoint local) const { return w->mapTo(s.get(), local); }
    // Presses the pan knob's track at dx pixels from its left end, then drags to dx2.
    void drag_pan(int dx, int dx2)
    {
        // Read at each call, so a drag after a resize uses the track of the new size.
        const pan_track& t = s->pan->track();
        const int y = (t.top + t.bottom) / 2;
        // The press lands on the centre, and a press alone changes nothing, so the value comes
        // only from the two moves; each move that changes the value reports once.
        QTest::mousePress(s->pan, Qt::LeftButton, {}, QPoint(t.cx, y));
        QTest::mouseMove(s->pan, QPoint(t.left + dx, y));
        QTest::mouseMove(s->pan, QPoint(t.left + dx2, y));
        QTest::mouseRelease(s->pan, Qt::LeftButton, {}, QPoint(t.left + dx2, y));
    }
};

TEST_F(StripTest, ChildrenTopToBottomWithTheirWidths)
{
    const std::vector<QWidget*> column = {s->value_label, s->btn_enter,  s->btn_mute, s->btn_solo, s->btn_phantom,
                                          s->pan_label,   s->pan,        s->name_box, s->badge};
    // Each child starts 8 pixels (the spacing) below the last row of the one above; bottom() is
    // inclusive, hence the extra 1.
    for (size_t i = 1; i < column.size(); ++i)
        EXPECT_EQ(column[i]->y(), column[i - 1]->geometry().bottom() + 1 + 8) << i;
    // Border 1 + padding 8 on every side: content 122 wide.
    EXPECT_EQ(s->value_label->geometry(), QRect(9, 9, 122, s->value_label->height()));
    // Both are 109 wide, centred in 122: x = 9 + 13 / 2 = 15 with integer division.
    for (QWidget* w : {static_cast<QWidget*>(s->btn_enter), static_cast<QWidget*>(s->pan)}) {
        EXPECT_EQ(w->width(), 109);
        EXPECT_EQ(w->x(), 9 + (122 - 109) / 2);
    }
    EXPECT_EQ(s->pan->height(), 30);
    // bottom() is the last pixel row, so a badge touching the padding ends at 700 - 9 - 1 = 690.
    EXPECT_EQ(s->badge->geometry().bottom(), 700 - 9 - 1);
    EXPECT_EQ(s->name_box->width(), 122);
    // The name sits under the fader; the meter box right of it, 16 % of the row.
    EXPECT_EQ(s->name_label->y(), s->fader_row->geometry().bottom() + 1);
    // 122 * 16 / 100 = 19 in integer maths; the fader gets the rest less a 4 pixel gap (99), and
    // the meter box starts right after that gap at x 103.
    EXPECT_EQ(s->meter_box->width(), 122 * 16 / 100);
    EXPECT_EQ(s->fader->width(), 122 - 19 - 4);
    EXPECT_EQ(s->meter_box->x(), s->fader->width() + 4);
    // The meter spans the fader's travel, one pixel more at each end.
    const QRect m = s->meters[0]->geometry();
    // The meter reaches one pixel above the fader's travel top and one below its bottom, so its
    // height is the travel span plus 2.
    EXPECT_EQ(m.top(), fader_travel_top(s->fader) - 1);
    EXPECT_EQ(m.height(), fader_travel_bottom(s->fader) - fader_travel_top(s->fader) + 2);
    // In meter-box coordinates: a 4 pixel margin on the left and 19 - 8 = 11 wide.
    EXPECT_EQ(m.x(), 4);
    EXPECT_EQ(m.width(), 19 - 8);
    // Initial texts.
    EXPECT_EQ(s->value_label->text(), "0.0dB");
    EXPECT_EQ(s->pan_label->text(), "L = R");
    EXPECT_EQ(s->name_label->text(), "CH");
    EXPECT_EQ(s->badge->text(), "CH");
    // The icon floats at the bottom left, 32 pixels up.
    EXPECT_EQ(s->chan_icon->geometry().bottomLeft(), QPoint(9, 700 - 9 - 1 - 32));
    EXPECT_EQ(s->chan_icon->size(), QSize(18, 18));
}

TEST_F(StripTest, PanDragToTheFarLeftGivesMinus100)
{
    // 40 then 0: both moves change the value, so two pan actions arrive, and the left end reads
    // -100.
    drag_pan(40, 0);
    EXPECT_EQ(strip_get_pan(s.get()), -100);
    EXPECT_EQ(s->pan_label->text(), "L 100%");
    EXPECT_EQ(actions, (std::vector<int>(2, STRIP_ACT_PAN)));   // one per changed value
}

TEST_F(StripTest, PanPointerAtHalfAPercentGivesMinus100)
{
    // A strip wide enough for a 200-pixel track: one pixel is 0.5 %.
    s->resize(263, 700);
    const pan_track& t = s->pan->track();
    ASSERT_EQ(t.right - t.left + 1, 200);
    // A pointer one pixel past the left end still reads -100, while two pixels in (below) reads
    // -98.
    drag_pan(60, 1);
    EXPECT_EQ(strip_get_pan(s.get()), -100);
    EXPECT_EQ(s->pan_label->text(), "L 100%");
    // Both moves go to the same point; only the first can change the value.
    drag_pan(2, 2);
    EXPECT_EQ(strip_get_pan(s.get()), -98);
    EXPECT_EQ(s->pan_label->text(), "L 98%");
}

TEST_F(StripTest, SetPanLimitsAndWritesTheTextSilently)
{
    strip_set_pan(s.get(), -40);
    EXPECT_EQ(s->pan_label->text(), "L 40%");
    strip_set_pan(s.get(), 0);
    EXPECT_EQ(s->pan_label->text(), "L = R");
    // 150 is out of range and is held at 100, with the label matching; none of these setters
    // reports an action.
    strip_set_pan(s.get(), 150);
    EXPECT_EQ(strip_get_pan(s.get()), 100);
    EXPECT_EQ(s->pan_label->text(), "R 100%");
    EXPECT_TRUE(actions.empty());
}

TEST_F(StripTest, FourMetersToOneDeletesThreeAndTheBoxShrinks)
{
    // Mode 2 gives four meters, and the box widens to 122 * 24 / 100 = 29 pixels.
    strip_set_meter_mode(s.get(), 2);
    ASSERT_EQ(s->meter_box->width(), 122 * 24 / 100);
    // A QPointer turns null when its widget is deleted, so the test can check the deletion without
    // touching freed memory.
    std::vector<QPointer<level_meter>> extra;
    for (int i = 1; i < 4; ++i) {
        ASSERT_NE(s->meters[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(s->meters[static_cast<size_t>(i)]->range_max(), 100);   // created with 0 ... 100
        extra.push_back(s->meters[static_cast<size_t>(i)]);
    }
    // Index -1 sets the range of every meter present; meter 0 keeps 0 ... 120 after the mode
    // change, which the last check relies on.
    strip_set_meter_range(s.get(), -1, 0, 120);
    strip_set_meter(s.get(), 3, 70);
    EXPECT_EQ(strip_get_meter(s.get(), 3), 70);

    // Back to one meter: the three extra ones are deleted, their slots cleared, and the box and
    // fader return to their one-meter widths.
    strip_set_meter_mode(s.get(), 0);
    for (const QPointer<level_meter>& m : extra)
        EXPECT_TRUE(m.isNull());
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s->meters[static_cast<size_t>(i)], nullptr);
    EXPECT_EQ(s->meter_box->width(), 122 * 16 / 100);
    EXPECT_EQ(s->fader->width(), 122 - 19 - 4);
    // Setters for missing meters do nothing; out-of-range indexes read 0.
    strip_set_meter(s.get(), 2, 50);
    EXPECT_EQ(strip_get_meter(s.get(), 2), 0);
    EXPECT_EQ(strip_get_meter(s.get(), 7), 0);
    // Index -1 reaches the remaining meter; 130 is above its range of 0 ... 120 and reads back as
    // 120.
    strip_set_meter(s.get(), -1, 130);
    EXPECT_EQ(strip_get_meter(s.get(), 0), 120);
}

TEST_F(StripTest, MuteClickSendsCode2OnceAndTheSetterUnchecksSilently)
{
    // A click reports mute once; clearing it through the setter, and setting phantom, add no
    // action.
    QTest::mouseClick(s->btn_mute, Qt::LeftButton);
    EXPECT_EQ(actions, std::vector<int>{STRIP_ACT_MUTE});
    EXPECT_TRUE(strip_get_mute(s.get()));
    strip_set_mute(s.get(), false);
    EXPECT_FALSE(strip_get_mute(s.get()));
    strip_set_phantom(s.get(), true);
    EXPECT_TRUE(strip_get_phantom(s.get()));
    EXPECT_EQ(actions, std::vector<int>{STRIP_ACT_MUTE});
}

TEST_F(StripTest, EveryControlHasItsActionCode)
{
    // Solo stays checked after its click, enter does not, yet each click reports its own code.
    QTest::mouseClick(s->btn_enter, Qt::LeftButton);
    QTest::mouseClick(s->btn_solo, Qt::LeftButton);
    QTest::mouseClick(s->btn_phantom, Qt::LeftButton);
    QTest::mouseClick(s->badge, Qt::LeftButton);
    EXPECT_EQ(actions, (std::vector<int>{STRIP_ACT_ENTER, STRIP_ACT_SOLO, STRIP_ACT_PHANTOM, STRIP_ACT_BADGE}));
    EXPECT_TRUE(s->btn_solo->isChecked());
    EXPECT_FALSE(s->btn_enter->isChecked());
}

TEST_F(StripTest, FaderDragReportsAndALevelArrivingMeanwhileWaitsForTheRelease)
{
    // Setting the level the knob already shows reports nothing.
    strip_set_fader(s.get(), 0.0f);
    EXPECT_TRUE(actions.empty());
    const int x = (s->fader->geometry_px().slot_x1 + s->fader->geometry_px().slot_x2) / 2;
    // The knob's pixel row for 0 dB, found through the fader law, so the press lands on the knob
    // itself.
    const int y = fader_y_of(s->fader->geometry_px(), fader_pos_of(fader_law(), FADER_LAW_COUNT, 0.0f));
    QTest::mousePress(s->fader, Qt::LeftButton, {}, QPoint(x, y));
    // 40 pixels down lowers the level and reports one fader action.
    QTest::mouseMove(s->fader, QPoint(x, y + 40));
    ASSERT_EQ(actions, std::vector<int>{STRIP_ACT_FADER});
    const float dragged = strip_get_fader(s.get());
    EXPECT_LT(dragged, 0.0f);
    const QString dragged_text = s->value_label->text();
    EXPECT_NE(dragged_text, "0.0dB");

    // The mixer reports another level during the drag: knob and text wait.
    strip_set_fader(s.get(), -20.0f);
    EXPECT_EQ(strip_get_fader(s.get()), dragged);
    EXPECT_EQ(s->value_label->text(), dragged_text);
    QTest::mouseRelease(s->fader, Qt::LeftButton, {}, QPoint(x, y + 40));
    EXPECT_EQ(strip_get_fader(s.get()), -20.0f);
    EXPECT_EQ(s->value_label->text(), "-20.0dB");
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(StripTest, RoutingPanelTakesThePhantomAndPanPlace)
{
    const QRect phantom = s->btn_phantom->geometry();
    const QRect pan = s->pan->geometry();
    // The panel covers from the phantom button's top left to the pan knob's bottom right; the
    // covered parts are hidden but keep their geometry, so nothing below moves.
    strip_show_routing(s.get());
    ASSERT_NE(s->route_panel, nullptr);
    EXPECT_FALSE(s->btn_phantom->isVisible());
    EXPECT_FALSE(s->pan->isVisible());
    EXPECT_FALSE(s->pan_label->isVisible());
    EXPECT_FALSE(s->meters[0]->isVisible());
    EXPECT_EQ(s->route_panel->geometry(), QRect(phantom.topLeft(), pan.bottomRight()));
    // Hidden parts keep their place: the fader does not move up.
    EXPECT_EQ(s->btn_phantom->geometry(), phantom);

    // A zero mask shows no row and draws no border.
    strip_set_routing(s.get(), 0, 0);
    EXPECT_EQ(s->route_panel->border_width(), 0);
    for (int row = 0; row < ROUTING_ROWS; ++row)
        EXPECT_FALSE(s->route_panel->view().row_shown(row));

    // Bit 3 marks input 4: entries are numbered from 1 in their text.
    strip_set_routing(s.get(), 1u << 3, 0);
    EXPECT_EQ(s->route_panel->border_width(), 1);
    EXPECT_TRUE(s->route_panel->view().in[3]);
    EXPECT_EQ(s->route_panel->entry_texts(ROUTING_ROW_IN)[3], "4");
    EXPECT_EQ(s->route_panel->entry_texts(ROUTING_ROW_OUT)[8], "L");
    EXPECT_EQ(s->route_panel->entry_texts(ROUTING_ROW_EFX)[1], "FX2");

    // Placement follows size changes.
    s->resize(160, 600);
    EXPECT_EQ(s->route_panel->geometry(),
              QRect(s->btn_phantom->geometry().topLeft(), s->pan->geometry().bottomRight()));
}

TEST_F(StripTest, InfoLabelFloatsAtThePhantomPlace)
{
    // The label only exists after strip_show_info; before that, setting its text does nothing.
    strip_set_info(s.get(), "ignored");   // no label yet
    EXPECT_EQ(s->info_label, nullptr);
    strip_show_info(s.get());
    strip_set_info(s.get(), "REVERB");
    ASSERT_NE(s->info_label, nullptr);
    EXPECT_EQ(s->info_label->text(), "REVERB");
    EXPECT_EQ(s->info_label->geometry().topLeft(), s->btn_phantom->geometry().topLeft());
    EXPECT_EQ(s->info_label->width(), 109);
    // The label is laid over the phantom button, which stays visible.
    EXPECT_TRUE(s->btn_phantom->isVisible());   // only covered
}

TEST_F(StripTest, IconChangesOnlyWhatDiffers)
{
    const qint64 builtin = s->chan_icon->picture().cacheKey();
    // The same values as the built-in icon keep the same picture, seen through its unchanged cache
    // key.
    strip_set_icon(s.get(), "", 255, 0xCE54, 256);   // what it already is
    EXPECT_EQ(s->chan_icon->picture().cacheKey(), builtin);
    strip_set_icon(s.get(), "", 204, 0xF800, 512);
    EXPECT_NE(s->chan_icon->picture().cacheKey(), builtin);
    // With 512 as the last argument, where 256 gave 18 by 18, the icon is 36 by 36.
    EXPECT_EQ(s->chan_icon->size(), QSize(36, 36));
    EXPECT_EQ(s->chan_icon->recolor(), 0xF800);
    // Tinted towards red at 204/255: a white pixel becomes mostly red.
    const QColor c = s->chan_icon->picture().pixelColor(18, 10);   // the microphone's head
    EXPECT_GT(c.alpha(), 0);
    EXPECT_GT(c.red(), 240);
    EXPECT_LT(c.green(), 60);
    // The larger icon still ends 32 pixels above the content's bottom: it grows upwards.
    EXPECT_EQ(s->chan_icon->geometry().bottom(), 700 - 9 - 1 - 32);
}

TEST(PanSlider, PressWithoutMoveChangesNothingAndAClickDoesNotToggle)
{
    // A bare slider, without a strip, shows the same press, drag and release rules.
    pan_slider p;
    p.resize(100, 30);
    p.setCheckable(true);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    int changes = 0;
    QObject::connect(&p, &pan_slider::value_changed, [&] { ++changes; });
    // A click without a move leaves the value at 0, reports nothing and does not toggle the
    // checkable slider.
    QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(p.track().left, 15));
    EXPECT_EQ(p.value(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(p.isChecked());   // a radio group decides
    // A value set during a drag waits for the release.
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(p.track().cx, 15));
    QTest::mouseMove(&p, QPoint(p.track().right + 5, 15));
    EXPECT_EQ(p.value(), 100);
    // -30 waits for the release; only the drag to 100 counted as a change, so changes ends at 1.
    p.set_value(-30);
    EXPECT_EQ(p.value(), 100);
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(p.track().right + 5, 15));
    EXPECT_EQ(p.value(), -30);
    EXPECT_EQ(changes, 1);
}

}  // namespace
