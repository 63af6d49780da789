// The settings frame and its system, language, channel copy and mute-group
// pages, under the real home page, over a core whose engine sends into a
// fake transport and whose clock the test drives.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/copy_page.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/lang_page.h"
#include "app/ui/pages/mute_group_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"
#include "page_stand_in.h"
#include "platform/desktop/native_edit.h"
#include "platform/ini.h"
#include "tests/support/link_peer.h"

namespace fs = std::filesystem;

namespace {

// Fixture that runs each test against a live settings frame under the home page. It saves the
// global page table before anything is registered and restores it in TearDown. The engine's
// transport points at the fake link, so every frame the pages send can be read back with
// sent_texts or take_sent.
struct SettingPages : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    fake_transport link;
    QWidget screen;
    std::vector<std::string> log;
    int panel_lights = 0;
    fs::path dir;

    // The order matters: the resources, language and core hooks come before the pages are
    // registered, and the root page is created only after page_register_complete.
    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        // Every store change, local or reported by the device, is forwarded to the root page, and
        // that is the only way pages such as the mute groups page learn of changes.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        app.texts.hooks.device_name = sys_page_set_device_name;
        app.texts.hooks.firmware = sys_page_set_firmware;
        app.engine.hooks.writes_drained = copy_page_writes_drained;
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);

        // The process id keeps the ini directory apart for concurrent test processes, and
        // remove_all clears anything left by an earlier crashed run.
        dir = fs::temp_directory_path() / ("kt40_setting_pages_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        lang_page_set_file((dir / "nativecfg.ini").string());
        sys_page_setup().ui_version = "v1.0.26.0523";

        page_table_restore(page_table{});
        page_register(page_main_desc());
        page_register(home_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_LAYER, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER})
            page_register(logging_stand_in(id, log));
        for (const page_desc& d : {setting_page_desc(), sys_page_desc(), lang_page_desc(), copy_page_desc(),
                                   mute_group_page_desc()})
            page_register(d);
        // The capture only collects whatever page_register_complete prints, and the returned text
        // is thrown away.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        // Counts each panel-light refresh the home page asks for, so a test can check that one
        // refresh happens per switch.
        home_page_hooks().refresh_panel_lights = [this] { ++panel_lights; };
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    // Undoes the setup in reverse. It closes any open text entry and toast before the root is
    // deleted, and it puts back the default language file, the system page setup and the saved
    // page table.
    void TearDown() override
    {
        edit_text_cancel();
        toast_hide();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        lang_page_set_file("nativecfg.ini");
        sys_page_setup() = {};
        // Runs the same hook the engine calls when writes drain, so a copy that a test leaves busy
        // does not carry into the next test.
        copy_page_writes_drained();
        fs::remove_all(dir);
    }

    // Widgets laid out into a shown page appear with the next pass of the event loop.
    void open_settings()
    {
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Clicks the i-th row of the settings menu after opening the frame, then lets the event loop
    // lay out the sub-page. Indices follow the label order checked in the first test, for example
    // 5 is the system entry.
    void open_entry(int i)
    {
        open_settings();
        QTest::mouseClick(setting_page_record()->rows[static_cast<size_t>(i)], Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Gives the id of the sub-page currently on top of the frame's stack holder.
    page_id shown_sub_page() const { return holder_current(setting_page_record()->stack)->id(); }
    // Collects the text of every sent frame with the given command, oldest first. It does not
    // consume them, so tests call link.take_sent first to start from an empty log.
    std::vector<std::string> sent_texts(uint8_t cmd)
    {
        std::vector<std::string> out;
        for (const decoded_frame& f : link.sent_frames())
            if (f.cmd == cmd)
                out.push_back(f.text());
        return out;
    }
    // Advances the manual clock in 10 ms ticks and runs due timers after each tick, so a duration
    // that is not a multiple of 10 is rounded up, for example 15 runs two ticks.
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    uint16_t get(int type, int ch, param_code code) const { return param_get(app.store, param_id_of(type, ch, code)); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
};

// ---- the frame ----

TEST_F(SettingPages, SystemButtonOpensTheFrameOnTheScenesEntryEveryTime)
{
    open_settings();
    ASSERT_TRUE(page_shown_is(PAGE_SETTING));
    setting_record* r = setting_page_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shown_sub_page(), PAGE_SET_SCENE);
    EXPECT_EQ(r->title->text(), "模式");
    EXPECT_TRUE(r->rows[0]->isChecked());
    const std::vector<std::string> labels = {"模式", "复制", "静音编组", "网络", "语言", "系统"};
    for (int i = 0; i < SETTING_ENTRIES; ++i)
        EXPECT_EQ(r->rows[static_cast<size_t>(i)]->text->text().toStdString(), labels[static_cast<size_t>(i)]);

    // The network page is not built: its entry shows an empty sub-page.
    click(r->rows[3]);
    EXPECT_EQ(shown_sub_page(), PAGE_NETWORK);
    EXPECT_EQ(r->title->text(), "网络");
    EXPECT_TRUE(holder_current(r->stack)->findChildren<QWidget*>().isEmpty());

    // Back to the layer page; the settings open on the first entry again.
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    EXPECT_TRUE(home_page_record()->layer_btns[0]->isChecked()) << "the bar follows the page shown";
    EXPECT_EQ(panel_lights, 1);
    open_settings();
    EXPECT_EQ(shown_sub_page(), PAGE_SET_SCENE);
    EXPECT_TRUE(r->rows[0]->isChecked());
    EXPECT_FALSE(r->rows[3]->isChecked());
}

TEST_F(SettingPages, SubPageOnScreenGetsOneEnterAndPageMessages)
{
    open_entry(5);
    ASSERT_EQ(shown_sub_page(), PAGE_SET_SYS);
    // Entering the system page sends a single text query whose keys have empty values. A second
    // row click or a redraw must not resend it.
    EXPECT_EQ(sent_texts(CMD_TEXT), std::vector<std::string>{"DEVNAME=\nFW_VER=\nFW_BUILD="});
    // Shown again through the home page: the frame opens on the scenes entry.
    link.take_sent();
    click(home_page_record()->layer_btns[0]);
    open_settings();
    // Reopening the frame shows the scenes entry, so no system query is sent until row 5 is
    // clicked again.
    EXPECT_TRUE(sent_texts(CMD_TEXT).empty());
    click(setting_page_record()->rows[5]);
    EXPECT_EQ(sent_texts(CMD_TEXT).size(), 1u) << "one query per showing";

    // Messages from the root reach the sub-page on screen.
    open_entry(2);
    mute_group_record* m = mute_group_page_record();
    ASSERT_NE(m, nullptr);
    QCoreApplication::processEvents();
    const int before = m->refreshes;
    // A device-reported mute-group change sent at the root must be relayed down through the
    // frame's holder to the visible sub-page.
    page_send(page_root(), page_msg::param_changed(param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON), 1, true), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(m->refreshes, before + 1);
}

// ---- system page ----

TEST_F(SettingPages, SystemPageShowsWhatTheMixerReports)
{
    open_entry(5);
    sys_record* s = sys_page_record();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name->text(), "KT40") << "the model until the mixer answers";
    EXPECT_EQ(s->ui_version->text(), "v1.0.26.0523");
    EXPECT_EQ(s->firmware->text(), "");

    // A multi-line report updates the name and the firmware label, and FW_BUILD is not shown.
    link.inbox.push_back(text_frame(CMD_TEXT, "DEVNAME=Stage Left\nFW_VER=2.4.1\nFW_BUILD=b9\n"));
    link_engine_pass(app.engine);
    EXPECT_EQ(s->name->text(), "Stage Left");
    EXPECT_EQ(s->firmware->text(), "2.4.1");

    link.take_sent();
    // A reported name of unnamed is replaced by the model name locally, and that name is written
    // back to the mixer as a command.
    link.inbox.push_back(text_frame(CMD_TEXT, "DEVNAME=unnamed\n"));
    link_engine_pass(app.engine);
    EXPECT_EQ(s->name->text(), "KT40");
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"DEVNAME=KT40"});
}

