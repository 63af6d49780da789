// The password, the screen lock, the network page and the factory reset of
// the whole surface against kt40-mixer: the real window under Xvfb, typed
// into and clicked with synthetic events, the simulator read and changed
// through its control port.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "app/catalogue/param_layout.h"
#include "app/protocol/defaults.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/password_dialog.h"
#include "app/ui/pages/reset_dialog.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "platform/desktop/native_edit.h"
#include "settings_run.h"

namespace {

struct SystemEndToEnd : SettingsEndToEnd {
    static bool wait_for(const std::function<bool()>& done, int ms = ANSWER_WAIT_MS)
    {
        return QTest::qWaitFor(done, ms);
    }
};

TEST_F(SystemEndToEnd, ANewPasswordLocksAndUnlocksTheSurfaceAndAWrongOneDoesNot)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    run_surface([this](main_window&) {
        open_entry(5);
        QTest::mouseClick(sys_page_record()->password_key, Qt::LeftButton);
        password_dialog_widgets* p = password_dialog();
        ASSERT_NE(p, nullptr);
        // The mixer's password is empty: the current field stays empty.
        type_into(p->fields[PWD_NEW], "stage42");
        type_into(p->fields[PWD_CONFIRM], "stage42");
        EXPECT_EQ(p->fields[PWD_NEW]->text(), "*******");
        QTest::mouseClick(p->change, Qt::LeftButton);
        ASSERT_TRUE(wait_for([p] { return !p->dialog->isVisible(); })) << "the mixer confirms the change";
        // Its success notice takes every touch while shown.
        ASSERT_TRUE(wait_for([] { return !toast_visible(); }));

        // The old (empty) password no longer locks.
        QTest::mouseClick(sys_page_record()->lock_key, Qt::LeftButton);
        ASSERT_TRUE(lock_is(lock_mode_shown::unlocked));
        lock_key_with("");
        EXPECT_TRUE(wait_for([] { return toast_visible() && toast_text() == "FAIL!"; }));
        EXPECT_EQ(lock_dialog()->mode, lock_mode_shown::unlocked);

        lock_key_with("stage42");
        ASSERT_TRUE(lock_is(lock_mode_shown::locked));
        EXPECT_TRUE(ui_core()->screen_locked);
        EXPECT_FALSE(lock_dialog()->cancel->isVisible());
        EXPECT_EQ(mixer.get(ID_DEVICE_LOCK), 1);

        toast_hide();
        lock_key_with("stage4");
        EXPECT_TRUE(wait_for([] { return toast_visible() && toast_text() == "FAIL!"; }));
        EXPECT_EQ(lock_dialog()->mode, lock_mode_shown::locked);
        EXPECT_EQ(mixer.get(ID_DEVICE_LOCK), 1);

        lock_key_with("stage42");
        ASSERT_TRUE(lock_is(lock_mode_shown::hidden));
        EXPECT_FALSE(lock_dialog()->dialog->isVisible());
        EXPECT_FALSE(ui_core()->screen_locked);
        EXPECT_EQ(mixer.get(ID_DEVICE_LOCK), 0);
    });
}

TEST_F(SystemEndToEnd, AMixerRestartedLockedBringsTheSurfaceUpLocked)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    ASSERT_EQ(mixer.ctl("set " + std::to_string(ID_DEVICE_LOCK) + " 1"), "1");
    mixer.stop();
    ASSERT_TRUE(mixer.start()) << mixer.log();
    ASSERT_EQ(mixer.get(ID_DEVICE_LOCK), 1);
    run_surface([](main_window& w) {
        ASSERT_TRUE(read_done());
        ASSERT_TRUE(lock_is(lock_mode_shown::locked));
        lock_dialog_widgets* l = lock_dialog();
        EXPECT_FALSE(l->cancel->isVisible());
        // The navigation bar is beneath the cover.
        QWidget* nav = home_page_record()->system_btn;
        EXPECT_EQ(w.childAt(nav->mapTo(&w, QPoint(5, 5))), l->dialog);
        lock_key_with("");   // the factory password
        EXPECT_TRUE(lock_is(lock_mode_shown::hidden));
    });
}

