/*
 * Lets the user choose between English and Simplified Chinese for the settings frame. Creation
 * builds two choice buttons in a radio group and a hidden restart notice. Each entry labels the
 * buttons and checks the one that matches the stored LANG value. A selection writes that value to
 * the settings file, calls setting_retranslate and reveals the notice. The record is reached
 * through g_lang, a QPointer handed to page_record_attach, which becomes null when the page object
 * is destroyed.
 */
#include "app/ui/pages/lang_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/pages/page_record.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/pages/setting_page.h"
#include "app/ui/radio_group.h"
#include "app/ui/toast.h"
#include "platform/ini.h"

namespace {

constexpr size_t LANG_SETTING_MAX = 11;
constexpr const char* LANG_EN = "en";
constexpr const char* LANG_ZH = "zh-cn";
constexpr int CHOICE_W = 320;
// Shown as it is in either language.
constexpr const char* RESTART_NOTICE =
    "\n请重启软件以使更改生效. \nPlease restart the software for the changes to take effect.\n";
constexpr const char* WRITE_FAILED_NOTICE =
    "无法保存设置文件 nativecfg.ini.\nThe settings file nativecfg.ini could not be saved.";
constexpr uint32_t NOTICE_MS = 3000;

QPointer<page_object> g_lang;
// Starts as the shared settings file; lang_page_set_file replaces it, and every later read and
// write uses the new path.
std::string g_file = SETTINGS_FILE;

void choose(lang_record& r, QAbstractButton* b)
{
    const char* value = b == r.english ? LANG_EN : LANG_ZH;
    // When the write fails, only a red toast reports it: nothing is retranslated and the restart
    // notice stays hidden.
    if (!ini_write(g_file, SETTINGS_SECTION, "LANG", value)) {
        toast(WRITE_FAILED_NOTICE, COLOR_RED, NOTICE_MS);
        return;
    }
    setting_retranslate();
    r.notice->show();
}

void lang_create(page_object* page, page_id)
{
    lang_record& r = page_record_attach<lang_record>(page, g_lang);

    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(48, 24, 48, 24);
    col->setSpacing(16);
    r.english = setting_key(page, true);
    r.chinese = setting_key(page, true);
    for (text_btn* b : {r.english, r.chinese}) {
        b->setFixedWidth(CHOICE_W);
        b->setMinimumHeight(56);
        col->addWidget(b);
    }
    r.notice = setting_label(page, 20, COLOR_YELLOW, RESTART_NOTICE);
    r.notice->hide();
    col->addWidget(r.notice);
    col->addStretch(1);

    r.choice = radio_group_create({r.english, r.chinese}, page);
    // The callback fetches the record through lang_page_record instead of capturing it, so it does
    // nothing once the page object is gone.
    r.choice->on_select = [](radio_group*, QAbstractButton* b) {
        if (lang_record* rec = lang_page_record())
            choose(*rec, b);
    };
}

void lang_enter(page_object* page)
{
    auto* r = page->data_as<lang_record>();
    if (!r)
        return;
    r->english->set_text("English");
    r->chinese->set_text("简体中文");
    const std::string lang = ini_read(g_file, SETTINGS_SECTION, "LANG", LANG_SETTING_MAX);
    // A missing or unrecognised stored value checks neither button.
    radio_group_select(r->choice, lang == LANG_EN ? r->english : lang == LANG_ZH ? r->chinese : nullptr);
}

// Registration happens during static initialisation of this file, through the descriptor built
// below.
const bool registered = page_register(lang_page_desc());

}  // namespace

page_desc lang_page_desc()
{
    page_desc d;
    d.id = PAGE_SET_LANG;
    d.name = "set_lang";
    d.create = lang_create;
    d.enter = lang_enter;
    return d;
}

lang_record* lang_page_record() { return g_lang ? g_lang->data_as<lang_record>() : nullptr; }

void lang_page_set_file(const std::string& path) { g_file = path; }