TEST_F(SettingPages, RenamingSendsUpToThirtyTwoBytesAndRefusesLineBreaks)
{
    open_entry(5);
    sys_record* s = sys_page_record();
    link.take_sent();

    // Through the text entry, as typed.
    click(s->name);
    ASSERT_TRUE(edit_text_open());
    EXPECT_EQ(edit_text_box()->text(), "KT40");
    edit_text_box()->setText("FOH Desk");
    // Pressing Return commits the entry through the same rename path that is called directly
    // below.
    QTest::keyClick(edit_text_box(), Qt::Key_Return);
    EXPECT_EQ(s->name->text(), "FOH Desk");
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"DEVNAME=FOH Desk"});

    link.take_sent();
    // 33 bytes exceeds the limit, so nothing is sent, the label is unchanged and no toast appears,
    // while exactly 32 bytes is accepted.
    sys_page_rename(std::string(33, 'x'));
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());
    EXPECT_EQ(s->name->text(), "FOH Desk");
    EXPECT_FALSE(toast_visible()) << "too long: refused without a message";

    sys_page_rename(std::string(32, 'y'));
    EXPECT_EQ(sent_texts(CMD_COMMAND_TEXT), std::vector<std::string>{"DEVNAME=" + std::string(32, 'y')});

    link.take_sent();
    // An embedded newline would add a second key line to the command text, so the rename is
    // refused with a toast and the previous 32-byte name stays.
    sys_page_rename("Desk\nETH_IP=10.0.0.1");
    EXPECT_TRUE(sent_texts(CMD_COMMAND_TEXT).empty());
    EXPECT_EQ(s->name->text().toStdString(), std::string(32, 'y'));
    EXPECT_TRUE(toast_visible());
    EXPECT_TRUE(toast_text().contains("line breaks"));
}

