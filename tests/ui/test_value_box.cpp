/*
 * Checks the box and button widgets by painting them into images and sampling pixels against
 * palette colours, together with their text-length limits, index clamping and widget tags. at()
 * grabs the whole widget on every call and reads one pixel. rgb() converts a 565 colour through
 * qcolor565, so expected and painted colours go through the same conversion. The bar tests work
 * out pixel positions with box_bar_of on the widget's own rect, so their probes land on the drawn
 * track.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/ui/widgets/buttons.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/value_box.h"
#include "app/ui/widgets/widget_tag.h"

namespace {

// Each call repaints the widget through grab(), so it always reflects the most recent setter.
QRgb at(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y); }
QRgb rgb(color565 c) { return qcolor565(c).rgb(); }

// Scans every pixel; it is used where the exact position of text pixels is not known.
bool has_pixel(const QImage& img, QRgb colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                return true;
    return false;
}

// Value and option boxes carry their tags from creation. Other widgets, the null pointer and
// children of a tagged box read 0 until a tag is set.
TEST(WidgetTag, BoxesCarryTheirTagsAndOthersReadZero)
{
    QWidget parent;
    value_box* v = value_box_create(&parent);
    option_box* o = option_box_create(&parent);
    text_btn* t = text_btn_create(v);
    EXPECT_EQ(widget_tag_get(v), WIDGET_TAG_VALUE_BOX);
    EXPECT_EQ(widget_tag_get(o), WIDGET_TAG_OPTION_BOX);
    EXPECT_EQ(widget_tag_get(&parent), 0);
    EXPECT_EQ(widget_tag_get(t), 0);  // a tag is not inherited
    EXPECT_EQ(widget_tag_get(nullptr), 0);
    widget_tag_set(t, 7);
    EXPECT_EQ(widget_tag_get(t), 7);
}

// Titles and values keep at most 23 bytes and never cut a multi-byte character. The 30-letter
// title keeps its first 23 letters.
TEST(ValueBox, TextsKeepTwentyThreeBytesWithoutSplittingCharacters)
{
    std::unique_ptr<value_box> b{value_box_create(nullptr)};
    EXPECT_EQ(b->title(), "title");
    EXPECT_EQ(b->value_text(), "value");
    value_box_set_title(b.get(), "abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(b->title(), "abcdefghijklmnopqrstuvw");
    // Each of these characters is 3 UTF-8 bytes: seven make 21, and an eighth would make 24, over
    // the limit.
    value_box_set_value(b.get(), "增益增益增益增益");  // 24 bytes: the eighth character does not fit
    EXPECT_EQ(b->value_text(), "增益增益增益增");
    // A null value clears the text instead of keeping the old one.
    value_box_set_value(b.get(), nullptr);
    EXPECT_EQ(b->value_text(), "");
}

// The bar is drawn only after value_box_set_bar. At 0 only the track shows, at 100 the whole track
// is lit green, and at 50 the left end is lit but not the right.
TEST(ValueBox, BarTrackAndLitPart)
{
    std::unique_ptr<value_box> b{value_box_create(nullptr)};
    b->resize(120, 90);
    const box_bar bar = box_bar_of(b->value_rect(), 100, false);
    // One row inside the track's top edge, so the probe hits the track and not its outline.
    const int y = bar.track.y1 + 1;
    EXPECT_EQ(at(b.get(), bar.track.x2, y), rgb(BOX_ITEMS_BG));  // no bar yet: plain value area
    value_box_set_bar(b.get(), 0);
    // At 0 the left end is neither lit nor plain background: only the unlit track is drawn.
    EXPECT_NE(at(b.get(), bar.track.x1, y), rgb(PALETTE_GREEN));
    EXPECT_NE(at(b.get(), bar.track.x1, y), rgb(BOX_ITEMS_BG));
    value_box_set_bar(b.get(), 100);
    EXPECT_EQ(at(b.get(), bar.track.x1, y), rgb(PALETTE_GREEN));
    EXPECT_EQ(at(b.get(), bar.track.x2, y), rgb(PALETTE_GREEN));
    value_box_set_bar(b.get(), 50);
    EXPECT_EQ(at(b.get(), bar.track.x1, y), rgb(PALETTE_GREEN));
    EXPECT_NE(at(b.get(), bar.track.x2, y), rgb(PALETTE_GREEN));
}

// Checking changes both the fill and the border colour. The marker is hidden until
// value_box_set_mark is called, and its bool picks grey or red instead of controlling visibility.
TEST(ValueBox, CheckedLookAndMarker)
{
    std::unique_ptr<value_box> b{value_box_create(nullptr)};
    b->resize(120, 90);
    EXPECT_EQ(at(b.get(), 60, 10), rgb(BOX_BG));
    b->setChecked(true);
    EXPECT_EQ(at(b.get(), 60, 10), rgb(BOX_CHECKED_BG));
    EXPECT_EQ(at(b.get(), 60, 0), rgb(BOX_CHECKED_ACCENT));  // border

    const int mark_y = b->value_rect().y1 + 4 + 1;
    EXPECT_EQ(at(b.get(), 5, mark_y), rgb(BOX_ITEMS_BG));
    // false still shows the marker, in grey.
    value_box_set_mark(b.get(), false);
    EXPECT_TRUE(b->mark_visible());
    EXPECT_EQ(at(b.get(), 5, mark_y), rgb(PALETTE_GREY));
    value_box_set_mark(b.get(), true);
    EXPECT_EQ(at(b.get(), 5, mark_y), rgb(PALETTE_RED));
}

// For a box placed at (50, 40), the value area starts at (52, 74) and measures 116×54, in the
// parent window's coordinates.
TEST(ValueBox, ValueAreaIsGivenInWindowCoordinates)
{
    QWidget window;
    window.resize(400, 300);
    value_box* b = value_box_create(&window);
    b->setGeometry(50, 40, 120, 90);
    const QRect r = value_box_value_area(b);
    EXPECT_EQ(r.topLeft(), QPoint(50 + 2, 40 + 2 + 32));
    EXPECT_EQ(r.size(), QSize(116, 90 - 2 - 32 - 2));
}

// There are three options. Option texts and the title keep 15 characters, indexes 3 and -1 are
// ignored, and a selection of 7 is clamped to 2 while -4 gives -1, meaning none.
TEST(OptionBox, TextsIndexesAndSelection)
{
    std::unique_ptr<option_box> b{option_box_create(nullptr)};
    EXPECT_EQ(b->option(1), "item 1");
    option_box_set_option(b.get(), 1, "abcdefghijklmnopqrst");
    EXPECT_EQ(b->option(1), "abcdefghijklmno");
    option_box_set_option(b.get(), 3, "x");
    option_box_set_option(b.get(), -1, "x");
    EXPECT_EQ(b->option(0), "item 0");
    EXPECT_EQ(b->option(2), "item 2");
    option_box_set_title(b.get(), "0123456789abcdefgh");
    EXPECT_EQ(b->title(), "0123456789abcde");

    EXPECT_EQ(option_box_get_selected(b.get()), -1);
    option_box_set_selected(b.get(), 7);
    EXPECT_EQ(option_box_get_selected(b.get()), 2);
    option_box_set_selected(b.get(), -4);
    EXPECT_EQ(option_box_get_selected(b.get()), -1);
}

// Pressing the centre of a row selects that row. A press on the title at (60, 10) keeps the
// selection but still emits pressed, so the count is 3 rows + 1 = 4.
TEST(OptionBox, PressOnARowSelectsItPressOnTheTitleDoesNot)
{
    std::unique_ptr<option_box> b{option_box_create(nullptr)};
    b->resize(120, 130);
    b->show();
    // Mouse events reach the box only once its window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.get()));
    QSignalSpy pressed(b.get(), &QAbstractButton::pressed);
    for (int i : {2, 0, 1}) {
        const box_rect r = b->option_rect(i);
        QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2));
        EXPECT_EQ(option_box_get_selected(b.get()), i);
    }
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(option_box_get_selected(b.get()), 1);
    EXPECT_EQ(pressed.count(), 4);
    // Other indexes answer with the whole box.
    EXPECT_EQ(option_box_option_area(b.get(), 5), QRect(0, 0, 120, 130));
}

// With the anchor on the right, the bar reads inverted: 100 shows only the track and 0 lights the
// whole track.
TEST(OptionBox, BarAnchoredRight)
{
    std::unique_ptr<option_box> b{option_box_create(nullptr)};
    b->resize(120, 130);
    const box_bar bar = box_bar_of(b->option_rect(0), 0, true);
    const int y = bar.track.y1 + 1;
    option_box_set_anchor(b.get(), 0, true);
    option_box_set_bar(b.get(), 0, 100);
    EXPECT_NE(at(b.get(), bar.track.x2, y), rgb(PALETTE_GREEN));  // only the track
    EXPECT_NE(at(b.get(), bar.track.x2, y), rgb(BOX_ITEMS_BG));
    option_box_set_bar(b.get(), 0, 0);
    EXPECT_EQ(at(b.get(), bar.track.x1, y), rgb(PALETTE_GREEN));  // the full bar
    EXPECT_EQ(at(b.get(), bar.track.x2, y), rgb(PALETTE_GREEN));
}

// The label is created only by the first non-empty text. Setting empty text again hides the label
// rather than deleting it.
TEST(TextBtn, LabelIsCreatedOnlyForText)
{
    std::unique_ptr<text_btn> b{text_btn_create(nullptr)};
    EXPECT_EQ(b->size(), QSize(80, 40));
    text_btn_set_text(b.get(), "");
    EXPECT_EQ(b->label(), nullptr);
    text_btn_set_textf(b.get(), "CH%d", 7);
    ASSERT_NE(b->label(), nullptr);
    EXPECT_EQ(b->label()->text(), "CH7");
    EXPECT_TRUE(has_pixel(b->grab().toImage(), qRgb(255, 255, 255)));  // white text
    EXPECT_FALSE(b->label()->isHidden());
    text_btn_set_text(b.get(), "");
    EXPECT_TRUE(b->label()->isHidden());
}

// Each scheme sets the colours used when pressed or checked. Scheme 0 and the unknown 99 give the
// same pair, and the unchecked centre pixel is the same for every scheme.
TEST(TextBtn, SchemesColourThePressedAndCheckedStates)
{
    struct row { int scheme; color565 bg, border; };
    for (const row r : {row{1, 0xE002, 0xEA6B}, row{5, 0x12E3, 0x1E26}, row{7, 0xE505, 0xFEE5},
                        row{0, 0x34DF, 0x061E}, row{99, 0x34DF, 0x061E}}) {
        std::unique_ptr<text_btn> b{text_btn_create(nullptr)};
        text_btn_set_scheme(b.get(), r.scheme);
        EXPECT_EQ(b->active_bg(), r.bg) << r.scheme;
        EXPECT_EQ(b->active_border(), r.border) << r.scheme;
        EXPECT_EQ(at(b.get(), 40, 20), rgb(0x5AEB)) << r.scheme;
        b->setCheckable(true);
        b->setChecked(true);
        EXPECT_EQ(at(b.get(), 40, 20), rgb(r.bg)) << r.scheme;
        EXPECT_EQ(at(b.get(), 40, 0), rgb(r.border)) << r.scheme;
    }
}

// Pressing checks the tile's children before release. A full click toggles the tile itself, and
// the strip and title colours follow the checked state.
TEST(TileBtn, ChildrenFollowPressedAndChecked)
{
    std::unique_ptr<tile_btn> t{tile_btn_create(nullptr)};
    t->setCheckable(true);
    tile_btn_set_title(t.get(), "TITLE");
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.get()));
    const QPoint centre(50, 30);
    EXPECT_FALSE(t->children_checked());
    QTest::mousePress(t.get(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(t->children_checked());
    // On release the click checks the tile, and the children stay checked.
    QTest::mouseRelease(t.get(), Qt::LeftButton, {}, centre);  // a click: now checked
    EXPECT_TRUE(t->isChecked());
    EXPECT_TRUE(t->children_checked());
    const QPoint strip = t->value_strip()->geometry().center();
    EXPECT_EQ(at(t.get(), strip.x(), strip.y()), rgb(0x146A));
    const QRect title = t->title_label()->geometry();
    EXPECT_TRUE(has_pixel(t->grab(title).toImage(), qRgb(0, 0, 0)));  // black title on the checked tile
    EXPECT_FALSE(has_pixel(t->grab(title).toImage(), qRgb(255, 255, 255)));
    QTest::mouseClick(t.get(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(t->isChecked());
    EXPECT_FALSE(t->children_checked());
    EXPECT_EQ(at(t.get(), strip.x(), strip.y()), rgb(0x39E8));
    EXPECT_TRUE(has_pixel(t->grab(title).toImage(), qRgb(255, 255, 255)));
    EXPECT_GE(t->value_strip()->height(), 16);
}

// An empty value hides the value label; a non-empty one shows it again with the new text.
TEST(TileBtn, EmptyValueHidesTheValueLabel)
{
    std::unique_ptr<tile_btn> t{tile_btn_create(nullptr)};
    tile_btn_set_title(t.get(), "场景 1");
    tile_btn_set_value(t.get(), "");
    EXPECT_TRUE(t->value_label()->isHidden());
    tile_btn_set_value(t.get(), "Scene");
    EXPECT_FALSE(t->value_label()->isHidden());
    EXPECT_EQ(t->value_label()->text(), "Scene");
    EXPECT_EQ(t->title_label()->text(), "场景 1");
}

}  // namespace
