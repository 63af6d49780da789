/*
 * Tests the fader widget's drag handling, value signals and painting in a real shown window. The
 * fixture sizes the fader so its travel spans 200 pixels and spies on value_changed. knob_y maps
 * the current value back through fader_law to a pixel row, so presses land on the knob wherever it
 * sits. The tests check that drags signal only when the value changes, that values set in code
 * during a drag wait for the release, and that the knob image sets the knob size and, from it, the
 * travel and tick gap.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/ui/res_image.h"
#include "app/res/res_volume.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/ui_context.h"

namespace {

// A shown fader with a 200-pixel travel: 18-pixel knob, padding 16.
struct FaderTest : ::testing::Test {
    std::unique_ptr<fader> f{fader_create(nullptr)};
    // Records every value_changed emission; tests read count() and the last argument.
    std::unique_ptr<QSignalSpy> changed;

    void SetUp() override
    {
        f->resize(130, 250);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        // Later expectations rely on this span: one pixel up from the bottom and 160 pixels up map
        // to the values checked below.
        ASSERT_EQ(fader_travel_bottom(f.get()) - fader_travel_top(f.get()), 200);
        changed = std::make_unique<QSignalSpy>(f.get(), &fader::value_changed);
    }

    int knob_x() const
    {
        const fader_geometry& g = f->geometry_px();
        // Horizontal centre of the slot, where the knob sits.
        return (g.slot_x1 + g.slot_x2) / 2;
    }
    int knob_y() const
    {
        // Maps the current value to a position on fader_law and then to its pixel row in the
        // travel.
        return fader_y_of(f->geometry_px(), fader_pos_of(fader_law(), FADER_LAW_COUNT, f->value()));
    }
    void press(int x, int y) { QTest::mousePress(f.get(), Qt::LeftButton, {}, QPoint(x, y)); }
    void move_to(int y) { QTest::mouseMove(f.get(), QPoint(knob_x(), y)); }
    void release(int y) { QTest::mouseRelease(f.get(), Qt::LeftButton, {}, QPoint(knob_x(), y)); }
    // First argument of the most recent emission; only valid once count() is nonzero.
    float last_signal() const { return changed->last().at(0).toFloat(); }
};

TEST_F(FaderTest, ProgrammaticValueSendsNothing)
{
    fader_set_value(f.get(), -45.5f);
    EXPECT_EQ(fader_get_value(f.get()), -45.5f);
    // -45.5 rounds to -46.
    EXPECT_EQ(f->value_rounded(), -46);
    EXPECT_EQ(changed->count(), 0);
}

TEST_F(FaderTest, DragFromTheBottomFollowsTheLaw)
{
    fader_set_value(f.get(), -120.0f);
    const int bottom = fader_travel_bottom(f.get());
    ASSERT_EQ(knob_y(), bottom);
    press(knob_x(), bottom);
    EXPECT_TRUE(f->is_dragging());
    move_to(bottom - 1);
    ASSERT_EQ(changed->count(), 1);
    // A single pixel of lift from the bottom already moves the value from -120 to -117 dB.
    EXPECT_EQ(last_signal(), -117.0f);
    move_to(bottom - 160);  // position 800
    ASSERT_EQ(changed->count(), 2);
    // 160 of the 200 pixels is position 800 of 1000, which gives 0 dB.
    EXPECT_EQ(last_signal(), 0.0f);
    EXPECT_EQ(f->value(), 0.0f);
    release(bottom - 160);
    EXPECT_FALSE(f->is_dragging());
}

TEST_F(FaderTest, SameValueTwiceSignalsOnce)
{
    fader_set_value(f.get(), 0.0f);
    const int top = fader_travel_top(f.get());
    press(knob_x(), knob_y());
    move_to(top);
    move_to(top - 5);  // past the end of the travel: still +10 dB
    // The move past the end clamps to the same +10 dB, so no second signal follows.
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(f->value(), 10.0f);
    release(top - 5);
}

TEST_F(FaderTest, PressBesideTheKnobNeverDrags)
{
    fader_set_value(f.get(), -120.0f);
    const int on_slot = fader_travel_top(f.get()) + 20;  // far above the knob
    press(knob_x(), on_slot);
    EXPECT_FALSE(f->is_dragging());
    move_to(on_slot - 10);
    release(on_slot - 10);
    // A press just left of the knob's rectangle misses it too.
    const QSize k = f->knob_size();
    // Three pixels beyond the knob's left half-width.
    press(knob_x() - k.width() / 2 - 3, knob_y());
    EXPECT_FALSE(f->is_dragging());
    move_to(fader_travel_top(f.get()));
    EXPECT_EQ(changed->count(), 0);
    EXPECT_EQ(f->value(), -120.0f);
}

TEST_F(FaderTest, ValuesSetDuringADragWaitForTheRelease)
{
    fader_set_value(f.get(), 0.0f);
    press(knob_x(), knob_y());
    move_to(fader_travel_bottom(f.get()) - 1);
    fader_set_value(f.get(), -30.0f);
    // While dragging, the fader keeps the dragged -117 and holds back the -30 set in code.
    EXPECT_EQ(f->value(), -117.0f);
    release(fader_travel_bottom(f.get()) - 1);
    // The release applies the held value without a signal; only the drag's single emission is
    // counted.
    EXPECT_EQ(f->value(), -30.0f);
    EXPECT_EQ(changed->count(), 1);
    // After the release moves drag nothing.
    move_to(fader_travel_top(f.get()));
    EXPECT_EQ(changed->count(), 1);
}

// The fill runs from the knob centre down the slot; the slot above it stays black.
TEST_F(FaderTest, FillAndKnobFollowTheValue)
{
    fader_set_value(f.get(), -20.0f);
    const QImage img = f->grab().toImage();
    const int x = knob_x();
    const int ky = knob_y();
    const fader_geometry& g = f->geometry_px();
    EXPECT_EQ(img.pixelColor(x, ky + 15).rgb(), qcolor565(0x57EF).rgb());
    EXPECT_EQ(img.pixelColor(x, g.slot_y2 - 5).rgb(), qcolor565(0x57EF).rgb());
    EXPECT_EQ(img.pixelColor(x, ky - 15).rgb(), qcolor565(0x0000).rgb());
    // Ticks of the -50 dB mark on both sides of the slot.
    const int mark_y = fader_y_of(g, 116);
    EXPECT_EQ(img.pixelColor(g.slot_x1 - g.tick_gap - 2, mark_y).rgb(), qcolor565(0xB5B6).rgb());
    EXPECT_EQ(img.pixelColor(g.slot_x2 + g.tick_gap + 3, mark_y).rgb(), qcolor565(0xB5B6).rgb());
}

TEST(FaderKnob, ImageSetsTheKnobSizeAndNullRestoresTheDrawnOne)
{
    ASSERT_TRUE(res_mount());
    const char* grey = "res/assets/slider/normal/img_slider_grey.png";
    // Must differ from the drawn 30 x 18 knob so the checks can tell which knob is in use.
    const QImage img = res_image(grey);
    ASSERT_FALSE(img.isNull());
    ASSERT_NE(img.size(), QSize(30, 18));

    std::unique_ptr<fader> f{fader_create(nullptr)};
    f->resize(130, 250);
    fader_set_knob_image(f.get(), grey);
    EXPECT_EQ(f->knob_size(), img.size());
    // The travel top is the padding of 16 plus half the image's height.
    EXPECT_EQ(fader_travel_top(f.get()), 16 + img.height() / 2);
    // Half the width left after subtracting 10 and 4 pixels, replaced by 4 when it comes out below
    // 5.
    const int gap = (img.width() - 10 - 4) / 2;
    EXPECT_EQ(f->geometry_px().tick_gap, gap < 5 ? 4 : gap);

    // A missing file leaves the previous image's size in place.
    fader_set_knob_image(f.get(), "res/assets/slider/normal/no_such_knob.png");
    EXPECT_EQ(f->knob_size(), img.size());

    fader_set_knob_image(f.get(), nullptr);
    EXPECT_EQ(f->knob_size(), QSize(30, 18));
    // The drawn knob is 18 tall, so the travel top becomes 16 + 9.
    EXPECT_EQ(fader_travel_top(f.get()), 16 + 9);
}

}  // namespace
