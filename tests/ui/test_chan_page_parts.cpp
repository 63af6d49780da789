#include <gtest/gtest.h>

#include <QWidget>
#include <array>

#include "app/catalogue/param_layout.h"
#include "app/ui/pages/chan_page_parts.h"
#include "app/ui/widgets/eq_graph.h"
#include "app/ui/widgets/value_box.h"
#include "app/util/clock.h"
#include "app/util/core_timers.h"

namespace {

// The tab titles stop at seven bands: more start frequencies than that must
// not give the graph a curve without a tab (or read past the titles).
TEST(ChanPageParts, EqSectionKeepsAtMostSevenBandsEachWithItsTab)
{
    manual_clock clock;
    timer_list timers;
    timers_init(timers, clock);
    QWidget parent;
    eq_section e;
    e.chan_type = CHAN_OUTPUT;
    e.codes = {74, 79};
    eq_section_create(e, &parent, timers, {50, 100, 200, 400, 800, 1600, 3200, 6400, 12800});
    eq_section_tab_row(e, &parent);

    ASSERT_EQ(eq_graph_band_count(e.graph), EQ_BANDS_MAX);
    ASSERT_EQ(e.tabs.size(), static_cast<size_t>(EQ_TAB_BAND1 + EQ_BANDS_MAX));
    EXPECT_EQ(e.bands(), EQ_BANDS_MAX);
    EXPECT_EQ(e.tabs.back()->title(), "7");
    EXPECT_EQ(eq_graph_get_band(e.graph, EQ_BANDS_MAX - 1)->freq, 3200);
    // Band 7's frequency code would be the eighth band's: nothing shows it.
    static std::array<uint16_t, PARAM_COUNT> words{};
    const param_values v(words);
    const int past = 79 + 4 * EQ_BANDS_MAX;
    EXPECT_FALSE(eq_section_show(e, v, past, e.id_of(past), 0));
    EXPECT_EQ(eq_section_tab_of(e, e.tabs.back()), EQ_TAB_BAND1 + EQ_BANDS_MAX - 1);
}

}  // namespace
