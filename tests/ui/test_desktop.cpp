/*
 * Tests the desktop start-up options window and the scene file dialogs. The options window is
 * built from options_form_initial(app_options), starts its controls from those options, and
 * options_form_apply copies the edited form back, checking the port and the baud.
 * run_options_window blocks while the window is shown, so a global hook drives the window from
 * inside. scene_file_save and scene_file_open return open QFileDialogs; accepting one hands the
 * file work to a thread. After scene_file_threads_wait and an event pass, the read text is in
 * scene_pending(), or a QMessageBox reports the error.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/options_window.h"

namespace {

namespace fs = std::filesystem;

// Finds a check box by its exact text; nullptr when none matches, which the tests' ASSERT_NE turns
// into a clear failure.
QCheckBox* box_named(const options_window& w, const char* text)
{
    for (QCheckBox* b : w.findChildren<QCheckBox*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

QPushButton* button_named(const QWidget& w, const char* text)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

TEST(OptionsWindow, ControlsStartAtTheirPlacesAndDefaults)
{
    options_window w(options_form_initial(app_options{}));
    EXPECT_EQ(w.windowTitle(), "启动");
    EXPECT_EQ(w.size(), QSize(560, 350));
    EXPECT_EQ(w.font().pixelSize(), 16);
    EXPECT_EQ(w.port_box()->pos(), QPoint(190, 30));
    // Ten listed ports, item 4 being COM5, so the list starts at COM1; the current text follows
    // the options rather than the list position.
    EXPECT_EQ(w.port_box()->count(), 10);
    EXPECT_EQ(w.port_box()->itemText(4), "COM5");
    EXPECT_EQ(w.port_box()->currentText(), "COM8");   // the current port, not the fifth item
    EXPECT_EQ(w.baud_box()->pos(), QPoint(190, 80));
    EXPECT_EQ(w.baud_box()->currentText(), "128000");
    EXPECT_EQ(button_named(w, "确认")->geometry(), QRect(90, 140, 90, 40));
    EXPECT_EQ(button_named(w, "取消")->geometry(), QRect(220, 140, 90, 40));

    struct row { const char* text; int y; bool checked; };
    // Every box sits at x 360, 30 pixels below the one before from y 30; only the friendly-writes
    // box starts checked.
    const row rows[] = {
        {"禁用频谱", 30, false},         {"禁用联机锁屏", 60, false},
        {"禁用心跳包", 90, false},       {"禁用重连", 120, false},
        {"打印蓝牙模块数据", 150, false}, {"打印串口发送数据", 180, false},
        {"打印串口接收数据", 210, false}, {"接管面板", 240, false},
        {"打印友好的写操作", 270, true},
    };
    for (const row& r : rows) {
        QCheckBox* b = box_named(w, r.text);
        ASSERT_NE(b, nullptr) << r.text;
        EXPECT_EQ(b->geometry(), QRect(360, r.y, 200, 20)) << r.text;
        EXPECT_EQ(b->isChecked(), r.checked) << r.text;
    }
}

TEST(OptionsWindow, PanelBoxStartsAsTheSettingLeftIt)
{
    app_options opt;
    opt.take_over_panel = true;
    options_window w(options_form_initial(opt));
    EXPECT_TRUE(box_named(w, "接管面板")->isChecked());
    EXPECT_TRUE(w.form().take_over_panel);
}

TEST(OptionsWindow, PreselectsAPortThatIsNotListed)
{
    app_options opt;
    opt.serial_port = "/dev/ttyUSB0";
    options_window w(options_form_initial(opt));
    // A port missing from the list still shows as the edit text; a listed one (COM3) selects its
    // item, index 2.
    EXPECT_EQ(w.port_box()->currentText(), "/dev/ttyUSB0");
    opt.serial_port = "COM3";
    options_window w3(options_form_initial(opt));
    EXPECT_EQ(w3.port_box()->currentIndex(), 2);
}

TEST(OptionsWindow, OkCopiesTheControlsIntoTheOptions)
{
    options_form f;
    // A name without a path is cut to 11 bytes, while a device path keeps its full length.
    f.port = "COM10-too-long";   // cut to 11 bytes
    // Spaces around the number are ignored.
    f.baud = " 115200 ";
    f.disable_spectrum = f.disable_online_lock = f.disable_heartbeat = f.disable_reconnect = true;
    f.print_sent = f.print_received = f.take_over_panel = true;
    f.print_friendly_writes = false;
    app_options opt;
    options_form_apply(f, opt);
    EXPECT_EQ(opt.serial_port, "COM10-too-l");
    f.port = "/dev/serial/by-id/usb-KT40";   // device paths keep their length
    options_form_apply(f, opt);
    EXPECT_EQ(opt.serial_port, "/dev/serial/by-id/usb-KT40");
    EXPECT_EQ(opt.serial_baud, 115200);
    EXPECT_TRUE(opt.spectrum_disabled);
    EXPECT_TRUE(opt.online_lock_disabled);
    // The form's disable-heartbeat box is stored inverted, as heartbeat_enabled.
    EXPECT_FALSE(opt.heartbeat_enabled);
    EXPECT_TRUE(opt.reconnect_disabled);
    EXPECT_TRUE(opt.print_sent && opt.print_received && opt.take_over_panel);
    EXPECT_FALSE(opt.print_friendly_writes);

    // Empty, letters, trailing junk, negative and zero all leave the earlier baud unchanged.
    for (const char* bad : {"", "abc", "12x", "-5", "0"}) {
        f.baud = bad;
        opt.serial_baud = 128000;
        options_form_apply(f, opt);
        EXPECT_EQ(opt.serial_baud, 128000) << bad;
    }
}

TEST(OptionsWindow, RunReturnsFalseOnCancelAndAppliesOnOk)
{
    app_options opt;
    // The hook runs once the window is shown, while run_options_window is waiting; cancel drops
    // the box change, so heartbeat stays enabled.
    options_window_shown_hook = [](options_window& w) {
        box_named(w, "禁用心跳包")->setChecked(true);
        button_named(w, "取消")->click();
    };
    EXPECT_FALSE(run_options_window(opt));
    EXPECT_TRUE(opt.heartbeat_enabled);

    options_window_shown_hook = [](options_window& w) {
        box_named(w, "禁用心跳包")->setChecked(true);
        w.port_box()->setEditText("COM2");
        button_named(w, "确认")->click();
    };
    EXPECT_TRUE(run_options_window(opt));
    EXPECT_FALSE(opt.heartbeat_enabled);
    EXPECT_EQ(opt.serial_port, "COM2");
    // The hook is global: it is cleared so no later window runs it.
    options_window_shown_hook = nullptr;
}

struct SceneDialogs : ::testing::Test {
    fs::path dir;
    QWidget owner;
    void SetUp() override
    {
        // Per process and per test, so concurrent runs and earlier tests do not share files;
        // anything left behind is removed first.
        dir = fs::temp_directory_path() /
              ("kt40_dialogs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        scene_dialogs_set_key(scene_key_builtin());
        // Drops text left pending by an earlier test, so take() only sees what this test read.
        scene_pending().discard();
    }
    void TearDown() override
    {
        // Error boxes are top-level and have no owner here; deleting them keeps error_box() from
        // finding one in the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                delete w;
        fs::remove_all(dir);
    }
    // Chooses a file in the dialog as the operator would, then lets the file
    // thread finish and its report reach the main thread.
    static void choose(QFileDialog* d, const fs::path& p)
    {
        d->selectFile(QString::fromStdString(p.string()));
        static_cast<QDialog*>(d)->accept();   // QFileDialog::accept, as the OK button does
        // The save or read runs on another thread; waiting for it, then processing events, lets
        // its report reach the main thread before any check.
        scene_file_threads_wait();
        QCoreApplication::processEvents();
    }
    static QMessageBox* error_box()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                return b;
        return nullptr;
    }
};

TEST_F(SceneDialogs, TextSavedAndOpenedAgainIsIdenticalByteForByte)
{
    std::string text = "{\"code\":\"0xE002\",\"type\":\"0x36\",\"scenes\":[{\"name\":\"模式1\"}]}";
    // i * 7 as char passes through every byte value, zero and bytes that are not UTF-8 included,
    // so the round trip has to be byte-exact.
    for (int i = 0; i < 1000; ++i)
        text.push_back(static_cast<char>(i * 7));

    QFileDialog* save = scene_file_save(&owner, text);
    EXPECT_EQ(save->nameFilters(), (QStringList{"SCN Files (*.scn)", "All Files (*)"}));
    EXPECT_EQ(save->defaultSuffix(), "scn");
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_FALSE(save->isModal() && save->windowModality() == Qt::ApplicationModal);
    // Chosen without an extension, the file gets the default suffix scn.
    choose(save, dir / "mode1");   // the default extension is added
    ASSERT_TRUE(fs::exists(dir / "mode1.scn"));
    // Only checks that something was written; the content is compared by opening it again.
    EXPECT_NE(fs::file_size(dir / "mode1.scn"), 0u);

    choose(scene_file_open(&owner), dir / "mode1.scn");
    const std::optional<std::string> back = scene_pending().take();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
    EXPECT_EQ(error_box(), nullptr);
}

TEST_F(SceneDialogs, AFileThatCannotBeReadHandsNothingOverAndSaysSo)
{
    const fs::path big = dir / "big.scn";
    // One byte over the limit is enough for the open to fail.
    std::ofstream(big, std::ios::binary) << std::string(SCENE_FILE_MAX_BYTES + 1, 'x');
    choose(scene_file_open(&owner), big);
    EXPECT_FALSE(scene_pending().take().has_value());
    QMessageBox* box = error_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "错误");
    EXPECT_TRUE(box->text().contains("big.scn"));
}

TEST_F(SceneDialogs, AllFilesListsFilesWithoutAnExtension)
{
    for (const char* name : {"scene", "mode1.scn", "notes.txt"})
        std::ofstream(dir / name) << "x";
    QFileDialog* open = scene_file_open(&owner);
    open->setDirectory(QString::fromStdString(dir.string()));
    // The dialog's own file model is read directly; it fills in the background, hence the waits of
    // up to 5 s.
    auto* model = open->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(QString::fromStdString(dir.string()));
    auto listed = [&] {
        QStringList names;
        for (int row = 0; row < model->rowCount(folder); ++row)
            names << model->index(row, 0, folder).data().toString();
        names.sort();
        return names;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) > 0; }, 5000));
    // The default filter lists only .scn files; All Files adds the other file and the one without
    // an extension.
    EXPECT_EQ(listed(), QStringList{"mode1.scn"});
    open->selectNameFilter(ALL_FILES_FILTER);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == QStringList({"mode1.scn", "notes.txt", "scene"}); }, 5000))
        << listed().join(",").toStdString();
    open->reject();
}

TEST_F(SceneDialogs, CancelledDialogsDoNothing)
{
    QFileDialog* save = scene_file_save(&owner, "text");
    save->reject();
    QFileDialog* open = scene_file_open(&owner);
    open->reject();
    // Waiting for the file threads makes sure no late save or read arrives after a cancel.
    scene_file_threads_wait();
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_FALSE(scene_pending().take().has_value());
}

}  // namespace
