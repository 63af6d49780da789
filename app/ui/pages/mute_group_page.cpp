/*
 * Builds and runs the mute groups page: three group keys in a radio group, each above its mute
 * key, and a grid of channel keys whose checked state shows membership of the selected group.
 * Clicks write straight to the param store. Parameter changes announced back to the page queue a
 * single deferred refresh, which reselects the group, reads each group's on value and redraws
 * membership. Link masks redraw only labels and visibility at once, and channel names do the same
 * after a MUTE_NAMES_DELAY_MS debounce on the core timers. Handlers look the record up again
 * through g_mute, so they do nothing once the page is gone.
 */
#include "app/ui/pages/mute_group_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/app_core.h"
#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/ui/font_cache.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/page_record.h"
#include "app/ui/pages/setting_look.h"
#include "app/ui/radio_group.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"

namespace {

// Key sizes in pixels, with COLUMNS channel keys to a grid row before it wraps.
constexpr int KEY_W = 96;
constexpr int KEY_H = 44;
constexpr int COLUMNS = 8;
constexpr int CAPTION_W = 110;

// The page object; being a QPointer it turns null when the page is destroyed, which is what makes
// mute_group_page_record return null.
QPointer<page_object> g_mute;

// Section captions: the first two sections are both inputs.
constexpr const char* SECTION_CAPTIONS[] = {"输入", nullptr, "效果", "辅助输出", "主输出"};

// Null while no core exists, and every caller checks for that before touching the store.
param_store* store()
{
    app_core* core = ui_core();
    return core ? &core->store : nullptr;
}

// Without a store the labels still update, but each key keeps whatever visibility it had before.
void refresh_labels(mute_group_record& r)
{
    param_store* s = store();
    for (mute_channel_key& k : r.channels) {
        k.key->set_text(chan_display_name(k.chan.chan_type, k.chan.channel).c_str());
        if (s)
            k.key->setVisible(!mute_key_hidden(*s, k.chan.chan_type, k.chan.channel));
    }
}

// With no store or no selected group, every channel key ends up unchecked.
void show_membership(mute_group_record& r)
{
    param_store* s = store();
    for (mute_channel_key& k : r.channels) {
        const bool member = s && r.selected >= 0
            && mute_group_has_member(*s, r.selected, chan_slot_of(k.chan.chan_type, k.chan.channel));
        k.key->setChecked(member);
    }
}

// Clearing refresh_queued first lets a change made during this refresh queue a fresh one. A
// selection above the last group falls back to none, and radio_group_select is then passed null.
// Each mute key is checked when its group's on value is non-zero.
void refresh_from_params(mute_group_record& r)
{
    r.refresh_queued = false;
    ++r.refreshes;
    param_store* s = store();
    if (r.selected > MUTE_PAGE_GROUPS - 1)
        r.selected = -1;
    radio_group_select(r.groups, r.selected >= 0 ? r.group_keys[static_cast<size_t>(r.selected)] : nullptr);
    for (int g = 0; s && g < MUTE_PAGE_GROUPS; ++g)
        r.mute_keys[static_cast<size_t>(g)]->setChecked(
            param_get(*s, param_id_of(CHAN_MUTE_GROUP, g, CODE_MUTE_GROUP_ON)) != 0);
    show_membership(r);
}

// At most one refresh waits; it runs from the event queue, once per pass.
void queue_refresh(mute_group_record& r)
{
    if (r.refresh_queued)
        return;
    r.refresh_queued = true;
    // The page is the context object, so the call is dropped if the page goes away first, and the
    // lambda fetches the record again rather than capturing r.
    QTimer::singleShot(0, r.page, [] {
        if (mute_group_record* rec = mute_group_page_record())
            refresh_from_params(*rec);
    });
}

// A click with no group selected is undone at once, so a key never looks like a member of nothing.
void channel_toggled(mute_group_record& r, mute_channel_key& k)
{
    param_store* s = store();
    if (!s || r.selected < 0) {
        k.key->setChecked(false);   // no group chosen: nothing to join
        return;
    }
    mute_key_set_member(*s, r.selected, k.chan.chan_type, k.chan.channel, k.key->isChecked());
}

// Sets every key's check directly, not waiting for the announced changes, and does nothing while
// no group is selected.
void set_all(mute_group_record& r, bool on)
{
    param_store* s = store();
    if (!s || r.selected < 0)
        return;
    for (mute_channel_key& k : r.channels) {
        mute_key_set_member(*s, r.selected, k.chan.chan_type, k.chan.channel, on);
        k.key->setChecked(on);
    }
}

// Writes group g's on value as 0 or 1, then lets the home page relight the panel when that hook is
// set.
void mute_toggled(int g, bool on)
{
    if (param_store* s = store())
        param_set(*s, param_id_of(CHAN_MUTE_GROUP, g, CODE_MUTE_GROUP_ON), on ? 1 : 0);
    if (home_page_hooks().refresh_panel_lights)
        home_page_hooks().refresh_panel_lights();
}

// Each caption is stored with its untranslated text, so enter can translate it again each time the
// page is shown.
QLabel* caption(mute_group_record& r, QWidget* parent, const char* text)
{
    QLabel* l = setting_label(parent, 18, SETTING_CAPTION);
    l->setFixedWidth(CAPTION_W);
    r.captions.emplace_back(l, text);
    return l;
}

// Gives every key the same size and font, and callers that need another size override it
// afterwards.
text_btn* key(QWidget* parent, bool checkable)
{
    text_btn* b = setting_key(parent, checkable);
    b->setFixedSize(KEY_W, KEY_H);
    b->setFont(*font_get(16));
    return b;
}

void mute_group_create(page_object* page, page_id)
{
    // Attaches the record to the page and points g_mute at the page, so lookups from handlers work
    // from here on.
    mute_group_record& r = page_record_attach<mute_group_record>(page, g_mute);

    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 8, 24, 16);
    col->setSpacing(12);

