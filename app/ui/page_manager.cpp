/*
 * Keeps a table of page descriptors indexed by page id. Registrations are queued by page_register
 * and copied into the table by page_register_complete. Pages are page_object widgets whose
 * descriptor slots handle messages; holders are stacks of child pages that are created lazily and
 * show one current page. Navigation searches the tree from the root depth first, creating pages as
 * it goes, then selects along the found path, which sends leave and enter messages and fires the
 * switch and shown hooks. Global hooks, the root pointer and the current layer are file-level
 * state that page_manager_reset clears.
 */
#include "app/ui/page_manager.h"

#include <QPointer>
#include <cstdio>

#include "app/ui/toast.h"
#include "app/ui/ui_context.h"
#include "app/util/translate.h"

namespace {

// A slot counts as registered only when its stored id equals its index; see page_desc_of.
page_table g_table;

// Function-local so that registrations from static initialisers of other
// files find it constructed.
std::vector<page_desc>& pending()
{
    static std::vector<page_desc> list;
    return list;
}

std::function<void(page_holder*, page_object*)> g_switch_hook;
std::function<void()> g_layer_hook;
std::function<void()> g_shown_hook;
QPointer<page_object> g_root;
int g_layer = 0;

// Queues the main page's descriptor during static initialisation, before page_register_complete
// runs.
const bool main_registered = page_register(page_main_desc());

// Finds the path from `p` to the first page with `id` in search order;
// `path` ends with that page. Pages on the way are created hidden.
bool find_path(page_object* p, page_id id, std::vector<page_object*>& path)
{
    // Depth first: the page is pushed, then each holder's items are searched in order, and the
    // page is popped again if nothing below it matched.
    path.push_back(p);
    if (p->id() == id)
        return true;
    const page_desc* d = page_desc_of(p->id());
    if (d && d->holder_count && d->holder) {
        const int n = d->holder_count(p);
        for (int i = 0; i < n; ++i) {
            page_holder* h = d->holder(p, i);
            if (!h)
                continue;
            // By index: creating a page may add items to holders.
            for (size_t j = 0; j < h->items.size(); ++j)
                if (find_path(holder_page_at(h, static_cast<int>(j)), id, path))
                    return true;
        }
    }
    path.pop_back();
    return false;
}

// Only pages already created are compared, so this never creates a page.
page_holder* holder_containing(page_object* parent, page_object* child)
{
    const page_desc* d = page_desc_of(parent->id());
    if (!d || !d->holder_count || !d->holder)
        return nullptr;
    const int n = d->holder_count(parent);
    for (int i = 0; i < n; ++i) {
        page_holder* h = d->holder(parent, i);
        if (!h)
            continue;
        for (const page_holder::item& it : h->items)
            if (it.page == child)
                return h;
    }
    return nullptr;
}

// A message whose slot is empty, or whose kind is unknown, is dropped silently.
void call_slot(const page_desc& d, page_object* p, const page_msg& m)
{
    switch (m.kind) {
    case page_leave:
        if (d.leave) d.leave(p);
        break;
    case page_enter:
        if (d.enter) d.enter(p);
        break;
    case page_select:
        if (d.select) d.select(p, m.a, m.b);
        break;
    case page_key:
        if (d.key) d.key(p, static_cast<uint16_t>(m.a));
        break;
    case page_encoder:
        if (d.encoder) d.encoder(p, m.a, m.b);
        break;
    case page_reserved5:
        if (d.reserved5) d.reserved5(p, m.a, static_cast<uint16_t>(m.b));
        break;
    case page_param_changed:
        if (d.param_changed) d.param_changed(p, m.id, m.value, m.from_device);
        break;
    case page_channel_name:
        if (d.channel_name) d.channel_name(p, static_cast<uint8_t>(m.a), m.text);
        break;
    case page_scene_name:
        if (d.scene_name) d.scene_name(p, static_cast<uint8_t>(m.a), m.text);
        break;
    case page_reserved9:
        if (d.reserved9) d.reserved9(p, m.a);
        break;
    default:
        break;
    }
}

}  // namespace

page_object::page_object(QWidget* parent, page_id id) : QWidget(parent), id_(id) {}

page_holder::page_holder(QWidget* parent) : QWidget(parent) {}

bool page_register(const page_desc& d)
{
    pending().push_back(d);
    return true;
}

void page_register_complete()
{
    // The table is rebuilt from the queue; a later descriptor with the same id overwrites an
    // earlier one.
    g_table = page_table{};
    for (const page_desc& d : pending()) {
        // Ids above PAGE_ID_MAX are skipped with a message and are never stored.
        if (d.id > PAGE_ID_MAX) {
            std::printf("register page info bug!\n");
            continue;
        }
        g_table[d.id] = d;
        std::printf("register page: %s\n", d.name.c_str());
    }
    // Registrations made after this call wait for the next call to page_register_complete.
    pending().clear();
    pending().shrink_to_fit();
}

