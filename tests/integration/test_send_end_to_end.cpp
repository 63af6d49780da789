// The rename and icon dialog, the send overview and the aux volume link page
// of the whole surface against kt40-mixer (surface_run.h), driven with the
// mouse; the name, icon and colour are still there after both programs
// restart.
#include "app/catalogue/chan_names.h"
#include "app/catalogue/value_codec.h"
#include "app/catalogue/value_text.h"
#include "app/curves/chan_colour.h"
#include "app/protocol/layers.h"
#include "app/res/res_paths.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/outlink_page.h"
#include "app/ui/pages/output_page.h"
#include "app/ui/pages/rename_dialog.h"
#include "app/ui/pages/send_page.h"
#include "app/ui/pages/sub_page.h"
#include "app/ui/text_entry.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/info_cell.h"
#include "app/ui/widgets/step_pad.h"
#include "app/ui/widgets/value_box.h"
#include "platform/desktop/native_edit.h"
#include "mixer_answers.h"
#include "surface_run.h"

namespace {

// The name to type in the rename dialog.
constexpr const char* NAME = "主唱麦克风";
constexpr int ICON = 21;     // "无线话筒_Wireless"
// Index into the dialog's colour buttons and into chan_colour.
constexpr int COLOUR = 5;
// Slot of input 2 (index 1). It indexes the mixer's name and offsets ID_CHAN_ICON and
// ID_CHAN_COLOUR.
const int SLOT = chan_slot_of(CHAN_INPUT, 1);

struct SendEndToEnd : SurfaceEndToEnd {
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    // The strip of input 2 on layer 1 shows the name, the icon and the colour.
    static bool strip_shows_rename(main_window& w)
    {
        // strip_in may return null. The strip matches only when all three agree: the label text,
        // the icon source path from res_icon_path, and the recolour from chan_colour.
        channel_strip* s = strip_in(w, CHAN_INPUT, 1);
        return s && s->name_label->text() == QString::fromUtf8(NAME) &&
               s->chan_icon->source() == QString::fromUtf8(res_icon_path(ICON)) &&
               s->chan_icon->recolor() == chan_colour(COLOUR);
    }
};

TEST_F(SendEndToEnd, RenameInputTwoSurvivesARestartOfBoth)
{
    // The first surface run makes the rename; a second one below starts against the restarted
    // mixer.
    run_surface([this](main_window& w) {
        wait_for_read();
        // Layer button 0 shows the layer with input 2's strip.
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        channel_strip* strip = strip_in(w, CHAN_INPUT, 1);
        ASSERT_NE(strip, nullptr);
        click(strip->btn_enter);
        input_record* in = input_page_record();
        ASSERT_NE(in, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([in] { return in->rename->isVisible(); }, ANSWER_WAIT_MS));
        click(in->rename);
        // After the click on rename, the dialog state holds a live overlay.
        rename_state& d = rename_dialog_state();
        ASSERT_TRUE(d.overlay);
        ASSERT_TRUE(QTest::qWaitFor([&d] { return d.overlay->isVisible(); }, ANSWER_WAIT_MS));
        // Clicking the name field opens the text editor; Return commits the typed text to the
        // field.
        click(d.name);
        ASSERT_TRUE(edit_text_open());
        edit_text_box()->setText(QString::fromUtf8(NAME));
        QTest::keyClick(edit_text_box(), Qt::Key_Return);
        ASSERT_EQ(d.name->value_text(), NAME);
        // Picks the icon and the colour by index, then OK closes the dialog and clears overlay.
        click(d.cells[ICON]);
        click(d.colours[COLOUR]);
        click(d.ok);
        EXPECT_FALSE(d.overlay);

        // Name, icon and colour each reach the mixer on their own, so each is awaited separately.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mixer_name(mixer, SLOT) == NAME; }, ANSWER_WAIT_MS))
            << mixer_name(mixer, SLOT);
        EXPECT_TRUE(QTest::qWaitFor([this] { return mixer.get(ID_CHAN_ICON + SLOT) == ICON; }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([this] { return mixer.get(ID_CHAN_COLOUR + SLOT) == COLOUR; }, ANSWER_WAIT_MS));
        // Back on the layer page, the strip shows all three.
        click(in->back);
        EXPECT_TRUE(QTest::qWaitFor([&w] { return strip_shows_rename(w); }, ANSWER_WAIT_MS));
    });

    // Both programs stop and start again; the simulator keeps its state file.
    mixer.stop();
    // The restarted mixer must still hold the name, from its state file.
    ASSERT_TRUE(mixer.start()) << mixer.log();
    EXPECT_EQ(mixer_name(mixer, SLOT), NAME);
    // A fresh surface knows the name, icon and colour only from its read of the mixer.
    run_surface([](main_window& w) {
        wait_for_read();
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&w] { return strip_shows_rename(w); }, ANSWER_WAIT_MS))
            << "strip: " << (strip_in(w, CHAN_INPUT, 1) ? strip_in(w, CHAN_INPUT, 1)->name_label->text().toStdString() : "none");
    });
}

