// The scenes page of the whole surface against kt40-mixer: the real window
// under Xvfb, driven with synthetic mouse and key events and the real file
// dialogs; the simulator read and changed through its control port. Each test
// runs in its own network namespace and X server (netns_xvfb_run.sh).
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/message_box.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/scene_page.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/main_window.h"
#include "platform/desktop/native_edit.h"
#include "tests/support/mixer_process.h"
#include "file_dialog_run.h"

namespace fs = std::filesystem;

namespace {

// Bounds for the full read at start and for each awaited answer or toast.
constexpr int READ_WAIT_MS = 20000;
constexpr int ANSWER_WAIT_MS = 8000;

// The started hook below captures nothing, so the scenario reaches it through this global.
std::function<void(main_window&)> g_scenario;

std::vector<long> numbers(std::string text)
{
    // Brackets and commas become spaces so the stream reads plain longs, e.g. "[1,-2,3]" gives {1,
    // -2, 3}. Reading stops at the first token that is not a number.
    for (char& c : text)
        if (c == '[' || c == ']' || c == ',')
            c = ' ';
    std::istringstream in(text);
    std::vector<long> out;
    long v;
    while (in >> v)
        out.push_back(v);
    return out;
}

// Frames of one command the simulator received, from its "stats" answer.
long frames_in(const std::string& stats, int cmd)
{
    // The leading quote keeps the key for 5 from matching inside "15". The number after the colon
    // is read, with 0 when the command is absent.
    const std::string key = "\"" + std::to_string(cmd) + "\":";
    const size_t at = stats.find(key);
    return at == std::string::npos ? 0 : std::stol(stats.substr(at + key.size()));
}

struct SceneEndToEnd : ::testing::Test {
    fs::path old_dir = fs::current_path();
    fs::path dir;
    mixer_process mixer;