const page_desc* page_desc_of(page_id id)
{
    // Id 0 and unfilled slots both give null.
    if (id == 0 || id > PAGE_ID_MAX || g_table[id].id != id)
        return nullptr;
    return &g_table[id];
}

page_desc page_main_desc()
{
    page_desc d;
    d.id = PAGE_MAIN;
    d.name = "main";
    // The main page lists the holders stored in its own holders vector.
    d.holder_count = page_own_holder_count;
    d.holder = page_own_holder;
    return d;
}

int page_own_holder_count(page_object* p) { return static_cast<int>(p->holders.size()); }

page_holder* page_own_holder(page_object* p, int index)
{
    if (index < 0 || index >= static_cast<int>(p->holders.size()))
        return nullptr;
    return p->holders[static_cast<size_t>(index)];
}

// The page is shown and sized before the create slot runs. An id that is not registered yields an
// empty page.
page_object* page_create(QWidget* parent, page_id id)
{
    auto* p = new page_object(parent, id);
    ui_fill_parent(p);
    p->show();
    if (const page_desc* d = page_desc_of(id); d && d->create)
        d->create(p, id);
    return p;
}

page_holder* holder_create(QWidget* parent)
{
    auto* h = new page_holder(parent);
    ui_fill_parent(h);
    h->show();
    return h;
}

// Only the id is recorded; the page is built when it is selected or first visited. With
// auto_select on, the new id is selected at once.
int holder_add(page_holder* h, page_id id)
{
    h->items.push_back({id, nullptr});
    const int index = static_cast<int>(h->items.size()) - 1;
    if (h->auto_select)
        holder_select(h, id);
    return index;
}

// A repeated id matches its first item. An unknown id is appended, and selecting the current page
// returns early without any messages or hooks.
page_object* holder_select(page_holder* h, page_id id)
{
    size_t i = 0;
    while (i < h->items.size() && h->items[i].id != id)
        ++i;
    if (i == h->items.size())
        h->items.push_back({id, nullptr});
    if (!h->items[i].page)
        h->items[i].page = page_create(h, id);
    page_object* p = h->items[i].page;
    if (p == h->current)
        return p;
    if (h->current) {
        page_object* old = h->current;
        // The leave message, and later the enter message, are also delivered to the current pages
        // nested inside the page.
        page_send(old, page_msg::leave(), true);
        old->hide();
    }
    h->current = p;
    p->show();
    page_send(p, page_msg::enter(), true);
    if (g_switch_hook)
        g_switch_hook(h, p);
    if (g_shown_hook)
        g_shown_hook();
    return p;
}

// Switches the visible page without messages or hooks, and returns null for an id that is not
// already listed.
page_object* holder_select_quiet(page_holder* h, page_id id)
{
    size_t i = 0;
    while (i < h->items.size() && h->items[i].id != id)
        ++i;
    if (i == h->items.size())
        return nullptr;
    page_object* p = holder_page_at(h, static_cast<int>(i));
    if (!p || p == h->current)
        return p;
    if (h->current)
        h->current->hide();
    h->current = p;
    p->show();
    return p;
}

page_object* holder_page_at(page_holder* h, int index)
{
    if (index < 0 || index >= static_cast<int>(h->items.size()))
        return nullptr;
    page_holder::item& it = h->items[static_cast<size_t>(index)];
    if (!it.page) {
        page_object* p = page_create(h, it.id);
        // page_create may have added items and moved the vector.
        h->items[static_cast<size_t>(index)].page = p;
        // A new page stays hidden unless it is already current.
        if (p != h->current)
            p->hide();
        return p;
    }
    return it.page;
}

page_object* holder_current(page_holder* h) { return h ? h->current : nullptr; }

// The search may create hidden pages on its way to the match.
page_object* page_find(QWidget* start, page_id id)
{
    auto* p = qobject_cast<page_object*>(start);
    if (!p)
        return nullptr;
    std::vector<page_object*> path;
    return find_path(p, id, path) ? path.back() : nullptr;
}

void page_navigate(QWidget* root, page_id id)
{
    auto* r = qobject_cast<page_object*>(root);
    if (!r || !page_desc_of(id))
        return;
    std::vector<page_object*> path;
    if (!find_path(r, id, path))
        return;
    // For a path root, home, input, this selects home in the root's holder and then input in
    // home's holder, each with leave and enter messages.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (page_holder* h = holder_containing(path[i], path[i + 1]))
            holder_select(h, path[i + 1]->id());
}

