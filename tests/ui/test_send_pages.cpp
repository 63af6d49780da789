// The send overview with its info cells, the aux volume link page and the
// rename and icon dialog, on the real home, layer, input, output and effects
// pages over a core with a manual clock whose store announces its changes.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/curves/fader_law.h"
#include "app/protocol/defaults.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/outcomp_page.h"
#include "app/ui/pages/outlink_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/rename_dialog.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/pages/send_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/info_cell.h"
#include "app/ui/widgets/level_meter.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"
#include "page_stand_in.h"
#include "platform/desktop/native_edit.h"

namespace {

// ---- the info cell alone ----

TEST(InfoCell, MeterFallsBackByFivePerUpdate)
{
    // A full reading, 0x7F, gives 12 segments and a meter value of 120, ten per segment; a silent
    // reading, 0x80, gives 0. Each later silent update lowers the shown value by 5: 115, 110 and
    // so on. It reaches 0 at the 24th update, index 23, because 120 / 5 = 24.
    QWidget parent;
    info_cell* c = info_cell_create(&parent);
    const uint8_t full = 0x7F, silent = 0x80;   // signed readings: 12 and 0 segments
    ASSERT_EQ(meter_segments(full), 12);
    ASSERT_EQ(meter_segments(silent), 0);
    info_cell_set_meter(c, 0, full);
    EXPECT_EQ(meter_get_value(c->meter), 120);
    std::vector<int> shown;
    for (int i = 0; i < 25; ++i) {
        info_cell_set_meter(c, 0, silent);
        shown.push_back(meter_get_value(c->meter));
    }
    EXPECT_EQ(shown.front(), 115);
    EXPECT_EQ(shown[1], 110);
    EXPECT_EQ(shown[23], 0);
    EXPECT_EQ(shown.back(), 0);
    // A rise is shown at once; the second meter is its own.
    info_cell_set_meter(c, 1, full);
    EXPECT_EQ(meter_get_value(c->meter2), 120);
    EXPECT_EQ(meter_get_value(c->meter), 0);
}

TEST(InfoCell, LevelsAndTheSecondPair)
{
    // The second pair is created only by info_cell_show_second_level. Until then, level index 1 is
    // ignored and the first pair keeps its start values, -119.9dB and bar 50.
    QWidget parent;
    info_cell* c = info_cell_create(&parent);
    // The second pair does not exist yet: nothing changes, nothing is made.
    info_cell_set_level(c, 1, 0.0);
    EXPECT_EQ(c->level_bar2, nullptr);
    EXPECT_EQ(c->level_label->text(), "-119.9dB");
    EXPECT_EQ(c->level_bar->value(), 50);

    // -120 dB puts the bar at 0 and +10 dB at 100. Because the fader law is not linear, 0 dB sits
    // above the midpoint.
    info_cell_set_level(c, 0, -120.0);
    EXPECT_EQ(c->level_bar->value(), 0);
    EXPECT_EQ(c->level_label->text().toStdString(), value_text(15, value_encode(15, -120.0)));
    info_cell_set_level(c, 0, 10.0);
    EXPECT_EQ(c->level_bar->value(), 100);
    info_cell_set_level(c, 0, 0.0);
    EXPECT_EQ(c->level_label->text().toStdString(), value_text(15, LEVEL_ZERO_DB));
    EXPECT_GT(c->level_bar->value(), 50) << "0 dB sits high on the fader's travel";

    info_cell_show_second_level(c, true);
    ASSERT_NE(c->level_bar2, nullptr);
    info_cell_set_level(c, 1, -120.0);
    EXPECT_EQ(c->level_bar2->value(), 0);
    // The bar value is the fader position of the level times 100 over FADER_POS_MAX. Setting the
    // second level to -120 leaves the first bar at its 0 dB position.
    EXPECT_EQ(c->level_bar->value(), fader_pos_of(fader_law(), FADER_LAW_COUNT, 0.0f) * 100 / FADER_POS_MAX);
    info_cell_show_second_level(c, false);
    // Hiding the second pair keeps the bar object, which is only hidden.
    EXPECT_TRUE(c->level_bar2->isHidden());
}

// ---- the pages ----

struct SendPages : ::testing::Test {
    // Captured when the fixture is constructed, before SetUp registers anything, and put back in
    // TearDown.
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    QWidget screen;
    std::vector<std::string> log;
    // The output page record of the last output opened. Tests read it after navigating back, for
    // example to check the channel or the holder.
    output_record* out = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, param_defaults());
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        // Channel renames from the engine are broadcast to the page tree, so a shown strip updates
        // its badge.
        app.engine.hooks.channel_name = [](int m, const std::string& name) {
            page_send(page_root(), page_msg::channel_name(static_cast<uint8_t>(m), name.c_str()), true);
        };
        chan_name_hooks names;
        // User channel names are read from the engine's per-slot names; links follow the store.
        names.user_name = [this](int slot) { return link_channel_name(app.engine, slot); };
        chan_names_connect(names);
        links_connect(app.store);
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        for (const page_desc& d : {page_main_desc(), home_page_desc(), layer_page_desc(), input_page_desc(),
                                   output_page_desc(), efx_page_desc(), outcomp_page_desc(), outlink_page_desc(),
                                   send_page_desc()})
            page_register(d);
        for (page_id id : {PAGE_BRIEF, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING, PAGE_IN_CHARTS})
            page_register(logging_stand_in(id, log));
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        // The pages open and close the real rename dialog through these hooks; TearDown resets
        // them to empty.
        home_page_hooks().close_rename_dialog = rename_dialog_close;
        page_rename_dialog_hook() = rename_dialog_open;
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        page_select_layer(0);
    }
    void TearDown() override
    {
        // The edit and the dialog are closed before the page tree is deleted, and every hook set
        // in SetUp is reset afterwards.
        edit_text_cancel();
        rename_dialog_close();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        chan_names_connect({});
        page_send_overview_hook() = nullptr;
        page_rename_dialog_hook() = nullptr;
        home_page_hooks() = {};
    }

    void settle() { QCoreApplication::processEvents(); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Only the clock and the timers advance, with no engine pass. Requests are checked through the
    // store's pending sets instead of frames.
    void run_for(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            timers_run(app.timers);
        }
    }
    output_record* open_output(int channel)
    {
        page_open_strip(CHAN_OUTPUT, channel);
        settle();
        return output_page_record();
    }
    // The send overview of output `channel`, opened by its "输入" button.
    send_record* open_overview(int channel)
    {
        // Also stores the output record in out. Returns null if the output page fails to open or
        // its sub holder does not show after the click.
        out = open_output(channel);
        if (!out)
            return nullptr;
        click(out->sends);
        settle();
        return sub_holder_shown(out->holder) ? send_page_record() : nullptr;
    }
    // Searches by source type and 0-based channel; returns null if the overview has no card for
    // that source.
    const send_card* card(send_record* s, int type, int channel)
    {
        for (const send_card& k : s->cards)
            if (k.chan_type == type && k.channel == channel)
                return &k;
        return nullptr;
    }
    // The send level is value_encode(16, db), with bit 15 set for pre-fader; -6 dB pre is the
    // encoded value OR 0x8000.
    static uint16_t send_word(double db, bool pre) { return static_cast<uint16_t>(value_encode(16, db) | (pre ? 0x8000 : 0)); }
};

