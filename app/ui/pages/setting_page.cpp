/*
 * Builds the settings frame as one row: a left menu panel with a header button and six checkable
 * rows, a 1-pixel divider, and a right column with a title above a page_holder that holds the six
 * entry pages. The record is attached to the page and tracked by g_setting, so the free functions
 * reach it only while the page exists. A row chosen in the radio group sets the title and selects
 * its entry page in the holder. Entering the frame resets it to entry 0 and retranslates the
 * texts. The header returns to the current layer page.
 */
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/setting_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/font_cache.h"
#include "app/ui/res_image.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/radio_group.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"

namespace {

constexpr int MENU_W = 300;
constexpr int ROW_H = 72;
constexpr int HEADER_H = 64;
constexpr int TITLE_H = 56;
constexpr color565 ROW_CHECKED = 0x34DF;

// QPointer becomes null when the page is destroyed, so setting_page_record returns nullptr instead
// of a dangling record.
QPointer<page_object> g_setting;

// The array order is the menu order and the index used by rows, the holder and
// setting_select_entry; entry 0 is the one shown on enter. The labels are lang_lookup keys, not
// display text.
const std::array<setting_entry, SETTING_ENTRIES> ENTRIES = {{
    {PAGE_SET_SCENE, "res/setting/png_icon_mode.png", "模式"},
    {PAGE_SET_COPY, "res/setting/png_icon_copy.png", "复制"},
    {PAGE_SET_MUTE_GROUP, "res/setting/png_icon_mute.png", "静音编组"},
    {PAGE_NETWORK, "res/setting/png_icon_network.png", "网络"},
    {PAGE_SET_LANG, "res/setting/png_icon_lang.png", "语言"},
    {PAGE_SET_SYS, "res/setting/png_icon_setting.png", "系统"},
}};

// The header: a flat button with the back arrow and the frame's title.
class header_button : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A pressed header shows the line colour; the bottom pixel row draws the separator from
        // the menu rows.
        p.fillRect(rect(), qcolor565(isDown() ? SETTING_LINE : SETTING_PANEL));
        p.fillRect(0, height() - 1, width(), 1, qcolor565(SETTING_LINE));
    }
};

QLabel* plain(QLabel* l)
{
    // Lets presses on the label fall through to the enclosing button, so a tap on an icon or text
    // still works the header or row.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void back_to_layer_page()
{
    // Goes back to the layer page that is current, then refreshes the panel lights only when that
    // hook has been set.
    page_select_layer(page_current_layer());
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}

void setting_create(page_object* page, page_id)
{
    // Sets g_setting here, so setting_retranslate and on_select can find this record later in
    // creation.
    setting_record& r = page_record_attach<setting_record>(page, g_setting);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* menu_panel = new QWidget(page);
    menu_panel->setFixedWidth(MENU_W);
    setting_fill(menu_panel, SETTING_PANEL);
    auto* menu_col = new QVBoxLayout(menu_panel);
    menu_col->setContentsMargins(0, 0, 0, 0);
    menu_col->setSpacing(0);

    r.back = new header_button(menu_panel);
    r.back->setFixedHeight(HEADER_H);
    auto* head = new QHBoxLayout(r.back);
    head->setContentsMargins(20, 0, 20, 0);
    head->setSpacing(12);
    head->addWidget(plain(setting_label(r.back, 28, 0xFFFF, "<")));
    // Empty until setting_retranslate fills it with the translated header text.
    r.back_text = plain(setting_label(r.back, 24));
    head->addWidget(r.back_text, 1);
    menu_col->addWidget(r.back);

    std::vector<QAbstractButton*> members;
    for (int i = 0; i < SETTING_ENTRIES; ++i) {
        auto* b = new setting_menu_row(ENTRIES[static_cast<size_t>(i)], menu_panel);
        r.rows[static_cast<size_t>(i)] = b;
        members.push_back(b);
        menu_col->addWidget(b);
    }
    menu_col->addStretch(1);
    // The radio group keeps one row checked at a time.
    r.menu = radio_group_create(members, page);
    // Captures nothing and fetches the record again. It matches the chosen button against the
    // members to get its index, then uses that entry's label and page. If the page is gone, the
    // loop does nothing.
    r.menu->on_select = [](radio_group* g, QAbstractButton* b) {
        setting_record* rec = setting_page_record();
        for (int i = 0; rec && i < SETTING_ENTRIES; ++i)
            if (g->members[static_cast<size_t>(i)] == b) {
                rec->title->setText(QString::fromUtf8(lang_lookup(ENTRIES[static_cast<size_t>(i)].label)));
                holder_select(rec->stack, ENTRIES[static_cast<size_t>(i)].page);
            }
    };
    row->addWidget(menu_panel);

    auto* divider = new QWidget(page);
    divider->setFixedWidth(1);
    setting_fill(divider, SETTING_LINE);
    row->addWidget(divider);

    auto* right = new QWidget(page);
    setting_fill(right, SETTING_BG);
    auto* right_col = new QVBoxLayout(right);
    right_col->setContentsMargins(0, 0, 0, 0);
    right_col->setSpacing(0);
    r.title = setting_label(right, 24, 0xFFFF, "Title");
    r.title->setFixedHeight(TITLE_H);
    r.title->setContentsMargins(24, 0, 0, 0);
    right_col->addWidget(r.title);
    // Placed by the column under the title: a holder that filled its parent
    // would cover the title whenever the parent is resized.
    r.stack = new page_holder(right);
    // Listed in page->holders, which the page_own_holder hooks in the descriptor read.
    page->holders.push_back(r.stack);
    right_col->addWidget(r.stack, 1);
    row->addWidget(right, 1);

    // The holder gets its pages in the same order as the menu rows.
    for (const setting_entry& e : ENTRIES)
        holder_add(r.stack, e.page);
    // Works during creation because g_setting already points at this page.
    setting_retranslate();

    // The page is the context object, so the connection ends when the page is destroyed.
    QObject::connect(r.back, &QAbstractButton::clicked, page, back_to_layer_page);
}

// The frame always opens on its first entry. The sub-page is switched
// quietly: this enter message goes on to reach it.
void setting_enter(page_object* page)
{
    auto* r = page->data_as<setting_record>();
    if (!r)
        return;
    setting_retranslate();
    radio_group_select(r->menu, r->rows[0]);
    // The title is set here directly.
    r->title->setText(QString::fromUtf8(lang_lookup(ENTRIES[0].label)));
    holder_select_quiet(r->stack, ENTRIES[0].page);
}

// Registers the descriptor during static initialisation; the bool exists only so that the call
// runs.
const bool registered = page_register(setting_page_desc());

}  // namespace