    void SetUp() override
    {
        // A directory per process is emptied, created and made current, so files the surface
        // writes land there. The ini selects the TCP link.
        dir = fs::temp_directory_path() / ("kt40_scene_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("nativecfg.ini") << "[app]\nLINK=tcp\n";
    }
    void TearDown() override
    {
        // The old directory is restored before the test one is removed. The globals are cleared so
        // no later test sees this scenario.
        mixer.stop();
        fs::current_path(old_dir);
        fs::remove_all(dir);
        g_scenario = nullptr;
        kt40_started_hook = nullptr;
    }

    void run_surface(std::function<void(main_window&)> scenario)
    {
        g_scenario = std::move(scenario);
        kt40_started_hook = [](main_window& w) {
            // The zero-delay timer runs the scenario once the event loop turns. Closing the window
            // ends kt40_main. A failed ASSERT leaves only the scenario lambda, so the window still
            // closes.
            QTimer::singleShot(0, &w, [&w] {
                g_scenario(w);
                w.close();
            });
        };
        char arg0[] = "kt40";
        char* argv[] = {arg0, nullptr};
        // The surface's stdout is kept and shown on stderr only when the test has failed.
        testing::internal::CaptureStdout();
        const int rc = kt40_main(1, argv);
        const std::string out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(out.c_str(), stderr);
        EXPECT_EQ(rc, 0);
    }

    // Link up and every value read; then the settings, which open on the scenes.
    static scene_record* open_scenes()
    {
        // Gives nullptr when the read does not finish in time, or when the settings do not open on
        // the scene page. processEvents lets the click's page switch happen before the check.
        if (!QTest::qWaitFor([] { return ui_core()->store.read_finished; }, READ_WAIT_MS))
            return nullptr;
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (holder_current(setting_page_record()->stack)->id() != PAGE_SET_SCENE)
            return nullptr;
        return scene_page_record();
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static bool toast_shows(const char* text)
    {
        return QTest::qWaitFor([&] { return toast_visible() && toast_text() == QString::fromUtf8(text); },
                               ANSWER_WAIT_MS);
    }
    // Values that differ between stored scene n and the mixer's current
    // state (meters, which move on their own, and the current scene left out).
    std::vector<int> scene_differs_from_current(int n) const
    {
        const std::vector<long> scene = numbers(mixer.ctl("scene " + std::to_string(n) + " values"));
        const std::vector<long> now = numbers(mixer.ctl("values"));
        std::vector<int> diff;
        // A list of the wrong size gives {-1}, so a bad answer can never pass as "no difference".
        if (scene.size() != PARAM_COUNT || now.size() != PARAM_COUNT)
            return {-1};
        for (uint32_t id = 0; id < PARAM_COUNT; ++id)
            if (!param_is_meter(id) && id != ID_SCENE_CURRENT && scene[id] != now[id])
                diff.push_back(static_cast<int>(id));
        return diff;
    }
};

TEST_F(SceneEndToEnd, CallSaveAndARenameThatOutlivesARestart)
{
    ASSERT_TRUE(mixer.start({"--reset"})) << mixer.log();
    // 700 is saved into scene 4 as 777 and then set to 100, so recalling scene 4 must bring 777
    // back into the surface's store.
    ASSERT_EQ(mixer.ctl("set 700 777"), "777");
    mixer.ctl("scene 4 save");
    ASSERT_EQ(mixer.ctl("set 700 100"), "100");

    run_surface([this](main_window&) {
        scene_record* r = open_scenes();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->header->text(), "当前模式: 0");
        EXPECT_EQ(scene_page_selected(), 0);

        // Call scene 4: the mixer recalls it and the header follows.
        click(r->cells[3]);
        click(r->call_key);
        ASSERT_NE(scene_confirm_box(), nullptr);
        EXPECT_EQ(scene_confirm_box()->label()->text(), "调用场景4. 是否继续?");
        click(scene_confirm_box()->buttons()[0]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(ID_SCENE_CURRENT) == 4; }, ANSWER_WAIT_MS));
        EXPECT_TRUE(toast_shows("调用成功!"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return r->header->text() == "当前模式: 4"; }, ANSWER_WAIT_MS))
            << r->header->text().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return param_get(ui_core()->store, 700) == 777; }, ANSWER_WAIT_MS));

        // Save into scene 6: it holds the mixer's values from then on.
        ASSERT_EQ(mixer.ctl("set 701 4321"), "4321");
        // 701 is changed first, so scene 6 differs before the save and matches after it.
        ASSERT_FALSE(scene_differs_from_current(6).empty());
        click(r->cells[5]);
        click(r->save_key);
        ASSERT_NE(scene_confirm_box(), nullptr);
        click(scene_confirm_box()->buttons()[0]);
        EXPECT_TRUE(toast_shows("保存成功!"));
        EXPECT_TRUE(scene_differs_from_current(6).empty());

        // Rename scene 2.
        click(r->cells[1]);
        click(r->rename_key);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText("Encore");
        // Return commits the edit. The cell shows the name at once, while the mixer's scene list
        // gets it later.
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
        EXPECT_EQ(r->cells[1]->name(), "Encore");
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl("scenes").find("\"Encore\"") != std::string::npos; },
                                    ANSWER_WAIT_MS))
            << mixer.ctl("scenes");
    });

    // A second run must read the new name and the current scene back from the mixer.
    run_surface([](main_window&) {
        scene_record* r = open_scenes();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return r->cells[1]->name() == "Encore"; }, ANSWER_WAIT_MS))
            << r->cells[1]->name().toStdString();
        EXPECT_EQ(r->header->text(), "当前模式: 4");
    });
}

