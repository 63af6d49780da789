// The network page with its hotspot dialog, and the system page's password,
// lock and factory-reset dialogs, inside the real settings frame and home
// page, over a core whose engine sends into a fake transport and whose clock
// the test drives. The hooks are wired as the shell wires them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/res/res_volume.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/hotspot_dialog.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/password_dialog.h"
#include "app/ui/pages/reset_dialog.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"
#include "page_stand_in.h"
#include "platform/desktop/native_edit.h"
#include "tests/support/link_peer.h"

namespace {

// Fixture that brings up the real home, setting, system and network pages over an app_core. Frames
// the engine sends land in link, and the test feeds the mixer's replies back through receive. Time
// moves only when run_for advances the clock. The dialog hooks are set once in SetUp and cleared
// again in TearDown, so each test starts from closed dialogs.
struct SystemDialogs : ::testing::Test {
    // Taken at construction, before SetUp empties the page table, so TearDown can put back
    // whatever other tests registered.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    // Members are built in declaration order, so clock already exists when app is constructed with
    // it.
    app_core app{clock};
    // Records every frame the engine sends and holds the replies queued in its inbox; SetUp points
    // the engine at it.
    fake_transport link;
    QWidget screen;
    std::vector<std::string> log;
    // Counts calls to the home page's panel-light refresh hook; the unlock report must add exactly
    // one.
    int panel_lights = 0;

    void SetUp() override
    {
        // Resources must be mounted before any page or font loads; a failure here ends the test at
        // once.
        ASSERT_TRUE(res_mount());
        // The expected notices and labels below are the Chinese texts, so this language must be
        // active.
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        // Every parameter change in the store, whether it came from the device or not, is sent as
        // a message down the page tree from the root.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        // The system page's keys open dialogs only through these pointers. close_dialogs runs when
        // the page is shown again, and the reset test relies on it to close both the password and
        // reset dialogs.
        sys_page_config& sys = sys_page_setup();
        sys.open_password = password_dialog_open;
        // The lock key opens the dialog unlocked. A locked cover comes only from the device's lock
        // report through lock_state_changed.
        sys.open_lock = [] { lock_dialog_open(false); };
        sys.open_reset = factory_reset_open;
        sys.close_dialogs = [] {
            password_dialog_close();
            factory_reset_close();
        };
        device_text_hooks& t = app.texts.hooks;
        // success picks green or red for the toast; the duration and the modal flag pass through
        // unchanged.
        t.notice = [](const char* text, bool success, uint32_t ms, bool modal) {
            toast(text, success ? COLOR_GREEN : COLOR_RED, ms, nullptr, modal);
        };
        t.network_value = network_page_reply;
        t.network_saved = network_page_saved;
        // Only a mixer answer of RESULT=OK reaches this hook, so a FAIL leaves the dialog open.
        t.password_changed = password_dialog_close;
        t.reset_done = factory_reset_close;
    t.command_answered = password_dialogs_answered;
        app.engine.hooks.hotspot_names = network_page_hotspots;
        app.engine.hooks.device_lock_changed = lock_state_changed;
        // UI timers, toasts and waits run on the test clock from here on, not on wall time.
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        // The lock test compares the cover's geometry with this rectangle.
        screen.resize(1280, 800);

        // Starts from an empty table so only the pages registered below exist.
        page_table_restore(page_table{});
        page_register(page_main_desc());
        page_register(home_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_LAYER, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER,
                           PAGE_SET_SCENE, PAGE_SET_COPY, PAGE_SET_MUTE_GROUP, PAGE_SET_LANG})
            page_register(logging_stand_in(id, log));
        for (const page_desc& d : {setting_page_desc(), sys_page_desc(), network_page_desc()})
            page_register(d);
        // Output printed while registration completes is captured and thrown away so it does not
        // clutter the test log.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        // Clears hooks left by earlier tests before installing the counter.
        home_page_hooks() = {};
        home_page_hooks().refresh_panel_lights = [this] { ++panel_lights; };
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        // Clicks, childAt and grab need a mapped window; without exposure they act on nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    void TearDown() override
    {
        // Closes the edit box and every dialog so no widget outlives the page tree that is deleted
        // next.
        edit_text_cancel();
        toast_hide();
        hotspot_dialog_close();
        password_dialog_close();
        factory_reset_close();
        // A locked cover has no cancel, so it is taken down the same way the mixer's unlock report
        // does it.
        if (lock_dialog())
            lock_state_changed(false);
        // The root is deleted before the manager is reset; the saved table is restored after both.
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        sys_page_setup() = {};
    }

