// Message boxes and the scene file dialogs of the desktop. The file dialogs
// keep the interface running: they are opened without a nested event loop,
// and the file is read or written on a worker thread. An opened file's text
// reaches the scenes page through one pending-text slot.
#pragma once
#include <QString>
#include <string>

#include "platform/scene_file.h"

class QFileDialog;
class QWidget;

constexpr const char* ERROR_TITLE = "错误";
constexpr const char* SCENE_FILE_FILTER = "SCN Files (*.scn)";
// "*": on Linux many files have no extension, and "*.*" would hide them.
constexpr const char* ALL_FILES_FILTER = "All Files (*)";
constexpr const char* SCENE_FILE_SUFFIX = "scn";

// Shows an error in a message box titled "错误" without blocking the
// interface; also printed on the console.
void desktop_error(QWidget* owner, const QString& text);

// The key used by both dialogs; start-up sets it from the settings file.
void scene_dialogs_set_key(const scene_key& key);

// Asks for a path (overwrite prompt, default extension "scn") and writes the
// scrambled text there. A cancelled dialog writes nothing.
QFileDialog* scene_file_save(QWidget* owner, std::string text);
// Asks for an existing file, reads and unscrambles it and puts the text into
// the pending slot. A cancelled dialog or a failed read hands nothing over;
// a failed read says so.
QFileDialog* scene_file_open(QWidget* owner);

// The slot the scenes page's pick-up timer empties.
pending_text& scene_pending();

// Waits until every file thread started by the dialogs has finished (tests
// and shut-down).
void scene_file_threads_wait();
