// The disc and the media list on an offscreen screen, with the interface
// clock driven by the test.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/res/res_volume.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/disc.h"
#include "app/ui/widgets/media_list.h"

namespace {

struct MediaWidgets : ::testing::Test {
    manual_clock clock;
    QWidget screen;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        ui_init(&screen, &screen, clock);
        screen.resize(800, 600);
        screen.show();
    }
    void run_for(QWidget* w, uint32_t ms, void (*step)(QWidget*))
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            step(w);
        }
    }
    // A list 200 px high (199 px of view) with 40 px rows.
    media_list* list_of(int rows)
    {
        auto* l = new media_list(&screen);
        l->setGeometry(0, 0, 300, 200);
        l->set_row_height(40);
        for (int i = 0; i < rows; ++i)
            l->insert(-1, "row " + std::to_string(i), static_cast<uintptr_t>(i));
        l->show();
        return l;
    }
};

TEST_F(MediaWidgets, DiscTurnsOnlyOnceTheArmHasArrivedAndRestartsTheSwingWhenPlayedAgain)
{
    auto* d = new media_disc(&screen);
    d->show();
    EXPECT_EQ(d->arm_angle(), DISC_ARM_OFF);
    d->play();
    clock.advance(250);
    d->advance();
    EXPECT_EQ(d->arm_angle(), 3500);
    EXPECT_FALSE(d->spinning());
    EXPECT_EQ(d->disc_angle(), 0);
    // Played again on the way: the swing starts over from 340 degrees.
    d->play();
    EXPECT_EQ(d->arm_angle(), DISC_ARM_OFF);
    clock.advance(499);
    d->advance();
    EXPECT_FALSE(d->spinning());
    clock.advance(1);
    d->advance();
    EXPECT_EQ(d->arm_angle(), DISC_ARM_ON);
    EXPECT_TRUE(d->spinning());
    clock.advance(3 * DISC_SPIN_MS + 10);
    d->advance();
    EXPECT_EQ(d->disc_angle(), 3 * DISC_SPIN_STEP);
    // A whole turn lands on 1, never on 0.
    clock.advance(177 * DISC_SPIN_MS);
    d->advance();
    EXPECT_EQ(d->disc_angle(), 1);
    d->stop();
    EXPECT_FALSE(d->spinning());
    EXPECT_EQ(d->arm_angle(), DISC_ARM_ON);
    clock.advance(DISC_ARM_MS);
    d->advance();
    EXPECT_EQ(d->arm_angle(), DISC_ARM_OFF);
    EXPECT_EQ(d->disc_angle(), 1);
}

TEST_F(MediaWidgets, InsertAppendsPastTheEndAndCutsNamesOnACharacter)
{
    media_list* l = list_of(2);
    EXPECT_EQ(l->insert(2, "appended", 7), 2);
    EXPECT_EQ(l->get(2)->user, 7u);
    EXPECT_EQ(l->insert(-1, "also appended", 8), 3);
    l->select(1);
    EXPECT_EQ(l->insert(0, "first", 9), 0);
    EXPECT_EQ(l->get(0)->name, "first");
    EXPECT_EQ(l->get(2)->name, "row 1");
    EXPECT_EQ(l->selected(), 2);   // the selection stays on its row
    std::string chinese;
    for (int i = 0; i < 30; ++i)
        chinese += "音";   // 3 bytes each
    l->insert(-1, chinese, 0);
    EXPECT_EQ(l->get(l->count() - 1)->name.size(), 63u);
    l->insert(-1, "x" + chinese, 0);
    EXPECT_EQ(l->get(l->count() - 1)->name.size(), 61u);
    l->select(99);
    EXPECT_EQ(l->selected(), 2);
    l->clear();
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(l->selected(), MEDIA_LIST_NONE);
}