TEST_F(SendPages, OverviewOfAnAuxOutputShowsEverySourcesSend)
{
    // Input 4 sends -6 dB pre-fader to aux 1; effect return 1 sends -20 dB.
    param_set(app.store, param_id_of(CHAN_INPUT, 3, 9), send_word(-6.0, true));
    param_set(app.store, param_id_of(CHAN_FX, 0, 108), send_word(-20.0, false));
    // Stereo input 13/14: its two sends to aux 1.
    param_set(app.store, param_id_of(CHAN_INPUT, 12, 9), send_word(-3.0, false));
    param_set(app.store, param_id_of(CHAN_INPUT, 13, 9), send_word(-9.0, false));
    send_record* s = open_overview(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dest_type, CHAN_OUTPUT);
    // Sixteen cards for an aux destination.
    EXPECT_EQ(s->cards.size(), 16u) << "inputs 1-13, the DIGI input and both effect returns";

    const send_card* in4 = card(s, CHAN_INPUT, 3);
    ASSERT_NE(in4, nullptr);
    EXPECT_EQ(in4->cell->name_label->text(), "CH4");
    EXPECT_EQ(in4->cell->level_label->text().toStdString(), value_text(16, value_encode(16, -6.0)));
    // isVisibleTo checks visibility relative to the cell, regardless of whether ancestors above it
    // are shown.
    EXPECT_TRUE(in4->cell->pre_mark->isVisibleTo(in4->cell));
    const send_card* fx1 = card(s, CHAN_FX, 0);
    ASSERT_NE(fx1, nullptr);
    EXPECT_EQ(fx1->cell->name_label->text(), "EFX1");
    EXPECT_TRUE(fx1->cell->isVisibleTo(s->page));
    EXPECT_EQ(fx1->cell->level_label->text().toStdString(), value_text(16, value_encode(16, -20.0)));
    EXPECT_FALSE(fx1->cell->pre_mark->isVisibleTo(fx1->cell));
    // Stereo inputs 13/14 share one card on index 12. The second send appears on level_label2 with
    // meter2 shown, while a mono card keeps meter2 hidden.
    const send_card* st = card(s, CHAN_INPUT, 12);
    ASSERT_NE(st, nullptr);
    ASSERT_TRUE(st->stereo);
    ASSERT_NE(st->cell->level_label2, nullptr);
    EXPECT_EQ(st->cell->level_label2->text().toStdString(), value_text(16, value_encode(16, -9.0)));
    EXPECT_FALSE(st->cell->meter2->isHidden());
    EXPECT_TRUE(in4->cell->meter2->isHidden());
}

