#include <gtest/gtest.h>

#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/dca_members.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/core/app_core.h"
#include "app/curves/chan_colour.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/pages/dca_page.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/level_meter.h"
#include "page_stand_in.h"

namespace {

// The real home, brief, layer and DCA pages under the root on a 1280 x 800
// screen, logging stand-ins for the other pages (which also note the return
// target they were opened with), over a core with a manual clock whose store
// announces its changes to the page tree.
struct BriefPage : ::testing::Test {
    // Taken at construction, before SetUp registers any page, and restored in TearDown, so one
    // test's registrations do not leak into the next.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    int layer_hook_calls = 0;
    brief_record* r = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, nullptr);
        links_connect(app.store);
        // Every store change, whether a local param_set or otherwise, reaches the pages as a
        // message. from_device tells them where it came from.
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        page_register(brief_page_desc());
        page_register(dca_page_desc());
        for (page_id id : {PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_PLAYER, PAGE_SETTING}) {
            page_desc d = logging_stand_in(id, log);
            d.select = [this](page_object* p, int a, int b) {
                const return_target t = page_return_target();
                log.push_back("select " + std::to_string(p->id()) + " " + std::to_string(a) + "," + std::to_string(b)
                              + " from " + std::to_string(t.source));
            };
            page_register(d);
        }
        // Output printed while registration completes is captured and thrown away.
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        // Counts calls of the layer hook. After SetUp's first showing, the count is expected to be
        // exactly 1.
        page_set_layer_hook([this] { ++layer_hook_calls; });
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        // Waiting for exposure gives the widgets real geometry before the tests measure them or
        // click on them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        page_open_brief(0);
        settle();
        r = brief_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(page_shown_is(PAGE_BRIEF));
        // Six timer steps let the first showing finish. The log is then cleared so each test
        // starts from an empty log.
        run_for(60);   // the refreshes and the link layout of the first showing
        log.clear();
    }
    void TearDown() override
    {
        // The root is deleted before the manager is reset.
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
    }

    void settle() { QCoreApplication::processEvents(); }
    // Advances the core's clock in 10 ms steps, running its timers.
    void run_for(uint32_t ms)
    {
        // Steps are whole 10 ms ticks, so a time that is not a multiple of 10 rounds up.
        // run_for(15), for example, runs two steps and advances the clock by 20 ms.
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    brief_strip* strip(int type, int ch) const { return r->strip_of(type, ch); }
    uint16_t get(param_id id) const { return param_get(app.store, id); }
    // Acts like a value arriving from the mixer: the store takes the report, and the page tree
    // gets a message marked as coming from the device.
    void report(param_id id, uint16_t value)
    {
        param_take_report(app.store, id, value);
        page_send(page_root(), page_msg::param_changed(id, value, true), true);
    }
    // Meter polling needs both of these: the link alive and a full read finished.
    void link_up()
    {
        app.shell.link_alive = true;
        app.store.read_finished = true;
    }
    static int meter(const brief_strip* s, int m) { return meter_get_value(s->meters[static_cast<size_t>(m)]); }
    // A null point, including QPoint(0, 0), means the default of (4, 4).
    void click(QWidget* w, QPoint at = {}) { QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? QPoint(4, 4) : at); }
    static QPoint knob_of(const fader* f)
    {
        const fader_geometry& g = f->geometry_px();
        // The knob's centre: halfway across the slot, at the height the fader law gives for the
        // current value.
        return {(g.slot_x1 + g.slot_x2) / 2, fader_y_of(g, fader_pos_of(fader_law(), FADER_LAW_COUNT, fader_get_value(f)))};
    }
};

