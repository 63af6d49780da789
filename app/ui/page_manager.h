// The page tree. Each page kind is one `page_desc`, registered before
// start-up and known by its `page_id`. Page objects are created lazily inside
// page holders, which show one of their pages at a time; hidden pages keep
// their widgets and state. Page messages (parameter changes, names, keys,
// encoder steps) travel down the tree of visible pages.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/protocol/layers.h"

using page_id = uint16_t;
constexpr page_id PAGE_ID_MAX = 20;

enum : page_id {
    PAGE_MAIN = 1,
    PAGE_HOME = 2,
    PAGE_BRIEF = 3,
    PAGE_LAYER = 4,
    PAGE_INPUT = 5,
    PAGE_EFX = 6,
    PAGE_OUTPUT = 7,
    PAGE_DCA = 8,
    PAGE_PLAYER = 9,
    PAGE_SETTING = 10,
    PAGE_IN_CHARTS = 11,
    PAGE_CHINFO = 12,
    PAGE_OUTLINK = 13,
    PAGE_OUTCOMP = 14,
    PAGE_SET_SCENE = 15,
    PAGE_SET_COPY = 16,
    PAGE_SET_MUTE_GROUP = 17,
    PAGE_NETWORK = 18,
    PAGE_SET_LANG = 19,
    PAGE_SET_SYS = 20,
};

// Message m calls slot m + 1 of the descriptor.
enum page_msg_kind : int {
    page_leave = 0,
    page_enter = 1,
    page_select = 2,
    page_key = 3,
    page_encoder = 4,
    page_reserved5 = 5,
    page_param_changed = 6,
    page_channel_name = 7,
    page_scene_name = 8,
    page_reserved9 = 9,
};

class page_holder;

// Per-page state that a page keeps beside its widgets.
struct page_data {
    virtual ~page_data() = default;
};

// A page: a transparent container filling its holder.
class page_object : public QWidget {
    Q_OBJECT
public:
    page_object(QWidget* parent, page_id id);
    page_id id() const { return id_; }

    // The page's holders, for pages that use page_own_holder_count/_at as
    // slots 11 and 12.
    std::vector<page_holder*> holders;
    std::unique_ptr<page_data> data;

    template <class T>
    T* data_as() const { return dynamic_cast<T*>(data.get()); }

private:
    page_id id_;
};

// A container that shows one of its pages at a time, filling its parent.
class page_holder : public QWidget {
    Q_OBJECT
public:
    explicit page_holder(QWidget* parent);

    struct item {
        page_id id;
        page_object* page;   // created on first use
    };
    std::vector<item> items;
    page_object* current = nullptr;
    bool auto_select = false;   // adding an item also selects it
};

struct page_desc {
    page_id id = 0;
    std::string name;   // for the registration print
    std::function<void(page_object*, page_id)> create;                              // slot 0
    std::function<void(page_object*)> leave;                                        // 1, message 0
    std::function<void(page_object*)> enter;                                        // 2, message 1
    std::function<void(page_object*, int a, int b)> select;                         // 3, message 2
    std::function<void(page_object*, uint16_t key)> key;                            // 4, message 3
    std::function<void(page_object*, int encoder, int step)> encoder;               // 5, message 4
    std::function<void(page_object*, int, uint16_t)> reserved5;                     // 6, never sent
    std::function<void(page_object*, uint16_t id, uint16_t value, bool from_device)>
        param_changed;                                                              // 7, message 6
    std::function<void(page_object*, uint8_t slot, const char* text)> channel_name; // 8, message 7
    std::function<void(page_object*, uint8_t scene, const char* text)> scene_name;  // 9, message 8
    std::function<void(page_object*, int)> reserved9;                               // 10, never sent
    std::function<int(page_object*)> holder_count;                                  // 11
    std::function<page_holder*(page_object*, int index)> holder;                    // 12
};

// One page message with its arguments.
struct page_msg {
    int kind = page_leave;
    int a = 0;                // select a; key code; encoder index; slot or scene number
    int b = 0;                // select b; encoder step
    uint16_t id = 0;          // param_changed
    uint16_t value = 0;
    bool from_device = false;
    const char* text = "";    // channel and scene names