// ---- language page ----

TEST_F(SettingPages, LanguageChoiceIsWrittenKeepingTheRestOfTheFile)
{
    const fs::path ini = dir / "nativecfg.ini";
    // The file has comment lines and no LANG key. Choosing a language appends LANG at the end of
    // the app section and keeps every other line byte for byte.
    std::ofstream(ini) << "; surface settings\n[app]\nLINK=tcp\n# debug off\nDEBUG=no\n";
    open_entry(4);
    lang_record* l = lang_page_record();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->english->label()->text(), "English");
    EXPECT_EQ(l->chinese->label()->text(), "简体中文");
    EXPECT_EQ(radio_group_checked(l->choice), nullptr) << "no LANG: neither";
    EXPECT_FALSE(l->notice->isVisible());

    click(l->english);
    std::ifstream f(ini);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(text, "; surface settings\n[app]\nLINK=tcp\n# debug off\nDEBUG=no\nLANG=en\n");
    EXPECT_TRUE(l->notice->isVisible());
    EXPECT_TRUE(l->notice->text().contains("请重启软件以使更改生效"));
    EXPECT_TRUE(l->notice->text().contains("Please restart the software"));
    // The menu label stays in this run's language, because the choice only takes effect after a
    // restart, as the notice says.
    EXPECT_EQ(setting_page_record()->rows[4]->text->text(), "语言") << "the menu keeps this run's language";

    click(home_page_record()->layer_btns[0]);
    open_entry(4);
    // Reopening the page reads LANG back from the file, so the English button starts checked, and
    // picking Chinese then rewrites the key.
    EXPECT_EQ(radio_group_checked(l->choice), l->english);
    click(l->chinese);
    EXPECT_EQ(ini_read(ini.string(), "app", "LANG", 11), "zh-cn");
}

