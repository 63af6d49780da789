/*
 * Builds the hotspot chooser on its first open and reuses it afterwards. g_alive tells every entry
 * point whether the dialog widget still exists, so it can be rebuilt or the call dropped. A
 * refresh clears the list and the collected names, sends CMD_NETWORK with no payload and starts
 * the wait. hotspot_dialog_add_names then stops the wait and appends only the names that
 * hotspot_list_add reports as new. Confirm reads the chosen entry and the password, closes the
 * dialog, and only then hands both to the callback stored by the latest open.
 */
#include "app/ui/pages/hotspot_dialog.h"

#include <QHBoxLayout>
#include <QPointer>

#include "app/core/app_core.h"
#include "app/ui/desktop_keys.h"
#include "app/ui/font_cache.h"
#include "app/ui/step_target.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

constexpr int LIST_W = 420;
constexpr int LIST_H = 280;

// g_hotspot holds plain widget pointers; g_alive is a QPointer that turns null once the dialog is
// destroyed, and it is the one that gets checked.
hotspot_dialog_widgets g_hotspot;
QPointer<setting_dialog> g_alive;
// Replaced on every open, so only the most recent caller receives the choice.
hotspot_join_fn g_on_join;

// A name as shown: characters that would break the line become U+FFFD (the
// raw bytes stay with the entry, so such a hotspot is refused, not renamed).
QString shown_name(const std::string& name)
{
    QString s = QString::fromStdString(name);
    // Only characters of category Other_Control are replaced, so a tab in a name shows as U+FFFD
    // while printable characters pass unchanged.
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return s;
}

void refresh()
{
    hotspot_dialog_widgets& w = g_hotspot;
    w.list->clear();
    // The collected names are reset along with the list so the new scan's names are not dropped as
    // repeats of the old scan.
    w.names = {};
    w.cut_note->hide();
    // Without a core no request goes out, but the wait below still starts.
    if (app_core* core = ui_core())
        link_send_frame(core->engine, CMD_NETWORK, nullptr, 0);
    mixer_wait_start(w.wait);
}

void confirm()
{
    hotspot_dialog_widgets& w = g_hotspot;
    const QListWidgetItem* chosen = w.list->currentItem();
    // An entry can be current without being selected; both are required, otherwise confirm only
    // closes.
    const bool selected = chosen && chosen->isSelected();
    // The name comes from the raw bytes in Qt::UserRole, not from the shown text, so replaced
    // characters never reach the callback.
    const std::string ssid = selected ? chosen->data(Qt::UserRole).toByteArray().toStdString() : std::string();
    const std::string key = w.password->secret();
    hotspot_dialog_close();
    if (selected && g_on_join)
        g_on_join(ssid, key);
}