TEST_F(SendPages, EffectDestinationHidesReturnsAndShowsEffectSends)
{
    param_set(app.store, param_id_of(CHAN_INPUT, 3, 22), send_word(-12.0, false));   // input 4 → effect 2
    efx_record* e = nullptr;
    // Effect index 1 is effect 2. For an effect destination only input cards are visible, and
    // input 4's effect-2 send is shown on its card.
    page_open_strip(CHAN_FX, 1);
    settle();
    e = efx_page_record();
    ASSERT_NE(e, nullptr);
    click(e->overview);
    settle();
    ASSERT_TRUE(sub_holder_shown(e->holder));
    send_record* s = send_page_record();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dest_type, CHAN_FX);
    EXPECT_EQ(s->dest_index, 1);
    for (const send_card& k : s->cards)
        EXPECT_EQ(k.cell->isVisibleTo(s->page), k.chan_type == CHAN_INPUT) << k.chan_type << "/" << k.channel;
    EXPECT_EQ(card(s, CHAN_INPUT, 3)->cell->level_label->text().toStdString(),
              value_text(16, value_encode(16, -12.0)));
}

TEST_F(SendPages, ChangesRefreshOnceAtTheNextTick)
{
    send_record* s = open_overview(1);
    ASSERT_NE(s, nullptr);
    const send_card* in4 = card(s, CHAN_INPUT, 3);
    const param_id send = param_id_of(CHAN_INPUT, 3, 10);   // input 4 → aux 2
    // Three changes before the tick only set levels_dirty. When SEND_METER_MS has passed, one
    // refresh shows the last values, -4 dB pre-fader.
    param_set(app.store, send, send_word(-30.0, true));
    param_set(app.store, param_id_of(CHAN_INPUT, 3, 8), value_encode(15, -5.0));
    param_set(app.store, send, send_word(-4.0, true));
    // Nothing before the tick, one refresh with the last values at it.
    EXPECT_TRUE(s->levels_dirty);
    EXPECT_FALSE(in4->cell->pre_mark->isVisibleTo(in4->cell));
    run_for(SEND_METER_MS);
    EXPECT_FALSE(s->levels_dirty);
    EXPECT_TRUE(in4->cell->pre_mark->isVisibleTo(in4->cell));
    EXPECT_EQ(in4->cell->level_label->text().toStdString(), value_text(16, value_encode(16, -4.0)));
    // Clearing bit 15 hides the P marker at the next refresh.
    param_set(app.store, send, send_word(-4.0, false));
    run_for(SEND_METER_MS);
    EXPECT_FALSE(in4->cell->pre_mark->isVisibleTo(in4->cell));
    // The tick asks for the meters and shows them.
    int byte = 0;
    // meter_id_of gives the store id of the word holding input 4's meter and sets byte to the half
    // that carries it. 0x7F in that byte reads as 12 segments, so the meter shows 120.
    const param_id meter = static_cast<param_id>(meter_id_of(CHAN_INPUT, 3, &byte));
    EXPECT_TRUE(app.store.read_set.is_pending(meter));
    param_take_report(app.store, meter, static_cast<uint16_t>(byte ? 0x7F00 : 0x007F));
    run_for(SEND_METER_MS);
    EXPECT_EQ(meter_get_value(in4->cell->meter), 120);
    // Back closes the overview and its timer.
    click(s->back);
    EXPECT_FALSE(sub_holder_shown(out->holder));
    EXPECT_EQ(s->timer, TIMER_NONE);
}