// ---- channel copy page ----

TEST_F(SettingPages, CopySkipsTheLinkedPartnerAndIgnoresASecondCopyWhileBusy)
{
    // Gives source channel 2 a distinct value, 500+k, for each of its 58 codes, so every copied
    // code can be checked on a target.
    for (int k = 0; k < 58; ++k)
        app.store.values[param_id_of(CHAN_INPUT, 2, k)] = static_cast<uint16_t>(500 + k);
    // Bit 1 of the link mask pairs channels 2 and 3, so target 3 is the source's linked partner.
    app.store.values[ID_INPUT_LINK_MASK] = 1u << 1;   // inputs 3/4 (channels 2 and 3)
    const uint16_t partner_gain = get(CHAN_INPUT, 3, 0);
    open_entry(1);
    copy_record* r = copy_page_record();
    ASSERT_NE(r, nullptr);
    copy_section& in = r->sections[0];
    ASSERT_EQ(in.targets.size(), 24u);
    EXPECT_TRUE(in.targets[11]->isVisible());
    EXPECT_FALSE(in.targets[12]->isVisible());
    EXPECT_EQ(in.source->itemText(0).toStdString(), chan_default_name(CHAN_INPUT, 0));
    EXPECT_EQ(in.title->text(), "输入通道");
    EXPECT_TRUE(app.store.read_set.is_pending(ID_SCENE_CURRENT)) << "showing asks for the current scene";

    // Index 2 selects channel 2 as the source. Target 3 is its partner and must stay untouched,
    // while target 5 receives every code.
    in.source->setCurrentIndex(2);
    click(in.targets[3]);
    click(in.targets[5]);
    click(in.copy);
    EXPECT_TRUE(copy_busy());
    EXPECT_EQ(in.status->text(), "正在复制...");
    for (int k = 0; k < 58; ++k)
        ASSERT_EQ(get(CHAN_INPUT, 5, k), 500 + k) << "code " << k;
    EXPECT_EQ(get(CHAN_INPUT, 3, 0), partner_gain) << "the linked partner is skipped";

    // Busy: a second copy does nothing.
    click(in.targets[7]);
    click(in.copy);
    EXPECT_NE(get(CHAN_INPUT, 7, 0), 500);

    // Still sending after a second: still copying.
    run_for(COPY_CHECK_MS);
    EXPECT_EQ(in.status->text(), "正在复制...");
    // The engine sends everything; the next check says so, a second later both labels clear.
    while (app.store.write_set.pending) {
        clock.advance(SEND_PHASE_MS);
        link_engine_pass(app.engine);
        for (const decoded_frame& f : link.take_sent())
            if (f.cmd == CMD_WRITE)
                link.inbox.push_back(make_frame(CMD_WRITE, f.payload));
    }
    clock.advance(SEND_PHASE_MS);
    link_engine_pass(app.engine);
    EXPECT_FALSE(copy_busy());
    // The status goes from busy to done on the first copy check after the drain, and both
    // sections' status labels are empty one check later.
    run_for(COPY_CHECK_MS);
    EXPECT_EQ(in.status->text(), "复制完成！");
    run_for(COPY_CHECK_MS);
    EXPECT_EQ(in.status->text(), "");
    EXPECT_EQ(r->sections[1].status->text(), "");
}