TEST_F(BriefPage, EveryChannelInThreeRowsWithTwentySixMeters)
{
    struct want {
        int type, ch;
        color565 name_bg;
        int meters;
    };
    // Three rows. The first holds inputs 0 to 8. The second holds inputs 9 to 11, the stereo
    // strips 12 and 24, both DCAs and both FX. The third holds outputs 0 to 5 and 8. Meters add up
    // to 9 + 9 + 8 = 26.
    const std::vector<std::vector<want>> rows = {
        {{1, 0, 0x8410, 1}, {1, 1, 0x8410, 1}, {1, 2, 0x8410, 1}, {1, 3, 0x8410, 1}, {1, 4, 0x8410, 1},
         {1, 5, 0x8410, 1}, {1, 6, 0x8410, 1}, {1, 7, 0x8410, 1}, {1, 8, 0x8410, 1}},
        {{1, 9, 0x8410, 1}, {1, 10, 0x8410, 1}, {1, 11, 0x8410, 1}, {1, 12, PALETTE_GREEN, 2}, {1, 24, PALETTE_GREEN, 2},
         {4, 0, 0xF42C, 0}, {4, 1, 0xF42C, 0}, {2, 0, 0xF567, 1}, {2, 1, 0xF567, 1}},
        {{3, 0, 0x7458, 1}, {3, 1, 0x7458, 1}, {3, 2, 0x7458, 1}, {3, 3, 0x7458, 1}, {3, 4, 0x7458, 1},
         {3, 5, 0x7458, 1}, {3, 8, 0xE002, 2}},
    };
    size_t i = 0;
    int meters = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        // -1 marks the first strip of a row, whose position is not compared.
        int y = -1, last_right = -1;
        for (const want& w : rows[row]) {
            ASSERT_LT(i, r->strips.size());
            const brief_strip* s = r->strips[i++];
            const std::string at = std::to_string(w.type) + "/" + std::to_string(w.ch);
            EXPECT_EQ(s->chan_type, w.type) << at;
            EXPECT_EQ(s->channel, w.ch) << at;
            EXPECT_EQ(strip(w.type, w.ch), s) << at;
            EXPECT_EQ(s->meter_count(), w.meters) << at;
            EXPECT_EQ(s->name_bar->palette().color(QPalette::Window), qcolor565(w.name_bg)) << at;
            EXPECT_EQ(s->name_bar->text().toStdString(), chan_display_name(w.type, w.ch)) << at;
            meters += s->meter_count();
            // One row: same top, side by side two pixels apart.
            const QRect g = s->geometry();
            if (y >= 0) {
                EXPECT_EQ(g.top(), y) << at;
                // QRect::right() is left + width - 1, so last_right + 3 leaves a gap of exactly 2
                // pixels.
                EXPECT_EQ(g.left(), last_right + 3) << at;
            }
            y = g.top();
            last_right = g.right();
            EXPECT_GT(g.width(), 100) << at;
        }
    }
    EXPECT_EQ(i, r->strips.size());
    EXPECT_EQ(meters, 26);
    // Input 13 and output 9 have no strip of their own. Their pairs are shown by the strips of
    // input 12 and output 8.
    EXPECT_EQ(strip(CHAN_OUTPUT, 9), nullptr);
    EXPECT_EQ(strip(CHAN_INPUT, 13), nullptr);
    // Rows share the height.
    EXPECT_LE(std::abs(strip(CHAN_INPUT, 0)->height() - strip(CHAN_OUTPUT, 0)->height()), 1);
    EXPECT_EQ(strip(CHAN_DCA, 0)->fader_w->knob_size(), QSize(28, 16));   // the small knob images
}

TEST_F(BriefPage, EnterShowsTheStoredFadersAndOnlyTheFirstEnterPicksLayerOne)
{
    EXPECT_EQ(layer_hook_calls, 1) << "the first showing made layer 1 current";
    EXPECT_EQ(page_current_layer(), 0);
    // Values stored while the page was hidden.
    page_select_layer(1);
    // With the hook removed, these values reach the store but not the page, so the strips can only
    // show them if the page reads the store when it is entered. The hook is restored before
    // entering.
    app.store.hooks.notify = nullptr;
    param_set(app.store, param_id_of(CHAN_INPUT, 4, CODE_FADER), 1100);
    // The top two bits carry flags. The label must show the level from the low bits alone: 1250 is
    // shown as 5.0 dB, where 1100 is -10.0 and 1200 is 0.0.
    param_set(app.store, param_id_of(CHAN_DCA, 1, CODE_FADER), 0x4000 | 1250);
    param_set(app.store, param_id_of(CHAN_OUTPUT, 8, CODE_FADER), 0);
    app.store.hooks.notify = [](param_id id, uint16_t value, bool fd) {
        page_send(page_root(), page_msg::param_changed(id, value, fd), true);
    };
    const int calls = layer_hook_calls;
    page_open_brief(0);
    EXPECT_EQ(page_current_layer(), 1) << "later showings keep the layer";
    EXPECT_EQ(layer_hook_calls, calls);
    EXPECT_EQ(strip(CHAN_INPUT, 4)->value_label->text(), "-10.0\ndB");
    EXPECT_EQ(fader_get_value(strip(CHAN_INPUT, 4)->fader_w), -10.0f);
    EXPECT_EQ(strip(CHAN_DCA, 1)->value_label->text(), "5.0\ndB") << "flag bits are no level";
    EXPECT_EQ(fader_get_value(strip(CHAN_OUTPUT, 8)->fader_w), -120.0f);

    // Reports of faders reach their strips; other codes and channels without a strip do not.
    report(param_id_of(CHAN_FX, 1, 106), 1200);
    EXPECT_EQ(strip(CHAN_FX, 1)->value_label->text(), "0.0\ndB");
    // Output 8 with a different code, output 9 and input 13 have no strip that shows them, so no
    // fader moves.
    report(param_id_of(CHAN_OUTPUT, 8, 60), 1200);
    report(param_id_of(CHAN_OUTPUT, 9, 58), 1200);
    report(param_id_of(CHAN_INPUT, 13, 8), 1200);
    EXPECT_EQ(fader_get_value(strip(CHAN_OUTPUT, 8)->fader_w), -120.0f);
    EXPECT_EQ(fader_get_value(strip(CHAN_INPUT, 12)->fader_w), -120.0f) << "the pair's second fader is not shown";
}

