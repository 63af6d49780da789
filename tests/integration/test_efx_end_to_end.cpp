// The effects page of the whole surface against kt40-mixer (surface_run.h):
// effect return 1 opened by "进入" on layer 2, a new effect type chosen in
// the type list, and the parameter boxes following the simulator's values.
#include "app/catalogue/effects.h"
#include "app/ui/pages/efx_page.h"
#include "app/ui/pages/fx_list_dialog.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/translate.h"
#include "surface_run.h"

namespace {

param_id fx1(int code) { return param_id_of(CHAN_FX, 0, code); }

struct EfxEndToEnd : SurfaceEndToEnd {
    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        // Effect 1: user program 1 holding the hall reverb.
        set(ID_FX_PROGRAM, 17);
        set(fx1(CODE_FX_TYPE), 1);
        set(fx1(CODE_FX_PARAM1), 0);
        set(fx1(CODE_FX_PARAM2), 78);
    }
};

TEST_F(EfxEndToEnd, ChooseATypeAndFollowTheMixer)
{
    run_surface([this](main_window& w) {
        wait_for_read();
        QTest::mouseClick(home_page_record()->layer_btns[1], Qt::LeftButton);
        channel_strip* strip = strip_in(w, CHAN_FX, 0);
        ASSERT_NE(strip, nullptr);
        QTest::mouseClick(strip->btn_enter, Qt::LeftButton);
        efx_record* r = efx_page_record();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(page_shown_is(PAGE_EFX));
        ASSERT_TRUE(QTest::qWaitFor([r] { return r->program->isVisible(); }, ANSWER_WAIT_MS));
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->param2->value_text() == "7.8s"; }, ANSWER_WAIT_MS));
        // Opening the page read the type's parameters again; their answers are in.
        const param_store& st = ui_core()->store;
        EXPECT_TRUE(QTest::qWaitFor(
            [&st] {
                for (int code = CODE_FX_PARAM1; code <= CODE_FX_PARAM2 + 2; ++code)
                    if (st.read_set.is_pending(fx1(code)))
                        return false;
                return true;
            },
            ANSWER_WAIT_MS));

        // The type list of the user program: delay 1 (entry 8).
        QTest::mouseClick(r->program, Qt::LeftButton);
        ASSERT_TRUE(r->edit_image->isVisible());
        QTest::mouseClick(r->edit_image, Qt::LeftButton);
        ASSERT_TRUE(r->types->isVisible());
        QTest::mouseClick(r->types->entries[7], Qt::LeftButton);
        QTest::mouseClick(r->types->ok, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return mixer.get(fx1(CODE_FX_TYPE)) == 8 && mixer.get(fx1(CODE_FX_PARAM1)) == 30 &&
                       mixer.get(fx1(CODE_FX_PARAM2)) == 50;
            },
            ANSWER_WAIT_MS))
            << "mixer has type " << mixer.get(fx1(CODE_FX_TYPE));
        EXPECT_EQ(r->param1->title(), fx_param1_name(8));
        EXPECT_EQ(r->param2->title(), fx_param2_name(8));
        EXPECT_EQ(r->param1->value_text(), "150ms");
        EXPECT_EQ(r->param2->value_text(), "50%");

        // The mixer changes the echo delay: the box shows it in milliseconds.
        set(fx1(CODE_FX_PARAM1), 100);
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->param1->value_text() == "500ms"; }, ANSWER_WAIT_MS))
            << r->param1->value_text();

        // A factory program from the list: the mixer loads its type.
        QTest::mousePress(r->select_label, Qt::LeftButton);
        QTest::mouseRelease(r->select_label, Qt::LeftButton);
        ASSERT_TRUE(r->programs->isVisible());
        QTest::mouseClick(r->programs->entries[12], Qt::LeftButton);
        QTest::mouseClick(r->programs->ok, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->program->value_text() == fx_type_name(13); }, ANSWER_WAIT_MS));
        EXPECT_EQ(r->program->title(), tr_format("效果%d", 13));
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->param1->value_text() == "25Hz"; }, ANSWER_WAIT_MS))
            << r->param1->value_text();

        QTest::mouseClick(r->back, Qt::LeftButton);
        EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    });
}

}  // namespace