TEST_F(SceneEndToEnd, ExportAndImportThroughTheFileDialogsAndBadFilesLeaveTheMixerAlone)
{
    ASSERT_TRUE(mixer.start({"--reset"})) << mixer.log();
    // Each id gets id + 9 before scene 3 is saved and titled; its summary and values are the
    // reference that the import must restore.
    for (int id : {72, 700, 1572, 2833})
        mixer.ctl("set " + std::to_string(id) + " " + std::to_string(id + 9));
    mixer.ctl("scene 3 save");
    ASSERT_EQ(mixer.ctl("scene 3 title Sunday"), "Sunday");
    const std::string summary = mixer.ctl("scene 3");
    const std::string values = mixer.ctl("scene 3 values");

    run_surface([&](main_window& w) {
        scene_record* r = open_scenes();
        ASSERT_NE(r, nullptr);
        click(r->cells[2]);
        click(r->export_key);
        EXPECT_TRUE(toast_shows("导出成功!"));
        file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), dir / "sunday");
        // The chosen name without an extension is written with .scn added.
        ASSERT_TRUE(fs::exists(dir / "sunday.scn"));

        // Scene 3 is changed in values and title, so the import has something to undo.
        mixer.ctl("set 700 1");
        mixer.ctl("scene 3 save");
        mixer.ctl("scene 3 title Monday");
        ASSERT_NE(mixer.ctl("scene 3"), summary);

        click(r->import_key);
        file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), dir / "sunday.scn");
        EXPECT_TRUE(toast_shows("导入成功!"));
        EXPECT_EQ(mixer.ctl("scene 3"), summary);
        EXPECT_EQ(mixer.ctl("scene 3 values"), values);

        // Bad files: each gives its message; the mixer's scene 3 stays.
        std::string text;
        ASSERT_TRUE(scene_file_read((dir / "sunday.scn").string(), scene_key_builtin(), text, nullptr));
        std::string wrong_device = text;
        // Changes the first "0x36" in the decoded text to "0x37" and writes it back with the same
        // key.
        wrong_device.replace(wrong_device.find("0x36"), 4, "0x37");
        ASSERT_TRUE(scene_file_write((dir / "wrong.scn").string(), wrong_device, scene_key_builtin(), nullptr));
        // Properly encoded text that holds no scene.
        ASSERT_TRUE(scene_file_write((dir / "notes.scn").string(), "set list: intro, verse", scene_key_builtin(),
                                     nullptr));
        fs::copy_file(dir / "sunday.scn", dir / "cut.scn");
        // Keeps the first half of a good file's bytes.
        fs::resize_file(dir / "cut.scn", fs::file_size(dir / "sunday.scn") / 2);
        {
            // 2 << 20 bytes, i.e. 2 MiB, from a fixed seed, so the file is the same on every run.
            std::mt19937 rng(21);
            std::ofstream noise(dir / "noise.scn", std::ios::binary);
            for (int i = 0; i < 2 << 20; ++i)
                noise.put(static_cast<char>(rng()));
        }
        // The title and stats baseline are taken after this last change, so any write by the bad
        // imports would show.
        mixer.ctl("scene 3 title Keep");
        const std::string kept = mixer.ctl("scene 3");
        const std::string stats = mixer.ctl("stats");
        const struct {
            const char* file;
            const char* notice;
        } bad[] = {
            {"notes.scn", "不正确的场景模式文件!"},
            {"wrong.scn", "不正确的设备码!"},
            {"cut.scn", "不正确的场景模式文件!"},
        };
        for (const auto& b : bad) {
            // Hiding the toast first keeps the previous file's notice from matching.
            toast_hide();
            click(r->import_key);
            file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), dir / b.file);
            EXPECT_TRUE(toast_shows(b.notice)) << b.file << ": " << toast_text().toStdString();
        }
        // The noise file ends in a message box rather than a toast. The box must be titled as
        // checked and name the file.
        click(r->import_key);
        file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), dir / "noise.scn");
        QMessageBox* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QMessageBox* m : w.findChildren<QMessageBox*>())
                if (m->isVisible())
                    box = m;
            return box != nullptr;
        }, ANSWER_WAIT_MS));
        if (box) {
            EXPECT_EQ(box->windowTitle(), "错误");
            EXPECT_TRUE(box->text().contains("noise.scn"));
            box->close();
        }
        // Late frames get 300 ms to arrive. Then none of the four write commands may count more
        // frames than before the bad imports.
        QTest::qWait(300);
        EXPECT_EQ(mixer.ctl("scene 3"), kept);
        const std::string after = mixer.ctl("stats");
        for (int cmd : {CMD_VALUE_WRITE, CMD_COMMIT, CMD_NAME_WRITE, CMD_TITLE_WRITE})
            EXPECT_EQ(frames_in(after, cmd), frames_in(stats, cmd)) << "command " << cmd << " reached the mixer";
    });
}

}  // namespace
