/*
 * Keeps checkable buttons in fixed slots with at most one checked. set_member wires each button's
 * click to radio_group::clicked and its deletion to emptying its slot. radio_group_select and
 * radio_group_add change the checked member or the slots from outside. members and handlers stay
 * the same length, handlers[i] holding slot i's click connection, and count counts the non-empty
 * slots.
 */
#include "app/ui/radio_group.h"

namespace {

void set_member(radio_group* g, size_t slot, QAbstractButton* b)
{
    b->setCheckable(true);
    g->members[slot] = b;
    // Only the click connection is stored, so the destructor and an emptying radio_group_add can
    // cut it; both connections use g as context and end with the group.
    g->handlers[slot] = QObject::connect(b, &QAbstractButton::clicked, g, [g, b] { g->clicked(b); });
    // A deleted member leaves an empty slot behind.
    QObject::connect(b, &QObject::destroyed, g, [g, slot] {
        // The bounds and null checks cover slots already cleared before the button is deleted.
        if (slot < g->members.size() && g->members[slot]) {
            if (g->checked == g->members[slot])
                g->checked = nullptr;
            g->members[slot] = nullptr;
            --g->count;
        }
    });
    ++g->count;
}

}  // namespace

radio_group::~radio_group()
{
    for (QMetaObject::Connection& c : handlers)
        QObject::disconnect(c);
}

// Clicking the member that is already checked unchecks and rechecks it, and on_select is still
// called.
void radio_group::clicked(QAbstractButton* b)
{
    // The button toggled itself on the click; the group decides the state.
    if (checked)
        checked->setChecked(false);
    b->setChecked(true);
    checked = b;
    if (on_select)
        on_select(this, b);
}

radio_group* radio_group_create(const std::vector<QAbstractButton*>& members, QObject* parent)
{
    auto* g = new radio_group(parent);
    // Slots start empty so nullptr entries keep their positions: {a, nullptr, b} gives count 2
    // with b in slot 2.
    g->members.assign(members.size(), nullptr);
    g->handlers.resize(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i])
            set_member(g, i, members[i]);
    return g;
}

void radio_group_select(radio_group* g, QAbstractButton* member)
{
    // The old member is unchecked only when it differs, and nullptr clears the selection;
    // on_select is never called here.
    if (g->checked && g->checked != member)
        g->checked->setChecked(false);
    if (member)
        member->setChecked(true);
    g->checked = member;
}

void radio_group_add(radio_group* g, const std::vector<QAbstractButton*>& members)
{
    if (members.empty()) {
        for (QMetaObject::Connection& c : g->handlers)
            QObject::disconnect(c);
        for (QAbstractButton* b : g->members)
            if (b)
                QObject::disconnect(b, &QObject::destroyed, g, nullptr);
        g->members.clear();
        g->handlers.clear();
        g->count = 0;
        g->checked = nullptr;
        return;
    }
    // slot only moves forward: with slots {a, nullptr, c} and new members {x, y}, x fills slot 1
    // and y is appended as slot 3.
    size_t slot = 0;
    for (QAbstractButton* b : members) {
        if (!b)
            continue;
        while (slot < g->members.size() && g->members[slot])
            ++slot;
        if (slot == g->members.size()) {
            // Each appended slot gets an empty connection entry so handlers stays as long as
            // members.
            g->members.push_back(nullptr);
            g->handlers.emplace_back();
        }
        set_member(g, slot, b);
    }
}

QAbstractButton* radio_group_checked(const radio_group* g) { return g->checked; }
