// A tour of the whole surface against kt40-mixer --media-dir: one surface and
// one simulator for the whole run, every page and dialog reached from the
// home page by clicks on its buttons only, one value changed on each as a
// user changes it, and the change looked for at the simulator. Each stop
// runs under a trace that names it, so a page that cannot be reached or a
// change that does not arrive fails with the page's name.
#include <QCoreApplication>
#include <QListWidget>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/catalogue/effects.h"
#include "app/catalogue/links.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/protocol/defaults.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/copy_page.h"
#include "app/ui/pages/dca_page.h"
#include "app/ui/pages/device_list.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/fx_list_dialog.h"
#include "app/ui/pages/headphone_popup.h"
#include "app/ui/pages/home_layers.h"
#include "app/ui/pages/hotspot_dialog.h"
#include "app/ui/pages/in_charts_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/lang_page.h"
#include "app/ui/pages/mute_group_page.h"
#include "app/ui/pages/network_page.h"
#include "app/ui/pages/outcomp_page.h"
#include "app/ui/pages/outlink_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/rename_dialog.h"
#include "app/ui/pages/reset_dialog.h"
#include "app/ui/pages/scene_page.h"
#include "app/ui/pages/send_page.h"
#include "app/ui/pages/setting_dialog.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/pages/sys_page.h"
#include "app/ui/message_box.h"
#include "app/ui/toast.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/close_btn.h"
#include "app/ui/widgets/dyn_chart.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/info_cell.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "file_dialog_run.h"
#include "mixer_answers.h"
#include "player_run.h"
#include "settings_run.h"
#include "tests/support/media_tree.h"

#include <QPushButton>

namespace {

// Thirty seconds, far above the answer wait, because the player stop waits until the surface lists
// the folders of the media tree the simulator was started with, not for one answer.
constexpr int SCAN_WAIT_MS = 30000;
// The address the single device-list entry must carry, the same loopback host written as DISCOVER
// in the settings file, packed into one 32-bit number with its first octet in the high byte.
constexpr uint32_t LOOPBACK = 0x7F000001;

// Channels are zero-based here: in(0, …) is input 1, and in(2, 4) is input 3's gain, as SetUp's
// comments name them.
param_id in(int channel, int code) { return param_id_of(CHAN_INPUT, channel, code); }

// Reads the whole file into a string; a file that cannot be opened yields an empty string, so a
// later find() fails with the empty text shown.
std::string file_text(const char* path)
{
    std::ifstream f(path);
    return {std::istreambuf_iterator<char>(f), {}};
}

// One fixture for the whole tour: the simulator and surface started once, with the starting values
// every stop moves away from. The stops run in TOUR's order, and later stops begin on the page an
// earlier one left on screen.
struct TourEndToEnd : SettingsEndToEnd {
    // The media tree whose root is passed to the simulator as --media-dir; the player stop lists
    // its folders and plays its first file.
    media_tree disk{media_tree::small_tag{}};

    void SetUp() override
    {
        // Any fatal failure in the base setup leaves the simulator unstarted, so nothing below may
        // run.
        SurfaceEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        // The device list asks only the simulator on loopback.
        std::ofstream("nativecfg.ini", std::ios::app) << "DISCOVER=127.0.0.1\n";
        // Started after the DISCOVER line is appended, so the device-list stop finds exactly this
        // simulator; --name gives the "Tour Box" the system stop expects.
        ASSERT_TRUE(mixer.start({"--media-dir", disk.root(), "--name", "Tour Box"})) << mixer.log();
        // Starting values that each stop's change moves away from.
        set(ID_INPUT_LINK_MASK, 0);
        set(in(0, CODE_FADER), 1100);
        set(in(5, CODE_FADER), 1100);
        set(param_id_of(CHAN_OUTPUT, 0, CODE_ON), 1);
        set(in(2, 4), 20);                        // input 3: gain
        set(in(2, 3), 50);                        // gate threshold -50 dB
        set(in(3, 10), value_encode(16, -10.0));  // input 4 → aux 2
        // All five member words of DCA 1 are cleared, so the DCA stop's single key press must give
        // exactly one set bit.
        for (int w = 0; w < 5; ++w)
            set(param_id_of(CHAN_DCA, 0, CODE_DCA_MEMBERS + w), 0);
        set(ID_AUX_VOLUME_LINK, 0);
        set(ID_FX_PROGRAM, 1);
        set(ID_FX_PROGRAM + 1, 17);               // effect 2: a user program
        set(param_id_of(CHAN_FX, 1, CODE_FX_TYPE), 17);
        set(in(0, 4), 30);                        // copy source: input 1
        set(in(7, 4), 5);                         // copy target: input 8
        // Inputs 10 and 11 start switched on, so the mute-group stop can see them turned off by
        // the group.
        for (int ch : {9, 10})
            set(in(ch, CODE_ON), 1);
        // The simulator echoes the hotspot list it will report on a scan; the hotspot stop expects
        // these two, in this order.
        ASSERT_EQ(mixer.ctl("hotspots [\"Venue WiFi\",\"Backstage\"]"), "[\"Venue WiFi\",\"Backstage\"]");
    }