TEST_F(BriefPage, FaderDragWritesTheLevelKeepingTheFlagBits)
{
    const param_id id = param_id_of(CHAN_DCA, 0, CODE_FADER);
    // A flag bit is set before the drag, so the test can check that the write keeps it.
    param_set(app.store, id, 0x8000 | 1200);
    fader* f = strip(CHAN_DCA, 0)->fader_w;
    const QPoint knob = knob_of(f);
    QTest::mousePress(f, Qt::LeftButton, {}, knob);
    // Moving 30 pixels down from the knob lowers the level below 0 dB.
    QTest::mouseMove(f, knob + QPoint(0, 30));
    QTest::mouseRelease(f, Qt::LeftButton, {}, knob + QPoint(0, 30));
    const uint16_t written = get(id);
    // The top two bits come back unchanged. The low 14 bits hold the new level encoded from the
    // fader's value, and the write waits in write_set to be sent.
    EXPECT_EQ(written & 0xC000, 0x8000);
    EXPECT_EQ(written & 0x3FFF, value_encode(15, fader_get_value(f)));
    EXPECT_LT(fader_get_value(f), 0.0f);
    EXPECT_TRUE(app.store.write_set.is_pending(id));
    EXPECT_TRUE(log.empty()) << "a drag opens no page";
}

