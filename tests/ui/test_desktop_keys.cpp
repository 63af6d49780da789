// The desktop keys on a window with the real home page (stand-ins for the
// pages it holds): Ctrl+1 ... Ctrl+5, Escape on the top dialog, Tab within
// a dialog, and the arrow and paging keys on a clicked fader or, without
// one, as encoder steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/curves/fader_law.h"
#include "app/res/res_volume.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/message_box.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/setting_dialog.h"
#include "app/ui/radio_group.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/fader.h"
#include "page_stand_in.h"

namespace {

struct DesktopKeys : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    QWidget window;
    QWidget* screen = new QWidget(&window);
    std::vector<std::string> log;
    std::vector<int> encoder_steps;
    bool locked = false;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        window.resize(1280, 800);
        screen->setGeometry(0, 0, 1280, 800);
        ui_init(screen, &window, clock);
        page_table_restore(page_table{});
        page_register(page_main_desc());
        page_register(home_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_LAYER, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER,
                           PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(screen);
        holder_add(page_main_holder(), PAGE_HOME);
        desktop_key_hooks hooks;
        hooks.allowed = [this] { return !locked; };
        hooks.open_page = [](int index) { home_nav_open(index); };
        hooks.encoder = [this](int step) { encoder_steps.push_back(step); };
        new desktop_keys(&window, std::move(hooks));
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
    }
    // A key as the keyboard gives it: to the widget with the focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
        QTest::keyClick(to, static_cast<Qt::Key>(key), mods);
    }
    static bool lit(QAbstractButton* b) { return radio_group_checked(home_page_record()->nav_group) == b; }
};

TEST_F(DesktopKeys, CtrlDigitsOpenTheNavigationBarsPagesInItsOrder)
{
    home_record* h = home_page_record();
    ASSERT_NE(h, nullptr);
    struct row { int key; QAbstractButton* button; page_id page; };
    const row rows[] = {{Qt::Key_4, h->media_btn, PAGE_PLAYER}, {Qt::Key_2, h->layer_btns[0], PAGE_LAYER},
                        {Qt::Key_3, h->layer_btns[1], PAGE_LAYER}, {Qt::Key_5, h->system_btn, PAGE_SETTING},
                        {Qt::Key_1, h->home_btn, PAGE_BRIEF}};
    for (const row& r : rows) {
        press(r.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page_shown_is(r.page)) << r.key - Qt::Key_0;
        EXPECT_TRUE(lit(r.button)) << r.key - Qt::Key_0;
    }
    // Ctrl+6 is no page; a digit without Ctrl, and Ctrl+Z, open nothing.
    for (int key : {Qt::Key_6, Qt::Key_Z})
        press(key, Qt::ControlModifier);
    press(Qt::Key_5);
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
    // Beneath a dialog the bar is out of reach; while locked no key acts.
    message_box* box = msgbox(nullptr, "?", {"OK"}, [](message_box* b, int) { msgbox_delete(b); });
    press(Qt::Key_5, Qt::ControlModifier);
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
    msgbox_delete(box);
    locked = true;
    press(Qt::Key_5, Qt::ControlModifier);
    h->system_btn->setFocus();
    press(Qt::Key_Space);   // not even a focused key beneath the cover
    QCoreApplication::processEvents();
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
}

TEST_F(DesktopKeys, EscapeAnswersTheTopDialogWithItsCancel)
{
    std::vector<std::string> answers;
    const auto answer = [&](const char* who) {
        return [&answers, who](message_box* b, int button) {
            answers.push_back(std::string(who) + std::to_string(button));
            msgbox_delete(b);
        };
    };
    msgbox(nullptr, "below", {"Yes", "No"}, answer("below "));
    msgbox(nullptr, "top", {"OK"}, answer("top "));
    press(Qt::Key_Escape);
    EXPECT_EQ(answers, std::vector<std::string>{"top 0"}) << "only the top one, with its only button";
    press(Qt::Key_Escape);
    EXPECT_EQ(answers, (std::vector<std::string>{"top 0", "below 1"})) << "then the next, with its cancel";
    press(Qt::Key_Escape);   // none left: nothing happens
    EXPECT_EQ(answers.size(), 2u);

    // A dialog whose cancel is hidden (the locked screen) keeps Escape from
    // reaching anything beneath it.
    msgbox(nullptr, "beneath", {"Yes", "No"}, answer("beneath "));
    auto* cover = new setting_dialog(screen, DIM_80);
    auto* cancel = new QPushButton("cancel", cover->box());
    cover->column()->addWidget(cancel);
    int cancelled = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelled; });
    escape_button_set(cover, cancel);
    cover->open();
    cancel->hide();
    press(Qt::Key_Escape);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(answers.size(), 2u);
    cancel->show();
    press(Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    delete cover;
    press(Qt::Key_Escape);
    EXPECT_EQ(answers.back(), "beneath 1");
}

TEST_F(DesktopKeys, TabMovesAmongTheTopDialogsControlsOnly)
{
    message_box* box = msgbox(nullptr, "?", {"Yes", "No", "Later"}, [](message_box*, int) {});
    const std::vector<QPushButton*>& b = box->buttons();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b[0]);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b[2]);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b[0]) << "round again, never to the page beneath";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), b[2]);
    msgbox_delete(box);
}

TEST_F(DesktopKeys, ArrowsStepAClickedFaderElseTheEncoder)
{
    auto* f = new fader(screen);
    f->setGeometry(1000, 100, 130, 400);
    f->set_value(-10.0f);
    f->show();
    f->raise();
    std::vector<float> reported;
    QObject::connect(f, &fader::value_changed, [&](float db) { reported.push_back(db); });
    const float* law = fader_law();
    const int at = nearest_index(law, FADER_LAW_COUNT, -10.0);

    // No fader clicked: the arrows are the encoder's steps.
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    press(Qt::Key_PageDown);
    EXPECT_EQ(encoder_steps, (std::vector<int>{1, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(reported.empty());

    // Clicked: the fader steps itself, one point of its law a key.
    encoder_steps.clear();
    QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(f->hasFocus());
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_PageUp);
    EXPECT_EQ(reported, (std::vector<float>{law[at + 1], law[at + 2], law[at + 1], law[at + 1 + KEY_PAGE_STEPS]}));
    EXPECT_TRUE(encoder_steps.empty());

    // Behind a dialog nothing steps.
    message_box* box = msgbox(nullptr, "?", {"OK"}, [](message_box*, int) {});
    press(Qt::Key_Up);
    EXPECT_EQ(reported.size(), 4u);
    EXPECT_TRUE(encoder_steps.empty());
    msgbox_delete(box);
}

}  // namespace
