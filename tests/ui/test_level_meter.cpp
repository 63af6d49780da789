/*
 * Tests the level meter widget: the lit and dark RGB16 images it builds on resize, how values are
 * limited to the range and how the thresholds follow the range, which rows are drawn from each
 * image, that setting an unchanged value does not repaint, and that a meter too short for three
 * zones has no images. Most tests use `shown_meter`, because the images only exist once the widget
 * is shown and has been resized.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <memory>

#include "app/ui/ui_context.h"
#include "app/ui/widgets/level_meter.h"
#include "app/curves/meter_zones.h"

namespace {

// Counts paint events and passes each one on to the meter, so a test can tell whether a value
// change scheduled a repaint.
struct counting_meter : level_meter {
    int paints = 0;
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        level_meter::paintEvent(e);
    }
};

// Reads the 16-bit RGB565 pixel at column 3 of row `y`; the cast depends on a Format_RGB16
// scanline being an array of uint16_t.
uint16_t px(const QImage& img, int y) { return reinterpret_cast<const uint16_t*>(img.constScanLine(y))[3]; }

// Images are rendered on resize events, which a hidden widget receives when shown.
std::unique_ptr<level_meter> shown_meter(int w, int h)
{
    std::unique_ptr<level_meter> m{meter_create(nullptr)};
    m->resize(w, h);
    m->show();
    // EXPECT rather than ASSERT: gtest's fatal assertions can only be used in functions that
    // return void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
    return m;
}

// Each row is one colour across the width.
bool rows_uniform(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (reinterpret_cast<const uint16_t*>(img.constScanLine(y))[x] != px(img, y))
                return false;
    return true;
}

TEST(LevelMeter, LitImageZonesAndBandsOnAHundredPixels)
{
    const auto m = shown_meter(8, 100);
    const QImage& lit = m->lit_image();
    ASSERT_EQ(lit.size(), QSize(8, 100));
    ASSERT_EQ(lit.format(), QImage::Format_RGB16);
    // Every pixel of a row must match column 3, so `px` alone can stand for the whole row below.
    EXPECT_TRUE(rows_uniform(lit));

    auto expect_rows = [&](int first, int last, uint16_t colour) {
        for (int y = first; y <= last; ++y)
            EXPECT_EQ(px(lit, y), colour) << "row " << y;
    };
    // Bands of soft colour between mixed: neither neighbouring zone colour.
    auto expect_band = [&](int first, int last, uint16_t upper, uint16_t lower) {
        EXPECT_EQ(px(lit, first), upper) << "row " << first;
        EXPECT_EQ(px(lit, last), lower) << "row " << last;
        for (int y = first + 1; y < last; ++y) {
            EXPECT_NE(px(lit, y), upper) << "row " << y;
            EXPECT_NE(px(lit, y), lower) << "row " << y;
            // The red channel moves one way only.
            EXPECT_LE(rgb565_r5(px(lit, y)), rgb565_r5(upper)) << "row " << y;
            EXPECT_GE(rgb565_r5(px(lit, y)), rgb565_r5(lower)) << "row " << y;
        }
    };
    // Each band begins and ends on the last or first row of a zone, so rows 5, 14, 30 and 53 are
    // each checked twice.
    expect_rows(0, 5, METER_RED);          // red zone 0-8, band from row 5
    expect_band(5, 14, METER_RED, METER_YELLOW);
    expect_rows(14, 30, METER_YELLOW);     // yellow zone 9-41, bands around it
    expect_band(30, 53, METER_YELLOW, METER_GREEN);
    expect_rows(53, 99, METER_GREEN);      // green zone 42-99

    // The dark image is black (0x0000) on all 100 rows.
    const QImage& dark = m->dark_image();
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(px(dark, y), 0x0000) << "row " << y;
}

TEST(LevelMeter, ValuesAreLimitedAndTheRangeChecked)
{
    std::unique_ptr<level_meter> m{meter_create(nullptr)};
    // With the default range of 0 to 120, 130 becomes 120 and −4 becomes 0.
    meter_set_value(m.get(), 130);
    EXPECT_EQ(meter_get_value(m.get()), 120);
    meter_set_value(m.get(), -4);
    EXPECT_EQ(meter_get_value(m.get()), 0);

    meter_set_value(m.get(), 90);
    meter_set_range(m.get(), 50, 50);  // ignored
    EXPECT_EQ(m->range_max(), 120);
    // Narrowing the range to 0–60 also brings the value set earlier down from 90 to 60.
    meter_set_range(m.get(), 0, 60);
    EXPECT_EQ(meter_get_value(m.get()), 60);
    EXPECT_EQ(m->yellow_threshold(), 35);
    EXPECT_EQ(m->red_threshold(), 55);
}

// What is on screen: the dark image, with the lit image's rows from lit_top down.
TEST(LevelMeter, ShowsTheLitRowsBelowTheValue)
{
    const auto m = shown_meter(8, 100);
    struct row { int value; int lit_top; };
    // The three cases fit lit_top = 100 − 100 × value / 120; for example, 60 gives 50, the middle
    // row.
    for (const row r : {row{0, 100}, row{60, 50}, row{120, 0}}) {
        meter_set_value(m.get(), r.value);
        const QImage shown = m->grab().toImage();
        for (int y = 0; y < 100; ++y) {
            const QImage& src = y < r.lit_top ? m->dark_image() : m->lit_image();
            // The grabbed widget is compared at column 3 with the matching source pixel, converted
            // from RGB565 to QRgb.
            ASSERT_EQ(shown.pixel(3, y), qcolor565(px(src, y)).rgb()) << "value " << r.value << " row " << y;
        }
    }
}

TEST(LevelMeter, UnchangedValueDoesNotRepaint)
{
    counting_meter m;
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    // The first change to 60 is painted and counted before the counter is reset, so only the calls
    // below are counted.
    meter_set_value(&m, 60);
    QCoreApplication::processEvents();
    m.paints = 0;
    meter_set_value(&m, 60);
    meter_set_value(&m, 200);  // limited to 120 ...
    QCoreApplication::processEvents();
    // Setting 60 again does not repaint; 200, limited to 120, is a change and gives exactly one
    // paint.
    EXPECT_EQ(m.paints, 1);
    m.paints = 0;
    meter_set_value(&m, 120);  // ... so this is no change
    QCoreApplication::processEvents();
    EXPECT_EQ(m.paints, 0);
}

TEST(LevelMeter, TooSmallForThreeZonesDrawsNothing)
{
    // At 2 px high there are no images, but the value is still stored.
    const auto m = shown_meter(8, 2);
    EXPECT_TRUE(m->lit_image().isNull());
    EXPECT_TRUE(m->dark_image().isNull());
    meter_set_value(m.get(), 100);
    EXPECT_EQ(meter_get_value(m.get()), 100);
    m->resize(8, 100);
    EXPECT_FALSE(m->lit_image().isNull());
    m->resize(8, 3);  // a size change drops the old images
    // A meter 3 px high gets a new lit image that is 3 rows tall.
    EXPECT_EQ(m->lit_image().height(), 3);
}

}  // namespace