TEST_F(BriefPage, ClickOpensTheChannelsPageThatReturnsHere)
{
    struct row {
        int type, ch;
        std::string want;
    };
    for (const row& w : {row{CHAN_INPUT, 3, "select 5 1,3 from 8"}, row{CHAN_FX, 1, "select 6 2,1 from 8"},
                         row{CHAN_OUTPUT, 8, "select 7 3,8 from 8"}}) {
        page_open_brief(0);
        log.clear();
        brief_strip* s = strip(w.type, w.ch);
        click(s->name_bar, s->name_bar->rect().center());
        EXPECT_EQ(log, std::vector<std::string>{w.want});
        // Once the page has opened, the return target falls back to RETURN_LAYER with index -1.
        EXPECT_EQ(page_return_target().source, RETURN_LAYER) << "cleared after opening";
        EXPECT_EQ(page_return_target().index, -1);
    }
    // Away from the knob, the fader passes the tap to the strip.
    page_open_brief(0);
    log.clear();
    // A tap at (2, 2) is away from the knob, so the fader passes it on to the strip.
    click(strip(CHAN_INPUT, 0)->fader_w, QPoint(2, 2));
    EXPECT_EQ(log, std::vector<std::string>{"select 5 1,0 from 8"});
    // A long press is no tap.
    page_open_brief(0);
    log.clear();
    brief_strip* s = strip(CHAN_INPUT, 1);
    QTest::mousePress(s->name_bar, Qt::LeftButton, {}, QPoint(4, 4));
    // Holding for 600 ms on the manual clock makes the press a long press, so no page opens and
    // the brief page stays.
    clock.advance(600);
    QTest::mouseRelease(s->name_bar, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
}

TEST_F(BriefPage, MetersArePolledAndFallOnlyAfterTheFirstFullRead)
{
    const param_id in3 = static_cast<param_id>(meter_id_of(CHAN_INPUT, 3, nullptr));
    // A high byte of 0x0E is 12 segments, which shows as 120, or 10 per segment.
    param_take_report(app.store, in3, 0x0E00);   // input 3 (high byte): 12 segments
    // The link is alive but no full read has finished, so no meter requests are made and nothing
    // is shown.
    app.shell.link_alive = true;
    run_for(100);
    for (int id = ID_METER_FIRST; id <= ID_METER_LAST; ++id)
        EXPECT_FALSE(app.store.read_set.is_pending(static_cast<size_t>(id))) << "no request before the full read";
    EXPECT_EQ(meter(strip(CHAN_INPUT, 3), 0), 0);

    // After this, exactly the meter ids of the non-DCA strips are requested: no more and no fewer.
    link_up();
    run_for(50);
    std::set<int> want;
    for (const brief_strip* s : r->strips)
        if (s->chan_type != CHAN_DCA)
            want.insert(meter_id_of(s->chan_type, s->channel, nullptr));
    std::set<int> asked;
    for (int id = ID_METER_FIRST; id <= ID_METER_LAST; ++id)
        if (app.store.read_set.is_pending(static_cast<size_t>(id)))
            asked.insert(id);
    EXPECT_EQ(asked, want);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 3), 0), 120);

    // From 12 segments to none: 5 per 20 ms tick, at 0 after 24 ticks.
    param_take_report(app.store, in3, 0x8080);
    run_for(20);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 3), 0), 115);
    run_for(22 * 20);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 3), 0), 5);
    run_for(20);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 3), 0), 0);

    // Stereo strips: the second meter from the high byte (input 14, DIGI right, main right).
    param_take_report(app.store, static_cast<param_id>(meter_id_of(CHAN_INPUT, 12, nullptr)), 0x0E80);
    param_take_report(app.store, static_cast<param_id>(meter_id_of(CHAN_INPUT, 24, nullptr)), 0x800E);
    param_take_report(app.store, static_cast<param_id>(meter_id_of(CHAN_OUTPUT, 8, nullptr)), 0x0E0E);
    // Rises show at once, while older readings need 24 ticks to fall. After the wait, only this
    // word's sides remain. 0x0E80 lights meter 1 from the high byte, and 0x800E lights meter 0
    // from the low byte.
    run_for(24 * 20);   // the sides at 0 dB before have fallen
    EXPECT_EQ(meter(strip(CHAN_INPUT, 12), 0), 0);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 12), 1), 120);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 24), 0), 120);
    EXPECT_EQ(meter(strip(CHAN_INPUT, 24), 1), 0);
    EXPECT_EQ(meter(strip(CHAN_OUTPUT, 8), 1), 120);
    // DCA strips have no meter and their markers do not follow meter words.
    EXPECT_EQ(strip(CHAN_DCA, 0)->meter_count(), 0);
    for (const brief_strip* s : {strip(CHAN_DCA, 0), strip(CHAN_DCA, 1)})
        for (const QLabel* l : s->dca_labels)
            EXPECT_FALSE(l->isVisibleTo(r->page));

    // Leaving the page stops both timers.
    page_select_layer(0);
    EXPECT_EQ(r->meter_request_timer, TIMER_NONE);
    EXPECT_EQ(r->meter_display_timer, TIMER_NONE);
}

TEST_F(BriefPage, LinkMarksSitBetweenTheStripsOfLinkedPairs)
{
    auto shown_marks = [this] {
        std::vector<QPoint> centres;
        for (QLabel* m : r->link_marks)
            if (m->isVisibleTo(r->page))
                centres.push_back(m->geometry().center());
        return centres;
    };
    // Mask bit n links channels 2n and 2n+1, so bit 1 links channels 2 and 3.
    param_set(app.store, ID_INPUT_LINK_MASK, 0x0002);   // inputs 3 and 4 (channels 2 and 3)
    // The layout runs 50 ms after the change: after 40 ms no mark shows, and after one more step
    // the mark shows.
    run_for(40);
    EXPECT_TRUE(shown_marks().empty()) << "laid out 50 ms later";
    run_for(10);
    const QRect s2 = strip(CHAN_INPUT, 2)->geometry(), s3 = strip(CHAN_INPUT, 3)->geometry();
    ASSERT_EQ(shown_marks().size(), 1u);
    // The mark is centred in the gap between the two strips and on the first strip's vertical
    // centre, within a pixel.
    EXPECT_LE(std::abs(shown_marks()[0].x() - (s2.right() + s3.left()) / 2), 1);
    EXPECT_LE(std::abs(shown_marks()[0].y() - s2.center().y()), 1);

    param_set(app.store, ID_INPUT_LINK_MASK, 0x0003);   // and channels 0 and 1 on the same row
    run_for(50);
    EXPECT_EQ(shown_marks().size(), 2u);
    param_set(app.store, ID_INPUT_LINK_MASK, 0);
    run_for(50);
    EXPECT_TRUE(shown_marks().empty());
}

