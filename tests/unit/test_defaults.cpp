/*
 * Tests the default parameter table: the base list of id and value rows, the finished table after
 * the build steps, lookup of one default, and filling a caller's array. The base list is read in
 * order, with later rows overriding earlier ones, and its last row is an end marker rather than
 * data. Lookups outside the table give 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/param_layout.h"
#include "app/protocol/defaults.h"

namespace {

TEST(Defaults, BaseListHoldsTheTellingRowsAndEndsWithItsMarker)
{
    const auto list = base_default_list();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().id, DEFAULT_LIST_END);
    // Later rows win: the value of an id is its last row's.
    std::vector<int> last(2207, -1);
    // The end marker row is left out of the scan.
    for (const default_entry& e : list.first(list.size() - 1)) {
        ASSERT_LE(e.id, 2206u);
        last[e.id] = static_cast<uint16_t>(e.value);
    }
    for (uint32_t id = 0; id <= 2206; ++id)
        EXPECT_GE(last[id], 0) << "id " << id << " has no row";
    for (uint32_t id = 0; id <= 14; ++id)
        EXPECT_EQ(last[id], 0) << id;
    // These base values do not survive the build: the table test expects 0 at 2194, 2196, 2199 and
    // 2202.
    EXPECT_EQ(last[2194], 13398);
    EXPECT_EQ(last[2196], 1);
    EXPECT_EQ(last[2199], 1000);
    EXPECT_EQ(last[2202], 128);
}

struct row {
    uint32_t id;
    uint16_t value;
};

TEST(Defaults, TableAfterTheSixteenSteps)
{
    auto in = [](int n, int code) { return static_cast<uint32_t>(param_id_of(CHAN_INPUT, n, code)); };
    auto out = [](int n, int code) { return static_cast<uint32_t>(param_id_of(CHAN_OUTPUT, n, code)); };
    auto fx = [](int n, int code) { return static_cast<uint32_t>(param_id_of(CHAN_FX, n, code)); };
    // Stereo pairs differ from a mono strip. Input 3 has 1200 on both codes 17 and 18, while pair
    // 12/13 has 0 on the first channel's code 18 and on the second's code 17. In mute group 4,
    // 0x3FFF at 2297 is bits 0 to 13, inputs 1 to 14.
    const row rows[] = {
        {0, 0}, {14, 0},
        {in(0, CODE_FADER), 0}, {in(25, CODE_FADER), 0}, {in(7, 9), 0}, {in(7, 22), 0},
        {in(3, 35), 0x80C4}, {in(3, 19), 0x8000}, {in(3, 20), 0x8000}, {in(3, 27), 100},
        {in(3, 7), 100}, {in(3, 17), 1200}, {in(3, 18), 1200}, {in(3, 6), 1},
        {in(12, 18), 0}, {in(13, 17), 0}, {in(12, 17), 1200}, {in(13, 18), 1200},   // stereo strips
        {in(24, 18), 0}, {in(25, 17), 0},
        {fx(0, CODE_FADER), 0}, {fx(1, 113), 0}, {fx(1, 123), 0x80C4}, {fx(0, 118), 0},
        {fx(0, 146), 1}, {fx(1, 146), 17}, {fx(1, 148), 78},
        {out(5, CODE_FADER), 0}, {out(8, CODE_FADER), 1200}, {out(9, 75), 0x80C4}, {out(2, 66), 100},
        {out(3, 70), 0}, {1968, 1200}, {2017, 1200}, {1969, 0}, {2016, 0},
        {2208, 1}, {2217, 1}, {2209, 1200}, {2218, 1200}, {2210, 0}, {2219, 0}, {2510, 0},
        {2511, 1}, {2512, 0}, {2513, 78}, {2521, 3}, {2522, 8}, {2523, 80}, {2586, 16}, {2588, 50},
        {2591, 1}, {2593, 78}, {2670, 0}, {2671, 0},
        {2672 + 45, 10}, {2672 + 46, 70}, {2752, 1}, {2829, 78}, {2831, 0},
        {2343, 1}, {2344, 1},
        {2053, 900}, {2056, 100}, {2071, 100}, {2072, 0}, {2087, 0},
        {2194, 0}, {2196, 0}, {2199, 0}, {2202, 0},   // step 13 clears 2179–2206
        {2356, 3}, {2420, 3}, {2421, 23}, {2421 + 26, 0}, {2421 + 27, 0}, {2421 + 38, 0},
        {2421 + 39, 0}, {2421 + 40, 23}, {2421 + 36, 23}, {2485, 23}, {2486, 0},
        // Mute group 4: inputs 1–14, DIGI, aux 1–6 and the mains.
        {2296, 0}, {2297, 0x3FFF}, {2298, 0xF300}, {2299, 0x0033}, {2300, 0},
        {2833, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(default_of(r.id), r.value) << "id " << r.id;
    // PARAM_COUNT and the largest uint32 both lie outside the table and give 0.
    EXPECT_EQ(default_of(PARAM_COUNT), 0);
    EXPECT_EQ(default_of(0xFFFFFFFFu), 0);
}

TEST(Defaults, BuildFillsOnlyTheWordsAskedFor)
{
    std::vector<uint16_t> all(PARAM_COUNT, 0xEEEE);
    // Every word of a full-size array is overwritten, so none of the 0xEEEE fill remains where
    // param_defaults differs from it.
    build_defaults(all.data(), PARAM_COUNT);
    EXPECT_EQ(all, std::vector<uint16_t>(param_defaults(), param_defaults() + PARAM_COUNT));

    // A short array: ids at or above the count are skipped, nothing beyond it is touched.
    std::vector<uint16_t> part(2300, 0xEEEE);
    // A count of 2298 fills ids 0 to 2297. The guard words at 2298 and 2299 must keep 0xEEEE.
    build_defaults(part.data(), 2298);
    for (uint32_t id = 0; id < 2298; ++id)
        ASSERT_EQ(part[id], default_of(id)) << id;
    EXPECT_EQ(part[2298], 0xEEEE);
    EXPECT_EQ(part[2299], 0xEEEE);
    // A zero count and a null array must both return without writing anything.
    build_defaults(part.data(), 0);
    build_defaults(nullptr, 10);
}

}  // namespace