    // Set by the test body before the first stop; visited() dereferences it.
    main_window* window = nullptr;
    // Filled only through visited(), which each check calls before it waits; the test's last loop
    // demands an entry for every registered page.
    std::set<page_id> checked_on;   // pages on screen when a change was checked

    // Notes the pages on screen as visited: a change is being checked on them.
    void visited()
    {
        // Only visible pages count, so a page that exists but is hidden is not credited with the
        // check.
        for (page_object* p : window->findChildren<page_object*>())
            if (p->isVisible())
                checked_on.insert(p->id());
    }

    // The home page's record, fetched again on each use rather than kept.
    static home_record* home() { return home_page_record(); }
    // An ASSERT inside a helper returns only from the helper; the test body's HasFatalFailure()
    // check after each stop ends the tour.
    static void wait_shown(page_id id)
    {
        // Polls until the surface reports the page shown or the answer wait runs out.
        ASSERT_TRUE(QTest::qWaitFor([id] { return page_shown_is(id); }, ANSWER_WAIT_MS)) << "page " << id << " not shown";
    }

    // The simulator's answer to a control command becomes `want`.
    void expect_mixer_says(const std::string& command, const std::string& want)
    {
        // Pages are recorded before the wait, so they are credited even if the answer never
        // matches.
        visited();
        // The command is sent again on every poll; the failure message sends it once more and
        // shows the last answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl(command) == want; }, ANSWER_WAIT_MS))
            << command << ": " << mixer.ctl(command);
    }

    // Compares the simulator's stored value for the id with the value the surface holds after the
    // change.
    void expect_at_mixer(param_id id, long value)
    {
        visited();
        // The mixer is asked on each poll, so a value that arrives late within ANSWER_WAIT_MS
        // still passes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(id) == value; }, ANSWER_WAIT_MS))
            << "id " << id << ": mixer has " << mixer.get(id) << ", surface " << value;
    }

    // A value box selected by a tap, then "+": one step of the id it edits
    // reaches the mixer.
    void step_up(channel_edit* edit, step_pad* pad, value_box* box)
    {
        // The first tap only selects the box for the step pad; the value changes only on the "+"
        // tap below.
        tap(box);
        // Guards against a tap that landed elsewhere: "+" would then step whatever box was
        // selected before.
        ASSERT_EQ(edit->checked(), box) << box->title() << " is not selected";
        // The parameter id the selected box edits; a negative id means nothing is selected.
        const int id = edit->selected_id;
        ASSERT_GE(id, 0);
        // Read from the surface's own store both before and after, so the check does not depend on
        // how large one step is.
        const uint16_t before = stored(id);
        tap(pad->plus);
        const uint16_t after = stored(id);
        // A box already at its top value would not change on "+"; SetUp's starting values keep
        // each stepped box below that.
        ASSERT_NE(after, before) << box->title() << ": \"+\" changed nothing";
        // The surface's new value must be the one the simulator ends up holding.
        expect_at_mixer(id, after);
    }

    // The strip of a channel on fader layer n, opened by its "进入".
    static void enter_from_layer(main_window& w, int layer, int type, int channel)
    {
        // Every route into a channel page starts from the home page's layer buttons, never from a
        // direct page switch.
        tap(home()->layer_btns[static_cast<size_t>(layer)]);
        // Checked at once, without waiting: the layer page is expected to be shown when the tap
        // returns.
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        ASSERT_EQ(page_current_layer(), layer);
        // Null when the layer has no strip for that type and channel, for example when the layer
        // list changes.
        channel_strip* s = strip_in(w, type, channel);
        ASSERT_NE(s, nullptr) << "no strip of type " << type << " channel " << channel;
        tap(s->btn_enter);
    }

    // -- the stops ---------------------------------------------------------