TEST_F(SendPages, SourceOpenedFromTheOverviewReturnsToIt)
{
    send_record* s = open_overview(1);
    ASSERT_NE(s, nullptr);
    const send_card* in5 = card(s, CHAN_INPUT, 4);
    ASSERT_NE(in5, nullptr);
    // Clicking a card opens that source's input page, and the return target is used up on opening.
    // Back then restores output 2 with the overview, PAGE_CHINFO, still open.
    click(in5->cell);
    settle();
    ASSERT_TRUE(page_shown_is(PAGE_INPUT));
    input_record* in = input_page_record();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->channel, 4);
    EXPECT_EQ(page_return_target().source, RETURN_LAYER) << "cleared after opening";
    click(in->back);
    settle();
    EXPECT_TRUE(page_shown_is(PAGE_OUTPUT));
    EXPECT_EQ(out->channel, 1);
    ASSERT_TRUE(sub_holder_shown(out->holder));
    EXPECT_EQ(holder_current(out->holder)->id(), PAGE_CHINFO);
    EXPECT_EQ(s->dest_type, CHAN_OUTPUT);
    EXPECT_EQ(s->dest_index, 1);
}

TEST_F(SendPages, AuxVolumeLinkButtonsFollowAndWriteTheWord)
{
    out = open_output(OUTPUT_MAIN_LEFT);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->aux_link->isVisibleTo(out->page));
    // 0x0041 sets bits 0 and 6. Bit 6 has no button, so only button 0 is checked. The label of
    // button 2 uses the user name of output slot 2.
    param_set(app.store, ID_AUX_VOLUME_LINK, 0x0041);
    link_set_channel_name(app.engine, chan_slot_of(CHAN_OUTPUT, 2), "Drums");
    click(out->aux_link);
    settle();
    ASSERT_TRUE(sub_holder_shown(out->holder));
    outlink_record* l = outlink_page_record();
    ASSERT_NE(l, nullptr);
    // Bit 6 is no aux output: only button 0 is checked.
    for (int i = 0; i < OUTLINK_BUTTONS; ++i)
        EXPECT_EQ(l->buttons[size_t(i)]->isChecked(), i == 0) << i;
    EXPECT_EQ(l->buttons[2]->label()->text(), "Drums");
    EXPECT_TRUE(app.store.read_set.is_pending(ID_AUX_VOLUME_LINK));
    // Adding aux 3 writes bits 0 and 2, bit 6 dropped.
    click(l->buttons[2]);
    EXPECT_EQ(param_get(app.store, ID_AUX_VOLUME_LINK), 0x0005);
    // The mixer's change is followed; the main output's routing panel too.
    param_take_report(app.store, ID_AUX_VOLUME_LINK, 0x0012);
    // The change message is delivered to the page tree directly, in addition to the report taken
    // by the store.
    page_send(page_root(), page_msg::param_changed(ID_AUX_VOLUME_LINK, 0x0012, true), true);
    EXPECT_TRUE(l->buttons[1]->isChecked());
    EXPECT_TRUE(l->buttons[4]->isChecked());
    EXPECT_FALSE(l->buttons[0]->isChecked());
    click(l->close);
    EXPECT_FALSE(sub_holder_shown(out->holder));
}