    // Taps the home page's system button, then row i of the setting page, with events processed
    // after each tap so the page switch completes. Here row 3 leads to the network page and row 5
    // to the system page; row 4 only leaves and returns.
    void open_entry(int i)
    {
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseClick(setting_page_record()->rows[static_cast<size_t>(i)], Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Keeps send order. Tests call link.take_sent() before an action so these filters see only
    // what that action sent.
    std::vector<std::string> sent_texts(uint8_t cmd)
    {
        std::vector<std::string> out;
        for (const decoded_frame& f : link.sent_frames())
            if (f.cmd == cmd)
                out.push_back(f.text());
        return out;
    }
    std::vector<decoded_frame> sent(uint8_t cmd)
    {
        std::vector<decoded_frame> out;
        for (const decoded_frame& f : link.sent_frames())
            if (f.cmd == cmd)
                out.push_back(f);
        return out;
    }
    // One engine pass reads the queued frame, so every hook it triggers has already run when this
    // returns.
    void receive(const bytes& frame)
    {
        link.inbox.push_back(frame);
        link_engine_pass(app.engine);
    }
    // A tap on a field, the text typed into the edit box, Enter.
    static void type_into(QWidget* field, const std::string& text)
    {
        click(field);
        // A fatal failure here ends only this helper; the calling test goes on.
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText(QString::fromStdString(text));
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
    }
    // Steps in 10 ms ticks, running due timers after each tick. A length that is not a multiple of
    // 10 rounds up: run_for(15) runs ticks at t=0 and t=10, so 20 ms pass.
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static std::string text(const QLabel* l) { return l->text().toStdString(); }
    // An empty string stands for no visible toast, which is what the tests compare against.
    static std::string toast_now() { return toast_visible() ? toast_text().toStdString() : std::string(); }
};

// ---- network page ----

TEST_F(SystemDialogs, NetworkPageAsksTheMixerAndShowsItsReplies)
{
    // Opening the page sends the wired, access point and Wi-Fi queries in that order.
    open_entry(3);
    network_record* r = network_page_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(sent_texts(CMD_TEXT), (std::vector<std::string>{NET_QUERY_WIRED, NET_QUERY_AP, NET_QUERY_WIFI}));
    // Nothing answered yet: the initial values.
    EXPECT_EQ(text(r->eth.fields[NET_IP]), "0.0.0.0");
    EXPECT_EQ(text(r->eth.fields[NET_DNS]), "8.8.8.8");
    EXPECT_TRUE(r->ap_panel->isVisible());
    EXPECT_FALSE(r->hotspots->isVisible());

    // Three replies, each with key=value lines that update the matching fields.
    receive(text_frame(CMD_TEXT, "ETH_DHCP=ON\nETH_IP=192.168.1.40\n"));
    receive(text_frame(CMD_TEXT, "AP_SSID=KT40\nAP_KEY=hunter22\nSTA_SSID=FOH\nSTA_KEY=stasecret\nAPIP=192.168.4.1\nDOMAIN=\n"));
    receive(text_frame(CMD_TEXT, "WIFI_MODE=sta\nWIFI_DHCP=off\nWIFI_IP=10.0.0.5\nWIFI_STATE=up\n"));
    EXPECT_TRUE(r->eth.dhcp->isChecked());
    EXPECT_EQ(text(r->eth.fields[NET_IP]), "192.168.1.40");
    // With DHCP on, the wired address comes from the mixer and the field cannot be edited.
    EXPECT_FALSE(r->eth.fields[NET_IP]->isEnabled()) << "DHCP: not tappable";
    EXPECT_TRUE(r->sta.fields[NET_IP]->isEnabled());
    EXPECT_EQ(text(r->sta.fields[NET_IP]), "10.0.0.5");
    EXPECT_EQ(text(r->sta_ssid), "FOH");
    EXPECT_TRUE(r->sta_panel->isVisible());
    EXPECT_FALSE(r->ap_panel->isVisible());
    EXPECT_TRUE(r->hotspots->isVisible());
    EXPECT_TRUE(r->sta_mode->isChecked());
    EXPECT_FALSE(r->ap_mode->isChecked());
    EXPECT_EQ(text(r->ap_ip), "IP: 192.168.4.1");
    // An empty DOMAIN leaves only the label prefix in the URL.
    EXPECT_EQ(text(r->ap_url), "URL: ");
    // The access point's key is shown masked; no label anywhere shows a key.
    EXPECT_EQ(text(r->ap_key), "********");
    // Checks every label on screen, so neither the access point key nor the station key appears
    // anywhere.
    for (const QLabel* l : screen.findChildren<QLabel*>()) {
        EXPECT_FALSE(l->text().contains("hunter22"));
        EXPECT_FALSE(l->text().contains("stasecret"));
    }

    // A partial reply changes only what it names: DHCP off unlocks the field, the domain builds
    // the URL, and the ap mode swaps the panels back.
    receive(text_frame(CMD_TEXT, "ETH_DHCP=off\nDOMAIN=kt40.local\nWIFI_MODE=ap\n"));
    EXPECT_TRUE(r->eth.fields[NET_IP]->isEnabled());
    EXPECT_EQ(text(r->ap_url), "URL: http://kt40.local/");
    EXPECT_TRUE(r->ap_panel->isVisible());
    EXPECT_FALSE(r->hotspots->isVisible());
}

TEST_F(SystemDialogs, AddressesAreTakenOnlyAsFourOctetsAndSent)
{
    open_entry(3);
    network_record* r = network_page_record();
    // Drops the three opening queries so only the save is counted.
    link.take_sent();
    // One octet above 255 rejects the whole entry, and the field keeps its initial value.
    type_into(r->eth.fields[NET_IP], "192.168.1.256");
    EXPECT_EQ(text(r->eth.fields[NET_IP]), "0.0.0.0") << "a part above 255 leaves the field";
    type_into(r->eth.fields[NET_IP], "192.168.1.20");
    type_into(r->eth.fields[NET_GATEWAY], "192.168.1.1");
    // A trailing space is rejected as well, which is why the netmask goes out below as 0.0.0.0.
    type_into(r->eth.fields[NET_NETMASK], "255.255.255.0 ");
    EXPECT_EQ(text(r->eth.fields[NET_NETMASK]), "0.0.0.0");
    // One text carries DHCP and all four addresses in a fixed order, each with the field's current
    // value.
    click(r->eth.ok);
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT),
              std::vector<std::string>{"ETH_DHCP=off\nETH_IP=192.168.1.20\nETH_NETMASK=0.0.0.0\n"
                                       "ETH_GATEWAY=192.168.1.1\nETH_DNS=8.8.8.8\n"});

