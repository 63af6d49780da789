#include "platform/desktop/desktop_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>

#include "platform/desktop/main_window.h"

namespace {

scene_key g_key = scene_key_builtin();

// The file threads; waited for at exit so none outlives the slot it fills.
QThreadPool& file_threads()
{
    static QThreadPool pool;
    return pool;
}

QFileDialog* scene_dialog(QWidget* owner, QFileDialog::AcceptMode mode)
{
    // A real window over the main window, also while the interface is drawn scaled.
    auto* d = new QFileDialog(main_window_of(owner));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setAcceptMode(mode);
    d->setNameFilters({SCENE_FILE_FILTER, ALL_FILES_FILTER});
    d->selectNameFilter(SCENE_FILE_FILTER);
    d->setDefaultSuffix(SCENE_FILE_SUFFIX);
    // Only files of the file system; the save dialog confirms an overwrite
    // (Qt's default), the open dialog takes only existing files.
    d->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
    return d;
}

// From a file thread: reports the failure on the main thread, or only on the
// console when the application is already gone.
void report_from_thread(QPointer<QWidget> owner, const QString& msg)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::printf("%s\n", msg.toUtf8().constData());
        return;
    }
    QMetaObject::invokeMethod(app, [owner, msg] { desktop_error(owner, msg); },
                              Qt::QueuedConnection);
}

}  // namespace

void desktop_error(QWidget* owner, const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
    auto* box = new QMessageBox(QMessageBox::Critical, ERROR_TITLE, text, QMessageBox::Ok,
                               main_window_of(owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void scene_dialogs_set_key(const scene_key& key) { g_key = key; }

pending_text& scene_pending()
{
    static pending_text slot;
    return slot;
}

QFileDialog* scene_file_save(QWidget* owner, std::string text)
{
    QFileDialog* d = scene_dialog(owner, QFileDialog::AcceptSave);
    QPointer<QWidget> guard = owner;
    QObject::connect(d, &QFileDialog::fileSelected, d,
                     [guard, text = std::move(text)](const QString& file) {
        const std::string path = file.toStdString();
        file_threads().start([guard, path, text, key = g_key] {
            std::string error;
            if (!scene_file_write(path, text, key, &error))
                report_from_thread(guard, QString("无法写入文件: %1\n%2")
                                              .arg(QString::fromStdString(path),
                                                   QString::fromStdString(error)));
        });
    });
    d->open();
    return d;
}

QFileDialog* scene_file_open(QWidget* owner)
{
    QFileDialog* d = scene_dialog(owner, QFileDialog::AcceptOpen);
    QPointer<QWidget> guard = owner;
    QObject::connect(d, &QFileDialog::fileSelected, d, [guard](const QString& file) {
        const std::string path = file.toStdString();
        file_threads().start([guard, path, key = g_key] {
            std::string text, error;
            if (scene_file_read(path, key, text, &error))
                scene_pending().put(std::move(text));
            else
                report_from_thread(guard, QString("无法读取文件: %1\n%2")
                                              .arg(QString::fromStdString(path),
                                                   QString::fromStdString(error)));
        });
    });
    d->open();
    return d;
}

void scene_file_threads_wait() { file_threads().waitForDone(); }
