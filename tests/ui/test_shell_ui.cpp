/*
 * Tests the shell layer over the screen fixture: the lock overlay, the identity-blocked message,
 * and how mouse-wheel input is routed. In the Wheel fixture, a wheel_input on the top window turns
 * wheel deltas into whole steps. Each step goes to the step target under the pointer if that
 * target accepts it. Otherwise it goes to the home page's encoder handler, which records (index,
 * step). Dim layers, native lists, locks and the middle button are checked so that no other path
 * produces steps.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "app/core/app_core.h"
#include "app/ui/dim_layer.h"
#include "app/ui/page_manager.h"
#include "app/ui/shell_overlays.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/step_target.h"
#include "app/ui/wheel_input.h"
#include "screen_fixture.h"

namespace {

using ShellUi = ScreenFixture;

TEST_F(ShellUi, LockOverlaySwallowsPointerInputUntilRemoved)
{
    // Setting the overlay twice leaves one overlay. The fixture's point at the screen centre hits
    // something other than the underlying widget until the overlay is removed.
    lock_overlay_set(false);   // removing an absent overlay is harmless
    lock_overlay_set(true);
    lock_overlay_set(true);    // still one
    EXPECT_TRUE(lock_overlay_present());
    EXPECT_NE(hit(QPoint(640, 400)), under);
    EXPECT_EQ(screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 2);
    lock_overlay_set(false);
    EXPECT_FALSE(lock_overlay_present());
    EXPECT_EQ(hit(QPoint(640, 400)), under);
}

TEST_F(ShellUi, IdentityMessageCoversEverythingWithTheTranslatedText)
{
    // The message is built from the current language, so English is selected first and zh-cn is
    // restored at the end for the tests that follow.
    lang_startup("en");
    show_identity_blocked();
    QWidget* layer = identity_blocked_layer();
    ASSERT_NE(layer, nullptr);
    auto* label = layer->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(),
              "Your device is experiencing connection issues.\nThis may be due to outdated browser "
              "cache.\nYou can clear your browser cache and try reconnecting to resolve this problem.");
    EXPECT_EQ(label->font().pixelSize(), 24);
    // A second call reuses the existing layer, so only one label exists under the top window.
    show_identity_blocked();   // never a second one
    EXPECT_EQ(top.findChildren<QLabel*>().count(), 1);

    // Stays in front of a toast shown later, and nothing beneath takes clicks.
    toast("later", COLOR_GREEN, 1000, nullptr, true);
    EXPECT_EQ(hit(QPoint(5, 5)), layer);
    QWidget* box = label->parentWidget();
    EXPECT_NEAR(box->geometry().center().x(), 640, 1);
    EXPECT_NEAR(box->geometry().center().y(), 400, 1);
    toast_hide();
    lang_startup("zh-cn");
}

// Encoder messages that reach the pages.
struct Wheel : ShellUi {
    // Snapshots the page table before this fixture registers its minimal home page, and TearDown
    // restores it.
    page_table saved = page_table_snapshot();
    std::vector<std::pair<int, int>> steps;   // (encoder, step)
    app_core app{clock};

    void SetUp() override
    {
        ShellUi::SetUp();
        page_desc home;
        home.id = PAGE_HOME;
        home.name = "home";
        // The home page's encoder handler only records each (encoder index, step), so the tests
        // can see exactly which steps got past the step targets.
        home.encoder = [this](page_object*, int index, int step) { steps.emplace_back(index, step); };
        page_register(page_main_desc());
        page_register(home);
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        page_root_create(screen);
        holder_add(page_main_holder(), PAGE_HOME);
        // Every whole step from the wheel goes through wheel_encoder_step with the app core, so
        // the core's lock state can drop it before any page sees it.
        new wheel_input(&top, [this](int v) {
            wheel_encoder_step(app, page_root(), WHEEL_ENCODER_INDEX, v);
        });
    }
    void TearDown() override
    {
        page_manager_reset();
        page_table_restore(saved);
    }
    // Sends a vertical wheel event at the widget's centre. A delta of 120 is one notch, and the
    // sign gives the direction.
    void turn(QWidget* over, int delta)
    {
        const QPointF pos(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent e(pos, over->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &e);
    }
};

TEST_F(Wheel, NotchesBecomeEncoder2StepsForTheVisiblePages)
{
    // 120 gives +1 and -240 gives two -1 steps. The two halves of 60 add up to one +1, so partial
    // notches carry over between events.
    turn(under, 120);    // away from the user
    turn(under, -240);   // two notches back
    turn(under, 60);     // half a notch: nothing yet
    turn(under, 60);     // the other half
    using steps_t = std::vector<std::pair<int, int>>;
    EXPECT_EQ(steps, (steps_t{{2, 1}, {2, -1}, {2, -1}, {2, 1}}));

    QWidget outside;   // another window's wheel is not ours
    turn(&outside, 120);
    EXPECT_EQ(steps.size(), 4u);
}

TEST_F(Wheel, TheControlUnderThePointerTakesItsStepsEmptySpaceGivesThemToTheEncoder)
{
    auto* control = new QWidget(screen);
    control->setGeometry(10, 10, 100, 100);
    auto* inside = new QWidget(control);   // a part without a target of its own
    inside->setGeometry(20, 20, 40, 40);
    std::vector<std::pair<int, QPoint>> taken;
    step_target_set(control, [&](int s, QPoint at) {
        taken.emplace_back(s, at);
        return true;
    });
    auto* declining = new QWidget(screen);   // takes steps only at its left half
    declining->setGeometry(200, 10, 100, 100);
    step_target_set(declining, [&](int s, QPoint at) {
        if (at.x() >= 50)
            return false;
        taken.emplace_back(s, at);
        return true;
    });
    screen->show();

    // The inner widget has no target, so the control takes the steps. The point is given in the
    // control's coordinates: the inner widget's centre (20,20) at offset (20,20) becomes (40,40),
    // and the control's own centre is (50,50).
    turn(inside, 240);
    turn(control, -120);
    using taken_t = std::vector<std::pair<int, QPoint>>;
    EXPECT_EQ(taken, (taken_t{{1, QPoint(40, 40)}, {1, QPoint(40, 40)}, {-1, QPoint(50, 50)}}));
    EXPECT_TRUE(steps.empty()) << "none reached the encoder";
    // The declining widget's centre is at x=50, so its handler returns false and the step falls
    // through to the encoder.
    turn(declining, 120);   // its middle: declined, so the encoder's
    turn(under, -120);      // a plain button: empty space for the wheel
    using steps_t = std::vector<std::pair<int, int>>;
    EXPECT_EQ(steps, (steps_t{{2, 1}, {2, -1}}));
    EXPECT_EQ(taken.size(), 3u);
}

TEST_F(Wheel, OverADialogsLayerNothingBeneathChanges)
{
    auto* control = new QWidget(screen);
    control->setGeometry(0, 0, 1280, 800);
    int taken = 0;
    // The handler counts every call it receives, so a count of 0 proves that neither turn over the
    // dim layer or its box reached the full-screen control.
    step_target_set(control, [&](int, QPoint) { return ++taken > 0; });
    auto* layer = new dim_layer(screen, DIM_40);
    auto* box = new QWidget(layer);
    box->resize(200, 100);
    layer->show();
    layer->centre_children();
    turn(layer, 120);
    turn(box, 120);
    EXPECT_EQ(taken, 0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Wheel, AListThatScrollsByItselfGetsTheWheelFromQt)
{
    struct list_probe : QWidget {
        using QWidget::QWidget;
        int wheels = 0;
        void wheelEvent(QWheelEvent* e) override
        {
            ++wheels;
            e->accept();
        }
    };
    auto* list = new list_probe(screen);
    list->setGeometry(10, 10, 100, 100);
    // Marking the list as native makes the router leave the event to Qt, so the list's own
    // wheelEvent runs once and no step is produced.
    step_target_native(list);
    list->show();
    turn(list, 120);
    EXPECT_EQ(list->wheels, 1);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Wheel, MiddleButtonIsTheEncodersPressNotAPointerClick)
{
    struct press_probe : QWidget {
        using QWidget::QWidget;
        std::vector<Qt::MouseButton> pressed;
        void mousePressEvent(QMouseEvent* e) override { pressed.push_back(e->button()); }
        void mouseDoubleClickEvent(QMouseEvent* e) override { pressed.push_back(e->button()); }
    };
    auto* probe = new press_probe(screen);
    probe->setGeometry(10, 10, 100, 100);
    probe->show();
    // Middle-button presses and double clicks are kept from the widget, so only the left and right
    // presses arrive.
    QTest::mouseClick(probe, Qt::MiddleButton);
    QTest::mouseDClick(probe, Qt::MiddleButton);
    QTest::mouseClick(probe, Qt::LeftButton);
    QTest::mouseClick(probe, Qt::RightButton);
    EXPECT_EQ(probe->pressed, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
    EXPECT_TRUE(steps.empty()) << "a press is no turn";
}

TEST_F(Wheel, IgnoredWhileLocked)
{
    // Both lock modes drop the turn, and so does a locked screen while the mode is free. Only
    // after unlocking does a single step arrive.
    for (int mode : {LOCK_MEDIA_ONLY, LOCK_LOCKED}) {
        app.lock_mode = mode;
        turn(under, 120);
    }
    app.lock_mode = LOCK_FREE;
    app.screen_locked = true;
    turn(under, 120);
    EXPECT_TRUE(steps.empty());
    app.screen_locked = false;
    turn(under, -120);
    EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