    // Group keys above their mute keys.
    auto* group_grid = new QGridLayout;
    group_grid->setHorizontalSpacing(24);
    group_grid->setVerticalSpacing(8);
    group_grid->addWidget(caption(r, page, "静音编组"), 0, 0);
    // The members are pushed in group order, so a member's index equals its group number, which
    // on_select relies on.
    std::vector<QAbstractButton*> members;
    for (int g = 0; g < MUTE_PAGE_GROUPS; ++g) {
        text_btn* gk = key(page, true);
        gk->setFixedSize(120, 52);
        gk->set_text(std::to_string(g + 1).c_str());
        gk->setFont(*font_get(22));
        text_btn* mk = key(page, true);
        mk->setFixedSize(120, KEY_H);
        mk->set_scheme(1);
        r.group_keys[static_cast<size_t>(g)] = gk;
        r.mute_keys[static_cast<size_t>(g)] = mk;
        members.push_back(gk);
        group_grid->addWidget(gk, 0, g + 1);
        group_grid->addWidget(mk, 1, g + 1);
        QObject::connect(mk, &QAbstractButton::clicked, page, [g](bool on) { mute_toggled(g, on); });
    }
    // The stretch column after the last group keeps the keys packed to the left.
    group_grid->setColumnStretch(MUTE_PAGE_GROUPS + 1, 1);
    col->addLayout(group_grid);
    r.groups = radio_group_create(members, page);
    // Selection is local to the page: it maps the pressed button back to its index and redraws
    // membership, writing nothing to the store.
    r.groups->on_select = [](radio_group* grp, QAbstractButton* b) {
        mute_group_record* rec = mute_group_page_record();
        if (!rec)
            return;
        for (int g = 0; g < MUTE_PAGE_GROUPS; ++g)
            if (grp->members[static_cast<size_t>(g)] == b)
                rec->selected = g;
        show_membership(*rec);
    };