TEST_F(BriefPage, BurstsOfIconAndMembershipChangesCostOneRefreshEach)
{
    const int icons = r->icon_refreshes, dcas = r->dca_refreshes;
    for (int slot = 0; slot < 10; ++slot)
        param_set(app.store, static_cast<param_id>(ID_CHAN_ICON + slot), static_cast<uint16_t>(slot + 1));
    param_set(app.store, static_cast<param_id>(ID_CHAN_COLOUR + 28), 1);
    param_set(app.store, static_cast<param_id>(ID_CHAN_ICON + 28), 12);
    // Bits 0 and 3 of the first membership word are channels 0 and 3. Bit 12 of the second word is
    // slot 28, output 0.
    param_set(app.store, param_id_of(CHAN_DCA, 0, 156), 0x0009);   // DCA 1: inputs 1 and 4
    param_set(app.store, param_id_of(CHAN_DCA, 1, 156), 0x0008);   // DCA 2: input 4
    param_set(app.store, param_id_of(CHAN_DCA, 1, 157), 0x1000);   // DCA 2: aux 1 (slot 28)
    EXPECT_EQ(r->icon_refreshes, icons);
    run_for(10);
    EXPECT_EQ(r->icon_refreshes, icons + 1);
    EXPECT_EQ(r->dca_refreshes, dcas + 1);

    // Slot 5 was written 6 (slot + 1), so input 5 shows icon 6.
    EXPECT_EQ(strip(CHAN_INPUT, 5)->icon->source().toStdString(), res_icon_path(6));
    EXPECT_EQ(strip(CHAN_OUTPUT, 0)->icon->source().toStdString(), res_icon_path(12));
    EXPECT_EQ(strip(CHAN_OUTPUT, 0)->icon->recolor(), chan_colour(1));
    EXPECT_EQ(strip(CHAN_OUTPUT, 0)->icon->recolor_opa(), 204);
    auto markers = [this](int type, int ch) {
        const brief_strip* s = strip(type, ch);
        return std::string(s->dca_labels[0]->isVisibleTo(r->page) ? "1" : "-")
             + (s->dca_labels[1]->isVisibleTo(r->page) ? "2" : "-");
    };
    // Two characters per strip: "1" or "2" when that DCA's marker is visible, "-" when it is not.
    EXPECT_EQ(markers(CHAN_INPUT, 0), "1-");
    EXPECT_EQ(markers(CHAN_INPUT, 3), "12");
    EXPECT_EQ(markers(CHAN_INPUT, 1), "--");
    EXPECT_EQ(markers(CHAN_OUTPUT, 0), "-2");
    // Shown means on the strip, whole, whatever size the new icon has.
    settle();
    const brief_strip* in3 = strip(CHAN_INPUT, 3);
    for (const QWidget* w : {static_cast<const QWidget*>(in3->dca_labels[0]), static_cast<const QWidget*>(in3->dca_labels[1]),
                             static_cast<const QWidget*>(in3->icon)}) {
        const QRect on_strip(w->mapTo(in3, QPoint()), w->size());
        EXPECT_FALSE(on_strip.isEmpty());
        EXPECT_TRUE(in3->rect().contains(on_strip)) << on_strip.x() << "," << on_strip.y() << " " << on_strip.width();
    }
}

// ---- the DCA page ----

struct DcaPage : BriefPage {
    dca_record* d = nullptr;

