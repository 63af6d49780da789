// The settings frame (page 10): a menu of six entries on the left and, on
// the right, the chosen entry's title above a stack of six sub-pages (pages
// 15 to 20). It always opens on the first entry; its header leads back to
// the layer page. Entries whose page is not built show an empty sub-page.
#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <array>

#include "app/ui/page_manager.h"

class radio_group;

constexpr int SETTING_ENTRIES = 6;

struct setting_entry {
    page_id page;
    const char* icon;
    const char* label;   // translated whenever the page is shown
};
const std::array<setting_entry, SETTING_ENTRIES>& setting_entries();

// One menu row: icon, label and an arrow; its background shows the choice.
class setting_menu_row : public QAbstractButton {
    Q_OBJECT
public:
    setting_menu_row(const setting_entry& e, QWidget* parent);
    QLabel* text = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
};

struct setting_record : page_data {
    page_object* page = nullptr;
    QAbstractButton* back = nullptr;        // the header: arrow and "设置"
    QLabel* back_text = nullptr;
    std::array<setting_menu_row*, SETTING_ENTRIES> rows{};
    radio_group* menu = nullptr;
    QLabel* title = nullptr;
    page_holder* stack = nullptr;
};

page_desc setting_page_desc();
setting_record* setting_page_record();

// Shows entry i (0-5): its title and its sub-page.
void setting_select_entry(int i);
// Translates the menu and header texts again (the language page calls it).
void setting_retranslate();
