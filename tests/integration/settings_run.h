// The settings pages of the whole surface against kt40-mixer (surface_run.h):
// each test starts the simulator with the options it needs, then opens the
// settings frame's entries as a user does.
#pragma once
#include <QLabel>

#include "app/ui/pages/home_page.h"
#include "app/ui/pages/password_dialog.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/text_entry.h"
#include "platform/desktop/native_edit.h"
#include "surface_run.h"

struct SettingsEndToEnd : SurfaceEndToEnd {
    void start_mixer() override {}

    // Every value read; then the settings opened by the home page's "系统设置"
    // button and the menu entry chosen by a click.
    static void open_entry(int entry)
    {
        ASSERT_TRUE(read_done());
        QTest::mouseClick(home_page_record()->system_btn, Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_SETTING));
        setting_record* r = setting_page_record();
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r->rows[static_cast<size_t>(entry)], Qt::LeftButton);
        QCoreApplication::processEvents();   // widgets of a new page appear with the next pass
        ASSERT_EQ(holder_current(r->stack)->id(), setting_entries()[static_cast<size_t>(entry)].page);
    }
    // A tap on a field, the text typed into the edit box, Enter.
    static void type_into(QWidget* field, const char* text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(edit_text_open());
        QTest::keyClicks(edit_text_box(), QString::fromUtf8(text));
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
    }
    static bool lock_is(lock_mode_shown mode)
    {
        return QTest::qWaitFor([mode] { return lock_dialog() && lock_dialog()->mode == mode; }, ANSWER_WAIT_MS);
    }
    // The lock key of an open lock dialog, after typing its password.
    static void lock_key_with(const char* password)
    {
        lock_dialog_widgets* l = lock_dialog();
        type_into(l->field, password);
        QTest::mouseClick(l->lock_key, Qt::LeftButton);
    }
    static bool label_shows(QLabel* l, const char* text)
    {
        return QTest::qWaitFor([&] { return l->text() == QString::fromUtf8(text); }, ANSWER_WAIT_MS);
    }
};