TEST_F(MediaWidgets, ATapSelectsTheRowAndADragSelectsNothing)
{
    media_list* l = list_of(20);
    int called = -1;
    l->row_cb = [&](media_list*, int index, const media_row& row) {
        called = index;
        EXPECT_EQ(row.user, static_cast<uintptr_t>(index));
    };
    // A press that moves less than the scroll limit is a tap on row 2.
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 90));
    QTest::mouseMove(l, QPoint(50, 90 + MEDIA_LIST_SCROLL_LIMIT - 1));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 90 + MEDIA_LIST_SCROLL_LIMIT - 1));
    EXPECT_EQ(l->selected(), 2);
    EXPECT_EQ(called, 2);
    // A drag up by 60 px scrolls by 60 less the limit and selects nothing.
    called = -1;
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 150));
    QTest::mouseMove(l, QPoint(50, 120));
    QTest::mouseMove(l, QPoint(50, 90));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 90));
    EXPECT_EQ(l->offset(), -(60 - MEDIA_LIST_SCROLL_LIMIT));
    EXPECT_EQ(l->selected(), 2);
    EXPECT_EQ(called, -1);
    EXPECT_EQ(l->first_index(), 1);
}

TEST_F(MediaWidgets, ATapActsOnTheRowThatWasUnderThePointerAtThePress)
{
    media_list* l = list_of(20);
    std::vector<std::string> tapped;
    l->row_cb = [&](media_list*, int, const media_row& row) { tapped.push_back(row.name); };
    // Rows inserted above it and a scroll between press and release: the
    // pressed row is still the one tapped, not the one that moved there.
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 90));   // "row 2"
    l->insert(0, "new first", 100);
    l->scroll_to(15);
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 90));
    EXPECT_EQ(tapped, std::vector<std::string>{"row 2"});
    EXPECT_EQ(l->selected(), 3);
    // The list refilled meanwhile: the tap does nothing.
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 50));
    l->clear();
    l->insert(-1, "other", 7);
    l->insert(-1, "other 2", 8);
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(tapped.size(), 1u);
    EXPECT_EQ(l->selected(), MEDIA_LIST_NONE);
}

TEST_F(MediaWidgets, ADragDownFromTheTopSpringsBackIn200ms)
{
    media_list* l = list_of(20);
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(l, QPoint(50, 60));
    QTest::mouseMove(l, QPoint(50, 100));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_EQ(l->offset(), 80 - MEDIA_LIST_SCROLL_LIMIT);
    ASSERT_TRUE(l->animating());
    clock.advance(100);
    l->animate();
    EXPECT_GT(l->offset(), 0);
    EXPECT_LT(l->offset(), 80 - MEDIA_LIST_SCROLL_LIMIT);
    clock.advance(100);
    l->animate();
    EXPECT_EQ(l->offset(), 0);
    EXPECT_FALSE(l->animating());
}

TEST_F(MediaWidgets, AFlingStopsAtTheLastRow)
{
    media_list* l = list_of(10);
    QTest::mousePress(l, Qt::LeftButton, {}, QPoint(50, 190));
    for (int y = 170; y >= 10; y -= 40)
        QTest::mouseMove(l, QPoint(50, y));
    QTest::mouseRelease(l, Qt::LeftButton, {}, QPoint(50, 10));
    ASSERT_TRUE(l->animating());
    EXPECT_EQ(l->offset(), -(180 - MEDIA_LIST_SCROLL_LIMIT));
    clock.advance(MEDIA_LIST_STEP_MS);
    l->animate();
    EXPECT_EQ(l->offset(), l->view_h() - 10 * 40);   // not past the last row
    EXPECT_FALSE(l->animating());
}

TEST_F(MediaWidgets, ScrollToAndPagingKeepTheRowsInView)
{
    media_list* l = list_of(10);   // 400 px of rows in 199 px
    l->scroll_to(3);                // row 3 (120..160) is already in view
    EXPECT_EQ(l->offset(), 0);
    l->scroll_to(4);                // 160..200 is not: it becomes the first row
    EXPECT_EQ(l->offset(), -160);
    l->scroll_to(9);                // the last row: pulled back to fill the view
    EXPECT_EQ(l->offset(), 199 - 400);
    l->page_up();
    EXPECT_EQ(l->offset(), 199 - 400 + 199);
    l->page_up();
    EXPECT_EQ(l->offset(), 0);
    l->page_down();
    l->page_down();
    EXPECT_EQ(l->offset(), 199 - 400);
    media_list* fits = list_of(3);
    fits->page_down();
    EXPECT_EQ(fits->offset(), 0);
}

}  // namespace