    // Checking DHCP resets the addresses and locks the fields.
    click(r->eth.dhcp);
    EXPECT_TRUE(r->eth.dhcp->isChecked());
    EXPECT_EQ(text(r->eth.fields[NET_IP]), "0.0.0.0");
    EXPECT_EQ(text(r->eth.fields[NET_DNS]), "0.0.0.0");
    // A locked field opens no edit box.
    click(r->eth.fields[NET_IP]);
    EXPECT_FALSE(edit_text_open());

    // Station addresses go with the station mode.
    click(r->sta_mode);
    ASSERT_TRUE(r->sta_panel->isVisible());
    link.take_sent();
    // Saving the station panel sends WIFI_MODE=sta first, and the fields left untouched keep their
    // initial values.
    type_into(r->sta.fields[NET_IP], "10.1.2.3");
    click(r->sta.ok);
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT),
              std::vector<std::string>{"WIFI_MODE=sta\nWIFI_DHCP=off\nWIFI_IP=10.1.2.3\nWIFI_NETMASK=0.0.0.0\n"
                                       "WIFI_GATEWAY=0.0.0.0\nWIFI_DNS=8.8.8.8\n"});
}

TEST_F(SystemDialogs, AccessPointKeyIsMaskedAndNeedsEightCharacters)
{
    open_entry(3);
    network_record* r = network_page_record();
    // The SSID entry also leaves the edit box in normal mode; the later check shows the key's
    // password mode does not carry over.
    type_into(r->ap_ssid, "Stage AP");
    click(r->ap_key);
    ASSERT_TRUE(edit_text_open());
    EXPECT_EQ(edit_text_box()->echoMode(), QLineEdit::Password);
    edit_text_box()->setText("1234567");
    QTest::keyClick(edit_text_box(), Qt::Key_Return);
    // The mask has one asterisk per character: seven characters give seven.
    EXPECT_EQ(text(r->ap_key), "*******");
    link.take_sent();
    // Seven characters are too short; the key refuses with a notice and sends nothing.
    click(r->ap_ok);
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());
    EXPECT_EQ(toast_now(), "密码至少要8个字符!");

    // The entry starts from the stored key, still masked.
    click(r->ap_key);
    // Reopening the entry preloads the stored key rather than starting empty.
    EXPECT_EQ(edit_text_box()->text(), "1234567");
    EXPECT_EQ(edit_text_box()->echoMode(), QLineEdit::Password);
    edit_text_box()->setText("12345678");
    QTest::keyClick(edit_text_box(), Qt::Key_Return);
    click(r->ap_ok);
    // A valid key sends the mode, SSID and key in one text.
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"WIFI_MODE=ap\nAP_SSID=Stage AP\nAP_KEY=12345678\n"});

    // An ordinary entry afterwards is not masked.
    click(r->ap_ssid);
    EXPECT_EQ(edit_text_box()->echoMode(), QLineEdit::Normal);
}

