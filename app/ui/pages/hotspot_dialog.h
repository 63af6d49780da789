// The hotspot dialog of the network page: the names a wireless scan of the
// mixer found (command 56), one to choose, its password (masked), and the
// choice handed back to the page. "刷新" empties the list and asks for a
// new scan; the answer's names are appended as they come, each once and at
// most HOTSPOT_LIST_MAX of them (the dialog says when it left some out),
// and the dialog says when no answer came.
#pragma once
#include <QLabel>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/protocol/net_settings.h"
#include "app/ui/pages/mixer_wait.h"
#include "app/ui/pages/setting_dialog.h"
#include "app/ui/pages/setting_look.h"

struct hotspot_dialog_widgets {
    setting_dialog* dialog = nullptr;
    QLabel* title = nullptr;
    text_btn* refresh = nullptr;
    QListWidget* list = nullptr;     // each entry's raw name bytes in its Qt::UserRole
    hotspot_list names;              // what the list shows
    QLabel* cut_note = nullptr;      // shown once names were left out
    QLabel* password_caption = nullptr;
    secret_field* password = nullptr;
    text_btn* cancel = nullptr;
    text_btn* confirm = nullptr;
    mixer_wait wait;                 // for the answer to "刷新"
};

// "确认" with an entry chosen: (hotspot name, password).
using hotspot_join_fn = std::function<void(const std::string& ssid, const std::string& key)>;

// Shows the dialog in front; the list keeps the names of the last scan.
void hotspot_dialog_open(hotspot_join_fn on_join);
void hotspot_dialog_close();
// Names of a scan answer; nothing happens before the dialog exists.
void hotspot_dialog_add_names(const std::vector<std::string>& names);
hotspot_dialog_widgets* hotspot_dialog();
