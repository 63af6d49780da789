/*
 * Tests the page manager's tree of pages and holders, using fake pages that log every message they
 * receive. The PageTree fixture snapshots the global page table and registers the main descriptor
 * plus a fake for every id from 2 to PAGE_ID_MAX. It then builds the root on a 1280x800 widget and
 * puts home into the main holder. Each test navigates, selects or sends, then compares the log or
 * the shown pages. Registration is completed before page_root_create runs, and TearDown resets the
 * manager before putting the snapshotted table back.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/util/clock.h"
#include "app/ui/page_manager.h"
#include "app/ui/toast.h"
#include "app/util/translate.h"
#include "app/ui/ui_context.h"

namespace {

// A page tree of fake pages shaped like the real one: home holds 3..10 and
// shows 4; setting holds 15..20; input holds 11; efx holds 12; output holds
// 14, 13 and 12. Every message a page receives is logged as "<msg> <id>".
struct PageTree : ::testing::Test {
    // Taken when the fixture is constructed, before SetUp registers anything, so TearDown can
    // restore the table as it was.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    QWidget screen;
    std::vector<std::string> log;
    page_object* root = nullptr;

    // Static because the create lambda captures nothing. The new holder is pushed onto p->holders,
    // so holder_of finds it at index 0.
    static void add_holder(page_object* p, std::initializer_list<page_id> ids)
    {
        page_holder* h = holder_create(p);
        p->holders.push_back(h);
        for (page_id id : ids)
            holder_add(h, id);
    }

    page_desc fake(page_id id)
    {
        page_desc d;
        d.id = id;
        d.name = "fake" + std::to_string(id);
        // Runs when the manager builds a page. Only these five ids get holders, so every other
        // fake page is a leaf.
        d.create = [](page_object* p, page_id pid) {
            switch (pid) {
            case PAGE_HOME:
                add_holder(p, {3, 4, 5, 6, 7, 8, 9, 10});
                // Makes the layer page the one shown in home, which the start-state test and the
                // navigation rows rely on.
                holder_select(p->holders[0], PAGE_LAYER);
                break;
            case PAGE_SETTING: add_holder(p, {15, 16, 17, 18, 19, 20}); break;
            case PAGE_INPUT: add_holder(p, {11}); break;
            case PAGE_EFX: add_holder(p, {12}); break;
            case PAGE_OUTPUT: add_holder(p, {14, 13, 12}); break;
            default: break;
            }
        };
        // Captures the fixture, so every descriptor's callbacks write to this test's log. p->id()
        // names the page that received the message.
        auto note = [this](const char* what, page_object* p) {
            log.push_back(std::string(what) + " " + std::to_string(p->id()));
        };
        d.leave = [note](page_object* p) { note("leave", p); };
        d.enter = [note](page_object* p) { note("enter", p); };
        d.select = [note](page_object* p, int, int) { note("select", p); };
        d.encoder = [note](page_object* p, int, int) { note("encoder", p); };
        d.param_changed = [note](page_object* p, uint16_t, uint16_t, bool) { note("param", p); };
        d.holder_count = page_own_holder_count;
        d.holder = page_own_holder;
        return d;
    }

    void SetUp() override
    {
        // The screen serves as both arguments, and the manual clock means nothing advances unless
        // a test moves it.
        ui_init(&screen, &screen, clock);
        screen.resize(1280, 800);
        screen.show();
        page_register(page_main_desc());
        // Id 1 comes from page_main_desc; every other id up to PAGE_ID_MAX gets a fake.
        for (page_id id = 2; id <= PAGE_ID_MAX; ++id)
            page_register(fake(id));
        // Completing registration prints one line per page; capturing keeps those lines out of the
        // test output, and the captured text is discarded.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        root = page_root_create(&screen);
        // Adding home creates it, and its create callback builds the holder of pages 3 to 10 with
        // the layer page shown.
        holder_add(page_main_holder(), PAGE_HOME);
        // Drops whatever building the tree logged, so each test's log holds only its own messages.
        log.clear();
    }
    void TearDown() override
    {
        page_manager_reset();
        page_table_restore(saved);
    }

    // Messages of one kind, as "<msg> <id>" entries.
    std::vector<std::string> only(const std::string& what) const
    {
        std::vector<std::string> out;
        // rfind(x, 0) == 0 is a starts-with test; the trailing space keeps "param" from matching a
        // longer message name.
        for (const std::string& s : log)
            if (s.rfind(what + " ", 0) == 0)
                out.push_back(s);
        return out;
    }
    // Expects the page to exist and to have at least one holder; holders[0] is the one add_holder
    // created.
    page_holder* holder_of(page_id id) { return page_find(root, id)->holders[0]; }
    // On a fresh tree, shown_in(PAGE_HOME) is 4, the layer page.
    page_id shown_in(page_id id) { return holder_current(holder_of(id))->id(); }
};

using strings = std::vector<std::string>;

TEST(PageRegistration, LaterDescriptorWinsAndIdsAbove20AreRefused)
{
    // Without the fixture, the test saves and restores the global table itself.
    const page_table saved = page_table_snapshot();
    page_desc a, b, bad;
    a.id = b.id = 7;
    a.name = "first";
    b.name = "second";
    // 21 is just above the largest id the table accepts.
    bad.id = 21;
    bad.name = "bad";
    page_register(a);
    page_register(bad);
    // Completion reports in registration order (first, the bug line for 21, then second), and the
    // later descriptor for id 7 replaces the earlier one.
    page_register(b);
    testing::internal::CaptureStdout();
    page_register_complete();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "register page: first\nregister page info bug!\nregister page: second\n");
    ASSERT_NE(page_desc_of(7), nullptr);
    EXPECT_EQ(page_desc_of(7)->name, "second");
    EXPECT_EQ(page_desc_of(21), nullptr);
    EXPECT_EQ(page_desc_of(1), nullptr);   // the table holds only what was pending
    page_table_restore(saved);
}

TEST_F(PageTree, StartsWithHomeShowingTheLayerPage)
{
    EXPECT_EQ(holder_current(page_main_holder())->id(), PAGE_HOME);
    EXPECT_EQ(shown_in(PAGE_HOME), PAGE_LAYER);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    EXPECT_FALSE(page_shown_is(PAGE_BRIEF));
    // Pages fill their holder, which fills its page, down from the screen.
    EXPECT_EQ(page_find(root, PAGE_LAYER)->size(), QSize(1280, 800));
    screen.resize(1000, 600);
    EXPECT_EQ(page_find(root, PAGE_LAYER)->size(), QSize(1000, 600));
}

TEST_F(PageTree, SelectingTheCurrentPageSendsNothing)
{
    int hook_calls = 0, shown_calls = 0;
    // Both hooks count calls, to show that reselecting the page already shown fires neither of
    // them.
    page_set_switch_hook([&](page_holder*, page_object*) { ++hook_calls; });
    page_set_shown_hook([&] { ++shown_calls; });
    holder_select(holder_of(PAGE_HOME), PAGE_LAYER);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hook_calls, 0);
    EXPECT_EQ(shown_calls, 0);

    // One real switch: the old page leaves before the new one enters, and each hook fires once.
    holder_select(holder_of(PAGE_HOME), PAGE_BRIEF);
    EXPECT_EQ(log, (strings{"leave 4", "enter 3"}));
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(shown_calls, 1);
}

TEST_F(PageTree, DeliveryReachesOnlyVisiblePagesParentsFirst)
{
    page_navigate(root, PAGE_OUTCOMP);   // home → output → outcomp; creates hidden pages on the way
    log.clear();
    // With true, delivery follows the visible path home (2), output (7), outcomp (14), parents
    // first; hidden pages such as setting receive nothing.
    page_send(root, page_msg::param_changed(100, 5, true), true);
    EXPECT_EQ(log, (strings{"param 2", "param 7", "param 14"}));

    log.clear();
    page_send(root, page_msg::param_changed(100, 5, true), false);   // root has no slot
    EXPECT_TRUE(log.empty());
    // With false, only the given page receives the message, not the page shown inside it.
    page_send(page_find(root, PAGE_OUTPUT), page_msg::param_changed(1, 2, false), false);
    EXPECT_EQ(log, (strings{"param 7"}));

    // Not a page: ignored.
    QWidget other;
    page_send(&other, page_msg::param_changed(1, 2, false), true);
    // A null target is ignored too, so the one entry left is "param 7".
    page_send(nullptr, page_msg::enter(), true);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PageTree, NavigatingTo16GivesEachPageOnTheWayOneLeaveAndOneEnter)
{
    struct row { page_id from; strings messages; };
    const row rows[] = {
        {PAGE_LAYER, {"leave 4", "enter 10", "enter 16"}},
        {PAGE_BRIEF, {"leave 3", "enter 10", "enter 16"}},
        // The leaving page takes the page shown inside it along.
        {PAGE_OUTCOMP, {"leave 7", "leave 14", "enter 10", "enter 16"}},
        // Coming back into setting shows the page it held, then switches.
        {PAGE_SET_SYS, {"leave 20", "enter 16"}},
        {PAGE_SET_COPY, {}},
    };
    // Each row first navigates to its start page. The last two rows start inside setting, so only
    // pages under setting change.
    for (const row& r : rows) {
        page_navigate(root, r.from);
        log.clear();
        page_navigate(root, PAGE_SET_COPY);
        EXPECT_EQ(log, r.messages) << r.from;
        EXPECT_TRUE(page_shown_is(PAGE_SETTING)) << r.from;
        EXPECT_EQ(shown_in(PAGE_SETTING), PAGE_SET_COPY) << r.from;
    }
}

TEST_F(PageTree, FindAndNavigateFollowSearchOrder)
{
    // Page 12 is declared by efx (holder of page 6) before output (page 7).
    page_object* chinfo = page_find(root, PAGE_CHINFO);
    ASSERT_NE(chinfo, nullptr);
    // The first match in search order is the one under efx. It is created hidden along with its
    // holder.
    EXPECT_EQ(chinfo->parentWidget(), holder_of(PAGE_EFX));
    EXPECT_TRUE(chinfo->isHidden());
    page_navigate(root, PAGE_CHINFO);
    EXPECT_EQ(shown_in(PAGE_HOME), PAGE_EFX);
    EXPECT_TRUE(chinfo->isVisible());
    // The instance inside output is another object.
    holder_select(holder_of(PAGE_OUTPUT), PAGE_CHINFO);
    EXPECT_NE(holder_current(holder_of(PAGE_OUTPUT)), chinfo);
}

TEST_F(PageTree, NavigationToAnUnregisteredPageDoesNothing)
{
    // Blanking a descriptor in a copy and restoring the copy makes the page count as not built.
    page_table t = page_table_snapshot();
    t[PAGE_NETWORK] = page_desc{};   // not built yet
    page_table_restore(t);
    page_navigate(root, PAGE_NETWORK);
    // Ids 0 and 99 lie outside the table and are refused in the same way.
    page_navigate(root, 0);
    page_navigate(root, 99);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(shown_in(PAGE_HOME), PAGE_LAYER);
}

TEST_F(PageTree, ConvenienceOperations)
{
    page_navigate(root, PAGE_OUTCOMP);
    page_navigate(root, PAGE_LAYER);
    log.clear();
    page_open_strip(3, 4);   // output, which shows its compressor page
    EXPECT_EQ(shown_in(PAGE_HOME), PAGE_OUTPUT);
    // The output page and the page shown inside it; not home around it.
    EXPECT_EQ(only("select"), (strings{"select 7", "select 14"}));

    log.clear();
    page_open_strip(5, 0);   // mute groups have no strip page
    EXPECT_TRUE(log.empty());

    int refreshed = 0, shown = 0;
    page_set_layer_hook([&] { ++refreshed; });
    page_set_shown_hook([&] { ++shown; });
    log.clear();
    page_select_layer(1);
    EXPECT_EQ(page_current_layer(), 1);
    EXPECT_EQ(only("select"), (strings{"select 4"}));   // the layer page only
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(shown, 2);   // the switch to the layer page, then the layer itself
    page_select_layer(1);   // already shown: the view may still change
    EXPECT_EQ(shown, 3);
    // PAGE_LAYER_COUNT is not accepted as a layer, so the current layer stays 1.
    page_select_layer(PAGE_LAYER_COUNT);
    EXPECT_EQ(page_current_layer(), 1);
    EXPECT_EQ(refreshed, 2);

    log.clear();
    page_open_player(3);
    EXPECT_TRUE(page_shown_is(PAGE_PLAYER));
    EXPECT_EQ(only("select"), (strings{"select 9"}));

    log.clear();
    page_open_settings();
    EXPECT_TRUE(page_shown_is(PAGE_SETTING));
    EXPECT_EQ(only("select"), (strings{"select 10"}));

    // A built brief page opens without raising the missing-page toast.
    page_open_brief(0);
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
    EXPECT_FALSE(toast_visible());
}

TEST_F(PageTree, OpeningAPageThatIsNotBuiltSendsNothingAndSaysSo)
{
    // Selecting layer 1 first gives a known state that every failed open below must leave
    // untouched.
    page_select_layer(1);
    page_table t = page_table_snapshot();
    // Every page the open helpers can reach is blanked, so each call below lands on a page that is
    // not built.
    for (page_id id : {PAGE_BRIEF, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
        t[id] = page_desc{};
    page_table_restore(t);
    const std::function<void()> ways[] = {
        [] { page_open_strip(1, 1); },   // input 2: never layer 2
        [] { page_open_strip(2, 0); },  [] { page_open_strip(3, 0); }, [] { page_open_strip(4, 0); },
        [] { page_open_brief(0); },     [] { page_open_player(0); },   [] { page_open_settings(); },
    };
    for (const auto& open : ways) {
        // Hiding the toast first means the toast checked below comes from this call alone.
        toast_hide();
        log.clear();
        open();
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(shown_in(PAGE_HOME), PAGE_LAYER);
        EXPECT_EQ(page_current_layer(), 1);
        EXPECT_TRUE(toast_visible());
        // The message is the translated text for PAGE_MISSING_TEXT in the current language.
        EXPECT_EQ(toast_text().toStdString(), lang_lookup(PAGE_MISSING_TEXT));
    }
    toast_hide();
}

}  // namespace