TEST_F(SystemDialogs, HotspotDialogScansAndJoins)
{
    open_entry(3);
    network_record* r = network_page_record();
    // The hotspot button shows only in station mode.
    click(r->sta_mode);
    click(r->hotspots);
    hotspot_dialog_widgets* h = hotspot_dialog();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->dialog->isVisible());
    link.take_sent();
    click(h->refresh);
    const auto scans = sent(CMD_NETWORK);
    ASSERT_EQ(scans.size(), 1u);
    // The scan request is compared byte for byte.
    EXPECT_EQ(scans[0].raw, (bytes{0x80, 0x03, 0x38, 0x0A, 0x71}));
    // A leading count byte 3, then three NUL-terminated names; the third holds a line break.
    receive(make_frame(CMD_NETWORK, concat({{3}, bytes{'L', 'o', 'b', 'b', 'y', 0, 'F', 'O', 'H', 0, 'A', '\n', 'B', 0}})));
    ASSERT_EQ(h->list->count(), 3);
    // The line break is shown as a replacement character.
    EXPECT_EQ(h->list->item(2)->text(), QString("A") + QChar(QChar::ReplacementCharacter) + "B");

    // "确认" with nothing chosen sends nothing and closes.
    link.take_sent();
    // Confirm with no row chosen closes the dialog silently.
    click(h->confirm);
    EXPECT_FALSE(h->dialog->isVisible());
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());

    // A chosen hotspot with its password.
    click(r->hotspots);
    // Choosing row 1 and confirming sets the station SSID on the page and sends mode, SSID and key
    // together.
    h->list->setCurrentRow(1);
    type_into(h->password, "stage pw");
    EXPECT_EQ(text(h->password), "********");
    click(h->confirm);
    EXPECT_FALSE(h->dialog->isVisible());
    EXPECT_EQ(text(r->sta_ssid), "FOH");
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"WIFI_MODE=sta\nSTA_SSID=FOH\nSTA_KEY=stage pw\n"});

    // A name with a line break cannot be joined.
    link.take_sent();
    click(r->hotspots);
    // Row 2 holds the line break: confirm refuses with a notice, and the station SSID stays as
    // before.
    h->list->setCurrentRow(2);
    click(h->confirm);
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());
    EXPECT_EQ(text(r->sta_ssid), "FOH");
    EXPECT_FALSE(toast_now().empty());

    // A tap beside the dialog hides it; so does showing the page again.
    click(r->hotspots);
    // A tap at the dialog widget's corner counts as outside the dialog and hides it.
    QTest::mouseClick(h->dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(h->dialog->isVisible());
    click(r->hotspots);
    // Leaving and returning to the page hides the dialog but keeps the scanned list.
    open_entry(4);
    open_entry(3);
    EXPECT_FALSE(h->dialog->isVisible());
    EXPECT_EQ(h->list->count(), 3) << "the list keeps the last scan";
}

TEST_F(SystemDialogs, SavedSettingsAreConfirmedOnlyWhileThePageExists)
{
    // With no network page yet, a RESULT=OK reply shows no notice.
    receive(text_frame(CMD_COMMAND_TEXT, "RESULT=OK\n"));
    EXPECT_EQ(toast_now(), "");
    open_entry(3);
    receive(text_frame(CMD_COMMAND_TEXT, "RESULT=OK\n"));
    EXPECT_EQ(toast_now(), "保存成功!\n重启设备后生效!");
    // After 2100 ms on the test clock, toast_check is what takes the expired notice down.
    run_for(2100);
    toast_check();
    EXPECT_FALSE(toast_visible());
}

// ---- password dialog ----

TEST_F(SystemDialogs, PasswordDialogEnforcesItsRulesAndSendsTheChange)
{
    open_entry(5);
    click(sys_page_record()->password_key);
    password_dialog_widgets* p = password_dialog();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->dialog->isVisible());
    secret_field* cur = p->fields[PWD_CURRENT];
    secret_field* neu = p->fields[PWD_NEW];
    secret_field* conf = p->fields[PWD_CONFIRM];

    // The new-password entry always opens empty and masked.
    click(neu);
    EXPECT_EQ(edit_text_box()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit_text_box()->text(), "") << "entry starts empty";
    edit_text_box()->setText("12345678");
    QTest::keyClick(edit_text_box(), Qt::Key_Return);
    EXPECT_EQ(text(neu), "********");

    struct refused {
        const char* typed;
        const char* notice;
    };
    // Over eight characters or containing a space, the entry is refused with its own notice, and
    // the field keeps its last accepted value.
    for (const refused& x : {refused{"123456789", "密码不能大于8个字符."}, refused{"ab cd", "密码不能包含空格."}}) {
        toast_hide();
        type_into(neu, x.typed);
        EXPECT_EQ(toast_now(), x.notice);
        EXPECT_EQ(neu->secret(), "12345678") << "the field keeps its content";
    }

    // A mismatched confirmation shows a notice and sends nothing.
    type_into(conf, "1234567");
    link.take_sent();
    toast_hide();
    click(p->change);
    EXPECT_EQ(toast_now(), "两次输入的密码不一致. 请重试.");
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());

    type_into(conf, "12345678");
    click(p->change);
    // The current password was left empty: "PWD=" with nothing after it.
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"CMD=CHGPWD\nPWD=\nNEWPWD=12345678"});
    EXPECT_TRUE(p->dialog->isVisible()) << "the mixer's answer closes it";
    // Only an OK answer closes the dialog; FAIL leaves it open.
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGPWD\nRESULT=FAIL\n"));
    EXPECT_TRUE(p->dialog->isVisible());
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGPWD\nRESULT=OK\n"));
    EXPECT_FALSE(p->dialog->isVisible());

    // Opened again: all three empty; new and confirm both empty are sent as such.
    click(sys_page_record()->password_key);
    for (secret_field* f : {cur, neu, conf})
        EXPECT_EQ(f->secret(), "");
    type_into(cur, "old");
    link.take_sent();
    click(p->change);
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"CMD=CHGPWD\nPWD=old\nNEWPWD="});
    click(p->cancel);
    EXPECT_FALSE(p->dialog->isVisible());
}