TEST_F(SystemEndToEnd, AWiredAddressTypedOnTheNetworkPageIsStoredByTheMixer)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    ASSERT_EQ(mixer.ctl("text ETH_IP"), "192.168.1.100");
    run_surface([this](main_window&) {
        open_entry(3);
        network_record* r = network_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(label_shows(r->eth.fields[NET_IP], "192.168.1.100"));
        ASSERT_TRUE(r->eth.dhcp->isChecked()) << "the factory set-up uses DHCP";
        QTest::mouseClick(r->eth.dhcp, Qt::LeftButton);
        ASSERT_TRUE(r->eth.fields[NET_IP]->isEnabled());
        type_into(r->eth.fields[NET_IP], "192.168.1.300");
        EXPECT_EQ(r->eth.fields[NET_IP]->text(), "192.168.1.100");
        type_into(r->eth.fields[NET_IP], "192.168.1.77");
        QTest::mouseClick(r->eth.ok, Qt::LeftButton);
        EXPECT_TRUE(wait_for([] { return toast_visible() && toast_text() == "保存成功!\n重启设备后生效!"; }));
        EXPECT_TRUE(wait_for([this] { return mixer.ctl("text ETH_IP") == "192.168.1.77"; }));
        EXPECT_EQ(mixer.ctl("text ETH_DHCP"), "off");
    });
}

TEST_F(SystemEndToEnd, AFactoryResetRestoresTheMixerAndTheSurfaceReadsItAgain)
{
    ASSERT_TRUE(mixer.start({"--name", "Stage Box"})) << mixer.log();
    const param_id fader = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    const uint16_t factory = default_of(fader);
    const uint16_t moved = factory == 900 ? 1000 : 900;
    ASSERT_EQ(mixer.ctl("set " + std::to_string(fader) + " " + std::to_string(moved)), std::to_string(moved));
    run_surface([&](main_window&) {
        open_entry(5);
        EXPECT_EQ(param_get(ui_core()->store, fader), moved);
        ASSERT_TRUE(label_shows(sys_page_record()->name, "Stage Box"));
        QTest::mouseClick(sys_page_record()->reset_key, Qt::LeftButton);
        reset_dialog_widgets* d = reset_dialog();
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->confirm, Qt::LeftButton);
        EXPECT_TRUE(d->progress->isVisible());
        ASSERT_TRUE(wait_for([d] { return !d->dialog->isVisible(); })) << "the mixer confirms the reset";
        EXPECT_EQ(mixer.get(fader), factory);
        // The read that follows brings the factory values, and the mixer,
        // named "unnamed" again, is given the model's name.
        EXPECT_TRUE(wait_for([&] { return param_get(ui_core()->store, fader) == factory; }, READ_WAIT_MS));
        EXPECT_TRUE(label_shows(sys_page_record()->name, "KT40"));
        EXPECT_TRUE(wait_for([this] { return mixer.ctl("devname") == "KT40"; }));
    });
}

// The mixer frozen (SIGSTOP) while the reset is confirmed: the dialog says
// that it did not answer and can be left; the window answers throughout.
TEST_F(SystemEndToEnd, AFactoryResetTheFrozenMixerDoesNotAnswerCanBeLeft)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    run_surface([&](main_window&) {
        open_entry(5);
        QTest::mouseClick(sys_page_record()->reset_key, Qt::LeftButton);
        reset_dialog_widgets* d = reset_dialog();
        ASSERT_NE(d, nullptr);
        mixer.freeze();
        const auto confirmed = std::chrono::steady_clock::now();
        QTest::mouseClick(d->confirm, Qt::LeftButton);
        EXPECT_TRUE(d->progress->isVisible());
        // Generous: the deadline itself is the core timers' (five seconds,
        // tested on a manual clock); a busy machine only makes this later.
        ASSERT_TRUE(wait_for([d] { return mixer_wait_overdue(d->wait); }, 20000));
        const auto said = std::chrono::steady_clock::now() - confirmed;
        std::fprintf(stderr, "the dialog said that the mixer did not answer after %lld ms\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(said).count()));
        EXPECT_GE(said, std::chrono::milliseconds(MIXER_ANSWER_MS));
        EXPECT_EQ(d->wait.line->text(), "调音台无应答：无法确认是否已恢复出厂设置.");
        EXPECT_TRUE(d->wait.line->isVisible());
        ASSERT_TRUE(d->cancel->isVisible());
        EXPECT_EQ(d->cancel->label()->text(), "关闭");
        EXPECT_EQ(d->confirm->label()->text(), "重试");
        QTest::mouseClick(d->cancel, Qt::LeftButton);
        EXPECT_FALSE(d->dialog->isVisible());
        // Nothing covers the window any more: the navigation bar takes a tap.
        QTest::mouseClick(home_page_record()->home_btn, Qt::LeftButton);
        EXPECT_TRUE(wait_for([] { return !page_shown_is(PAGE_SETTING); }));

        // Thawed, the mixer takes the request it held and says so.
        mixer.thaw();
        EXPECT_TRUE(wait_for([] {
            return toast_visible() &&
                   toast_text() == "Factory settings restored successfully!\nThe device will restart automatically.";
        }, READ_WAIT_MS));
    });
}

}  // namespace
