// The settings pages of the whole surface against kt40-mixer: the real
// window under Xvfb, driven with synthetic mouse and key events, the
// simulator read and changed through its control port. Each test runs in its
// own network namespace and X server (netns_xvfb_run.sh).
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/startup.h"
#include "app/ui/pages/copy_page.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/lang_page.h"
#include "app/ui/pages/mute_group_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/main_window.h"
#include "platform/desktop/native_edit.h"
#include "tests/support/mixer_process.h"
#include "settings_run.h"

namespace fs = std::filesystem;

namespace {

struct SettingEndToEnd : SettingsEndToEnd {
    // The mixer's whole block of a channel, from one "values" answer.
    std::vector<long> mixer_block(int type, int ch) const
    {
        // One "values" answer holds every parameter. Brackets and commas become spaces so the
        // stream reads the numbers one by one.
        std::string all = mixer.ctl("values");
        for (char& c : all)
            if (c == '[' || c == ']' || c == ',')
                c = ' ';
        std::istringstream in(all);
        std::vector<long> values;
        long v;
        while (in >> v)
            values.push_back(v);
        std::vector<long> out;
        const chan_block* b = chan_block_of(type);
        // The loop runs only if the answer parsed to exactly PARAM_COUNT numbers; otherwise the
        // block comes back empty. It picks the channel's codes from first_code on, indexed by
        // param_id_of.
        for (int k = 0; k < b->codes && values.size() == PARAM_COUNT; ++k)
            out.push_back(values[param_id_of(type, ch, b->first_code + k)]);
        return out;
    }
};

TEST_F(SettingEndToEnd, SystemPageShowsTheMixerAndARenameOutlivesRestartsOfBoth)
{
    // The device name given at start is the one the system page must show.
    ASSERT_TRUE(mixer.start({"--name", "Stage Box"})) << mixer.log();
    run_surface([this](main_window&) {
        open_entry(5);
        sys_record* s = sys_page_record();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(label_shows(s->name, "Stage Box")) << s->name->text().toStdString();
        EXPECT_TRUE(label_shows(s->firmware, "1.0.0"));
        EXPECT_TRUE(s->ui_version->text().startsWith("v1.0."));

        // Renamed at the mixer's own control port: the page follows.
        EXPECT_EQ(mixer.ctl("devname Rack 2"), "Rack 2");
        EXPECT_TRUE(label_shows(s->name, "Rack 2"));

        // Renamed on the page, as typed.
        QTest::mouseClick(s->name, Qt::LeftButton);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText("Studio A");
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
        // The label changes as soon as Return is pressed; the mixer's copy is awaited after.
        EXPECT_EQ(s->name->text(), "Studio A");
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl("devname") == "Studio A"; }, ANSWER_WAIT_MS))
            << mixer.ctl("devname");
    });

    mixer.stop();
    ASSERT_TRUE(mixer.start()) << mixer.log();
    // The name survives the mixer's restart, and the second surface shows it from its own read.
    EXPECT_EQ(mixer.ctl("devname"), "Studio A");
    run_surface([](main_window&) {
        open_entry(5);
        EXPECT_TRUE(label_shows(sys_page_record()->name, "Studio A"));
    });
}

