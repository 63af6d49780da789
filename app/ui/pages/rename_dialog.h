// The rename and icon dialog: a channel's user name, its icon from the
// resource volume's channel icons and its colour, as a modal overlay on the
// active screen. One dialog at a time; "确认" writes, back and any page
// switch close it without writing.
#pragma once
#include <QAbstractButton>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "app/curves/chan_colour.h"
#include "app/ui/dim_layer.h"

class text_btn;
class value_box;
class QLabel;

constexpr size_t RENAME_EDIT_BYTES = 64;   // the edit buffer

// One icon of the grid: the image, its label and the underline bar.
class icon_cell : public QAbstractButton {
    Q_OBJECT
public:
    icon_cell(int index, QWidget* parent);
    int index;
    QLabel* image = nullptr;
    QLabel* label = nullptr;
    QWidget* bar = nullptr;
    void set_highlight(bool on);
    bool highlighted() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool highlight_ = false;
};

struct rename_state {
    int chan_type = 0;
    int channel = 0;
    QPointer<dim_layer> overlay;   // null while closed
    text_btn* back = nullptr;
    value_box* name = nullptr;
    text_btn* ok = nullptr;
    std::vector<icon_cell*> cells;   // cells[i] shows icon i
    std::array<QAbstractButton*, CHAN_COLOUR_COUNT> colours{};
    int icon = -1;                   // highlighted cell; −1: none
    int colour = -1;                 // checked colour; −1: none
    int colour_at_open = -1;         // written only when the choice differs
    std::string edited_name;
    bool edited = false;
};

void rename_dialog_open(int chan_type, int channel);
void rename_dialog_close();
// The module state (the overlay is null while the dialog is closed).
rename_state& rename_dialog_state();
