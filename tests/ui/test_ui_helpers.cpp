/*
 * Drives the shared UI helpers (toast, message box, radio group, view switcher, status overlay,
 * text entry and edit icon) on the fixture's screen, and checks what each does to visibility,
 * hit-testing and callbacks. The tests compare hit() at a point with under: they expect under
 * where no layer catches input. Helpers closes the toast and the text entry after every test.
 * TextEntry adds a target widget and records each commit the entry delivers, so a test can check
 * the target, id, flags, user pointer and text that come back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/ui/message_box.h"
#include "app/ui/radio_group.h"
#include "app/ui/status_overlay.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/view_switcher.h"
#include "platform/desktop/native_edit.h"
#include "screen_fixture.h"

namespace {

// Fixture for the helper tests; the toast and the text entry are reached through free functions
// with no handle, so their state outlives any single test.
struct Helpers : ScreenFixture {
    // Closes whatever a test left open, even after a failed assertion, so a leftover toast or
    // entry cannot catch the next test's clicks.
    void TearDown() override
    {
        toast_hide();
        edit_text_cancel();
    }
};

// The second toast at 800 ms gets its own full 1000 ms. The first would have ended at 1000, yet at
// 800+999 the toast is still shown, and at 800+1000 it is gone.
TEST_F(Helpers, ToastReplacementRestartsItsTime)
{
    toast("第一", COLOR_RED, 1000);
    clock.advance(800);
    toast("第二", COLOR_GREEN, 1000);
    EXPECT_EQ(toast_text(), "第二");
    clock.advance(999);
    // Visibility only changes when toast_check runs, so each clock step is followed by a check.
    toast_check();
    EXPECT_TRUE(toast_visible());
    clock.advance(1);
    toast_check();
    EXPECT_FALSE(toast_visible());

    toast_hide();   // hiding twice is harmless
    toast("again", COLOR_YELLOW, 1500);
    EXPECT_TRUE(toast_visible());
    toast_hide();
    EXPECT_FALSE(toast_visible());
}

// A plain toast lets the point at the centre reach under. A modal one, with true as the last
// argument, catches it.
TEST_F(Helpers, ToastLetsInputThroughUnlessModal)
{
    toast("x", COLOR_WHITE, 1000);
    EXPECT_EQ(hit(QPoint(640, 400)), under);
    toast("x", COLOR_WHITE, 1000, nullptr, true);
    EXPECT_NE(hit(QPoint(640, 400)), under);
    EXPECT_NE(hit(QPoint(5, 5)), nullptr);   // the whole screen, not just the label
}

// Finds the label by its text among top's children, then checks that its centre is at the screen
// centre (640, 400) and that its style carries the expected colours.
TEST_F(Helpers, ToastLabelIsCentredWithItsColours)
{
    toast("保存成功!", COLOR_GREEN, 1000);
    QLabel* label = nullptr;
    for (QLabel* l : top.findChildren<QLabel*>())
        if (l->text() == "保存成功!")
            label = l;
    ASSERT_NE(label, nullptr);
    // Maps the label's origin into top's coordinates, so any nesting of the toast's layers does
    // not change the measured centre.
    const QRect r(label->mapTo(&top, QPoint(0, 0)), label->size());
    EXPECT_NEAR(r.center().x(), 640, 1);
    EXPECT_NEAR(r.center().y(), 400, 1);
    EXPECT_TRUE(label->styleSheet().contains("#00ff00"));   // 0x07E0
    EXPECT_TRUE(label->styleSheet().contains("#212021"));   // 0x2104
}

TEST_F(Helpers, MessageBoxCallsBackWithTheClickedButtonAndBlocksTheScreen)
{
    // The callback gets the clicked button's index and deletes the box itself.
    std::vector<int> clicks;
    message_box* box = msgbox(nullptr, "调用场景1. 是否继续?", {"确认", "取消"},
                              [&](message_box* b, int button) {
                                  clicks.push_back(button);
                                  msgbox_delete(b);
                              });
    // QPointer becomes null once the layer is destroyed, which lets the check at the end see the
    // deletion without touching a dangling pointer.
    QPointer<QWidget> layer = box->parentWidget();
    ASSERT_EQ(box->buttons().size(), 2u);
    EXPECT_EQ(box->label()->font().pixelSize(), 24);
    EXPECT_EQ(box->buttons()[0]->font().pixelSize(), 24);
    // The box sits in a layer parented to the screen, which takes the corner point too, so nothing
    // below it can be clicked.
    EXPECT_EQ(layer->parentWidget(), screen);
    EXPECT_NE(hit(QPoint(5, 5)), under);
    EXPECT_NE(hit(QPoint(5, 5)), nullptr);
    // Centred on the screen.
    EXPECT_NEAR(box->geometry().center().x(), 640, 1);
    EXPECT_NEAR(box->geometry().center().y(), 400, 1);

    // Clicking the second button reports index 1.
    QTest::mouseClick(box->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(clicks, std::vector<int>{1});
    // After msgbox_delete the layer is hidden at once but destroyed only when the posted
    // DeferredDelete events are delivered.
    EXPECT_FALSE(layer->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(layer.isNull());
    EXPECT_EQ(hit(QPoint(640, 400)), under);
}

// Clicks check one member and uncheck the rest, and every click is reported, even on the member
// that is already checked. radio_group_select changes the check without a callback.
TEST_F(Helpers, RadioGroupKeepsOneCheckedAndReportsEveryClick)
{
    QPushButton a("a", screen), b("b", screen), c("c", screen);
    // The null entry is not counted (count 2) but keeps its slot, which c fills later as
    // members[1].
    radio_group* g = radio_group_create({&a, nullptr, &b}, screen);
    std::vector<QAbstractButton*> selected;
    g->on_select = [&](radio_group*, QAbstractButton* m) { selected.push_back(m); };
    EXPECT_EQ(g->count, 2);

    QTest::mouseClick(&a, Qt::LeftButton);
    QTest::mouseClick(&b, Qt::LeftButton);
    QTest::mouseClick(&b, Qt::LeftButton);   // again: still checked, reported again
    EXPECT_EQ(selected, (std::vector<QAbstractButton*>{&a, &b, &b}));
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(radio_group_checked(g), &b);

    radio_group_select(g, &a);   // no callback
    EXPECT_EQ(selected.size(), 3u);
    EXPECT_TRUE(a.isChecked());
    EXPECT_FALSE(b.isChecked());
    // Selecting nullptr leaves no member checked.
    radio_group_select(g, nullptr);
    EXPECT_FALSE(a.isChecked());
    EXPECT_EQ(radio_group_checked(g), nullptr);

    radio_group_add(g, {&c});   // into the empty slot
    EXPECT_EQ(g->members[1], &c);
    EXPECT_EQ(g->count, 3);
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_EQ(selected.back(), &c);

    radio_group_add(g, {});   // removes every member and its handler
    EXPECT_EQ(g->count, 0);
    // After the group is emptied, clicking a reports nothing: selected stays at four entries.
    QTest::mouseClick(&a, Qt::LeftButton);
    EXPECT_EQ(selected.size(), 4u);
}

// The switcher shows one view at a time and sizes the views to fill itself.
TEST_F(Helpers, ViewSwitcherShowsOneViewFillingIt)
{
    view_switcher* sw = view_switcher_create(screen);
    sw->setGeometry(10, 10, 300, 200);
    sw->show();
    // With no views the visible index is -1.
    EXPECT_EQ(view_visible_index(sw), -1);
    QWidget* views[3];
    for (QWidget*& v : views) {
        v = new QWidget;
        view_add(sw, v);
    }
    // The first added view becomes the visible one.
    EXPECT_EQ(view_visible(sw), views[0]);
    EXPECT_EQ(views[2]->parentWidget(), sw);
    // Each view is reparented to the switcher and given its full 300×200 size.
    EXPECT_EQ(views[2]->size(), QSize(300, 200));
    view_show(sw, 2);
    EXPECT_EQ(view_visible_index(sw), 2);
    EXPECT_TRUE(views[0]->isHidden());
    view_show(sw, 3);   // past the end: nothing
    EXPECT_EQ(view_visible_index(sw), 2);
    // The widget overload selects the view by pointer instead of by index.
    view_show(sw, views[1]);
    EXPECT_EQ(view_visible(sw), views[1]);
    // Resizing the switcher resizes the visible view with it.
    sw->resize(100, 50);
    EXPECT_EQ(views[1]->size(), QSize(100, 50));
}

// The overlay is created once on the screen and then shown and hidden through free functions.
// While it is shown it takes input everywhere.
TEST_F(Helpers, StatusOverlayBlocksTouchesWhileShown)
{
    status_overlay_create(screen);
    EXPECT_FALSE(status_overlay_visible());
    status_overlay_show("调用模式3...", COLOR_WHITE);
    EXPECT_TRUE(status_overlay_visible());
    EXPECT_EQ(status_overlay_text(), "调用模式3...");
    EXPECT_NE(hit(QPoint(5, 5)), under);
    EXPECT_NE(hit(QPoint(5, 5)), nullptr);
    status_overlay_hide();
    EXPECT_EQ(hit(QPoint(640, 400)), under);
}

// Text entry over a target widget, with every commit recorded.
struct TextEntry : Helpers {
    // Created with the screen as parent; SetUp places it at (100, 200) with size 240×60.
    QWidget* target = new QWidget(screen);
    // One commit as the entry's callback passed it.
    struct commit {
        QWidget* target;
        uint16_t id, flags;
        void* user;
        std::string text;
    };
    std::vector<commit> commits;
    int user_value = 0;

    void SetUp() override
    {
        Helpers::SetUp();
        target->setGeometry(100, 200, 240, 60);
    }
    // The empty QRect places the box over the target. The id 42 and &user_value are fixed so tests
    // can check that they come back unchanged.
    void open(uint16_t flags, const std::string& initial = "")
    {
        edit_text(
            [this](QWidget* t, uint16_t id, uint16_t f, void* u, const std::string& s) {
                commits.push_back({t, id, f, u, s});
            },
            QRect(), target, 42, flags, &user_value, initial);
    }
    native_edit* box() { return edit_text_box(); }
};

// The initial text arrives selected, so the typed "CH" replaces it rather than being appended.
TEST_F(TextEntry, OpensOverTheTargetWithTheTextSelected)
{
    open(0, "通道1");
    ASSERT_TRUE(edit_text_open());
    EXPECT_EQ(box()->geometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(box()->width(), 240);
    EXPECT_EQ(box()->selectedText(), "通道1");
    QTest::keyClicks(box(), "CH");
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].text, "CH");
    EXPECT_EQ(commits[0].target, target);
    EXPECT_EQ(commits[0].id, 42);
    EXPECT_EQ(commits[0].user, &user_value);
    EXPECT_FALSE(edit_text_open());
}

// 0x8005 has bit 15 but not bit 14, so an empty commit closes the entry without a callback. 0xC005
// adds bit 14, so the empty text is delivered, with flags cut to 0x05.
TEST_F(TextEntry, EmptyCommitCallsNothingUnlessFlagBit14)
{
    open(0x8005);
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_TRUE(commits.empty());
    EXPECT_FALSE(edit_text_open());

    open(0xC005);
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].text, "");
    EXPECT_EQ(commits[0].flags, 0x05);   // the callback sees the low byte only
}

// A pasted CRLF pair arrives in the committed text as a single '\n'.
TEST_F(TextEntry, PastedLineEndsArriveAsNewlinesOnly)
{
    QGuiApplication::clipboard()->setText("行1\r\n行2\r\n");
    open(0);
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].text, "行1\n行2\n");
}

// 31 letters go in and the 32nd letter is refused. A period still goes in, making 32. Two
// backspaces bring it to 30, so 'z' fits again as the 31st character.
TEST_F(TextEntry, The32ndTypedCharacterIsRefusedButEditingWorks)
{
    open(0);
    QTest::keyClicks(box(), QString(31, 'a'));
    EXPECT_EQ(box()->text().size(), 31);
    QTest::keyClicks(box(), "bc");
    EXPECT_EQ(box()->text(), QString(31, 'a'));
    QTest::keyClick(box(), Qt::Key_Period);   // always passes
    EXPECT_EQ(box()->text().size(), 32);
    QTest::keyClick(box(), Qt::Key_Backspace);
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(box()->text().size(), 30);
    QTest::keyClicks(box(), "z");
    EXPECT_EQ(box()->text(), QString(30, 'a') + "z");
}

// Escape always closes the entry. A click outside cancels it, unless flag bit 15 is set, in which
// case a catcher widget over the screen takes the click and commits instead.
TEST_F(TextEntry, EscapeAndClicksOutsideEndTheEntry)
{
    open(0);
    QTest::keyClicks(box(), "x");
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_FALSE(edit_text_open());

    open(0);   // a click outside cancels...
    QTest::keyClicks(box(), "y");
    // Without bit 15 the click lands on whatever is at that point, and the entry is closed without
    // a commit.
    QTest::mouseClick(hit(QPoint(700, 700)), Qt::LeftButton);
    EXPECT_FALSE(edit_text_open());
    EXPECT_TRUE(commits.empty());

    open(0x8000);   // ...or commits with flag bit 15
    QTest::keyClicks(box(), "z");
    QWidget* catcher = hit(QPoint(700, 700));
    EXPECT_NE(catcher, under);
    QTest::mouseClick(catcher, Qt::LeftButton);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].text, "z");
    EXPECT_EQ(hit(QPoint(640, 400)), under);   // the catcher is gone
}

// A 4-pixel-high rect is raised to min_height, which is at least one line of the box's font. A
// taller rect (80) is kept as given.
TEST_F(TextEntry, BoxIsNeverLowerThanOneTextLine)
{
    // A null callback and an explicit rect: the box takes the rect instead of the target's
    // geometry.
    edit_text(nullptr, QRect(10, 10, 200, 4), target, 0, 0, nullptr, "");
    EXPECT_GE(box()->height(), box()->fontMetrics().height());
    EXPECT_EQ(box()->height(), box()->min_height());
    edit_text(nullptr, QRect(10, 10, 200, 80), target, 0, 0, nullptr, "");
    EXPECT_EQ(box()->height(), 80);
}

// With no callback, even bit 14 (0x4000) calls nothing. Once the target is deleted while the box
// is open, Return delivers nothing either.
TEST_F(TextEntry, CommitWithoutTargetOrCallbackCallsNothing)
{
    edit_text(nullptr, QRect(10, 10, 200, 40), target, 0, 0x4000, nullptr, "text");
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_FALSE(edit_text_open());

    open(0, "gone");
    delete target;   // the target disappears while the box is open
    target = nullptr;
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_TRUE(commits.empty());
}

// With an empty rect and false, the icon is a child of the target at its top right. With a rect
// and true, it is a child of the screen at the rect's top right: 400 + 200 - 1 = 599, top 300.
TEST_F(TextEntry, EditIconSitsAtTheRightEndAndReportsItsTarget)
{
    std::vector<uint16_t> ids;
    edit_icon_show([&](QWidget* t, uint16_t id, uint16_t, void*) {
        EXPECT_EQ(t, target);
        ids.push_back(id);
    }, QRect(), false, target, 7, 0, nullptr);
    QWidget* icon = edit_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->parentWidget(), target);
    // QRect::right() is inclusive, so the right edge sits flush with the target at width() - 1.
    EXPECT_EQ(icon->geometry().right(), target->width() - 1);
    EXPECT_EQ(icon->geometry().top(), 0);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(ids, std::vector<uint16_t>{7});

    // On the screen, at the area's top right.
    edit_icon_show([&](QWidget*, uint16_t id, uint16_t, void*) { ids.push_back(id); },
                   QRect(400, 300, 200, 50), true, target, 8, 0, nullptr);
    icon = edit_icon();
    EXPECT_EQ(icon->parentWidget(), screen);
    EXPECT_EQ(icon->geometry().right(), 599);
    EXPECT_EQ(icon->geometry().top(), 300);
    edit_icon_hide();
    EXPECT_TRUE(icon->isHidden());
}

}  // namespace