TEST_F(SettingPages, CopyOfAnOutputOntoItselfDoesNothing)
{
    open_entry(1);
    copy_section& out = copy_page_record()->sections[1];
    ASSERT_EQ(out.targets.size(), 6u);
    // Source 1 with only target 1 checked is a copy onto itself. The write set is cleared first,
    // so pending can only reflect this copy.
    out.source->setCurrentIndex(1);
    click(out.targets[1]);
    app.store.write_set.clear_all();
    click(out.copy);
    EXPECT_FALSE(app.store.write_set.pending);
    EXPECT_FALSE(copy_busy());
    EXPECT_EQ(out.status->text(), "");

    // Target 1 stays checked, and adding target 4 copies every code of the output block from
    // channel 1 onto channel 4.
    click(out.targets[4]);
    click(out.copy);
    const chan_block* b = chan_block_of(CHAN_OUTPUT);
    for (int k = 0; k < b->codes; ++k)
        EXPECT_EQ(get(CHAN_OUTPUT, 4, b->first_code + k), get(CHAN_OUTPUT, 1, b->first_code + k));
}

// ---- mute groups page ----

struct MuteGroupPage : SettingPages {
    mute_group_record* m = nullptr;
    void SetUp() override
    {
        SettingPages::SetUp();
        // Bit 2 pairs channels 4 and 5, and the fixture sets it before opening the page so the
        // keys are built knowing that pair.
        app.store.values[ID_INPUT_LINK_MASK] = 1u << 2;   // inputs 5/6 (channels 4 and 5)
        open_entry(2);
        m = mute_group_page_record();
        ASSERT_NE(m, nullptr);
        QCoreApplication::processEvents();
    }
    // Linear search over the page's keys by channel type and number. It returns null when no key
    // matches.
    text_btn* key_of(int type, int ch) const
    {
        for (const mute_channel_key& k : m->channels)
            if (k.chan.chan_type == type && k.chan.channel == ch)
                return k.key;
        return nullptr;
    }
    // Reads member word w of a group. Each word holds 16 channel slots as bits, so slot s is bit
    // s%16 of word s/16.
    uint16_t word(int group, int w) const
    {
        return param_get(app.store, param_id_of(CHAN_MUTE_GROUP, group, CODE_MUTE_MEMBERS + w));
    }
};

TEST_F(MuteGroupPage, KeysAreLabelledAndPairsHideTheirSecondKey)
{
    ASSERT_EQ(m->channels.size(), 24u);
    EXPECT_EQ(key_of(CHAN_INPUT, 0)->label()->text().toStdString(), chan_display_name(CHAN_INPUT, 0));
    // The second key of each pair is hidden, both for the configured input pair 5/6 and for output
    // 9 after output 8.
    EXPECT_FALSE(key_of(CHAN_INPUT, 5)->isVisible());
    EXPECT_TRUE(key_of(CHAN_INPUT, 4)->isVisible());
    EXPECT_FALSE(key_of(CHAN_OUTPUT, 9)->isVisible());
    EXPECT_TRUE(key_of(CHAN_OUTPUT, 8)->isVisible());
    EXPECT_EQ(m->mute_keys[0]->label()->text(), "静音");
    // A selected value of -1 means no group is chosen, which is why the next test's first click
    // changes nothing.
    EXPECT_EQ(m->selected, -1);
}

TEST_F(MuteGroupPage, MembershipNeedsAGroupAndFollowsPairs)
{
    click(key_of(CHAN_INPUT, 1));
    EXPECT_FALSE(key_of(CHAN_INPUT, 1)->isChecked());
    EXPECT_FALSE(app.store.write_set.pending) << "no group: no parameter changes";

    // With group 1 selected, inputs 2 and 3 set bits 1 and 2, which gives 0x0006. Input 5 also
    // brings its partner, adding bits 4 and 5 (0x0030) for 0x0036, and a second click removes
    // both.
    click(m->group_keys[0]);
    click(key_of(CHAN_INPUT, 1));
    click(key_of(CHAN_INPUT, 2));
    EXPECT_EQ(word(0, 0), 0x0006);
    click(key_of(CHAN_INPUT, 4));
    EXPECT_EQ(word(0, 0), 0x0036) << "input 5 brings input 6";
    click(key_of(CHAN_INPUT, 4));
    EXPECT_EQ(word(0, 0), 0x0006);

    // Group 3, select all: every key's bit (and the partners') in group 3 only.
    click(m->group_keys[2]);
    EXPECT_FALSE(key_of(CHAN_INPUT, 1)->isChecked()) << "group 3 has no members yet";
    // Select all writes only the selected group's words, so groups 1 and 2 keep their earlier
    // values.
    click(m->select_all);
    EXPECT_EQ(word(2, 0), 0x3FFF);   // inputs 1-14 (14 with input 13, a fixed pair)
    EXPECT_EQ(word(2, 1), 0xFF00);   // inputs 25/26, the effects, outputs 1-4 (slots 24-31)
    EXPECT_EQ(word(2, 2), 0x0033);   // outputs 5-6 (32, 33), the main pair (36, 37)
    EXPECT_EQ(word(0, 0), 0x0006);
    EXPECT_EQ(word(1, 0), 0x0000);
    click(m->clear_all);
    EXPECT_EQ(word(2, 0) | word(2, 1) | word(2, 2), 0);
}

