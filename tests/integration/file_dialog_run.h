// The scene file dialogs as an operator works them: the dialog a key opened,
// found among the window's children, and a path typed into its name box.
#pragma once
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "platform/desktop/desktop_dialogs.h"
#include "platform/desktop/main_window.h"

// The visible file dialog of the window, or null when none opens in time.
inline QFileDialog* file_dialog_of(main_window& w, int wait_ms)
{
    QFileDialog* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QFileDialog* d : w.findChildren<QFileDialog*>())
            if (d->isVisible())
                found = d;
        return found != nullptr;
    }, wait_ms);
    return found;
}

// Types the path into the dialog's name box and accepts it; returns once
// the file has been read or written.
inline void file_dialog_choose(QFileDialog* d, const std::filesystem::path& p)
{
    ASSERT_NE(d, nullptr) << "no file dialog";
    auto* name = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(p.string()));
    static_cast<QDialog*>(d)->accept();
    scene_file_threads_wait();
}