// ---- lock dialog ----

TEST_F(SystemDialogs, LockDialogLocksAndTheMixersReportHoldsTheSurface)
{
    open_entry(5);
    click(sys_page_record()->lock_key);
    lock_dialog_widgets* l = lock_dialog();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->mode, lock_mode_shown::unlocked);
    EXPECT_TRUE(l->cancel->isVisible());
    EXPECT_EQ(text(l->lock_key->label()), "锁定");
    EXPECT_FALSE(app.screen_locked);

    // The space counts in the mask: four characters give four asterisks.
    type_into(l->field, "pw 1");
    EXPECT_EQ(text(l->field), "****");
    link.take_sent();
    click(l->lock_key);
    // Locking sends LOCK=ON together with the typed password.
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"CMD=CHGLOCK\nPWD=pw 1\nLOCK=ON"});
    EXPECT_TRUE(app.store.read_set.is_pending(ID_DEVICE_LOCK)) << "the lock state is asked for";
    EXPECT_EQ(l->mode, lock_mode_shown::unlocked) << "only the mixer's report locks";

    // A device-change report of lock 1 switches the dialog to its locked mode: cancel is hidden,
    // the key turns into unlock, the field is cleared and the screen is flagged locked.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_DEVICE_LOCK, 1}})));
    EXPECT_EQ(l->mode, lock_mode_shown::locked);
    EXPECT_FALSE(l->cancel->isVisible());
    EXPECT_EQ(text(l->lock_key->label()), "解锁");
    EXPECT_EQ(l->field->secret(), "");
    EXPECT_TRUE(app.screen_locked);
    // The cover takes every touch: the navigation bar is out of reach.
    EXPECT_EQ(l->dialog->geometry(), screen.rect());
    const QPoint nav = home_page_record()->system_btn->mapTo(&screen, QPoint(5, 5));
    EXPECT_EQ(screen.childAt(nav), l->dialog);

    // A wrong password: the mixer says so and the surface stays locked.
    type_into(l->field, "wrong");
    link.take_sent();
    click(l->lock_key);
    // While locked, the same key sends LOCK=OFF.
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"CMD=CHGLOCK\nPWD=wrong\nLOCK=OFF"});
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGLOCK\nRESULT=FAIL\n"));
    // A refused unlock shows a notice, and the cover stays.
    EXPECT_EQ(toast_now(), "FAIL!");
    EXPECT_EQ(l->mode, lock_mode_shown::locked);
    EXPECT_TRUE(l->dialog->isVisible());

    const int lights = panel_lights;
    log.clear();
    // Only the report of lock 0 hides the cover, and it refreshes the panel lights once.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_DEVICE_LOCK, 0}})));
    EXPECT_EQ(l->mode, lock_mode_shown::hidden);
    EXPECT_FALSE(l->dialog->isVisible());
    EXPECT_FALSE(app.screen_locked);
    EXPECT_EQ(panel_lights, lights + 1);
}

// Glyphs drawn along the middle of an edit box: runs of columns that
// differ clearly from the box's background, at least two pixels wide (the
// text cursor is one).
int glyphs_drawn(QWidget* box)
{
    // Converted to RGB32 so pixel() returns comparable colours whatever the grab's format.
    const QImage img = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The background is sampled four pixels in from the left at mid-height.
    const QRgb bg = img.pixel(4, img.height() / 2);
    const auto differs = [&](int x) {
        // A column counts as drawn if any pixel in the middle half of the rows differs in grey
        // level by more than 60.
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y) {
            const QRgb c = img.pixel(x, y);
            if (std::abs(qGray(c) - qGray(bg)) > 60)
                return true;
        }
        return false;
    };
    int glyphs = 0;
    int run = 0;
    // Three pixels at each side are skipped, which keeps the frame out of the count.
    for (int x = 3; x < img.width() - 3; ++x) {
        if (differs(x)) {
            ++run;
            continue;
        }
        // A run ends at the first undrawn column and counts when at least two columns wide:
        // columns 10 and 11 drawn with 12 blank give one glyph, while a lone cursor column gives
        // none.
        glyphs += run >= 2;
        run = 0;
    }
    return glyphs;
}

