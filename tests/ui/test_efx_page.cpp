#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/catalogue/chan_names.h"
#include "app/catalogue/effects.h"
#include "app/catalogue/links.h"
#include "app/catalogue/param_layout.h"
#include "app/catalogue/value_text.h"
#include "app/core/app_core.h"
#include "app/protocol/defaults.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_transport.h"
#include "app/res/res_paths.h"
#include "app/res/res_volume.h"
#include "app/ui/pages/channel_edit.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/fx_list_dialog.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/pages/return_target.h"
#include "app/ui/text_entry.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/pan_slider.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"
#include "page_stand_in.h"
#include "platform/desktop/native_edit.h"

namespace {

// Keeps every frame the engine hands over.
struct frame_log : link_transport {
    std::vector<std::vector<uint8_t>> frames;
    void open() override {}
    void close() override {}
    int poll(ring_buf*) override { return 0; }
    void send(const uint8_t* d, size_t n) override { frames.emplace_back(d, d + n); }
};

// The real home, layer and effects pages under the root on a 1280 x 800
// screen, logging stand-ins for the other pages, over a core with a manual
// clock whose store announces its changes to the page tree.
struct EfxPage : ::testing::Test {
    page_table saved = page_table_snapshot();
    manual_clock clock;
    app_core app{clock};
    frame_log wire;
    QWidget screen;
    std::vector<std::string> log;
    efx_record* r = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(res_mount());
        res_icons_init();
        param_desc_init();
        param_store_init(app.store, param_defaults());
        app.store.hooks.notify = [](param_id id, uint16_t value, bool from_device) {
            page_send(page_root(), page_msg::param_changed(id, value, from_device), true);
        };
        links_connect(app.store);
        app.engine.transport = &wire;
        app.options.transport = TRANSPORT_TCP;
        ui_init(&screen, &screen, clock);
        ui_set_core(&app);
        screen.resize(1280, 800);
        page_register(page_main_desc());
        page_register(home_page_desc());
        page_register(layer_page_desc());
        page_register(efx_page_desc());
        for (page_id id : {PAGE_BRIEF, PAGE_INPUT, PAGE_OUTPUT, PAGE_DCA, PAGE_PLAYER, PAGE_SETTING})
            page_register(logging_stand_in(id, log));
        testing::internal::CaptureStdout();
        page_register_complete();
        testing::internal::GetCapturedStdout();
        home_page_hooks() = {};
        page_root_create(&screen);
        holder_add(page_main_holder(), PAGE_HOME);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        page_select_layer(1);
        open(0);
        r = efx_page_record();
        ASSERT_NE(r, nullptr);
        log.clear();
    }
    void TearDown() override
    {
        edit_text_cancel();
        delete page_root();
        page_manager_reset();
        page_table_restore(saved);
        ui_set_core(nullptr);
        chan_names_connect({});
        page_send_overview_hook() = nullptr;
    }