// d refers to the dialog's shared state, so it reflects each opening. The icon and colour ids are
// their base ids plus input 2's slot.
struct RenameDialog : SendPages {
    rename_state& d = rename_dialog_state();
    input_record* in = nullptr;
    int slot = chan_slot_of(CHAN_INPUT, 1);

    void open_input_2()
    {
        page_open_strip(CHAN_INPUT, 1);
        settle();
        in = input_page_record();
        ASSERT_NE(in, nullptr);
        // The assertion requires that the rename button creates the dialog's overlay.
        click(in->rename);
        settle();
        ASSERT_TRUE(d.overlay);
    }
    // Types the way a user does: clicking the name field opens the edit box, and the text is
    // committed from there.
    void type_name(const QString& text)
    {
        click(d.name);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText(text);
        edit_text_commit();
    }
    param_id icon_id() const { return static_cast<param_id>(ID_CHAN_ICON + slot); }
    param_id colour_id() const { return static_cast<param_id>(ID_CHAN_COLOUR + slot); }
};

TEST_F(RenameDialog, OkWritesNameIconAndColour)
{
    // The icon is set before the dialog opens, so the dialog starts with cell 5 highlighted.
    param_set(app.store, icon_id(), 5);
    open_input_2();
    EXPECT_EQ(d.name->value_text(), chan_display_name(CHAN_INPUT, 1));
    EXPECT_EQ(d.icon, 5);
    EXPECT_TRUE(d.cells[5]->highlighted());
    EXPECT_EQ(d.colour, param_get(app.store, colour_id()));
    // Labels from the file names; cell 0 offers icon 1's picture and label.
    EXPECT_EQ(d.cells[2]->label->text(), "微笑");
    EXPECT_EQ(d.cells[0]->label->text(), "消除");
    // Cell 1 is hidden because cell 0 already offers icon 1's picture.
    EXPECT_TRUE(d.cells[1]->isHidden());

    type_name("主唱");
    EXPECT_EQ(d.name->value_text(), "主唱");
    click(d.cells[12]);
    EXPECT_TRUE(d.cells[12]->highlighted());
    EXPECT_FALSE(d.cells[5]->highlighted());
    click(d.colours[6]);
    // OK writes the icon and the colour to the store, marked pending in write_set, and the name to
    // the engine, marked in chan_write.
    click(d.ok);
    EXPECT_FALSE(d.overlay);
    EXPECT_EQ(param_get(app.store, icon_id()), 12);
    EXPECT_EQ(param_get(app.store, colour_id()), 6);
    EXPECT_TRUE(app.store.write_set.is_pending(icon_id()));
    EXPECT_EQ(link_channel_name(app.engine, slot), "主唱");
    EXPECT_TRUE(app.engine.chan_write.is_pending(static_cast<size_t>(slot)));
    EXPECT_EQ(in->strip->badge->text(), "主唱") << "the page hears the new name";
}