TEST_F(SystemDialogs, APasswordShowsOneMaskPerTypedCharacterBeforeEnter)
{
    // The interface's own font and the main window's black, as the surface
    // runs with them.
    font_preload();
    // The glyph count depends on the font and on contrast, so both are set as the surface uses
    // them.
    QApplication::setFont(*font_16);
    QPalette black = screen.palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    screen.setPalette(black);
    // Both languages must give one mask per character.
    for (const char* lang : {"zh-cn", "en"}) {
        lang_startup(lang);
        open_entry(5);
        click(sys_page_record()->lock_key);
        lock_dialog_widgets* l = lock_dialog();
        ASSERT_NE(l, nullptr);
        click(l->field);
        ASSERT_TRUE(edit_text_open());
        native_edit* box = edit_text_box();
        // Before typing, only the cursor may show, which adds no glyph.
        EXPECT_EQ(glyphs_drawn(box), 0) << lang;
        QTest::keyClicks(box, "ab1");
        EXPECT_EQ(glyphs_drawn(box), 3) << lang;
        // The displayed text has one character per typed character, and none of them is the typed
        // one.
        EXPECT_EQ(box->displayText().size(), 3) << "never the typed text itself";
        EXPECT_FALSE(box->displayText().contains('a'));
        // Closes the edit box and the dialog so the next language starts from a fresh opening.
        edit_text_cancel();
        emit l->cancel->clicked();
    }
    lang_startup("zh-cn");
}

TEST_F(SystemDialogs, LockReportedWhileTheSystemPageIsShownCoversItWithoutCancel)
{
    open_entry(5);
    // A lock report arriving while the system page is open opens the cover without the lock key
    // being pressed.
    receive(make_frame(CMD_REPORT, pairs_payload({{ID_DEVICE_LOCK, 1}})));
    lock_dialog_widgets* l = lock_dialog();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->dialog->isVisible());
    EXPECT_EQ(l->mode, lock_mode_shown::locked);
    EXPECT_FALSE(l->cancel->isVisible());
    // The same report again changes nothing.
    receive(make_frame(CMD_REPORT, pairs_payload({{ID_DEVICE_LOCK, 1}})));
    EXPECT_EQ(l->mode, lock_mode_shown::locked);
}

TEST_F(SystemDialogs, CancellingTheUnlockedLockDialogClearsTheLockFlag)
{
    open_entry(5);
    click(sys_page_record()->lock_key);
    lock_dialog_widgets* l = lock_dialog();
    // Cancel from the unlocked dialog hides it and leaves the screen unlocked.
    click(l->cancel);
    EXPECT_FALSE(l->dialog->isVisible());
    EXPECT_FALSE(app.screen_locked);
    EXPECT_EQ(l->mode, lock_mode_shown::hidden);
}

// ---- factory reset ----

TEST_F(SystemDialogs, FactoryResetSendsOneRequestAndCountsUntilTheMixerConfirms)
{
    open_entry(5);
    click(sys_page_record()->reset_key);
    reset_dialog_widgets* d = reset_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->question->isVisible());
    EXPECT_TRUE(d->confirm->isVisible());
    EXPECT_FALSE(d->progress->isVisible());

    link.take_sent();
    click(d->confirm);
    // After the first confirm the key is hidden, so this second click sends nothing more.
    d->confirm->click();   // a second confirm reaches a hidden key: nothing more
    EXPECT_FALSE(d->question->isVisible());
    EXPECT_FALSE(d->confirm->isVisible());
    EXPECT_FALSE(d->cancel->isVisible());
    EXPECT_TRUE(d->progress->isVisible());
    const auto writes = sent(CMD_WRITE);
    ASSERT_EQ(writes.size(), 1u);
    // One write of the reset trigger. It is not left pending in the write set, so it is never
    // retried.
    EXPECT_EQ(writes[0].pairs(), (std::vector<std::pair<uint16_t, uint16_t>>{{ID_FACTORY_RESET, FACTORY_RESET_TRIGGER}}));
    EXPECT_FALSE(app.store.write_set.is_pending(ID_FACTORY_RESET)) << "never retried";
    // The counter in the progress text adds one for each second on the test clock.
    EXPECT_EQ(text(d->progress), "正在恢复出厂设置.\n请稍候...(0)");
    run_for(1000);
    EXPECT_EQ(text(d->progress), "正在恢复出厂设置.\n请稍候...(1)");
    run_for(1000);
    EXPECT_EQ(text(d->progress), "正在恢复出厂设置.\n请稍候...(2)");

    // The mixer's OK closes the dialog, shows the restored notice and stops the counter.
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=RESET\nRESULT=OK\n"));
    EXPECT_FALSE(d->dialog->isVisible());
    EXPECT_EQ(toast_now(), "Factory settings restored successfully!\nThe device will restart automatically.");
    run_for(3000);
    EXPECT_EQ(text(d->progress), "正在恢复出厂设置.\n请稍候...(2)") << "the counter stopped";
}

