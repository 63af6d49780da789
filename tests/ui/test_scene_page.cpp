// The scenes page in the settings frame, over a core whose engine talks to
// the simulated mixer's frame handler and whose clock the test drives.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/protocol/scene_json.h"
#include "app/res/res_volume.h"
#include "app/ui/message_box.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/scene_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/status_overlay.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"
#include "page_stand_in.h"
#include "peer/mixer_peer.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/native_edit.h"
#include "tests/support/link_peer.h"

namespace {

// The fixture wires an app_core with a manual clock to a mixer_peer through fake_transport. Frames
// the engine sends are recorded in to_mixer and, while mixer_answers is true, handed to the peer.
// The peer's replies land in link.inbox for the engine's next pass. The page table is captured
// here at construction and put back in TearDown.
struct ScenePage : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    fake_transport link;
    mixer_options opt;
    mixer_state state;
    mixer_peer peer{state, opt};
    // When a test sets this to false, the peer stays silent, for example to make a call slow;
    // frames are still recorded in to_mixer.
    bool mixer_answers = true;
    std::vector<decoded_frame> to_mixer;
    QWidget screen;
    std::vector<std::string> log;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        lang_startup("zh-cn");
        app_store_setup(app);
        app.options.transport = TRANSPORT_TCP;
        app.engine.transport = &link;
        mixer_state_factory(state, "KT40");
        // Replies meant for other clients are dropped; only this link's replies reach the engine.
        peer.send = [this](int, const std::vector<uint8_t>& f) { link.inbox.push_back(f); };
        peer.send_others = [](int, const std::vector<uint8_t>&) {};
        // Store changes and scene renames are broadcast to the whole page tree, so whichever page
        // is shown hears about them.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        app.scenes.name_changed = [](int n, const std::string& name) {
            page_send(page_root(), page_msg::scene_name(static_cast<uint8_t>(n), name.c_str()), true);
        };
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        status_overlay_create(&screen);
        scene_page_connect(app);
        // scene_pending is shared and outlives a test, so any file text left by an earlier import
        // is dropped both here and in TearDown.
        scene_pending().discard();

        // The table starts empty. Only the frame, home, settings and scenes pages are real; the
        // rest go through logging_stand_in and record into log.
        page_table_restore(page_table{});
        page_register(page_main_desc());
        page_register(home_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_LAYER, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER,
                           PAGE_SET_COPY, PAGE_SET_SYS})
            page_register(logging_stand_in(id, log));
        page_register(setting_page_desc());
        page_register(scene_page_desc());
        // Stdout is captured around page_register_complete so that what it prints does not clutter
        // the test output.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    void TearDown() override
    {
        // Any open confirmation is closed with its second button, which is cancel. Dialogs, the
        // edit, the toast and the overlay are all closed before the page tree is deleted.
        if (message_box* b = scene_confirm_box())
            QTest::mouseClick(b->buttons()[1], Qt::LeftButton);
        for (QFileDialog* d : screen.findChildren<QFileDialog*>())
            d->reject();
        edit_text_cancel();
        toast_hide();
        status_overlay_hide();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        scene_pending().discard();
    }

    void open_scenes()
    {
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Opening the settings frame from the home page shows the scenes entry first; if it shows
        // another entry, the test stops here.
        ASSERT_EQ(holder_current(setting_page_record()->stack)->id(), PAGE_SET_SCENE);
    }
    // Timers, an engine pass and the mixer's answers, in steps of 10 ms.
    void run_ms(uint32_t ms)
    {
        // Each step moves the clock 10 ms before running timers. run_ms(15) therefore runs two
        // steps, 20 ms, and run_ms(0) runs none.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
            link_engine_pass(app.engine);
            // A reply produced in this step is only read by the next step's engine pass, so one
            // request and its answer take at least two steps.
            for (const decoded_frame& f : link.take_sent()) {
                to_mixer.push_back(f);
                if (mixer_answers)
                    mixer_handle_frame(peer, 0, f.raw.data(), f.raw.size());
            }
            QCoreApplication::processEvents();
        }
    }
    // Counts every frame of that command in the whole test, including frames sent while the mixer
    // was silent.
    int sent(uint8_t cmd) const
    {
        return static_cast<int>(std::count_if(to_mixer.begin(), to_mixer.end(),
                                              [cmd](const decoded_frame& f) { return f.cmd == cmd; }));
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static scene_record& page() { return *scene_page_record(); }
    // Scene numbers are 1-based: cell(1) is cells[0].
    static scene_cell* cell(int n) { return page().cells[static_cast<size_t>(n - 1)]; }
};

