/*
 * Turns a radio group of buttons into a parameter editor. Choosing a member asks target_of which
 * parameter it edits, then stores that id, its step mode and its drag step. When the value can be
 * typed, it also shows the entry icon. Steps from the pad and from the wheel over a member are
 * sent to the page as EDIT_ENCODER messages, and encoder applies such a step to the selected
 * parameter in the store.
 */
#include "app/ui/pages/channel_edit.h"

#include <algorithm>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"
#include "app/catalogue/value_text.h"
#include "app/ui/page_manager.h"
#include "app/ui/radio_group.h"
#include "app/ui/step_target.h"
#include "app/ui/text_entry.h"
#include "app/ui/widgets/step_pad.h"

std::function<void(int, int)>& page_rename_dialog_hook()
{
    // One hook for the whole process, empty until something assigns it.
    static std::function<void(int, int)> hook;
    return hook;
}

channel_edit::channel_edit(page_object* page, param_store& store, step_pad* pad)
    : QObject(page), store_(store), pad_(pad), page_(page)
{
    group = radio_group_create({}, this);
    group->on_select = [this](radio_group*, QAbstractButton* b) { chosen(b); };
    if (pad_)
        pad_->on_step = [page](int s) { page_send(page, page_msg::encoder(EDIT_ENCODER, s), false); };
}

void channel_edit::set_members(const std::vector<QAbstractButton*>& members)
{
    radio_group_add(group, members);
    for (QAbstractButton* m : members)
        if (m)
            step_target_set(m, [this, m](int s, QPoint) {
                const std::vector<QAbstractButton*>& now = group->members;
                if (std::find(now.begin(), now.end(), m) == now.end())
                    return false;   // no member any more
                step_member(m, s);
                return true;
            });
}

void channel_edit::click(QAbstractButton* member) { group->clicked(member); }

void channel_edit::step_member(QAbstractButton* member, int step)
{
    // Selecting first makes the step apply to this member's parameter rather than the previous
    // selection's.
    if (checked() != member)
        click(member);
    page_send(page_, page_msg::encoder(EDIT_ENCODER, step), false);
}

QAbstractButton* channel_edit::checked() const { return radio_group_checked(group); }

void channel_edit::deselect()
{
    radio_group_select(group, nullptr);
    selected_id = -1;
    alt = 0;
    edit_icon_hide();
}

void channel_edit::chosen(QAbstractButton* member)
{
    const edit_target t = target_of ? target_of(member) : edit_target{};
    selected_id = t.id;
    alt = t.alt;
    // Without a target, the drag step falls back to 5.
    drag_step = t.id >= 0 ? drag_step_of(static_cast<uint32_t>(t.id)) : 5;
    if (pad_)
        pad_->set_drag_step(drag_step);
    // Untyped or absent targets hide the icon, so no icon stays from an earlier selection.
    if (!t.typed || t.id < 0) {
        edit_icon_hide();
        return;
    }
    edit_icon_show([this, t](QWidget*, uint16_t, uint16_t, void*) { open_entry(t); }, t.area, false, t.anchor,
                   static_cast<uint16_t>(t.id), 0, nullptr);
}

void channel_edit::open_entry(const edit_target& t)
{
    const param_id id = static_cast<param_id>(t.id);
    // id and mode are copied into the entry, so a later selection change does not redirect the
    // typed value; the store must outlive the entry.
    const int mode = t.alt;
    param_store& st = store_;
    edit_text(
        [&st, id, mode](QWidget*, uint16_t, uint16_t, void*, const std::string& text) {
            param_set(st, id, text_to_value(text.c_str(), param_values(st.values), id, mode));
        },
        t.area, t.anchor, id, 0, nullptr, param_text_bare(param_values(store_.values), id));
}

void channel_edit::encoder(int index, int step)
{
    // selected_id <= 0 skips id 0 as well as the −1 of no selection.
    if (index != EDIT_ENCODER || !checked() || selected_id <= 0)
        return;
    param_step(store_, static_cast<uint32_t>(selected_id), step, alt);
}