TEST_F(SystemDialogs, ResetDialogReopensWithItsQuestionAndTheSystemPageClosesDialogs)
{
    open_entry(5);
    click(sys_page_record()->reset_key);
    reset_dialog_widgets* d = reset_dialog();
    // A cancelled dialog reopens at its question with both keys.
    click(d->cancel);
    EXPECT_FALSE(d->dialog->isVisible());
    click(sys_page_record()->reset_key);
    EXPECT_TRUE(d->question->isVisible());
    EXPECT_TRUE(d->cancel->isVisible());
    EXPECT_FALSE(d->progress->isVisible());

    // Confirmed, then the system page shown again: both dialogs close.
    click(d->confirm);
    // Both dialogs are open when the system page is shown again through close_dialogs.
    password_dialog_open();
    open_entry(4);
    open_entry(5);
    EXPECT_FALSE(d->dialog->isVisible());
    EXPECT_FALSE(password_dialog()->dialog->isVisible());
    link.take_sent();
    click(sys_page_record()->reset_key);
    click(d->confirm);
    // A fresh opening sends one new request.
    EXPECT_EQ(sent(CMD_WRITE).size(), 1u) << "a new opening, a new request";
}

// ---- no answer from the mixer ----

TEST_F(SystemDialogs, PasswordChangeWithoutAnAnswerSaysSoAndCanBeSentAgain)
{
    open_entry(5);
    click(sys_page_record()->password_key);
    password_dialog_widgets* p = password_dialog();
    type_into(p->fields[PWD_NEW], "12345678");
    type_into(p->fields[PWD_CONFIRM], "12345678");
    link.take_sent();
    click(p->change);
    ASSERT_EQ(sent_texts(CMD_COMMAND_TEXT).size(), 1u);
    // At MIXER_ANSWER_MS minus 10 ms the wait is not yet overdue; 20 ms later it is.
    run_for(MIXER_ANSWER_MS - 10);
    EXPECT_FALSE(mixer_wait_overdue(p->wait));
    run_for(20);
    ASSERT_TRUE(mixer_wait_overdue(p->wait));
    // The overdue line appears, and the dialog keeps both keys so the change can be resent or
    // left.
    EXPECT_EQ(text(p->wait.line), "调音台无应答：无法确认密码是否已修改.");
    EXPECT_TRUE(p->dialog->isVisible());
    EXPECT_TRUE(p->change->isVisible()) << "it can be sent again";
    EXPECT_TRUE(p->cancel->isVisible()) << "and left";

    // Sent again: a new wait; the mixer's refusal is an answer too.
    click(p->change);
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT).size(), 2u);
    EXPECT_FALSE(mixer_wait_overdue(p->wait));
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGPWD\nRESULT=FAIL\n"));
    EXPECT_FALSE(mixer_wait_running(p->wait));
    run_for(MIXER_ANSWER_MS + 100);
    EXPECT_FALSE(mixer_wait_overdue(p->wait));
    click(p->cancel);
    EXPECT_FALSE(p->dialog->isVisible());
}

TEST_F(SystemDialogs, LockAndUnlockWithoutAnAnswerSaySoAndCanBeTriedAgain)
{
    open_entry(5);
    click(sys_page_record()->lock_key);
    lock_dialog_widgets* l = lock_dialog();
    click(l->lock_key);
    // With no answer the lock dialog shows the retry line, and cancel stays available.
    run_for(MIXER_ANSWER_MS + 10);
    ASSERT_TRUE(mixer_wait_overdue(l->wait));
    EXPECT_EQ(text(l->wait.line), "调音台无应答. 请重试.");
    EXPECT_TRUE(l->cancel->isVisible());
    // Cancel hides the dialog and stops its wait.
    lock_dialog_cancel();   // what Escape does
    EXPECT_FALSE(l->dialog->isVisible());
    EXPECT_FALSE(mixer_wait_running(l->wait));

    // Locked by the mixer: an unlock pressed while it does not answer is not
    // lost in silence, and the key tries again.
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_DEVICE_LOCK, 1}})));
    ASSERT_EQ(l->mode, lock_mode_shown::locked);
    EXPECT_FALSE(mixer_wait_overdue(l->wait)) << "a new cover starts clean";
    link.take_sent();
    click(l->lock_key);
    run_for(MIXER_ANSWER_MS + 10);
    EXPECT_TRUE(mixer_wait_overdue(l->wait));
    // On the locked cover cancel does nothing; only the mixer's unlock report removes it.
    lock_dialog_cancel();
    EXPECT_TRUE(l->dialog->isVisible()) << "the locked cover has no way out but the mixer's word";
    // Pressing the key again sends a second request and starts a new wait.
    click(l->lock_key);
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT).size(), 2u);
    EXPECT_FALSE(mixer_wait_overdue(l->wait));
    // An OK answer ends the wait, but the cover stays until the lock report says 0.
    receive(text_frame(CMD_COMMAND_TEXT, "CMD=CHGLOCK\nRESULT=OK\n"));
    run_for(MIXER_ANSWER_MS + 10);
    EXPECT_FALSE(mixer_wait_overdue(l->wait));
    receive(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_DEVICE_LOCK, 0}})));
    EXPECT_FALSE(l->dialog->isVisible());
}