TEST_F(ScenePage, ShowsTheNamesAndTheCurrentSceneAndFollowsTheMixer)
{
    // The current scene is stored as if the mixer had reported it, before the page opens, so the
    // page shows it as soon as it appears.
    param_take_report(app.store, ID_SCENE_CURRENT, 3);
    scene_set_name(app.scenes, 2, "Matinee");
    open_scenes();
    EXPECT_EQ(page().header->text(), "当前模式: 3");
    EXPECT_TRUE(cell(3)->isChecked());
    EXPECT_TRUE(cell(3)->current());
    EXPECT_EQ(scene_page_selected(), 3);
    EXPECT_EQ(cell(2)->name(), "Matinee");
    EXPECT_EQ(cell(16)->name(), "模式16");
    const QStringList keys = {page().rename_key->label()->text(), page().call_key->label()->text(),
                              page().save_key->label()->text(), page().import_key->label()->text(),
                              page().export_key->label()->text()};
    EXPECT_EQ(keys, (QStringList{"修改名称", "调用模式", "保存模式", "导入", "导出"}));
    // Rows of six: scene 7 starts the second row under scene 1.
    EXPECT_EQ(cell(7)->x(), cell(1)->x());
    EXPECT_GT(cell(7)->y(), cell(1)->y());
    // The page stays under the frame's title, also after a resize.
    screen.resize(1280, 801);
    QCoreApplication::processEvents();
    const QLabel* title = setting_page_record()->title;
    // Compares the page's top edge with the title's bottom edge, both mapped into screen
    // coordinates.
    EXPECT_GE(page().page->mapTo(&screen, QPoint()).y(), title->mapTo(&screen, QPoint(0, title->height())).y());

    // Showing asks the mixer for the current scene.
    run_ms(20);
    bool asked = false;
    // Scans the ids of every CMD_REPORT frame for the current-scene id.
    for (const decoded_frame& f : to_mixer)
        for (uint16_t id : f.cmd == CMD_REPORT ? f.ids() : std::vector<uint16_t>{})
            asked = asked || id == ID_SCENE_CURRENT;
    EXPECT_TRUE(asked);

    // The mixer changes scene and renames one.
    link.inbox.push_back(make_frame(CMD_DEVICE_CHANGE, pairs_payload({{ID_SCENE_CURRENT, 9}})));
    // The leading byte selects the scene; the check on cell 12 below shows that 0x0C names scene
    // 12.
    link.inbox.push_back(text_frame(CMD_SCENE_NAME, std::string("\x0C") + "Encore"));
    // The peer must not answer these frames. One 10 ms step's engine pass reads both frames pushed
    // above.
    mixer_answers = false;
    run_ms(10);
    EXPECT_EQ(page().header->text(), "当前模式: 9");
    EXPECT_TRUE(cell(9)->isChecked());
    EXPECT_FALSE(cell(3)->isChecked());
    EXPECT_TRUE(cell(9)->current());
    EXPECT_FALSE(cell(3)->current());
    EXPECT_EQ(cell(12)->name(), "Encore");
}

TEST_F(ScenePage, EveryKeyAsksForASceneFirst)
{
    open_scenes();
    // With selected at 0, every key only shows the same toast. No box, edit or transfer starts.
    ASSERT_EQ(scene_page_selected(), 0) << "no current scene known yet";
    for (text_btn* key : {page().rename_key, page().call_key, page().save_key, page().import_key,
                          page().export_key}) {
        toast_hide();
        click(key);
        EXPECT_TRUE(toast_visible());
        EXPECT_EQ(toast_text(), "请选择一个场景模式!");
    }
    EXPECT_EQ(scene_confirm_box(), nullptr);
    EXPECT_FALSE(edit_text_open());
    EXPECT_FALSE(scene_transfer_running(app.scene_work));
}

TEST_F(ScenePage, CallIsConfirmedThenWatchedUntilTheMixerAnswers)
{
    open_scenes();
    click(cell(5));
    click(page().call_key);
    message_box* box = scene_confirm_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label()->text(), "调用场景5. 是否继续?");
    ASSERT_EQ(box->buttons().size(), 2u);
    EXPECT_EQ(box->buttons()[0]->text(), "确认");
    EXPECT_EQ(box->buttons()[1]->text(), "取消");
    click(page().save_key);
    // A second key pressed while a box is open does not replace that box.
    EXPECT_EQ(scene_confirm_box(), box) << "one confirmation at a time";

    click(box->buttons()[1]);
    EXPECT_EQ(scene_confirm_box(), nullptr);
    run_ms(100);
    EXPECT_EQ(sent(CMD_SCENE_CALL), 0) << "cancelled";

    // Confirmed, with a mixer that is slow to answer: the overlay shows after
    // half a second and the answer turns it into the success notice.
    mixer_answers = false;
    click(page().call_key);
    click(scene_confirm_box()->buttons()[0]);
    run_ms(600);
    EXPECT_EQ(sent(CMD_SCENE_CALL), 1);
    EXPECT_TRUE(status_overlay_visible());
    EXPECT_EQ(status_overlay_text(), "调用模式5...");
    click(page().rename_key);
    EXPECT_FALSE(edit_text_open()) << "no rename while a call runs";
    click(page().save_key);
    EXPECT_EQ(scene_confirm_box(), nullptr) << "no confirmation while a call runs";

    // Scene 5 in the payload matches the call and ends it with the success toast.
    link.inbox.push_back(make_frame(CMD_SCENE_CALL, {5}));
    run_ms(100);
    EXPECT_FALSE(status_overlay_visible());
    EXPECT_TRUE(toast_visible());
    EXPECT_EQ(toast_text(), "调用成功!");
}