    static page_msg leave() { return {page_leave}; }
    static page_msg enter() { return {page_enter}; }
    static page_msg select(int a, int b) { return {page_select, a, b}; }
    static page_msg key(uint16_t code) { return {page_key, code}; }
    static page_msg encoder(int index, int step) { return {page_encoder, index, step}; }
    static page_msg param_changed(uint16_t id, uint16_t value, bool from_device)
    {
        return {page_param_changed, 0, 0, id, value, from_device};
    }
    static page_msg channel_name(uint8_t slot, const char* text)
    {
        return {page_channel_name, slot, 0, 0, 0, false, text};
    }
    static page_msg scene_name(uint8_t scene, const char* text)
    {
        return {page_scene_name, scene, 0, 0, 0, false, text};
    }
};

// Registration. page_register may run in static initialisers; returns true
// so that `static const bool r = page_register(...)` registers a page.
bool page_register(const page_desc& d);
// Moves the pending descriptors into the table (a later one with the same id
// replaces an earlier one) and prints each; run once at start-up.
void page_register_complete();
// The registered descriptor, or none (also for ids above 20).
const page_desc* page_desc_of(page_id id);

// The descriptor of the root page ("main"): its only slots report the root's
// main holder.
page_desc page_main_desc();

// Slots 11 and 12 for pages that keep their holders in page_object::holders.
int page_own_holder_count(page_object* p);
page_holder* page_own_holder(page_object* p, int index);

page_object* page_create(QWidget* parent, page_id id);
page_holder* holder_create(QWidget* parent);
int holder_add(page_holder* h, page_id id);
page_object* holder_select(page_holder* h, page_id id);
// Shows an item's page without any message, for a page that chooses its
// sub-page from its own enter slot: the enter message being delivered then
// reaches the new page once, and the old one already had its leave. None
// when the holder has no item with that id.
page_object* holder_select_quiet(page_holder* h, page_id id);
page_object* holder_page_at(page_holder* h, int index);
page_object* holder_current(page_holder* h);

// Depth-first search from `start`; pages on the way are created (hidden).
page_object* page_find(QWidget* start, page_id id);
// Shows the page and every page on the way to it. Does nothing for an id
// that has no registered page.
void page_navigate(QWidget* root, page_id id);
// Calls the page's slot; with deliver, also the visible pages below it,
// parents before children, holders in index order.
void page_send(QWidget* page, const page_msg& m, bool deliver);

// Called with (holder, new page) whenever a holder switches pages.
void page_set_switch_hook(std::function<void(page_holder*, page_object*)> hook);
// Called after anything that may change what is on screen: a holder
// switching pages, or a layer selected (which may only change the view).
void page_set_shown_hook(std::function<void()> hook);

// The root page (id 1) on the active screen with its auto-selecting main
// holder; remembered for the operations below.
page_object* page_root_create(QWidget* screen);
page_object* page_root();
page_holder* page_main_holder();

// Fader layers: the count of the layer tables and the current one.
constexpr int PAGE_LAYER_COUNT = LAYER_COUNT;
int page_current_layer();
// Makes layer n current without showing the layer page, then runs the
// layer hook (for the brief page's first showing).
void page_set_current_layer(int n);
// Called after a layer is selected: refresh the panel's lights and table.
void page_set_layer_hook(std::function<void()> hook);

// The short notice that what the operator asked for is not part of this
// build yet.
void page_missing_notice();
// True when page id is part of this build; otherwise shows that notice and
// returns false. For the operator's ways to a page.
bool page_check_available(page_id id);
constexpr const char* PAGE_MISSING_TEXT = "该页面暂未提供";
constexpr uint32_t PAGE_MISSING_NOTICE_MS = 1500;

// Convenience operations over the root page. Each opens a page the operator
// asked for: a page that is not part of the build gives the short notice
// above, and nothing else changes (no message is sent anywhere).
// Open strip sends select (channel type, channel) to the channel's page and
// the pages shown inside it, never to the pages around it.
void page_open_strip(int chan_type, int channel);
void page_open_brief(int strip_slot);
void page_select_layer(int n);
void page_open_player(int n);
void page_open_settings();
// True when home is the root holder's page and page x is shown inside home.
bool page_shown_is(page_id x);

// For tests: the registration table, and forgetting the root, hooks and layer.
using page_table = std::array<page_desc, PAGE_ID_MAX + 1>;
page_table page_table_snapshot();
void page_table_restore(const page_table& t);
void page_manager_reset();