setting_menu_row::setting_menu_row(const setting_entry& e, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedHeight(ROW_H);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 20, 0);
    row->setSpacing(16);
    auto* icon = plain(new QLabel(this));
    icon->setPixmap(QPixmap::fromImage(res_image(e.icon)));
    row->addWidget(icon);
    text = plain(setting_label(this, 20));
    row->addWidget(text, 1);
    row->addWidget(plain(setting_label(this, 20, SETTING_CAPTION, ">")));
}

void setting_menu_row::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A checked row is filled opaque; a row that is only held down gets the same colour at alpha
    // 127.
    if (isChecked() || isDown())
        p.fillRect(rect(), qcolor565(ROW_CHECKED, isChecked() ? 255 : 127));
    // The separator is inset by 16 pixels at each end.
    p.fillRect(16, height() - 1, width() - 32, 1, qcolor565(SETTING_LINE));
}

const std::array<setting_entry, SETTING_ENTRIES>& setting_entries() { return ENTRIES; }

page_desc setting_page_desc()
{
    page_desc d;
    d.id = PAGE_SETTING;
    d.name = "setting";
    d.create = setting_create;
    d.enter = setting_enter;
    // The frame ignores select messages.
    d.select = [](page_object*, int, int) {};
    // These hooks report the holder that setting_create pushed into page->holders.
    d.holder_count = page_own_holder_count;
    d.holder = page_own_holder;
    return d;
}

setting_record* setting_page_record() { return g_setting ? g_setting->data_as<setting_record>() : nullptr; }

void setting_select_entry(int i)
{
    setting_record* r = setting_page_record();
    // Does nothing when the frame is not built or i is outside 0 to 5.
    if (!r || i < 0 || i >= SETTING_ENTRIES)
        return;
    // Hands the row to the menu group rather than setting the title and holder here.
    r->menu->clicked(r->rows[static_cast<size_t>(i)]);
}

void setting_retranslate()
{
    setting_record* r = setting_page_record();
    if (!r)
        return;
    // The header text is looked up again on each call, like the row labels below.
    r->back_text->setText(QString::fromUtf8(lang_lookup("设置")));
    for (int i = 0; i < SETTING_ENTRIES; ++i)
        r->rows[static_cast<size_t>(i)]->text->setText(
            QString::fromUtf8(lang_lookup(ENTRIES[static_cast<size_t>(i)].label)));
}