TEST_F(SendEndToEnd, SendOverviewOfAuxOneFollowsInputFoursSend)
{
    // Code 9 of input index 3 is its send to aux 1.
    const param_id send = param_id_of(CHAN_INPUT, 3, 9);   // input 4 → aux 1
    set(send, value_encode(16, -10.0));
    run_surface([this, send](main_window& w) {
        wait_for_read();
        QTest::mouseClick(home_page_record()->layer_btns[1], Qt::LeftButton);
        // Layer button 1 shows the output strips; output index 0 is aux 1.
        channel_strip* aux1 = strip_in(w, CHAN_OUTPUT, 0);
        ASSERT_NE(aux1, nullptr);
        click(aux1->btn_enter);
        output_record* out = output_page_record();
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([out] { return out->sends->isVisible(); }, ANSWER_WAIT_MS));
        click(out->sends);
        send_record* s = send_page_record();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        const send_card* in4 = send_card_of(*s, CHAN_INPUT, 3);
        ASSERT_NE(in4, nullptr);
        // The expected label is value_text of the same encoded value that was set at the mixer.
        const QString before = QString::fromStdString(value_text(16, value_encode(16, -10.0)));
        EXPECT_TRUE(QTest::qWaitFor([in4, before] { return in4->cell->level_label->text() == before; }, ANSWER_WAIT_MS))
            << in4->cell->level_label->text().toStdString();

        // Input 4's card opens its page; "+" on its aux 1 send.
        click(in4->cell);
        // Clicking input 4's card opens input 4's page, whose channel index is 3.
        input_record* in = input_page_record();
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(in->channel, 3);
        ASSERT_TRUE(QTest::qWaitFor([in] { return in->sends[SEND_AUX1]->isVisible(); }, ANSWER_WAIT_MS));
        click(in->sends[SEND_AUX1]);
        click(in->pad->plus);
        // The surface's stored word after "+"; LEVEL_MASK keeps only the level for the comparison
        // with the old level.
        const uint16_t raised = stored(send);
        EXPECT_GT(raised & LEVEL_MASK, value_encode(16, -10.0));
        // The mixer must end with the whole word the surface stored.
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(send) == raised; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(send) << ", surface " << raised;

        // Back: the overview of aux 1 again, showing the new level.
        click(in->back);
        EXPECT_TRUE(QTest::qWaitFor([s] { return s->page->isVisible(); }, ANSWER_WAIT_MS));
        // Back returns to the overview with aux 1, index 0, still chosen.
        EXPECT_EQ(s->dest_index, 0);
        const QString after = QString::fromStdString(value_text(16, raised));
        EXPECT_TRUE(QTest::qWaitFor([in4, after] { return in4->cell->level_label->text() == after; }, ANSWER_WAIT_MS));

        // The mixer changes the send: the card follows.
        set(send, value_encode(16, -30.0));
        // A change made at the mixer alone must also reach the card.
        const QString remote = QString::fromStdString(value_text(16, value_encode(16, -30.0)));
        EXPECT_TRUE(QTest::qWaitFor([in4, remote] { return in4->cell->level_label->text() == remote; }, ANSWER_WAIT_MS));
    });
}

TEST_F(SendEndToEnd, AddingAuxThreeToTheVolumeLink)
{
    set(ID_AUX_VOLUME_LINK, 0b000001);
    run_surface([this](main_window&) {
        wait_for_read();
        // The aux link page is reached from the main left output page.
        page_open_strip(CHAN_OUTPUT, OUTPUT_MAIN_LEFT);
        output_record* out = output_page_record();
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([out] { return out->aux_link->isVisible(); }, ANSWER_WAIT_MS));
        click(out->aux_link);
        outlink_record* l = outlink_page_record();
        ASSERT_NE(l, nullptr);
        // The page asks for the word again; its answer is awaited, as a person
        // looking at the buttons would.
        ASSERT_TRUE(QTest::qWaitFor([l] {
            // Clicking before the page's re-read answers could have its result overwritten by that
            // answer.
            return l->buttons[2]->isVisible() && !ui_core()->store.read_set.is_pending(ID_AUX_VOLUME_LINK);
        }, ANSWER_WAIT_MS));
        // Bit 0 of the word set above shows as button 0 checked.
        ASSERT_TRUE(l->buttons[0]->isChecked());
        click(l->buttons[2]);
        // Bit 0 is kept and bit 2 is added: 0b000001 becomes 0b000101.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mixer.get(ID_AUX_VOLUME_LINK) == 0b000101; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(ID_AUX_VOLUME_LINK);
    });
}

}  // namespace