    void layers(main_window& w)
    {
        // Every layer's button shows that layer, with its strips.
        for (int layer = 0; layer < home_layer_count(); ++layer) {
            // Layers are zero-based here; the failure message adds one to give the number a user
            // sees.
            tap(home()->layer_btns[static_cast<size_t>(layer)]);
            ASSERT_TRUE(page_shown_is(PAGE_LAYER));
            ASSERT_EQ(page_current_layer(), layer);
            for (const home_layer_entry& e : home_layer_entries(layer)) {
                // Entries of type CHAN_NONE have no strip to look for and are skipped.
                if (e.chan_type == CHAN_NONE)
                    continue;
                // Waits for each strip to be shown, because strips may be built after the layer
                // page itself appears.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    channel_strip* s = strip_in(w, e.chan_type, e.channel);
                    return s && s->isVisible();
                }, ANSWER_WAIT_MS)) << "layer " << layer + 1 << ": no strip of type " << int(e.chan_type)
                                    << " channel " << int(e.channel);
            }
        }

        // Layer 1: input 1's fader dragged up.
        tap(home()->layer_btns[0]);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        channel_strip* in1 = strip_in(w, CHAN_INPUT, 0);
        ASSERT_NE(in1, nullptr);
        // Waits until the strip shows -10.0, the fader display the tour expects for the 1100 set
        // in SetUp, so the drag starts from the value read from the mixer.
        ASSERT_TRUE(QTest::qWaitFor([in1] { return in1->isVisible() && strip_get_fader(in1) == -10.0f; }, ANSWER_WAIT_MS));
        // A negative offset drags the knob upward, so the stored level must rise above 1100.
        drag_fader(in1, -40);
        const uint16_t level = stored(in(0, CODE_FADER));
        ASSERT_GT(level, 1100) << "the knob went up";
        expect_at_mixer(in(0, CODE_FADER), level);

        // Layer 2: aux 1 muted.
        tap(home()->layer_btns[1]);
        ASSERT_EQ(page_current_layer(), 1);
        // Aux 1 is CHAN_OUTPUT channel 0 on layer 2; SetUp switched it on, so the mute key must
        // write 0.
        channel_strip* aux1 = strip_in(w, CHAN_OUTPUT, 0);
        ASSERT_NE(aux1, nullptr);
        tap(aux1->btn_mute);
        expect_at_mixer(param_id_of(CHAN_OUTPUT, 0, CODE_ON), 0);
    }

    void brief(main_window&)
    {
        // The home key leads to the brief page, which holds strips of its own.
        tap(home()->home_btn);
        ASSERT_TRUE(page_shown_is(PAGE_BRIEF));
        brief_record* r = brief_page_record();
        ASSERT_NE(r, nullptr);
        // Input 6, whose fader SetUp also set to 1100.
        brief_strip* s = r->strip_of(CHAN_INPUT, 5);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->fader_w->isVisible(); }, ANSWER_WAIT_MS));
        drag_fader(s->fader_w, -30);
        const uint16_t level = stored(in(5, CODE_FADER));
        ASSERT_GT(level, 1100) << "the knob went up";
        expect_at_mixer(in(5, CODE_FADER), level);
    }

    void input(main_window& w)
    {
        // Input 3 on layer 1; the following stops through the headphone popup rely on pages this
        // stop leaves open.
        enter_from_layer(w, 0, CHAN_INPUT, 2);
        wait_shown(PAGE_INPUT);
        input_record* r = input_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->channel, 2);
        // "20" is the gain SetUp wrote; seeing it means the page has read the channel before the
        // step.
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->gain->value_text() == "20"; }, ANSWER_WAIT_MS));
        step_up(r->edit, r->pad, r->gain);
    }

    void input_dynamics(main_window&)
    {
        // Starts on the input 3 page that the input stop left on screen.
        input_record* in = input_page_record();
        tap(in->dynamics);
        in_charts_record* r = in_charts_page_record();
        ASSERT_NE(r, nullptr);
        // The gate chart's visibility marks that the dynamics page has opened in the input page's
        // holder.
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->gate_chart->isVisible(); }, ANSWER_WAIT_MS));
        ASSERT_EQ(r->channel, 2);
        // SetUp set the threshold to 50, that is -50 dB, so "+" has room to move it.
        step_up(r->edit, r->pad, r->gate_threshold);
        tap(r->panel.close);
        // Closing the panel must empty the input page's sub-page holder.
        EXPECT_FALSE(sub_holder_shown(in->holder));
    }

    void rename(main_window& w)
    {
        // Mixes UTF-8 Chinese with ASCII, so the name checks cover multi-byte text end to end.
        static constexpr const char* NAME = "鼓组 Kick";
        // Index 3 among the icon cells and index 2 among the colours; the same numbers are then
        // expected as the stored icon and colour values.
        constexpr int ICON = 3, COLOUR = 2;
        // The name, icon and colour ids are all offset by this slot of input 3.
        const int slot = chan_slot_of(CHAN_INPUT, 2);
        input_record* in = input_page_record();
        tap(in->rename);
        rename_state& d = rename_dialog_state();
        // A null overlay means the dialog was never built; the overlay is checked for null again
        // after 确认.
        ASSERT_TRUE(d.overlay);
        ASSERT_TRUE(QTest::qWaitFor([&d] { return d.overlay->isVisible(); }, ANSWER_WAIT_MS));
        tap(d.name);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText(QString::fromUtf8(NAME));
        // Return commits the edit box's text into the dialog's name field.
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
        tap(d.cells[ICON]);
        tap(d.colours[COLOUR]);
        tap(d.ok);
        // The dialog clears its overlay pointer on closing, so a null pointer shows that it is
        // gone.
        EXPECT_FALSE(d.overlay) << "确认 closes the dialog";
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer_name(mixer, slot) == NAME; }, ANSWER_WAIT_MS))
            << mixer_name(mixer, slot);
        expect_at_mixer(ID_CHAN_ICON + slot, ICON);
        expect_at_mixer(ID_CHAN_COLOUR + slot, COLOUR);
        // Back on layer 1 the strip carries the name.
        tap(in->back);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        channel_strip* s = strip_in(w, CHAN_INPUT, 2);
        // The strip's label updates from the surface's store after the mixer took the name.
        EXPECT_TRUE(QTest::qWaitFor([s] { return s->name_label->text() == QString::fromUtf8(NAME); }, ANSWER_WAIT_MS));
    }

    void dca(main_window& w)
    {
        // DCA 1 is on layer 2.
        enter_from_layer(w, 1, CHAN_DCA, 0);
        wait_shown(PAGE_DCA);
        dca_record* d = dca_page_record();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->dca, 0);
        // Input 5 is channel index 4; with all member words cleared in SetUp, its key sets bit 4
        // of the first word only: 1 << 4 = 0x0010.
        tap(d->key_of(CHAN_INPUT, 4));
        expect_at_mixer(param_id_of(CHAN_DCA, 0, CODE_DCA_MEMBERS), 0x0010);
        // The DCA page's back key returns to the layer page.
        tap(d->back);
        EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    }

    void output(main_window& w)
    {
        // Aux 2 is output channel 1; the compressor, headphone and send-overview stops start from
        // this page.
        enter_from_layer(w, 1, CHAN_OUTPUT, 1);
        wait_shown(PAGE_OUTPUT);
        output_record* r = output_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->channel, 1);
        // The delay box is stepped; its id comes from the page's selection, not from a constant
        // here.
        step_up(r->edit, r->pad, r->delay);
    }

    void output_compressor(main_window&)
    {
        output_record* out = output_page_record();
        // The compressor page opens in the output page's sub-page holder, and closing it must
        // leave the holder empty.
        tap(out->compressor);
        outcomp_record* c = outcomp_page_record();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([c] { return c->comp.chart->isVisible(); }, ANSWER_WAIT_MS));
        ASSERT_EQ(c->channel, 1);
        step_up(c->edit, c->pad, c->comp.ratio);
        tap(c->panel.close);
        EXPECT_FALSE(sub_holder_shown(out->holder));
    }

    void headphone(main_window&)
    {
        tap(output_page_record()->headphone);
        headphone_popup* p = headphone_popup_widget();
        ASSERT_NE(p, nullptr);
        // The popup edits the headphone volume directly, without a box to select first.
        const uint16_t before = stored(ID_HEADPHONE_VOLUME);
        tap(p->plus);
        const uint16_t up = stored(ID_HEADPHONE_VOLUME);
        ASSERT_GT(up, before);
        expect_at_mixer(ID_HEADPHONE_VOLUME, up);
        tap(p->close);
        // Closing hides the popup rather than clearing the pointer, so visibility is what is
        // checked.
        EXPECT_FALSE(p->isVisible());
    }

    void send_overview(main_window&)
    {
        // Aux 2's overview, from its output page.
        output_record* out = output_page_record();
        tap(out->sends);
        // The overview is a page held inside the output page's holder; its record is reached
        // through data_as.
        page_object* shown = holder_current(out->holder);
        send_record* s = shown ? shown->data_as<send_record>() : nullptr;
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        // The overview must be aux 2's, the output page it was opened from.
        ASSERT_EQ(s->dest_type, CHAN_OUTPUT);
        ASSERT_EQ(s->dest_index, 1);
        const send_card* in4 = send_card_of(*s, CHAN_INPUT, 3);
        ASSERT_NE(in4, nullptr);
        // The card must first show the send level SetUp wrote for input 4 to aux 2, formatted by
        // the same value_text the surface uses.
        const QString before = QString::fromStdString(value_text(16, value_encode(16, -10.0)));
        ASSERT_TRUE(QTest::qWaitFor([in4, before] { return in4->cell->level_label->text() == before; }, ANSWER_WAIT_MS))
            << in4->cell->level_label->text().toStdString();

        // Input 4's card opens its page; its aux 2 send one step up.
        tap(in4->cell);
        wait_shown(PAGE_INPUT);
        input_record* r = input_page_record();
        ASSERT_EQ(r->channel, 3);
        // SEND_AUX1 + 1 selects the aux 2 send, the same parameter as code 10 in SetUp.
        step_up(r->edit, r->pad, r->sends[SEND_AUX1 + 1]);
        const uint16_t raised = stored(in(3, 10));
        // Back on the overview, the card shows the new level.
        tap(r->back);
        // The back key returns to the overview, not to the output page or a layer.
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        // Recorded here because the check that follows is made on the overview page.
        visited();
        // The expected text is formatted from the raised value the input page stored.
        const QString after = QString::fromStdString(value_text(16, raised));
        EXPECT_TRUE(QTest::qWaitFor([in4, after] { return in4->cell->level_label->text() == after; }, ANSWER_WAIT_MS))
            << in4->cell->level_label->text().toStdString();
    }

    void aux_volume_link(main_window&)
    {
        // The main output ends layer 2: scrolled into view with the arrow.
        tap(home()->layer_btns[1]);
        layer_record* l = layer_page_record();
        ASSERT_NE(l, nullptr);
        // The main strip may lie past the visible part of layer 2; the arrow is tapped only when
        // shown.
        if (l->arrow_right->isVisible())
            tap(l->arrow_right);
        ASSERT_NE(l->main_strip, nullptr);
        tap(l->main_strip->btn_enter);
        wait_shown(PAGE_OUTPUT);
        output_record* out = output_page_record();
        // The main strip's enter key opens the output page on the left main channel.
        ASSERT_EQ(out->channel, OUTPUT_MAIN_LEFT);
        tap(out->aux_link);
        outlink_record* r = outlink_page_record();
        ASSERT_NE(r, nullptr);
        // The page reads the word again; its answer is awaited before a click.
        ASSERT_TRUE(QTest::qWaitFor([r] {
            return r->buttons[2]->isVisible() && !ui_core()->store.read_set.is_pending(ID_AUX_VOLUME_LINK);
        }, ANSWER_WAIT_MS));
        // The word was 0 from SetUp, so button 2 sets bit 2 alone: 0b000100.
        tap(r->buttons[2]);
        expect_at_mixer(ID_AUX_VOLUME_LINK, 0b000100);
        tap(r->close);
    }

    void effects(main_window& w)
    {
        // Effect 1 is CHAN_FX channel 0 on layer 2.
        enter_from_layer(w, 1, CHAN_FX, 0);
        wait_shown(PAGE_EFX);
        efx_record* r = efx_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->select_label->isVisible(); }, ANSWER_WAIT_MS));
        // "选择效果" opens the program list: factory program 13.
        QTest::mousePress(r->select_label, Qt::LeftButton);
        QTest::mouseRelease(r->select_label, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->programs->isVisible(); }, ANSWER_WAIT_MS));
        // Entries are zero-based and programs one-based: entry 12 is program 13, moved from the 1
        // SetUp wrote.
        tap(r->programs->entries[12]);
        tap(r->programs->ok);
        expect_at_mixer(ID_FX_PROGRAM, 13);
        // The page's program box must then show the name of type 13.
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->program->value_text() == fx_type_name(13); }, ANSWER_WAIT_MS));
    }

    void effects_overview(main_window&)
    {
        // "输入": what the inputs send to effect 1.
        efx_record* e = efx_page_record();
        // The "输入" key opens the send overview for effect 1.
        tap(e->overview);
        // Each channel page holds an overview of its own: this one is in the
        // effects page's holder.
        page_object* shown = holder_current(e->holder);
        send_record* s = shown ? shown->data_as<send_record>() : nullptr;
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        ASSERT_EQ(s->dest_type, CHAN_FX);
        ASSERT_EQ(s->dest_index, 0);
        const send_card* in2 = send_card_of(*s, CHAN_INPUT, 1);
        ASSERT_NE(in2, nullptr);
        // Input 2's card opens its page; its effect 1 send one step up.
        tap(in2->cell);
        wait_shown(PAGE_INPUT);
        input_record* r = input_page_record();
        ASSERT_EQ(r->channel, 1);
        // SEND_FX1 picks input 2's effect 1 send; its parameter code is read back from
        // INPUT_SEND_CODES.
        step_up(r->edit, r->pad, r->sends[SEND_FX1]);
        const uint16_t raised = stored(in(1, INPUT_SEND_CODES[SEND_FX1]));
        tap(r->back);
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        visited();
        const QString after = QString::fromStdString(value_text(16, raised));
        EXPECT_TRUE(QTest::qWaitFor([in2, after] { return in2->cell->level_label->text() == after; }, ANSWER_WAIT_MS))
            << in2->cell->level_label->text().toStdString();
    }

    void effect_types(main_window& w)
    {
        // Effect 2 holds a user program: its type comes from the type list.
        enter_from_layer(w, 1, CHAN_FX, 1);
        wait_shown(PAGE_EFX);
        efx_record* r = efx_page_record();
        ASSERT_EQ(r->channel, 1);
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->program->isVisible(); }, ANSWER_WAIT_MS));
        tap(r->program);
        // Tapping the program box enables the edit image that opens the type list.
        tap(r->edit_image);
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->types->isVisible(); }, ANSWER_WAIT_MS));
        tap(r->types->entries[7]);
        tap(r->types->ok);
        // The test expects entry 7 of the type list to write type 24, seventeen above its index.
        expect_at_mixer(param_id_of(CHAN_FX, 1, CODE_FX_TYPE), 17 + 7);
    }

    void player(main_window&)
    {
        tap(home()->media_btn);
        ASSERT_TRUE(page_shown_is(PAGE_PLAYER));
        // The first use of SCAN_WAIT_MS: the folder list appears only after the media tree has
        // been scanned.
        ASSERT_TRUE(QTest::qWaitFor(player_listed, SCAN_WAIT_MS)) << "the disk's folders are listed";
        player_record& r = *player_page_record();
        // The browser: a folder opened, its first file tapped and played.
        tap_row(r.folder_list, 1);
        ASSERT_TRUE(r.file_list->isVisible());
        ASSERT_GE(r.file_list->count(), 1);
        // The file's id is taken from the row's user field, the number the mixer's media state
        // must then report.
        const auto id = static_cast<double>(r.file_list->get(0)->user);
        tap_row(r.file_list, 0);
        visited();
        ASSERT_TRUE(QTest::qWaitFor([&] { return media_number(mixer, "file_id") == id; }, ANSWER_WAIT_MS))
            << mixer.ctl("media");
        // The surface must also know it is playing before the play key is read as a pause.
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.playing; }, ANSWER_WAIT_MS));
        // The player's own key: paused at the mixer.
        tap(r.play_key);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return media_number(mixer, "state") == static_cast<double>(MEDIA_STATE_PAUSED); }, ANSWER_WAIT_MS))
            << mixer.ctl("media");
    }

    void scenes(main_window& w)
    {
        // Settings entries are counted from 0, in TOUR's order: scenes, copy, mute groups,
        // network, language, system.
        open_entry(0);
        scene_record* r = scene_page_record();
        ASSERT_NE(r, nullptr);
        // Cell 1 is scene 2, the scene the simulator later renames with "scene 2 title".
        tap(r->cells[1]);
        tap(r->rename_key);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText("Matinee");
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
        visited();
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl("scenes").find("\"Matinee\"") != std::string::npos; },
                                    ANSWER_WAIT_MS))
            << mixer.ctl("scenes");

        // Saved into scene 6 through the confirmation box: it holds input 1's
        // level of now.
        const param_id fader = in(0, CODE_FADER);
        // Guards against a scene 6 that already held the level, which would make the save look
        // done without doing anything.
        ASSERT_NE(scene_value(mixer, 6, fader), mixer.get(fader));
        tap(r->cells[5]);
        tap(r->save_key);
        message_box* box = scene_confirm_box();
        ASSERT_NE(box, nullptr);
        // The confirmation box's first button performs the save.
        tap(box->buttons()[0]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return scene_value(mixer, 6, fader) == mixer.get(fader); }, ANSWER_WAIT_MS))
            << "scene 6 holds " << scene_value(mixer, 6, fader);

        // Scene 2 exported through the save dialog and, after the mixer
        // renamed it, imported back.
        const std::filesystem::path file = dir / "matinee.scn";
        tap(r->cells[1]);
        tap(r->export_key);
        // The save dialog is filled in with the path; the file must exist once it is chosen.
        file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), file);
        ASSERT_TRUE(std::filesystem::exists(file));
        // The simulator renames scene 2, so only the import can bring "Matinee" back.
        ASSERT_EQ(mixer.ctl("scene 2 title Other"), "Other");
        // A toast left from the export is hidden, so the text checked below can only come from the
        // import.
        if (toast_visible())
            toast_hide();
        tap(r->import_key);
        file_dialog_choose(file_dialog_of(w, ANSWER_WAIT_MS), file);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.ctl("scenes").find("\"Matinee\"") != std::string::npos; },
                                    ANSWER_WAIT_MS))
            << mixer.ctl("scenes");
        // The import's success is also reported by a toast.
        EXPECT_TRUE(QTest::qWaitFor([] { return toast_visible() && toast_text() == "导入成功!"; }, ANSWER_WAIT_MS));
        toast_hide();
    }

    void copy(main_window&)
    {
        open_entry(1);
        // Section 0's source selector starts at input 1.
        copy_section& s = copy_page_record()->sections[0];
        ASSERT_EQ(s.source->currentIndex(), 0) << "input 1 is the source";
        // Target 7 is input 8, which SetUp gave a gain of 5 against input 1's 30.
        tap(s.targets[7]);
        tap(s.copy);
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.status->text() == "复制完成！"; }, ANSWER_WAIT_MS))
            << s.status->text().toStdString();
        // Both the gain (code 4) and the fader must match input 1's values at the mixer after the
        // copy.
        for (int code : {4, CODE_FADER})
            expect_at_mixer(in(7, code), mixer.get(in(0, code)));
    }

    void mute_groups(main_window&)
    {
        open_entry(2);
        mute_group_record* m = mute_group_page_record();
        ASSERT_NE(m, nullptr);
        // Group 1 is chosen before channels are assigned to it.
        tap(m->group_keys[0]);
        for (const mute_channel_key& k : m->channels)
            if (k.chan.chan_type == CHAN_INPUT && (k.chan.channel == 9 || k.chan.channel == 10))
                tap(k.key);
        tap(m->mute_keys[0]);
        // Index 9 and 10 give bits 9 and 10 of the member mask: 0x200 | 0x400 = 0x600.
        expect_at_mixer(param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_MEMBERS), (1 << 9) | (1 << 10));
        expect_at_mixer(param_id_of(CHAN_MUTE_GROUP, 0, CODE_MUTE_GROUP_ON), 1);
        // Switching the group on must turn its members off at the mixer.
        expect_at_mixer(in(9, CODE_ON), 0);
        expect_at_mixer(in(10, CODE_ON), 0);
    }

    void network(main_window&)
    {
        open_entry(3);
        network_record* r = network_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(label_shows(r->eth.fields[NET_IP], "192.168.1.100"));
        tap(r->eth.dhcp);
        // Tapping DHCP turns it off, which makes the IP field editable.
        ASSERT_TRUE(r->eth.fields[NET_IP]->isEnabled());
        type_into(r->eth.fields[NET_IP], "192.168.1.77");
        tap(r->eth.ok);
        expect_mixer_says("text ETH_IP", "192.168.1.77");
        // Checked once, without waiting: the IP check above already waited for the settings to
        // arrive.
        EXPECT_EQ(mixer.ctl("text ETH_DHCP"), "off");
    }

    void hotspots(main_window&)
    {
        network_record* r = network_page_record();
        // Station mode must be chosen before the hotspot list is opened.
        tap(r->sta_mode);
        tap(r->hotspots);
        hotspot_dialog_widgets* h = hotspot_dialog();
        ASSERT_NE(h, nullptr);
        // The refresh triggers the mixer's scan, which reports the two names SetUp gave it.
        tap(h->refresh);
        ASSERT_TRUE(QTest::qWaitFor([h] { return h->list->count() == 2; }, ANSWER_WAIT_MS))
            << "the mixer's scan lists two hotspots, the dialog " << h->list->count();
        QListWidgetItem* backstage = h->list->item(1);
        ASSERT_EQ(backstage->text(), "Backstage");
        // A click at the centre of the item's rectangle in the viewport selects it.
        QTest::mouseClick(h->list->viewport(), Qt::LeftButton, {}, h->list->visualItemRect(backstage).center());
        type_into(h->password, "crew-only");
        tap(h->confirm);
        expect_mixer_says("text STA_SSID", "Backstage");
        EXPECT_EQ(mixer.ctl("text WIFI_MODE"), "sta");
        // Any toast from the connection is hidden before the next stop.
        if (toast_visible())
            toast_hide();
    }

    void language(main_window&)
    {
        open_entry(4);
        lang_record* l = lang_page_record();
        ASSERT_NE(l, nullptr);
        tap(l->english);
        // Recorded before the notice check; the language is a surface setting, not a mixer value.
        visited();
        EXPECT_TRUE(l->notice->isVisible());
        // The language belongs to the surface, not the mixer: the choice is in
        // its settings file for the next start.
        EXPECT_NE(file_text("nativecfg.ini").find("\nLANG=en\n"), std::string::npos) << file_text("nativecfg.ini");
    }

    void system(main_window&)
    {
        open_entry(5);
        sys_record* s = sys_page_record();
        ASSERT_NE(s, nullptr);
        // The name given with --name when the simulator started.
        ASSERT_TRUE(label_shows(s->name, "Tour Box")) << s->name->text().toStdString();
        type_into(s->name, "Stage Rack");
        // The device name is asked of the mixer until it matches.
        expect_mixer_says("devname", "Stage Rack");
    }

    void password(main_window&)
    {
        // Starts on the system page the previous stop left open.
        tap(sys_page_record()->password_key);
        password_dialog_widgets* p = password_dialog();
        ASSERT_NE(p, nullptr);
        type_into(p->fields[PWD_NEW], "tour7");
        type_into(p->fields[PWD_CONFIRM], "tour7");
        tap(p->change);
        // The dialog closes only once the mixer confirms the change.
        ASSERT_TRUE(QTest::qWaitFor([p] { return !p->dialog->isVisible(); }, ANSWER_WAIT_MS))
            << "the mixer confirms the change";
        // The mixer judges passwords: the old, empty one no longer locks.
        ASSERT_TRUE(QTest::qWaitFor([] { return !toast_visible(); }, ANSWER_WAIT_MS));
        tap(sys_page_record()->lock_key);
        ASSERT_TRUE(lock_is(lock_mode_shown::unlocked));
        // The empty old password must be refused by the mixer, so the lock value stays 0.
        lock_key_with("");
        EXPECT_TRUE(QTest::qWaitFor([] { return toast_visible() && toast_text() == "FAIL!"; }, ANSWER_WAIT_MS));
        EXPECT_EQ(mixer.get(ID_DEVICE_LOCK), 0);
        toast_hide();
    }

    void lock(main_window&)
    {
        // The lock dialog is still open in unlocked mode from the password stop.
        ASSERT_TRUE(lock_is(lock_mode_shown::unlocked)) << "the lock dialog is still open";
        lock_key_with("tour7");
        // Locking with the new password switches the dialog to locked mode and writes 1 at the
        // mixer.
        ASSERT_TRUE(lock_is(lock_mode_shown::locked));
        expect_at_mixer(ID_DEVICE_LOCK, 1);
        // The same password unlocks; the dialog then hides and the mixer holds 0.
        lock_key_with("tour7");
        ASSERT_TRUE(lock_is(lock_mode_shown::hidden));
        expect_at_mixer(ID_DEVICE_LOCK, 0);
    }

    void factory_reset(main_window&)
    {
        const param_id fader = in(0, CODE_FADER);
        // Without a moved value the reset could not be seen; input 1's fader was raised at the
        // layers stop.
        ASSERT_NE(mixer.get(fader), default_of(fader)) << "the layer stop moved input 1";
        tap(sys_page_record()->reset_key);
        reset_dialog_widgets* d = reset_dialog();
        ASSERT_NE(d, nullptr);
        tap(d->confirm);
        // READ_WAIT_MS, since the reset needs the mixer's confirmation after its values are
        // restored.
        ASSERT_TRUE(QTest::qWaitFor([d] { return !d->dialog->isVisible(); }, READ_WAIT_MS))
            << "the mixer confirms the reset";
        EXPECT_EQ(mixer.get(fader), default_of(fader));
        // The surface gets the factory value only from its read after the reset.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored(fader) == default_of(fader); }, READ_WAIT_MS))
            << "the read after the reset brings the factory value";
    }

    void device_list(main_window& w)
    {
        // The link icon opens the list; the search asks the simulator only.
        ASSERT_TRUE(QTest::qWaitFor([] { return home()->online; }, READ_WAIT_MS));
        tap(home()->link);
        ASSERT_TRUE(device_list_is_open());
        device_list_box* b = nullptr;
        // Polls for the box itself and for at least one finished search that is no longer running.
        ASSERT_TRUE(QTest::qWaitFor([&b] {
            b = device_list_box_get();
            return b && b->searches_done() > 0 && !b->searching();
        }, ANSWER_WAIT_MS));
        // Exactly one entry, since DISCOVER in the settings file lists loopback only.
        ASSERT_EQ(b->entries().size(), 1u);
        device_entry* e = b->entries()[0];
        EXPECT_EQ(e->address(), LOOPBACK);
        // "KT40" because the reset replaced the "Stage Rack" name set by the system stop.
        EXPECT_EQ(e->name_label()->text(), "KT40") << "the reset mixer carries the model's name";
        tap(e);
        tap(b->connect_key());
        EXPECT_FALSE(device_list_is_open());
        // The list has no value of the mixer to change: its effect is the link
        // it makes (UDP to the chosen mixer, remembered for the next start),
        // shown by the icon and proven by a fader move that crosses it.
        const std::string ini = file_text("nativecfg.ini");
        EXPECT_NE(ini.find("MIXER=127.0.0.1"), std::string::npos) << ini;
        EXPECT_NE(ini.find("LINK=udp"), std::string::npos) << ini;
        // A full read must finish on the new link before the fader move, or the move could be
        // overwritten.
        ASSERT_TRUE(QTest::qWaitFor([] { return home()->online && ui_core()->store.read_finished; }, READ_WAIT_MS));
        tap(home()->layer_btns[0]);
        channel_strip* s = strip_in(w, CHAN_INPUT, 1);
        ASSERT_NE(s, nullptr);
        const uint16_t before = stored(in(1, CODE_FADER));
        drag_fader(s, -30);
        // Input 2's fader was not moved earlier in the tour, so any drag must change its stored
        // value.
        const uint16_t level = stored(in(1, CODE_FADER));
        ASSERT_NE(level, before);
        expect_at_mixer(in(1, CODE_FADER), level);
    }
};