TEST_F(ScenePage, ConfirmationWorksWithoutThePageAndRunsItsAfterCallback)
{
    int after = 0, seven = 7;
    // The callback gets the pointer given here and runs during the confirm click, so after is
    // already 7 before any time passes.
    scene_confirm(SCENE_KIND_SAVE, 4, [&](void* arg) { after += *static_cast<int*>(arg); }, &seven);
    message_box* box = scene_confirm_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(scene_page_record(), nullptr);
    EXPECT_EQ(box->label()->text(), "保存场景4. 是否继续?");
    // Set before confirming so that the save copies it. Mixer scenes are 0-based: scene 4 is
    // scenes[3].
    state.values[700] = 1234;
    click(box->buttons()[0]);
    EXPECT_EQ(after, 7);
    run_ms(200);
    EXPECT_EQ(sent(CMD_SCENE_SAVE), 1);
    EXPECT_EQ(state.scenes[3].values[700], 1234);
    EXPECT_EQ(toast_text(), "保存成功!");
}

TEST_F(ScenePage, RenameShowsTheNewNameAndSendsIt)
{
    open_scenes();
    click(cell(2));
    click(page().rename_key);
    ASSERT_TRUE(edit_text_open());
    EXPECT_EQ(edit_text_box()->text(), "模式2");
    edit_text_box()->setText("Choir");
    // Return commits the edit. The cell and the local name change at once; the mixer's copy
    // follows after an engine pass, in scene_names[1] for scene 2.
    QTest::keyClick(edit_text_box(), Qt::Key_Return);
    EXPECT_EQ(cell(2)->name(), "Choir");
    EXPECT_EQ(scene_name(app.scenes, 2), "Choir");
    run_ms(40);
    EXPECT_EQ(state.scene_names[1], "Choir");
}

TEST_F(ScenePage, ImportWaitsWhileThePageIsHiddenAndUploadsWhenShown)
{
    open_scenes();
    click(cell(3));
    click(page().import_key);
    const QList<QFileDialog*> dialogs = ui_top()->findChildren<QFileDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    // The rejected dialog reads no file; the file text is supplied later through scene_pending.
    dialogs[0]->reject();

    // Another entry is shown when the opened file's text arrives.
    click(setting_page_record()->rows[1]);
    // The file text is built from scene 10's values with value 42 and the title changed. The
    // upload goes to the selected scene 3, whose mixer copy is scenes[2].
    mixer_scene sc = state.scenes[9];
    sc.title = "From file";
    uint16_t values[PARAM_COUNT];
    std::string names[CHAN_NAME_COUNT];
    std::copy(sc.values.begin(), sc.values.end(), values);
    values[42] = 4242;
    scene_pending().put(scene_json_build(device_identity{}, 10, {values, names, sc.title}));
    run_ms(200);
    EXPECT_EQ(sent(CMD_VALUE_WRITE), 0);
    EXPECT_FALSE(status_overlay_visible());

    // rows[0] shows the scenes page again, and the waiting text starts the upload.
    click(setting_page_record()->rows[0]);
    run_ms(30);
    EXPECT_TRUE(status_overlay_visible());
    EXPECT_EQ(status_overlay_text(), "导入到场景3...");
    run_ms(2000);
    EXPECT_EQ(toast_text(), "导入成功!");
    EXPECT_FALSE(status_overlay_visible());
    EXPECT_EQ(state.scenes[2].values[42], 4242);
    EXPECT_EQ(state.scenes[2].title, "From file");
}

TEST_F(ScenePage, ExportShowsItsProgressAndOpensTheSaveDialog)
{
    open_scenes();
    click(cell(4));
    click(page().export_key);
    // Export starts at once, with the overlay. The save dialog only opens after the success toast,
    // and its default suffix is scn.
    EXPECT_TRUE(status_overlay_visible());
    EXPECT_EQ(status_overlay_text(), "从场景4导出...");
    run_ms(2000);
    EXPECT_EQ(toast_text(), "导出成功!");
    EXPECT_FALSE(status_overlay_visible());
    const QList<QFileDialog*> dialogs = ui_top()->findChildren<QFileDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialogs[0]->defaultSuffix(), "scn");
    dialogs[0]->reject();
}

}  // namespace