    void settle() { QCoreApplication::processEvents(); }
    void open(int fx)
    {
        page_open_strip(CHAN_FX, fx);
        settle();
    }
    param_id id(int code) const { return param_id_of(CHAN_FX, r->channel, code); }
    param_id program() const { return static_cast<param_id>(ID_FX_PROGRAM + r->channel); }
    uint16_t get(int code) const { return param_get(app.store, id(code)); }
    void set(param_id pid, uint16_t v) { param_set(app.store, pid, v); }
    // A value reported by the mixer, announced as the engine does.
    void report(param_id pid, uint16_t v)
    {
        // The mixer had confirmed what was written here before it reports.
        app.store.write_set.ack(pid);
        param_take_report(app.store, pid, v);
        page_send(page_root(), page_msg::param_changed(pid, v, true), true);
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void encoder(int step) { page_send(r->page, page_msg::encoder(EDIT_ENCODER, step), false); }
    void clear_reads() { app.store.read_set.clear_all(); }
    bool requested(param_id pid) const { return app.store.read_set.is_pending(pid); }
};

TEST_F(EfxPage, EnterOnLayerTwoOpensTheReturnAndBackReturns)
{
    page_select_layer(1);
    layer_record* layer = layer_page_record();
    channel_strip* s = layer->strip_of_slot[CHAN_SLOT_FX + 1];
    ASSERT_NE(s, nullptr);
    click(s->btn_enter);
    EXPECT_TRUE(page_shown_is(PAGE_EFX));
    EXPECT_EQ(r->channel, 1);
    EXPECT_EQ(r->strip->badge->text().toStdString(), chan_display_name(CHAN_FX, 1));
    EXPECT_EQ(r->strip->badge->background(), 0xF567);
    EXPECT_FALSE(r->strip->btn_phantom->isVisibleTo(r->strip));
    EXPECT_FALSE(r->strip->pan->isVisibleTo(r->strip));
    EXPECT_NE(r->meter_request_timer, TIMER_NONE);
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    EXPECT_EQ(r->meter_request_timer, TIMER_NONE) << "leaving stops the meters";

    // Opened from the brief page, back leads there.
    page_return_target() = {RETURN_BRIEF, 0};
    open(0);
    page_return_target() = {};
    log.clear();
    click(r->back);
    EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
    EXPECT_EQ(log, std::vector<std::string>{"select 3 0,0"});

    // Re-opened by an input page's back button on the way to this return's
    // send overview, the page keeps the target it was opened with.
    page_return_target() = {RETURN_BRIEF, 0};
    open(0);
    page_return_target() = {};
    page_go_back({RETURN_FX_OVERVIEW, 0});
    EXPECT_TRUE(page_shown_is(PAGE_EFX));
    EXPECT_EQ(r->ret.source, RETURN_BRIEF);
}

// Choosing a type in the type list writes the type and its two defaults;
// the parameter boxes take the type's labels, texts and ranges.
TEST_F(EfxPage, TypeChoiceRelabelsAndRerangesTheParameterBoxes)
{
    struct row {
        int fx, entry, type;
        const char* p1_text;   // after the choice
        const char* p2_text;
        const char* p1_top;    // stepped to the end of the range
    };
    const row rows[] = {
        {0, 0, 1, "0ms", "7.8s", "30ms"},        // reverb hall: pre-delay and time
        {1, 15, 32, "150ms", "50%", "675ms"},    // tap delay: echo delay in 5 ms
        {0, 12, 13, "25Hz", "50%", "42Hz"},      // chorus: rate and depth
        {1, 0, 17, "0ms", "7.8s", "30ms"},       // effect 2's first entry is its own hall
    };
    for (const row& w : rows) {
        SCOPED_TRACE("type " + std::to_string(w.type));
        open(w.fx);
        set(program(), 17 + w.fx);   // a user program offers the type list
        click(r->program);
        ASSERT_TRUE(r->edit_image->isVisible());
        click(r->edit_image);
        ASSERT_TRUE(r->types->isVisible());
        EXPECT_EQ(r->types->entries[static_cast<size_t>(w.entry)]->text().toStdString(), fx_type_name(w.type));
        click(r->types->entries[static_cast<size_t>(w.entry)]);
        click(r->types->ok);
        EXPECT_FALSE(r->types->isVisible());

        int p1 = 0, p2 = 0;
        ASSERT_TRUE(fx_type_defaults(w.type, &p1, &p2));
        EXPECT_EQ(get(CODE_FX_TYPE), w.type);
        EXPECT_EQ(get(CODE_FX_PARAM1), p1);
        EXPECT_EQ(get(CODE_FX_PARAM2), p2);
        EXPECT_EQ(r->program->value_text(), fx_type_name(w.type));
        EXPECT_EQ(r->param1->title(), fx_param1_name(w.type));
        EXPECT_EQ(r->param2->title(), fx_param2_name(w.type));
        EXPECT_EQ(r->param1->value_text(), w.p1_text);
        EXPECT_EQ(r->param2->value_text(), w.p2_text);

        // Stepping stops at the type's maximum, and the knob is then full.
        click(r->param1);
        for (int i = 0; i < 200; ++i)
            encoder(+1);
        EXPECT_EQ(get(CODE_FX_PARAM1), fx_param1_max(w.type));
        EXPECT_EQ(r->param1->value_text(), w.p1_top);
        EXPECT_EQ(r->param1->bar(), 100);
        EXPECT_FALSE(edit_icon() && edit_icon()->isVisible()) << "parameters are stepped only";
    }
}

TEST_F(EfxPage, OnlyATypeFromTheMixerReadsTheParametersAgain)
{
    clear_reads();
    set(program(), 20);
    click(r->program);
    click(r->edit_image);
    click(r->types->entries[3]);
    click(r->types->ok);
    ASSERT_EQ(get(CODE_FX_TYPE), 4);
    for (int code = 147; code <= 150; ++code)
        EXPECT_FALSE(requested(id(code))) << code;

    report(id(CODE_FX_TYPE), 9);
    for (int code = 147; code <= 150; ++code)
        EXPECT_TRUE(requested(id(code))) << code;
    EXPECT_EQ(r->param1->title(), fx_param1_name(9));

    // Choosing a type before those reads went out drops the two the page
    // writes: their answers would carry the old type's values.
    click(r->program);
    click(r->edit_image);
    click(r->types->entries[12]);
    click(r->types->ok);
    EXPECT_FALSE(requested(id(CODE_FX_PARAM1)));
    EXPECT_FALSE(requested(id(CODE_FX_PARAM2)));
    EXPECT_EQ(get(CODE_FX_PARAM1), 25);
}

// A type outside 1–32 from the mixer is ignored: the page keeps the last
// valid type's name, labels and units.
TEST_F(EfxPage, TypeOutsideTheTableKeepsTheLastValidType)
{
    report(id(CODE_FX_TYPE), 6);   // vocal echo 1: echo delay in 5 ms steps
    report(id(CODE_FX_PARAM1), 30);
    ASSERT_EQ(r->param1->value_text(), "150ms");
    for (uint16_t bad : {uint16_t{0}, uint16_t{33}, uint16_t{0xFFFF}}) {
        report(id(CODE_FX_TYPE), bad);
        report(id(CODE_FX_PARAM1), 20);
        EXPECT_EQ(r->program->value_text(), fx_type_name(6)) << bad;
        EXPECT_EQ(r->param1->title(), fx_param1_name(6)) << bad;
        EXPECT_EQ(r->param1->value_text(), "100ms") << bad;
        EXPECT_EQ(r->param1->bar(), 20 * 100 / 68) << bad;
        report(id(CODE_FX_PARAM1), 30);
    }
}

TEST_F(EfxPage, ProgramsListLabelAndStepping)
{
    // Factory programs: the label, and the list with the current type checked.
    report(id(CODE_FX_TYPE), 3);
    report(program(), 3);
    EXPECT_EQ(r->program->title(), tr_format("效果%d", 3));
    QTest::mousePress(r->select_label, Qt::LeftButton);
    QTest::mouseRelease(r->select_label, Qt::LeftButton);
    ASSERT_TRUE(r->programs->isVisible());
    EXPECT_EQ(r->programs->checked_entry(), 2);
    EXPECT_EQ(r->programs->entries[15]->text().toStdString(), "16. " + fx_type_name(16));
    click(r->programs->entries[5]);
    click(r->programs->ok);
    EXPECT_EQ(param_get(app.store, program()), 6);
    EXPECT_FALSE(r->programs->isVisible());

    // A user program: its own label; the edit image only while the box is selected.
    report(program(), 20);
    EXPECT_EQ(r->program->title(), tr_format("效果(用户%d)", 4));
    EXPECT_FALSE(r->edit_image->isVisible());
    click(r->program);
    EXPECT_TRUE(r->edit_image->isVisible());
    click(r->param2);
    EXPECT_FALSE(r->edit_image->isVisible());

    // Stepping from 16 to 17 writes 17 and sends it at once.
    report(program(), 16);
    click(r->program);
    EXPECT_FALSE(r->edit_image->isVisible());
    wire.frames.clear();
    encoder(+1);
    EXPECT_EQ(param_get(app.store, program()), 17);
    EXPECT_TRUE(r->edit_image->isVisible());
    ASSERT_EQ(wire.frames.size(), 1u);
    const std::vector<uint8_t>& f = wire.frames[0];
    ASSERT_EQ(f.size(), LINK_MIN_FRAME + 4);
    EXPECT_EQ(f[2], CMD_WRITE);
    EXPECT_EQ(be16(&f[3]), program());
    EXPECT_EQ(be16(&f[5]), 17);
}

TEST_F(EfxPage, ResetBypassSendsAndName)
{
    set(id(106), 900);
    set(id(108), 1100);
    set(id(CODE_FX_TYPE), 5);
    for (int code = 120; code <= 145; ++code)
        set(id(code), static_cast<uint16_t>(default_of(id(code)) + 1));
    click(r->reset);
    for (int code = 120; code <= 145; ++code)
        EXPECT_EQ(get(code), default_of(id(code))) << code;
    EXPECT_EQ(get(106), 900);
    EXPECT_EQ(get(108), 1100);
    EXPECT_EQ(get(CODE_FX_TYPE), 5);

    set(id(120), 1);
    EXPECT_FALSE(r->bypass->isChecked());
    click(r->bypass);
    EXPECT_EQ(get(120), 0);
    click(r->bypass);
    EXPECT_EQ(get(120), 1);

    report(id(116), 1100);
    EXPECT_EQ(r->sends[EFX_SEND_MAIN_L]->value_text(), param_text(param_values(app.store.values), id(116)));
    click(r->sends[EFX_SEND_AUX1 + 2]);
    EXPECT_TRUE(edit_icon() && edit_icon()->isVisible()) << "sends are typed";
    encoder(+1);
    EXPECT_NE(get(110), default_of(id(110)));

    click(r->strip->badge);
    ASSERT_TRUE(edit_text_open());
    edit_text_box()->setText("");
    edit_text_commit();
    EXPECT_EQ(r->strip->badge->text().toStdString(), tr_format("效果器%d", 1));
    EXPECT_EQ(link_channel_name(app.engine, CHAN_SLOT_FX), "");
}

}  // namespace
