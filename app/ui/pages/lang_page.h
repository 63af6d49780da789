// The language page (page 19, inside the settings frame): English or
// Simplified Chinese, stored as "LANG" in nativecfg.ini and used from the
// next start; a notice in both languages says so.
#pragma once
#include <QLabel>
#include <string>

#include "app/ui/page_manager.h"
#include "app/ui/widgets/buttons.h"

class radio_group;

struct lang_record : page_data {
    page_object* page = nullptr;
    text_btn* english = nullptr;
    text_btn* chinese = nullptr;
    radio_group* choice = nullptr;
    QLabel* notice = nullptr;
};

page_desc lang_page_desc();
lang_record* lang_page_record();

// The settings file the page reads and writes (the working directory's
// nativecfg.ini; tests point it elsewhere).
void lang_page_set_file(const std::string& path);