TEST_F(SystemDialogs, FactoryResetWithoutAnAnswerSaysSoAndOffersCloseOrTryAgain)
{
    open_entry(5);
    click(sys_page_record()->reset_key);
    reset_dialog_widgets* d = reset_dialog();
    link.take_sent();
    click(d->confirm);
    // During the wait cancel is hidden; once overdue, progress gives way to retry and close keys.
    run_for(MIXER_ANSWER_MS - 10);
    EXPECT_FALSE(mixer_wait_overdue(d->wait));
    EXPECT_FALSE(d->cancel->isVisible());
    run_for(20);
    ASSERT_TRUE(mixer_wait_overdue(d->wait));
    EXPECT_EQ(text(d->wait.line), "调音台无应答：无法确认是否已恢复出厂设置.");
    EXPECT_FALSE(d->progress->isVisible());
    EXPECT_TRUE(d->confirm->isVisible());
    EXPECT_TRUE(d->cancel->isVisible());
    EXPECT_EQ(text(d->confirm->label()), "重试");
    EXPECT_EQ(text(d->cancel->label()), "关闭");
    // Nothing is resent on its own, even 3000 ms later.
    EXPECT_EQ(sent(CMD_WRITE).size(), 1u) << "never sent again on its own";
    run_for(3000);
    EXPECT_EQ(sent(CMD_WRITE).size(), 1u);

    // Tried again: one more request, counted from (0).
    click(d->confirm);
    EXPECT_EQ(sent(CMD_WRITE).size(), 2u);
    EXPECT_EQ(text(d->progress), "正在恢复出厂设置.\n请稍候...(0)");
    EXPECT_FALSE(mixer_wait_overdue(d->wait));
    run_for(MIXER_ANSWER_MS + 10);
    ASSERT_TRUE(mixer_wait_overdue(d->wait));
    // Closing while overdue sends nothing further.
    click(d->cancel);
    EXPECT_FALSE(d->dialog->isVisible());
    run_for(2000);
    EXPECT_EQ(sent(CMD_WRITE).size(), 2u);

    // Opened again: the question and its own keys.
    click(sys_page_record()->reset_key);
    EXPECT_EQ(text(d->confirm->label()), "确认");
    EXPECT_EQ(text(d->cancel->label()), "取消");
    EXPECT_FALSE(mixer_wait_overdue(d->wait));
    // Its cancel is allowed while it waits too (Escape).
    click(d->confirm);
    // The close call works during the wait and stops it.
    factory_reset_close();
    EXPECT_FALSE(d->dialog->isVisible());
    EXPECT_FALSE(mixer_wait_running(d->wait));
}

TEST_F(SystemDialogs, HotspotListKeepsEachNameOnceUpToItsLimitAndSaysWhenCutOrUnanswered)
{
    open_entry(3);
    network_record* r = network_page_record();
    click(r->sta_mode);
    click(r->hotspots);
    hotspot_dialog_widgets* h = hotspot_dialog();
    click(h->refresh);
    // An unanswered scan becomes overdue and shows the retry line.
    run_for(MIXER_ANSWER_MS + 10);
    ASSERT_TRUE(mixer_wait_overdue(h->wait));
    EXPECT_EQ(text(h->wait.line), "调音台无应答. 请重试.");

    click(h->refresh);
    EXPECT_FALSE(mixer_wait_overdue(h->wait));
    // A mixer that keeps answering, with repeats among the names.
    for (int answer = 0; answer < 40; ++answer) {
        // A single element 20: the leading count byte for the 20 names that follow.
        bytes names{20};
        for (int k = 0; k < 20; ++k) {
            const std::string n = "AP-" + std::to_string((answer * 20 + k) % 700);
            names.insert(names.end(), n.begin(), n.end());
            names.push_back(0);
        }
        receive(make_frame(CMD_NETWORK, names));
    }
    // The first answer already ended the wait.
    EXPECT_FALSE(mixer_wait_running(h->wait));
    // The list stops at HOTSPOT_LIST_MAX entries. The first 256 names are AP-0 to AP-255, all
    // distinct, so entry 255 is AP-255 and the cut note shows.
    ASSERT_EQ(h->list->count(), static_cast<int>(HOTSPOT_LIST_MAX));
    EXPECT_EQ(h->list->item(255)->text(), "AP-255");
    EXPECT_TRUE(h->cut_note->isVisible());
    EXPECT_EQ(text(h->cut_note), "列表已截断：只显示前256个热点.");
    // A new scan starts a new list.
    click(h->refresh);
    EXPECT_EQ(h->list->count(), 0);
    EXPECT_FALSE(h->cut_note->isVisible());
}

}  // namespace
