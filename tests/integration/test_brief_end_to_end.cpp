// The brief page and the DCA page against kt40-mixer, on the real window
// (surface_run.h).
#include <set>

#include "app/catalogue/links.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/pages/dca_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/widgets/image_btn.h"
#include "app/ui/widgets/level_meter.h"
#include "surface_run.h"

namespace {

struct BriefEndToEnd : SurfaceEndToEnd {
    void SetUp() override
    {
        SurfaceEndToEnd::SetUp();
        // No DCA members to start from.
        for (int dca = 0; dca < 2; ++dca)
            for (int w = 0; w < 5; ++w)
                set(param_id_of(CHAN_DCA, dca, CODE_DCA_MEMBERS + w), 0);
        set(ID_INPUT_LINK_MASK, 0);
    }

    static brief_record* brief_after_read()
    {
        if (!read_done())
            return nullptr;
        return brief_page_record();
    }
};

TEST_F(BriefEndToEnd, StripOpensItsChannelPageAndBackReturnsToTheBriefPage)
{
    run_surface([](main_window&) {
        brief_record* r = brief_after_read();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(page_shown_is(PAGE_BRIEF)) << "start-up ends on the brief page";
        tap(r->strip_of(CHAN_INPUT, 2)->name_bar);
        ASSERT_TRUE(page_shown_is(PAGE_INPUT));
        input_record* in = input_page_record();
        ASSERT_NE(in, nullptr);
        tap(in->back);
        EXPECT_TRUE(page_shown_is(PAGE_BRIEF));
        // The layer page's way in returns to the layer page.
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        ASSERT_TRUE(page_shown_is(PAGE_LAYER));
        channel_strip* s = layer_page_record()->strip_of_slot[2];
        ASSERT_NE(s, nullptr);
        tap(s->btn_enter);
        ASSERT_TRUE(page_shown_is(PAGE_INPUT));
        tap(in->back);
        EXPECT_TRUE(page_shown_is(PAGE_LAYER));
    });
}

TEST_F(BriefEndToEnd, AssigningAChannelChangesTheMixersMemberWordAndTheMixerChangesThePage)
{
    run_surface([this](main_window&) {
        brief_record* r = brief_after_read();
        ASSERT_NE(r, nullptr);
        tap(r->strip_of(CHAN_DCA, 1)->name_bar);
        ASSERT_TRUE(page_shown_is(PAGE_DCA));
        dca_record* d = dca_page_record();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->dca, 1);

        // Display input 3 into DCA 2: bit 2 of DCA 2's first member word.
        const param_id word = param_id_of(CHAN_DCA, 1, CODE_DCA_MEMBERS);
        tap(d->key_of(CHAN_INPUT, 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mixer.get(word) == 0x0004; }, ANSWER_WAIT_MS))
            << "mixer has " << mixer.get(word);
        EXPECT_TRUE(d->key_of(CHAN_OUTPUT, 0)->locked());

        // The mixer makes input 2 a member too, and input 3 none.
        set(word, 0x0002);
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->key_of(CHAN_INPUT, 1)->isChecked(); }, ANSWER_WAIT_MS));
        EXPECT_FALSE(d->key_of(CHAN_INPUT, 2)->isChecked());
        // Members in the outputs' word: the keys follow, and the type lock with them.
        set(word, 0);
        set(param_id_of(CHAN_DCA, 1, CODE_DCA_MEMBERS + 1), 0x1000);   // aux 1
        EXPECT_TRUE(QTest::qWaitFor([d] { return d->key_of(CHAN_OUTPUT, 0)->isChecked(); }, ANSWER_WAIT_MS));
        EXPECT_TRUE(d->key_of(CHAN_INPUT, 0)->locked());

        // Back on the brief page, the DCA 2 marker shows on aux 1's strip.
        tap(d->back);
        ASSERT_TRUE(page_shown_is(PAGE_BRIEF));
        QLabel* marker = r->strip_of(CHAN_OUTPUT, 0)->dca_labels[1];
        EXPECT_TRUE(QTest::qWaitFor([&] { return marker->isVisible(); }, ANSWER_WAIT_MS));
        set(param_id_of(CHAN_DCA, 1, CODE_DCA_MEMBERS + 1), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !marker->isVisible(); }, ANSWER_WAIT_MS));
    });
}

TEST_F(BriefEndToEnd, AllTwentySixMetersMoveAndTheFadersFollowTheMixer)
{
    run_surface([this](main_window&) {
        brief_record* r = brief_after_read();
        ASSERT_NE(r, nullptr);
        std::vector<level_meter*> meters;
        for (brief_strip* s : r->strips)
            for (int m = 0; m < s->meter_count(); ++m)
                meters.push_back(s->meters[static_cast<size_t>(m)]);
        ASSERT_EQ(meters.size(), 26u);
        // Each meter both lit and changing within a few seconds.
        std::vector<std::set<int>> seen(meters.size());
        (void)QTest::qWaitFor([&] {   // checked meter by meter below
            bool all = true;
            for (size_t i = 0; i < meters.size(); ++i) {
                seen[i].insert(meters[i]->value());
                all = all && seen[i].size() >= 3;
            }
            return all;
        }, 8000);
        for (size_t i = 0; i < meters.size(); ++i)
            EXPECT_GE(seen[i].size(), 3u) << "meter " << i;

        set(param_id_of(CHAN_OUTPUT, 8, CODE_FADER), 1100);
        brief_strip* main = r->strip_of(CHAN_OUTPUT, 8);
        EXPECT_TRUE(QTest::qWaitFor([main] { return main->value_label->text() == "-10.0\ndB"; }, ANSWER_WAIT_MS));
    });
}

}  // namespace
