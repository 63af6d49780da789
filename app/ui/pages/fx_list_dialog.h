// The effects page's list dialogs (programs and types): a modal 4 × 4 grid
// of sixteen entries that form a radio group, with "取消" and "确认".
#pragma once
#include <QAbstractButton>
#include <array>
#include <functional>
#include <string>

#include "app/ui/dim_layer.h"

class radio_group;
class text_btn;

constexpr int FX_LIST_ENTRIES = 16;

// One entry: a rounded tile, blue while checked.
class fx_list_entry : public QAbstractButton {
    Q_OBJECT
public:
    explicit fx_list_entry(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class fx_list_dialog : public dim_layer {
    Q_OBJECT
public:
    // Created hidden over the active screen.
    explicit fx_list_dialog(QWidget* screen);

    std::array<fx_list_entry*, FX_LIST_ENTRIES> entries{};
    radio_group* group = nullptr;
    text_btn* cancel = nullptr;
    text_btn* ok = nullptr;
    // "确认" with the checked entry (0–15, or −1 for none); the dialog hides.
    std::function<void(int entry)> on_ok;

    void set_entry_text(int entry, const std::string& text);
    void set_buttons_text(const char* cancel_text, const char* ok_text);
    // Checks entry 0–15 without calling anything; other values clear the check.
    void check(int entry);
    int checked_entry() const;
    void open();
};
