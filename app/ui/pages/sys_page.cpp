/*
 * Builds the system sub-page as a grid with right-aligned captions beside the device name, lock
 * and password keys, factory reset, UI version and firmware rows. Each caption is stored with its
 * untranslated text, so every enter can translate it again. The key actions are callbacks held in
 * the shared sys_page_config. On each enter the page retranslates, closes any dialogs and sends
 * DEVICE_QUERY over the link. Renaming goes through device_name_command, and only a name it
 * accepts updates the label and sends its command.
 */
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/sys_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

#include "app/core/app_core.h"
#include "app/protocol/device_text.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/text_entry.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"

namespace {

// Three keys with empty values on separate lines, sent each time the page is entered.
constexpr const char* DEVICE_QUERY = "DEVNAME=\nFW_VER=\nFW_BUILD=";
constexpr uint16_t EDIT_ACCEPT_EMPTY = 0x4000;
constexpr int ROW_H = 64;
constexpr uint32_t NOTICE_MS = 1500;
// Not in the translation table: both languages in one text.
constexpr const char* BAD_NAME_NOTICE =
    "设备名称不能包含换行符.\nThe device name cannot contain line breaks.";

QPointer<page_object> g_sys;

// A key whose callback was never set does nothing.
void open(const std::function<void()>& dialog)
{
    if (dialog)
        dialog();
}

QLabel* caption(sys_record& r, QWidget* parent, const char* text)
{
    QLabel* l = setting_label(parent, 20, SETTING_CAPTION);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFixedHeight(ROW_H);
    // Keeps the untranslated text, so retranslate can look it up again after a language change.
    r.captions.emplace_back(l, text);
    return l;
}

void retranslate(sys_record& r)
{
    for (auto& [label, text] : r.captions)
        label->setText(QString::fromUtf8(lang_lookup(text)));
    r.password_key->set_text(lang_lookup("修改密码..."));
    r.lock_key->set_text(lang_lookup("锁定"));
    r.reset_key->set_text(lang_lookup("重置"));
}

void sys_create(page_object* page, page_id)
{
    sys_record& r = page_record_attach<sys_record>(page, g_sys);
    // model and ui_version are read only here, so later changes to them do not reach the labels.
    const sys_page_config& cfg = sys_page_setup();

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(48, 24, 48, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // The stretched third column takes spare width so the keys stay left; the stretched sixth row
    // pushes the rows to the top.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);

    grid->addWidget(caption(r, page, "设备名称:"), 0, 0);
    r.name = new tap_label(page);
    r.name->setFont(*font_get(22));
    label_set_color(r.name, 0xFFFF);
    // Shows the configured model until sys_page_set_device_name replaces it.
    r.name->setText(QString::fromStdString(cfg.model));
    r.name->setMinimumWidth(360);
    r.name->setFixedHeight(ROW_H - 16);
    r.name->setContentsMargins(12, 0, 12, 0);
    r.name->setCursor(Qt::PointingHandCursor);
    r.name->setStyleSheet(QString("color: white; border: 1px solid %1; border-radius: 4px;").arg(css565(SETTING_LINE)));
    grid->addWidget(r.name, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);

    grid->addWidget(caption(r, page, "锁定:"), 1, 0);
    auto* lock_row = new QHBoxLayout;
    lock_row->setSpacing(16);
    r.password_key = setting_key(page);
    r.password_key->setMinimumWidth(160);
    r.lock_key = setting_key(page);
    r.lock_key->setMinimumWidth(160);
    lock_row->addWidget(r.password_key);
    lock_row->addWidget(r.lock_key);
    lock_row->addStretch(1);
    grid->addLayout(lock_row, 1, 1, 1, 2);

    grid->addWidget(caption(r, page, "恢复出厂设置:"), 2, 0);
    r.reset_key = setting_key(page);
    r.reset_key->setMinimumWidth(160);
    r.reset_key->set_scheme(1);
    grid->addWidget(r.reset_key, 2, 1, Qt::AlignLeft);

    grid->addWidget(caption(r, page, "UI版本:"), 3, 0);
    r.ui_version = setting_label(page, 20, 0xFFFF, cfg.ui_version.c_str());
    grid->addWidget(r.ui_version, 3, 1, 1, 2);

    grid->addWidget(caption(r, page, "固件版本:"), 4, 0);
    r.firmware = setting_label(page, 20);
    grid->addWidget(r.firmware, 4, 1, 1, 2);
    retranslate(r);

    QObject::connect(r.name, &tap_label::clicked, page, [] {
        sys_record* rec = sys_page_record();
        if (!rec)
            return;
        // The edited text goes to sys_page_rename, which may reject it before the label changes;
        // the editor starts from the current name.
        edit_text([](QWidget*, uint16_t, uint16_t, void*, const std::string& text) { sys_page_rename(text); },
                  {}, rec->name, 0, EDIT_ACCEPT_EMPTY, nullptr, rec->name->text().toStdString());
    });
    // sys_page_setup is read on each click, so callbacks set after creation still take effect.
    QObject::connect(r.password_key, &QAbstractButton::clicked, page,
                     [] { open(sys_page_setup().open_password); });
    QObject::connect(r.lock_key, &QAbstractButton::clicked, page,
                     [] { open(sys_page_setup().open_lock); });
    QObject::connect(r.reset_key, &QAbstractButton::clicked, page,
                     [] { open(sys_page_setup().open_reset); });
}

void sys_enter(page_object* page)
{
    auto* r = page->data_as<sys_record>();
    if (!r)
        return;
    retranslate(*r);
    // Any dialog left open is closed when the page is entered again.
    if (sys_page_setup().close_dialogs)
        sys_page_setup().close_dialogs();
    // With no core, no query is sent.
    if (app_core* core = ui_core())
        link_send_text(core->engine, DEVICE_QUERY);
}

const bool registered = page_register(sys_page_desc());

}  // namespace

sys_page_config& sys_page_setup()
{
    // A function-local static built on first use and shared by every caller.
    static sys_page_config cfg;
    return cfg;
}

page_desc sys_page_desc()
{
    page_desc d;
    d.id = PAGE_SET_SYS;
    d.name = "set_sys";
    d.create = sys_create;
    d.enter = sys_enter;
    return d;
}

sys_record* sys_page_record() { return g_sys ? g_sys->data_as<sys_record>() : nullptr; }

void sys_page_set_device_name(const std::string& name)
{
    if (sys_record* r = sys_page_record())
        r->name->setText(QString::fromStdString(name));
}

void sys_page_set_firmware(const std::string& version)
{
    if (sys_record* r = sys_page_record())
        r->firmware->setText(QString::fromStdString(version));
}

void sys_page_rename(const std::string& name)
{
    std::string command;
    // device_name_command fills command and reports whether the name passed its checks.
    switch (device_name_command(name, command)) {
    case device_name_check::bad_character:
        // The label is unchanged and nothing is sent; a two-language notice shows for 1500 ms.
        toast(BAD_NAME_NOTICE, COLOR_RED, NOTICE_MS);
        return;
    case device_name_check::too_long:
        // A name that is too long is dropped with no notice.
        return;
    case device_name_check::ok:
        break;
    }
    // The label changes before the command is sent, and is set even when there is no core to send
    // it.
    sys_page_set_device_name(name);
    if (app_core* core = ui_core())
        link_send_command_text(core->engine, command);
}