// One stop of the tour: the page name for the trace and failure message, and the member function
// that visits it.
struct tour_stop {
    const char* page;
    void (TourEndToEnd::*visit)(main_window&);
};

// The order matters: several stops start from the page an earlier stop left on screen, and the
// reset comes after every value it must restore.
const tour_stop TOUR[] = {
    {"fader layers", &TourEndToEnd::layers},
    {"brief page", &TourEndToEnd::brief},
    {"input page", &TourEndToEnd::input},
    {"input dynamics page", &TourEndToEnd::input_dynamics},
    {"rename and icon dialog", &TourEndToEnd::rename},
    {"DCA page", &TourEndToEnd::dca},
    {"output page", &TourEndToEnd::output},
    {"output compressor page", &TourEndToEnd::output_compressor},
    {"headphone popup", &TourEndToEnd::headphone},
    {"send overview", &TourEndToEnd::send_overview},
    {"aux volume link page", &TourEndToEnd::aux_volume_link},
    {"effects page", &TourEndToEnd::effects},
    {"effects send overview", &TourEndToEnd::effects_overview},
    {"effects type list", &TourEndToEnd::effect_types},
    {"player page and file browser", &TourEndToEnd::player},
    {"settings: scenes", &TourEndToEnd::scenes},
    {"settings: channel copy", &TourEndToEnd::copy},
    {"settings: mute groups", &TourEndToEnd::mute_groups},
    {"settings: network", &TourEndToEnd::network},
    {"network: hotspot dialog", &TourEndToEnd::hotspots},
    {"settings: language", &TourEndToEnd::language},
    {"settings: system", &TourEndToEnd::system},
    {"system: password dialog", &TourEndToEnd::password},
    {"system: lock dialog", &TourEndToEnd::lock},
    {"system: factory reset dialog", &TourEndToEnd::factory_reset},
    {"device list", &TourEndToEnd::device_list},
};

