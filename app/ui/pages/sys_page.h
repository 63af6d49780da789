// The system page (page 20, inside the settings frame): the device's name
// (tap to rename), the password, lock and factory-reset keys, and the UI and
// firmware versions. Showing it asks the mixer for its name and versions.
#pragma once
#include <QLabel>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/page_manager.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/widgets/buttons.h"

struct sys_record : page_data {
    page_object* page = nullptr;
    tap_label* name = nullptr;
    text_btn* password_key = nullptr;
    text_btn* lock_key = nullptr;
    text_btn* reset_key = nullptr;
    QLabel* ui_version = nullptr;
    QLabel* firmware = nullptr;
    std::vector<std::pair<QLabel*, const char*>> captions;   // re-translated on show
};

// What the page shows and opens that comes from elsewhere (the shell wires
// the dialogs; a test may leave a hook empty).
struct sys_page_config {
    std::string model = "KT40";
    std::string ui_version;
    std::function<void()> open_password;
    std::function<void()> open_lock;          // in unlocked mode
    std::function<void()> open_reset;
    std::function<void()> close_dialogs;      // password and factory reset, on show
};
sys_page_config& sys_page_setup();

page_desc sys_page_desc();
sys_record* sys_page_record();

// The reply parser's setters; nothing happens before the page exists.
void sys_page_set_device_name(const std::string& name);
void sys_page_set_firmware(const std::string& version);

// What a committed name does: sent and shown, refused with a message when it
// holds a line break or a zero byte, ignored when longer than 32 bytes.
void sys_page_rename(const std::string& name);