void build()
{
    hotspot_dialog_widgets& w = g_hotspot;
    w.dialog = new setting_dialog(ui_screen(), DIM_40);
    g_alive = w.dialog;
    // A press outside the box closes the dialog the same way as the cancel key.
    w.dialog->on_outside_press = hotspot_dialog_close;
    QWidget* box = w.dialog->box();

    auto* head = new QHBoxLayout;
    w.title = setting_label(box, 22, 0xFFFF, lang_lookup("WIFI热点列表:"));
    w.refresh = setting_key(box);
    w.refresh->set_text(lang_lookup("刷新"));
    head->addWidget(w.title, 1);
    head->addWidget(w.refresh);
    w.dialog->column()->addLayout(head);

    w.list = new QListWidget(box);
    w.list->setFont(*font_get(20));
    w.list->setFixedSize(LIST_W, LIST_H);
    w.list->setSelectionMode(QAbstractItemView::SingleSelection);
    w.list->setStyleSheet(QString("QListWidget { background: %1; color: white; border: 1px solid %2; }"
                                  "QListWidget::item { padding: 8px; }"
                                  "QListWidget::item:selected { background: %3; }")
                              .arg(css565(SETTING_BG), css565(SETTING_LINE), css565(0x34DF)));
    w.dialog->column()->addWidget(w.list);
    step_target_native(w.list);
    w.cut_note = setting_label(box, 18, SETTING_CAPTION,
                               tr_format("列表已截断：只显示前%d个热点.", static_cast<int>(HOTSPOT_LIST_MAX)).c_str());
    w.cut_note->hide();
    w.dialog->column()->addWidget(w.cut_note);

    auto* pass_row = new QHBoxLayout;
    pass_row->setSpacing(16);
    w.password_caption = setting_label(box, 20, SETTING_CAPTION, lang_lookup("密码:"));
    w.password = new secret_field(box);
    pass_row->addWidget(w.password_caption);
    pass_row->addWidget(w.password, 1);
    w.dialog->column()->addLayout(pass_row);

    auto* keys = new QHBoxLayout;
    keys->setSpacing(24);
    w.cancel = setting_key(box);
    w.cancel->set_text(lang_lookup("取消"));
    w.confirm = setting_key(box);
    w.confirm->set_text(lang_lookup("确认"));
    keys->addStretch(1);
    // Equal minimum widths, with a stretch on each side, keep the two keys centred as a pair.
    for (text_btn* b : {w.cancel, w.confirm}) {
        b->setMinimumWidth(160);
        keys->addWidget(b);
    }
    keys->addStretch(1);
    mixer_wait_build(w.wait, w.dialog);
    w.wait.text = "调音台无应答. 请重试.";
    w.dialog->column()->addLayout(keys);

    QObject::connect(w.refresh, &QAbstractButton::clicked, w.dialog, refresh);
    QObject::connect(w.cancel, &QAbstractButton::clicked, w.dialog, hotspot_dialog_close);
    escape_button_set(w.dialog, w.cancel);
    QObject::connect(w.confirm, &QAbstractButton::clicked, w.dialog, confirm);
    // Tapping the password opens the masked editor prefilled with the current secret;
    // EDIT_ALLOW_EMPTY lets an empty password be stored.
    QObject::connect(w.password, &tap_label::clicked, w.dialog, [] {
        edit_text([](QWidget*, uint16_t, uint16_t, void*,
                     const std::string& text) { g_hotspot.password->set_secret(text); },
                  {}, g_hotspot.password, 0, EDIT_ALLOW_EMPTY | EDIT_MASKED, nullptr, g_hotspot.password->secret());
    });
}

}  // namespace

void hotspot_dialog_open(hotspot_join_fn on_join)
{
    // Builds on the first open, or again if the dialog was destroyed.
    if (!g_alive)
        build();
    g_on_join = std::move(on_join);
    g_hotspot.dialog->open();
}

void hotspot_dialog_close()
{
    // The wait is stopped even when the dialog no longer exists.
    mixer_wait_stop(g_hotspot.wait);
    if (g_alive)
        g_hotspot.dialog->hide();
}

void hotspot_dialog_add_names(const std::vector<std::string>& names)
{
    if (!g_alive)
        return;
    hotspot_dialog_widgets& w = g_hotspot;
    mixer_wait_stop(w.wait);
    // hotspot_list_add returns how many names it appended at the end; with 5 already shown and 3
    // added, k runs 5, 6, 7.
    const size_t added = hotspot_list_add(w.names, names);
    for (size_t k = w.names.names.size() - added; k < w.names.names.size(); ++k) {
        const std::string& n = w.names.names[k];
        auto* item = new QListWidgetItem(shown_name(n), w.list);
        item->setData(Qt::UserRole, QByteArray(n.data(), static_cast<qsizetype>(n.size())));
    }
    // The note is shown only once per scan, and the box is re-centred because it has grown taller.
    if (w.names.cut && w.cut_note->isHidden()) {
        w.cut_note->show();
        w.dialog->centre_children();
    }
}

hotspot_dialog_widgets* hotspot_dialog() { return g_alive ? &g_hotspot : nullptr; }
