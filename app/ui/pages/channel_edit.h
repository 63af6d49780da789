// The editing model shared by the channel pages (input, output, effects and
// their dynamics sub-pages): one control at a time is selected in a radio
// group; the selected parameter is then stepped by the page's encoder
// message (index 2), which "+", "-", their long-press repeats and the drag
// handle send, and typed through the edit icon shown beside the control.
#pragma once
#include <QAbstractButton>
#include <QObject>
#include <QRect>
#include <functional>
#include <vector>

#include "app/protocol/param_store.h"

// Opens the rename and icon dialog for a channel (the channel pages' rename
// button); empty until the dialog exists, and then the button does nothing.
std::function<void(int chan_type, int channel)>& page_rename_dialog_hook();

class radio_group;
class step_pad;
class page_object;

constexpr int EDIT_ENCODER = 2;   // the panel encoder that steps the selection

// What selecting a control means.
struct edit_target {
    int id = -1;                // parameter id; −1: nothing to edit
    int alt = 0;                // step mode (filter slope, send flags)
    bool typed = false;         // the edit icon is shown
    QWidget* anchor = nullptr;  // the control the icon sits in
    QRect area;                 // the value's area in screen coordinates
};

class channel_edit : public QObject {
public:
    // The pad's steps go to the page as encoder messages (index 2).
    channel_edit(page_object* page, param_store& store, step_pad* pad);

    radio_group* group = nullptr;
    int selected_id = -1;
    int drag_step = 5;
    int alt = 0;
    // The page tells what a member stands for (tabs depend on their mode).
    std::function<edit_target(QAbstractButton*)> target_of;

    // The members also take the wheel (and the arrow keys while focused):
    // see step_member.
    void set_members(const std::vector<QAbstractButton*>& members);
    // As if the member were clicked: checked, and the selection callback run.
    void click(QAbstractButton* member);
    // A step aimed at a member: it is selected (clicked unless checked
    // already), then stepped by the page's encoder message, as "+"/"-" do.
    void step_member(QAbstractButton* member, int step);
    // Nothing selected, no icon.
    void deselect();
    QAbstractButton* checked() const;
    // Encoder message: only index 2 steps the selected parameter.
    void encoder(int index, int step);

private:
    void chosen(QAbstractButton* member);
    void open_entry(const edit_target& t);

    param_store& store_;
    step_pad* pad_;
    page_object* page_;
};