TEST_F(MuteGroupPage, MuteKeySwitchesTheGroupAndItsMembers)
{
    // Inputs 2 and 3 start switched on, and input 4 is left as set by the setup so it can show
    // that non-members are unaffected.
    for (int ch : {1, 2})
        app.store.values[param_id_of(CHAN_INPUT, ch, CODE_ON)] = 1;
    click(m->group_keys[0]);
    click(key_of(CHAN_INPUT, 1));
    click(key_of(CHAN_INPUT, 2));
    panel_lights = 0;
    // Muting group 1 sets its on flag and switches off CODE_ON on each member only. Input 4 stays
    // 1, and one panel-light refresh is requested.
    click(m->mute_keys[0]);
    EXPECT_EQ(param_get(app.store, param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON)), 1);
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_ON), 0);
    EXPECT_EQ(get(CHAN_INPUT, 2, CODE_ON), 0);
    EXPECT_EQ(get(CHAN_INPUT, 3, CODE_ON), 1);
    EXPECT_EQ(panel_lights, 1);
    click(m->mute_keys[0]);
    EXPECT_EQ(get(CHAN_INPUT, 1, CODE_ON), 1);
}

TEST_F(MuteGroupPage, ChangesFromTheMixerRefreshOncePerPass)
{
    click(m->group_keys[1]);
    const int before = m->refreshes;
    for (auto [id, v] : std::vector<std::pair<param_id, uint16_t>>{
             {param_id_of(CHAN_MUTE_GROUP, 1, CODE_MUTE_GROUP_ON), 1},
             {param_id_of(CHAN_MUTE_GROUP, 1, CODE_MUTE_MEMBERS), 0x0009},
             {param_id_of(CHAN_MUTE_GROUP, 2, CODE_MUTE_GROUP_ON), 1}}) {
        // Each report goes into the store and then to the root, as the store hook would do. The
        // page defers its redraw, so three messages cause no refresh until the event loop runs,
        // and then exactly one.
        param_take_report(app.store, id, v);
        page_send(page_root(), page_msg::param_changed(id, v, true), true);
    }
    EXPECT_EQ(m->refreshes, before);
    QCoreApplication::processEvents();
    EXPECT_EQ(m->refreshes, before + 1);
    EXPECT_TRUE(m->mute_keys[1]->isChecked());
    EXPECT_TRUE(m->mute_keys[2]->isChecked());
    EXPECT_FALSE(m->mute_keys[0]->isChecked());
    // 0x0009 sets bits 0 and 3, so the keys for inputs 1 and 4 are checked and input 2 is not, on
    // the still-selected group 2.
    EXPECT_TRUE(key_of(CHAN_INPUT, 0)->isChecked());
    EXPECT_TRUE(key_of(CHAN_INPUT, 3)->isChecked());
    EXPECT_FALSE(key_of(CHAN_INPUT, 1)->isChecked());
    EXPECT_TRUE(m->group_keys[1]->isChecked());
}

}  // namespace