    // Opened from the brief page's DCA strip, as the operator does.
    void open_dca(int n)
    {
        // Opening from the brief strip's name bar makes the brief page the return target, as back
        // expects. One timer step passes before the record is read.
        page_open_brief(0);
        brief_strip* s = strip(CHAN_DCA, n);
        click(s->name_bar, s->name_bar->rect().center());
        run_for(10);
        d = dca_page_record();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(page_shown_is(PAGE_DCA));
        settle();
    }
    dca_key* key(int type, int ch) const { return d->key_of(type, ch); }
    uint16_t word(int dca, int w) const { return get(param_id_of(CHAN_DCA, dca, CODE_DCA_MEMBERS + w)); }
    // One character per key, in key order: 'x' for locked, '.' for free.
    std::string locks() const
    {
        std::string out;
        for (const dca_key* k : d->keys)
            out += k->locked() ? 'x' : '.';
        return out;
    }
};

TEST_F(DcaPage, KeysForEveryChannelOfTheLayersButTheMainOutput)
{
    open_dca(1);
    EXPECT_EQ(d->dca, 1);
    EXPECT_EQ(d->title->text().toStdString(), chan_default_name(CHAN_DCA, 1));
    // One key per entry of dca_member_keys, in the same order, each labelled with its channel's
    // default name.
    ASSERT_EQ(d->keys.size(), dca_member_keys().size());
    for (size_t i = 0; i < d->keys.size(); ++i) {
        EXPECT_EQ(d->keys[i]->chan, dca_member_keys()[i]);
        EXPECT_EQ(d->keys[i]->text().toStdString(), chan_default_name(d->keys[i]->chan.chan_type, d->keys[i]->chan.channel));
    }
    EXPECT_EQ(key(CHAN_OUTPUT, 8), nullptr);
    EXPECT_EQ(key(CHAN_OUTPUT, 9), nullptr);
    // Six to a row, all the same size, also in a type's last, short row.
    const QSize size = key(CHAN_INPUT, 0)->size();
    for (const dca_key* k : {key(CHAN_FX, 1), key(CHAN_INPUT, 24), key(CHAN_OUTPUT, 5)}) {
        EXPECT_LE(std::abs(k->width() - size.width()), 1);   // equal shares, give or take the rounding
        EXPECT_EQ(k->height(), size.height());
    }
    auto top = [this](int type, int ch) { return key(type, ch)->mapTo(d->page, QPoint()).y(); };
    EXPECT_EQ(top(CHAN_INPUT, 6), top(CHAN_INPUT, 11));
    // A key is 56 pixels high with 4 pixels between rows, and the second row starts at channel 6.
    EXPECT_EQ(top(CHAN_INPUT, 6), top(CHAN_INPUT, 5) + 56 + 4);
    EXPECT_EQ(size.height(), 56);
}

TEST_F(DcaPage, FirstMemberLocksTheOtherTypesUntilAllAreRemoved)
{
    open_dca(1);
    // 22 keys: 14 inputs, then 6 outputs, then 2 FX.
    EXPECT_EQ(locks(), std::string(22, '.'));
    // Display input 3 to DCA 2.
    click(key(CHAN_INPUT, 2));
    EXPECT_TRUE(key(CHAN_INPUT, 2)->isChecked());
    // Input channel 2 is bit 2 of DCA 2's first word, so the word becomes 0x0004, and the write is
    // pending.
    EXPECT_EQ(word(1, 0), 0x0004);
    EXPECT_TRUE(app.store.write_set.is_pending(param_id_of(CHAN_DCA, 1, CODE_DCA_MEMBERS)));
    // An input member locks the 8 keys of the other types.
    EXPECT_EQ(locks(), std::string(14, '.') + std::string(8, 'x'));
    // A locked key takes no click.
    click(key(CHAN_OUTPUT, 0));
    EXPECT_EQ(word(1, 1), 0);
    EXPECT_FALSE(key(CHAN_OUTPUT, 0)->isChecked());

    click(key(CHAN_INPUT, 2));
    EXPECT_EQ(word(1, 0), 0);
    EXPECT_EQ(locks(), std::string(22, '.'));
    // Removing the last member frees every key. An FX member then locks all 20 input and output
    // keys, and its bit lands in the second word.
    click(key(CHAN_FX, 0));
    EXPECT_EQ(locks(), std::string(20, 'x') + "..");
    EXPECT_EQ(word(1, 1), 0x0400);
}