TEST_F(SettingEndToEnd, EnglishChosenOnTheLanguagePageShowsAfterARestart)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    // Collects the label texts inside the home page's system button, which show the UI language.
    auto nav_texts = [] {
        QStringList texts;
        for (QLabel* l : home_page_record()->system_btn->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    };
    run_surface([&](main_window&) {
        EXPECT_TRUE(nav_texts().contains("系统设置"));
        open_entry(4);
        lang_record* l = lang_page_record();
        ASSERT_NE(l, nullptr);
        QTest::mouseClick(l->english, Qt::LeftButton);
        // Choosing English shows a notice, and the navigation keeps its Chinese text until the
        // next start.
        EXPECT_TRUE(l->notice->isVisible());
        EXPECT_TRUE(nav_texts().contains("系统设置")) << "the change waits for the next start";
    });
    // The choice is stored in nativecfg.ini in the working directory, and its whole content is
    // checked exactly.
    std::ifstream f("nativecfg.ini");
    const std::string ini((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(ini, "; the surface's own settings\n[app]\nLINK=tcp\nLANG=en\n");

    run_surface([&](main_window&) {
        // The second start reads LANG=en, so the navigation, the settings rows and the radio
        // choice are all English.
        EXPECT_TRUE(nav_texts().contains("SYSTEM")) << nav_texts().join("|").toStdString();
        open_entry(4);
        EXPECT_EQ(setting_page_record()->rows[4]->text->text(), "Language");
        EXPECT_EQ(radio_group_checked(lang_page_record()->choice), lang_page_record()->english);
    });
}

TEST_F(SettingEndToEnd, CopyingInput1ToInputs5And6MakesTheirBlocksEqualAtTheMixer)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    // Input 1 differs from inputs 5 and 6 in gain, phantom, mute, pan, fader and sends.
    const std::vector<std::pair<int, int>> source = {{0, 30}, {1, 1}, {6, 0}, {7, 80}, {8, 1100}, {9, 900}, {12, 700}};
    for (auto [code, v] : source)
        set(param_id_of(CHAN_INPUT, 0, code), v);
    set(ID_INPUT_LINK_MASK, 0);
    // The blocks must differ beforehand, or an equal result would prove nothing.
    ASSERT_NE(mixer_block(CHAN_INPUT, 4), mixer_block(CHAN_INPUT, 0));

    run_surface([this](main_window&) {
        open_entry(1);
        copy_record* r = copy_page_record();
        ASSERT_NE(r, nullptr);
        copy_section& in = r->sections[0];
        // The source defaults to index 0, input 1.
        ASSERT_EQ(in.source->currentIndex(), 0);
        // Targets 4 and 5 are inputs 5 and 6.
        QTest::mouseClick(in.targets[4], Qt::LeftButton);
        QTest::mouseClick(in.targets[5], Qt::LeftButton);
        QTest::mouseClick(in.copy, Qt::LeftButton);
        // The status shows the copy in progress right after the click, before the mixer answers.
        EXPECT_EQ(in.status->text(), "正在复制...");
        EXPECT_TRUE(QTest::qWaitFor([&] { return in.status->text() == "复制完成！"; }, ANSWER_WAIT_MS));
        const std::vector<long> src = mixer_block(CHAN_INPUT, 0);
        // An input block has 58 codes here; an empty vector would mean the values answer did not
        // parse.
        ASSERT_EQ(src.size(), 58u);
        EXPECT_EQ(mixer_block(CHAN_INPUT, 4), src);
        EXPECT_EQ(mixer_block(CHAN_INPUT, 5), src);
        // Input 7 was not checked and keeps its own block.
        EXPECT_NE(mixer_block(CHAN_INPUT, 6), src) << "only the checked targets";
    });
}

TEST_F(SettingEndToEnd, MutingGroup1MutesItsMembersAtTheMixer)
{
    ASSERT_TRUE(mixer.start()) << mixer.log();
    // Inputs index 1 to 3 start on, so muting shows as ON going to 0.
    for (int ch : {1, 2, 3})
        set(param_id_of(CHAN_INPUT, ch, CODE_ON), 1);
    set(ID_INPUT_LINK_MASK, 0);

    run_surface([this](main_window&) {
        open_entry(2);
        mute_group_record* m = mute_group_page_record();
        ASSERT_NE(m, nullptr);
        // Finds the key of an input by channel index; nullptr if the page has none.
        auto key_of = [m](int ch) -> QWidget* {
            for (const mute_channel_key& k : m->channels)
                if (k.chan.chan_type == CHAN_INPUT && k.chan.channel == ch)
                    return k.key;
            return nullptr;
        };
        // Group 1 is selected first, so the member keys that follow edit its members.
        QTest::mouseClick(m->group_keys[0], Qt::LeftButton);
        QTest::mouseClick(key_of(1), Qt::LeftButton);   // inputs 2 and 3
        QTest::mouseClick(key_of(2), Qt::LeftButton);
        QTest::mouseClick(m->mute_keys[0], Qt::LeftButton);

        const int members = param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_MEMBERS);
        // Members are inputs index 1 and 2, so bits 1 and 2 are set: 0b110, which is 0x0006.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(members) == 0x0006; }, ANSWER_WAIT_MS))
            << mixer.get(members);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return mixer.get(param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON)) == 1; }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return mixer.get(param_id_of(CHAN_INPUT, 1, CODE_ON)) == 0
                && mixer.get(param_id_of(CHAN_INPUT, 2, CODE_ON)) == 0;
        }, ANSWER_WAIT_MS));
        // Input index 3 is not a member and stays on.
        EXPECT_EQ(mixer.get(param_id_of(CHAN_INPUT, 3, CODE_ON)), 1) << "not a member";
    });
}

}  // namespace