    auto* frame = new QWidget(page);
    setting_fill(frame, SETTING_PANEL);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setSpacing(6);
    // Starting at column COLUMNS forces a new row even if the first section had no caption.
    // Example: ten keys under one caption fill grid columns 1 to 8 of one row, then 1 and 2 of the
    // next.
    int row = -1, column = COLUMNS;
    for (int sec = 0; sec < MUTE_KEY_SECTIONS; ++sec) {
        // A caption starts a new row at column 0. A null caption lets the next section's keys
        // continue in the current row.
        if (SECTION_CAPTIONS[sec]) {
            ++row;
            column = 0;
            grid->addWidget(caption(r, frame, SECTION_CAPTIONS[sec]), row, 0);
        }
        for (const chan_key& c : mute_key_section(sec)) {
            if (column == COLUMNS) {
                ++row;
                column = 0;
            }
            text_btn* b = key(frame, true);
            // Grid column 0 holds captions, so key columns are offset by one.
            grid->addWidget(b, row, 1 + column++);
            r.channels.push_back({c, b});
        }
    }
    grid->setColumnStretch(COLUMNS + 1, 1);
    col->addWidget(frame);
    // The keys' records stay put from here on: the handlers may keep their index.
    for (size_t i = 0; i < r.channels.size(); ++i)
        QObject::connect(r.channels[i].key, &QAbstractButton::clicked, page, [i] {
            if (mute_group_record* rec = mute_group_page_record())
                channel_toggled(*rec, rec->channels[i]);
        });

    auto* actions = new QHBoxLayout;
    actions->setSpacing(16);
    r.select_all = key(page, false);
    r.select_all->setFixedWidth(160);
    r.clear_all = key(page, false);
    r.clear_all->setFixedWidth(160);
    actions->addWidget(r.select_all);
    actions->addWidget(r.clear_all);
    actions->addStretch(1);
    col->addLayout(actions);
    col->addStretch(1);
    QObject::connect(r.select_all, &QAbstractButton::clicked, page, [] {
        if (mute_group_record* rec = mute_group_page_record())
            set_all(*rec, true);
    });
    QObject::connect(r.clear_all, &QAbstractButton::clicked, page, [] {
        if (mute_group_record* rec = mute_group_page_record())
            set_all(*rec, false);
    });
}

// Every entry translates the captions and key texts again and redraws the labels at once, while
// the state refresh waits on the event queue.
void mute_group_enter(page_object* page)
{
    auto* r = page->data_as<mute_group_record>();
    if (!r)
        return;
    for (auto& [label, text] : r->captions)
        label->setText(QString::fromUtf8(lang_lookup(text)));
    for (text_btn* m : r->mute_keys)
        m->set_text(lang_lookup("静音"));
    r->select_all->set_text(lang_lookup("全选"));
    r->clear_all->set_text(lang_lookup("取消全选"));
    refresh_labels(*r);
    queue_refresh(*r);
}

// Any mute-group parameter, whether on value or membership, queues the same full refresh, and
// other ids are ignored.
void mute_group_param_changed(page_object* page, uint16_t id, uint16_t, bool)
{
    auto* r = page->data_as<mute_group_record>();
    if (!r)
        return;
    if (param_type_of(id) == CHAN_MUTE_GROUP)
        queue_refresh(*r);
    else if (id == ID_INPUT_LINK_MASK || id == ID_OUTPUT_LINK_MASK)
        refresh_labels(*r);   // a new pair hides or shows its second key
}

// Each new name restarts the timer, so a burst of renames costs a single label refresh
// MUTE_NAMES_DELAY_MS after the last one.
void mute_group_channel_name(page_object* page, uint8_t, const char*)
{
    auto* r = page->data_as<mute_group_record>();
    app_core* core = ui_core();
    if (!r || !core)
        return;
    timer_stop(core->timers, r->names_timer);
    r->names_timer = timer_start(core->timers, MUTE_NAMES_DELAY_MS, [] {
        if (mute_group_record* rec = mute_group_page_record()) {
            // The id is cleared before the refresh, so the destructor does not stop a timer that
            // has already fired.
            rec->names_timer = TIMER_NONE;
            refresh_labels(*rec);
        }
    });
}

// Registers the page during static initialisation, through a namespace-scope constant.
const bool registered = page_register(mute_group_page_desc());

}  // namespace

// Stops a pending names refresh along with the record.
mute_group_record::~mute_group_record()
{
    if (app_core* core = ui_core())
        timer_stop(core->timers, names_timer);
}

page_desc mute_group_page_desc()
{
    page_desc d;
    d.id = PAGE_SET_MUTE_GROUP;
    d.name = "set_mute_group";
    d.create = mute_group_create;
    d.enter = mute_group_enter;
    d.param_changed = mute_group_param_changed;
    d.channel_name = mute_group_channel_name;
    return d;
}

mute_group_record* mute_group_page_record() { return g_mute ? g_mute->data_as<mute_group_record>() : nullptr; }