void page_send(QWidget* page, const page_msg& m, bool deliver)
{
    auto* p = qobject_cast<page_object*>(page);
    if (!p)
        return;
    const page_desc* d = page_desc_of(p->id());
    if (!d)
        return;
    call_slot(*d, p, m);
    // With deliver set, the message goes to the page first and then recursively to the current
    // page of each of its holders.
    if (!deliver || !d->holder_count || !d->holder)
        return;
    const int n = d->holder_count(p);
    for (int i = 0; i < n; ++i) {
        page_holder* h = d->holder(p, i);
        if (h && h->current)
            page_send(h->current, m, true);
    }
}

void page_set_switch_hook(std::function<void(page_holder*, page_object*)> hook)
{
    g_switch_hook = std::move(hook);
}

void page_set_shown_hook(std::function<void()> hook) { g_shown_hook = std::move(hook); }

page_object* page_root_create(QWidget* screen)
{
    // The main page is given a single holder with auto_select on, so the first page added to it is
    // shown at once.
    page_object* root = page_create(screen, PAGE_MAIN);
    page_holder* main = holder_create(root);
    main->auto_select = true;
    root->holders.push_back(main);
    // g_root is a QPointer and reads as null once the root is deleted.
    g_root = root;
    return root;
}

page_object* page_root() { return g_root; }

page_holder* page_main_holder()
{
    return g_root && !g_root->holders.empty() ? g_root->holders.front() : nullptr;
}

int page_current_layer() { return g_layer; }

void page_set_current_layer(int n)
{
    // Out-of-range layers are ignored, and the hook does not fire for them.
    if (n < 0 || n >= PAGE_LAYER_COUNT)
        return;
    g_layer = n;
    if (g_layer_hook)
        g_layer_hook();
}

void page_set_layer_hook(std::function<void()> hook) { g_layer_hook = std::move(hook); }

void page_missing_notice() { toast(lang_lookup(PAGE_MISSING_TEXT), COLOR_YELLOW, PAGE_MISSING_NOTICE_MS); }

bool page_check_available(page_id id)
{
    if (page_desc_of(id))
        return true;
    page_missing_notice();
    return false;
}

void page_open_strip(int chan_type, int channel)
{
    // chan_type 1..4 maps to these pages in order; chan_type 2 opens PAGE_EFX.
    static constexpr page_id pages[] = {PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA};
    if (chan_type < 1 || chan_type > 4)
        return;
    const page_id target = pages[chan_type - 1];
    if (!page_check_available(target))
        return;
    page_navigate(g_root, target);
    // To the channel's page and what it shows, not to home or its neighbours.
    page_send(page_find(g_root, target), page_msg::select(chan_type, channel), true);
}

void page_open_brief(int /*strip_slot*/)
{
    if (page_check_available(PAGE_BRIEF))
        page_navigate(g_root, PAGE_BRIEF);
}

void page_select_layer(int n)
{
    if (n < 0 || n >= PAGE_LAYER_COUNT || !page_check_available(PAGE_LAYER))
        return;
    // The layer is stored before navigating, so the layer page already sees the new value when it
    // is entered. The select message goes to that page alone, without delivery to its nested
    // pages.
    g_layer = n;
    page_navigate(g_root, PAGE_LAYER);
    page_send(page_find(g_root, PAGE_LAYER), page_msg::select(0, -1), false);
    if (g_layer_hook)
        g_layer_hook();
    if (g_shown_hook)
        g_shown_hook();
}

void page_open_player(int n)
{
    if (!page_check_available(PAGE_PLAYER))
        return;
    page_navigate(g_root, PAGE_PLAYER);
    page_send(page_find(g_root, PAGE_PLAYER), page_msg::select(0, n), true);
}

void page_open_settings()
{
    if (!page_check_available(PAGE_SETTING))
        return;
    page_navigate(g_root, PAGE_SETTING);
    page_send(page_find(g_root, PAGE_SETTING), page_msg::select(0, 0), false);
}

// True only when home is current in the main holder and home's first holder is showing x.
bool page_shown_is(page_id x)
{
    page_object* home = holder_current(page_main_holder());
    if (!home || home->id() != PAGE_HOME)
        return false;
    const page_desc* d = page_desc_of(PAGE_HOME);
    if (!d || !d->holder_count || !d->holder || d->holder_count(home) < 1)
        return false;
    page_object* shown = holder_current(d->holder(home, 0));
    return shown && shown->id() == x;
}

// A copy of the whole table, which page_table_restore writes back.
page_table page_table_snapshot() { return g_table; }

void page_table_restore(const page_table& t) { g_table = t; }

void page_manager_reset()
{
    // Only the pointer is dropped; the page widgets and the descriptor table stay as they are.
    g_root = nullptr;
    g_switch_hook = nullptr;
    g_layer_hook = nullptr;
    g_shown_hook = nullptr;
    g_layer = 0;
}