TEST_F(RenameDialog, BackAndPageSwitchCloseWithoutWriting)
{
    link_set_channel_name(app.engine, slot, "Old");
    // The pending bit is cleared first, so any bit set afterwards can only come from the dialog.
    app.engine.chan_write.clear_bit(static_cast<size_t>(slot));
    param_set(app.store, icon_id(), 7);
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "back" : "page switch");
        open_input_2();
        type_name("New");
        click(d.cells[20]);
        // Both ways, the back button and a layer switch, close the dialog and drop the typed name
        // and the chosen icon.
        if (way == 0)
            click(d.back);
        else
            page_select_layer(1);
        settle();
        EXPECT_FALSE(d.overlay);
        EXPECT_EQ(link_channel_name(app.engine, slot), "Old");
        EXPECT_FALSE(app.engine.chan_write.is_pending(static_cast<size_t>(slot)));
        EXPECT_EQ(param_get(app.store, icon_id()), 7);
    }
}

TEST_F(RenameDialog, IconIndexOneHighlightsNothingAndOutOfRangeReadsAsZero)
{
    // A stored icon 1 opens with d.icon at -1 and no cell highlighted; OK then keeps 1 and leaves
    // the unchanged colour unwritten.
    param_set(app.store, icon_id(), 1);
    open_input_2();
    EXPECT_EQ(d.icon, -1);
    for (icon_cell* c : d.cells)
        EXPECT_FALSE(c->highlighted()) << c->index;
    // OK without a choice leaves the icon alone, and an unchanged colour unwritten.
    click(d.ok);
    EXPECT_EQ(param_get(app.store, icon_id()), 1);
    EXPECT_FALSE(app.store.write_set.is_pending(colour_id()));

    // res_icon_count() is one past the last icon, so the stored value reads as icon 0.
    param_set(app.store, icon_id(), static_cast<uint16_t>(res_icon_count()));
    open_input_2();
    EXPECT_EQ(d.icon, 0);
    EXPECT_TRUE(d.cells[0]->highlighted());
}

TEST_F(RenameDialog, NamesAreCutInBytesAndAZeroByteIsRefused)
{
    open_input_2();
    // 40 three-byte characters: the edit buffer keeps 21 of them (63 bytes),
    // the name slot 10 (30 bytes).
    QString long_name;
    // Characters from U+4E00 up are three bytes each in UTF-8. The edit keeps 21 of them (63
    // bytes) and the name slot 10 (30 bytes), so the cut never splits a character.
    for (int i = 0; i < 40; ++i)
        long_name += QChar(0x4E00 + i);
    type_name(long_name);
    EXPECT_EQ(d.edited_name.size(), 63u);
    EXPECT_EQ(d.edited_name, long_name.left(21).toStdString());
    click(d.ok);
    EXPECT_EQ(link_channel_name(app.engine, slot), long_name.left(10).toStdString());

    open_input_2();
    const std::string before = d.name->value_text();
    // A name containing a zero byte is refused whole: d.edited stays false and the shown name is
    // unchanged.
    type_name(QString("Kick") + QChar(0) + "drum");
    EXPECT_FALSE(d.edited) << "refused, not shortened";
    EXPECT_EQ(d.name->value_text(), before);
    // An empty name shows the default name and clears the user's.
    type_name("");
    EXPECT_EQ(d.name->value_text(), chan_default_name(CHAN_INPUT, 1));
    click(d.ok);
    EXPECT_EQ(link_channel_name(app.engine, slot), "");
}

TEST_F(RenameDialog, OutputPageOpensItForTheOutput)
{
    // Output index 3 opens the dialog for that output, and the icon is written to ID_CHAN_ICON
    // plus that output's slot.
    out = open_output(3);
    ASSERT_NE(out, nullptr);
    click(out->rename);
    ASSERT_TRUE(d.overlay);
    EXPECT_EQ(d.chan_type, CHAN_OUTPUT);
    EXPECT_EQ(d.channel, 3);
    click(d.cells[30]);
    click(d.ok);
    EXPECT_EQ(param_get(app.store, static_cast<param_id>(ID_CHAN_ICON + chan_slot_of(CHAN_OUTPUT, 3))), 30);
}

}  // namespace