TEST_F(TourEndToEnd, EveryPageFromTheHomePageChangesTheMixer)
{
    run_surface([this](main_window& w) {
        // Stored for visited(), which searches this window for the pages on screen.
        window = &w;
        // Every stop relies on the surface having read the starting values SetUp wrote.
        wait_for_read();
        for (const tour_stop& stop : TOUR) {
            // The trace names the stop in every failure reported inside it.
            SCOPED_TRACE(std::string("tour stop: ") + stop.page);
            (this->*stop.visit)(w);
            // Pending events are processed before the next stop begins.
            QCoreApplication::processEvents();
            // A fatal failure in a stop leaves the surface on an unknown page, so every later stop
            // would fail for that reason; the tour ends here.
            if (HasFatalFailure()) {
                ADD_FAILURE() << "the tour ends at the " << stop.page;
                return;
            }
        }
        // A page added later fails the tour until the tour changes a value on it.
        for (page_id id = 1; id <= PAGE_ID_MAX; ++id) {
            if (const page_desc* d = page_desc_of(id)) {
                // Each registered page must have been visible when at least one change was
                // checked.
                EXPECT_TRUE(checked_on.count(id)) << "page " << d->name << " (" << id
                                                  << ") is registered but the tour checked no change on it";
            }
        }
    });
}

}  // namespace