TEST_F(DcaPage, PairsAndLinksBringTheirPartnerAlong)
{
    open_dca(0);
    // The stereo key sets both channels' bits, 12 and 13, so the word is 0x3000.
    click(key(CHAN_INPUT, 12));   // stereo input 13/14
    EXPECT_EQ(word(0, 0), 0x3000);
    // Bit 3 of the link mask links channels 6 and 7. Clicking 6 sets 0x00C0 as well, which gives
    // 0x30C0. Clicking 7 later removes both.
    param_set(app.store, ID_INPUT_LINK_MASK, 1u << 3);   // inputs 7 and 8
    click(key(CHAN_INPUT, 6));
    EXPECT_EQ(word(0, 0), 0x30C0);
    run_for(10);
    EXPECT_TRUE(key(CHAN_INPUT, 7)->isChecked()) << "the partner's key follows its bit";
    click(key(CHAN_INPUT, 7));
    EXPECT_EQ(word(0, 0), 0x3000);
}

TEST_F(DcaPage, MixerChangesReachTheKeysInOneRefresh)
{
    open_dca(0);
    // Four reports, including one for another DCA and one with a code that is not membership,
    // still produce exactly one refresh, and only on the next timer step.
    const int before = d->refreshes;
    report(param_id_of(CHAN_DCA, 0, 156), 0x0003);
    report(param_id_of(CHAN_DCA, 0, 157), 0x0000);
    report(param_id_of(CHAN_DCA, 3, 156), 0xFFFF);   // another DCA: not shown, still one refresh
    report(param_id_of(CHAN_DCA, 0, 153), 1200);
    EXPECT_EQ(d->refreshes, before);
    run_for(10);
    EXPECT_EQ(d->refreshes, before + 1);
    EXPECT_TRUE(key(CHAN_INPUT, 0)->isChecked());
    EXPECT_TRUE(key(CHAN_INPUT, 1)->isChecked());
    EXPECT_FALSE(key(CHAN_INPUT, 2)->isChecked());
    // Inputs are members, so the output keys are locked. Clearing the word unlocks them.
    EXPECT_TRUE(key(CHAN_OUTPUT, 0)->locked());
    report(param_id_of(CHAN_DCA, 0, 156), 0);
    run_for(10);
    EXPECT_FALSE(key(CHAN_INPUT, 0)->isChecked());
    EXPECT_FALSE(key(CHAN_OUTPUT, 0)->locked());
}

TEST_F(DcaPage, ClearRemovesEveryMemberOfThisDcaOnly)
{
    open_dca(1);
    // Bits 0, 2, 12 and 13 of the first word, and bit 8 of the second. DCA 1 also gets a member,
    // so the test can check that it is left alone.
    param_set(app.store, param_id_of(CHAN_DCA, 1, 156), 0x3005);   // inputs 1, 3 and 13/14
    param_set(app.store, param_id_of(CHAN_DCA, 1, 157), 0x0100);   // DIGI left only
    param_set(app.store, param_id_of(CHAN_DCA, 0, 156), 0x0001);
    run_for(10);
    // Clear zeroes both of DCA 2's words, unchecks every key and unlocks them all, while DCA 1's
    // word stays 0x0001.
    click(d->clear, d->clear->rect().center());
    EXPECT_EQ(word(1, 0), 0);
    EXPECT_EQ(word(1, 1), 0);
    EXPECT_EQ(word(0, 0), 0x0001);
    for (const dca_key* k : d->keys)
        EXPECT_FALSE(k->isChecked());
    EXPECT_EQ(locks(), std::string(22, '.'));
}

TEST_F(DcaPage, BackReturnsToWhereThePageWasOpenedFrom)
{
    open_dca(0);
    EXPECT_TRUE(d->back->isVisible());
    click(d->back, d->back->rect().center());
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));

    // From the layer page's DCA strip: back to the layer page, same layer.
    page_select_layer(1);
    layer_record* lr = layer_page_record();
    ASSERT_NE(lr, nullptr);
    channel_strip* s = lr->strip_of_slot[static_cast<size_t>(chan_slot_of(CHAN_DCA, 1))];
    ASSERT_NE(s, nullptr);
    click(s->btn_enter, s->btn_enter->rect().center());
    ASSERT_TRUE(page_shown_is(PAGE_DCA));
    EXPECT_EQ(d->dca, 1);
    click(d->back, d->back->rect().center());
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    EXPECT_EQ(lr->current, 1);
}

}  // namespace
