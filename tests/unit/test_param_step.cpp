/*
 * Checks the parameter stepping rules against known words: the detent tables behind each kind, the
 * nearest-entry search over them, the step results for levels, filters, EQ, dynamics and linear
 * kinds, and the slider percentages. The fixture sets up the descriptor tables before the store,
 * then records every id handed to the store's notify hook, so a test can tell whether a step wrote
 * anything. Each stepping check plants a raw word and steps it, so the result depends only on that
 * word, the id, the direction and the mode.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/catalogue/param_layout.h"
#include "app/catalogue/param_step.h"

namespace {

class ParamStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_desc_init();
        param_store_init(store, nullptr);
        // The recorder is installed after param_store_init so the store holds it for the whole
        // test. Only the id is kept; value and source flag are dropped, so tests compare ids
        // alone.
        store.hooks.notify = [this](param_id id, uint16_t, bool) { notified.push_back(id); };
    }
    // Sets id to raw, steps it and returns the new word.
    uint16_t step(param_id id, uint16_t raw, int direction, int mode = 0)
    {
        // The word is planted straight into the array, not through a write call, so planting marks
        // nothing pending and notifies nothing; only param_step's own effects show.
        store.values[id] = raw;
        return param_step(store, id, direction, mode);
    }
    param_store store;
    std::vector<param_id> notified;
};

// Every id is built on channel index 0 of its channel type; only the fader's code has a name, the
// other codes are bare numbers.
const param_id FADER = param_id_of(CHAN_INPUT, 0, CODE_FADER);
const param_id SEND = param_id_of(CHAN_INPUT, 0, 9);
const param_id HIGH_PASS = param_id_of(CHAN_INPUT, 0, 35);
const param_id LOW_PASS_TYPE = param_id_of(CHAN_INPUT, 0, 36);
const param_id HIGH_PASS_TYPE = param_id_of(CHAN_INPUT, 0, 34);
const param_id EQ_FREQ = param_id_of(CHAN_INPUT, 0, 39);
const param_id EQ_GAIN = param_id_of(CHAN_INPUT, 0, 40);
const param_id EQ_Q = param_id_of(CHAN_INPUT, 0, 41);
const param_id RATIO = param_id_of(CHAN_INPUT, 0, 26);
const param_id THRESHOLD = param_id_of(CHAN_INPUT, 0, 29);
const param_id GATE = param_id_of(CHAN_INPUT, 0, 3);
const param_id PAN = param_id_of(CHAN_INPUT, 0, 7);

TEST_F(ParamStep, DetentTablesEndsAndMiddles)
{
    // Each row gives a table kind, its expected length and spot entries checked by index: both
    // ends plus entries around joins where the spacing changes.
    struct row { int kind, count; std::vector<std::pair<int, float>> entries; };
    const row rows[] = {
        {10, 161, {{0, -80.0f}, {80, -40.0f}, {159, -0.5f}, {160, 0.0f}}},
        {12, 28, {{0, 1.0f}, {16, 3.5f}, {24, 10.0f}, {27, 20.0f}}},
        {15, 61, {{0, -120.0f}, {8, -48.3f}, {48, 0.0f}, {49, 0.7f}, {60, 10.0f}}},
        {20, 237, {{0, 19.6f}, {1, 19.7f}, {2, 20.0f}, {236, 20000.0f}}},
        {21, 237, {{0, 19.7f}, {235, 20000.0f}, {236, 20600.0f}}},
        {22, 236, {{0, 19.7f}, {1, 20.0f}, {2, 20.6f}, {3, 21.2f}, {4, 21.9f}, {5, 22.5f},
                   {6, 23.2f}, {232, 18468.0f}, {233, 19022.0f}, {234, 19593.0f}, {235, 20000.0f}}},
        {23, 241, {{0, -12.0f}, {120, 0.0f}, {121, 0.1f}, {240, 12.0f}}},
        {24, 67, {{0, 0.6f}, {1, 0.636f}, {8, 0.956f}, {9, 1.0f}, {10, 1.075f}, {66, 28.076f}}},
    };
    for (const row& r : rows) {
        const detent_table t = detent_table_of(r.kind);
        ASSERT_EQ(t.count, r.count) << "kind " << r.kind;
        for (auto [i, v] : r.entries)
            EXPECT_FLOAT_EQ(t.values[i], v) << "kind " << r.kind << " entry " << i;
        for (int i = 1; i < t.count; ++i)   // nearest_index needs ascending tables
            EXPECT_LT(t.values[i - 1], t.values[i]) << "kind " << r.kind << " entry " << i;
    }
    // Kind 16 must yield the same values as kind 15, and kind 25 the same as kind 22; kind 2 has
    // no table at all.
    EXPECT_EQ(detent_table_of(16).values, detent_table_of(15).values);
    EXPECT_EQ(detent_table_of(25).values, detent_table_of(22).values);
    EXPECT_EQ(detent_table_of(2).count, 0);
}

TEST_F(ParamStep, NearestIndex)
{
    const float t[] = {1, 2, 4};
    // Values outside the table clamp to an end: 0.5 gives entry 0 and 9 gives entry 2. 3.0 lies
    // midway between 2 and 4, so by the tie rule it goes to entry 2. A count of 0 still returns 0,
    // so a caller must check the count before indexing.
    EXPECT_EQ(nearest_index(t, 3, 0.5), 0);
    EXPECT_EQ(nearest_index(t, 3, 9), 2);
    EXPECT_EQ(nearest_index(t, 3, 1.4), 0);
    EXPECT_EQ(nearest_index(t, 3, 1.5), 1);   // a tie goes up
    EXPECT_EQ(nearest_index(t, 3, 2.9), 1);
    EXPECT_EQ(nearest_index(t, 3, 3.0), 2);
    EXPECT_EQ(nearest_index(t, 0, 3.0), 0);
}

TEST_F(ParamStep, FaderLevelsFollowTheTaper)
{
    // Steps land on neighbouring taper entries, so they are uneven: from 1200 it is +7 up but -6
    // down. 1300 is the top and holds.
    EXPECT_EQ(step(FADER, 1200, 1), 1207);
    EXPECT_EQ(step(FADER, 1200, -1), 1194);
    EXPECT_EQ(step(FADER, 1300, 1), 1300);
    // The top two flag bits ride through untouched; only the level bits beneath them are stepped.
    EXPECT_EQ(step(FADER, 0xC000 + 1200, 1), 0xC000 + 1207);   // flags kept
    EXPECT_EQ(step(FADER, 717, 1), 733);                       // -48.3 → -46.7
    // In a flag mode the level is left alone and one bit is switched instead: a positive direction
    // sets it (even 5), zero or negative clears it. Mode 7 changes nothing.
    EXPECT_EQ(step(SEND, 1200, 1, STEP_FLAG15), 0x8000 + 1200);
    EXPECT_EQ(step(SEND, 0x8000 + 1200, 0, STEP_FLAG15), 1200);
    EXPECT_EQ(step(SEND, 1200, 5, STEP_FLAG14), 0x4000 + 1200);
    EXPECT_EQ(step(SEND, 0x4000 + 1200, -1, STEP_FLAG14), 1200);
    EXPECT_EQ(step(SEND, 1200, 1, 7), 1200);

    // Clearing both records lets the next checks prove that a step at the floor writes nothing at
    // all.
    notified.clear();
    store.write_set = {};
    EXPECT_EQ(step(FADER, 0, -1), 0);   // at the bottom: nothing written
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(store.write_set.is_pending(FADER));
    // From 0 the first step up jumps straight to 100, and that write both notifies FADER once and
    // leaves it pending in the write set.
    EXPECT_EQ(step(FADER, 0, 1), 100);  // -110 dB
    EXPECT_EQ(notified, std::vector<param_id>{FADER});
    EXPECT_TRUE(store.write_set.is_pending(FADER));
}

TEST_F(ParamStep, FrequenciesGainsAndQ)
{
    // With bit 15 set the low bits hold tenths, so 0x80C8 is 200 tenths, 20.0. Two steps down
    // reach 0x80C4, which holds as the floor.
    EXPECT_EQ(step(HIGH_PASS, 0x80C8, -1), 0x80C5);    // 20.0 → 19.7
    EXPECT_EQ(step(HIGH_PASS, 0x80C5, -1), 0x80C4);    // → 19.6, "OFF"
    EXPECT_EQ(step(HIGH_PASS, 0x80C4, -1), 0x80C4);
    EXPECT_EQ(step(HIGH_PASS, 20000, 1), 20000);
    // Code 37 can go one entry past 20000 to 20600, the top of its table, and stays there.
    EXPECT_EQ(step(param_id_of(CHAN_INPUT, 0, 37), 20000, 1), 20600);   // low-pass off
    EXPECT_EQ(step(param_id_of(CHAN_INPUT, 0, 37), 20600, 1), 20600);
    // Whole-number frequencies step along the table to its neighbours, 1019 up and 961 down.
    // 0x80C5 is the floor and 20000 the top.
    EXPECT_EQ(step(EQ_FREQ, 1000, 1), 1019);
    EXPECT_EQ(step(EQ_FREQ, 1000, -1), 961);
    EXPECT_EQ(step(EQ_FREQ, 0x80C5, -1), 0x80C5);
    EXPECT_EQ(step(EQ_FREQ, 20000, 1), 20000);
    EXPECT_EQ(step(EQ_FREQ, 0x8000 + 958, 1), 0x8000 + 987);    // 95.8 → 98.7, in tenths
    // 100.0 in tenths snaps to 98.7; the next entry up is written as a plain whole word, 102, with
    // bit 15 cleared.
    EXPECT_EQ(step(EQ_FREQ, 0x8000 + 1000, 1), 102);            // 100.0 is nearest 98.7
    // Gain moves by one per step between 380 and 620, and both ends hold.
    EXPECT_EQ(step(EQ_GAIN, 500, 1), 501);
    EXPECT_EQ(step(EQ_GAIN, 620, 1), 620);
    EXPECT_EQ(step(EQ_GAIN, 380, -1), 380);
    // Q words are hundredths: 60 is 0.6, and the next entry 0.636 rounds to 64. 100 is 1.0, and
    // 1.075 rounds to 108. 2808 is the top and 60 the bottom.
    EXPECT_EQ(step(EQ_Q, 60, 1), 64);
    EXPECT_EQ(step(EQ_Q, 100, 1), 108);
    EXPECT_EQ(step(EQ_Q, 2808, 1), 2808);
    EXPECT_EQ(step(EQ_Q, 60, -1), 60);
}

TEST_F(ParamStep, ThresholdsAndRatios)
{
    // Ratio moves by 5 from 40 in either direction. 10 is the floor and 200 the top; stepping at
    // the top writes nothing, so nothing is notified.
    EXPECT_EQ(step(RATIO, 40, 1), 45);
    EXPECT_EQ(step(RATIO, 40, -1), 35);
    EXPECT_EQ(step(RATIO, 10, -1), 10);
    notified.clear();
    EXPECT_EQ(step(RATIO, 200, 1), 200);
    EXPECT_TRUE(notified.empty());
    // 0 lies below the table, so the nearest entry is entry 0 and the step lands on entry 1, word
    // 11.
    EXPECT_EQ(step(RATIO, 0, 1), 11);   // below the table: from its first entry
    // Thresholds carry a sign in bit 15 and tenths below it. 0 is the top. One step down gives
    // 0x8005, -0.5. 0x80CD, -20.5, steps up to 0x80C8, -20.0, and 0x8320, -80.0, is the floor.
    EXPECT_EQ(step(THRESHOLD, 0, 1), 0);
    EXPECT_EQ(step(THRESHOLD, 0, -1), 0x8005);
    EXPECT_EQ(step(THRESHOLD, 0x80CD, 1), 0x80C8);
    EXPECT_EQ(step(THRESHOLD, 0x8320, -1), 0x8320);
}

TEST_F(ParamStep, FilterTypes)
{
    // STEP_FILTER_SLOPE flips between 9 and 21 in either direction, and an unoffered 27 wraps to
    // 9. STEP_FILTER_FAMILY moves between 9 and 13, and 11 goes to 13. Other modes leave the word
    // as it is.
    EXPECT_EQ(step(LOW_PASS_TYPE, 9, 1, STEP_FILTER_SLOPE), 21);
    EXPECT_EQ(step(LOW_PASS_TYPE, 21, 1, STEP_FILTER_SLOPE), 9);
    EXPECT_EQ(step(LOW_PASS_TYPE, 21, -1, STEP_FILTER_SLOPE), 9);
    EXPECT_EQ(step(LOW_PASS_TYPE, 9, -1, STEP_FILTER_SLOPE), 21);
    EXPECT_EQ(step(LOW_PASS_TYPE, 27, 1, STEP_FILTER_SLOPE), 9);    // 48 dB, not offered: wraps
    EXPECT_EQ(step(LOW_PASS_TYPE, 9, -1, STEP_FILTER_FAMILY), 13);
    EXPECT_EQ(step(LOW_PASS_TYPE, 13, 1, STEP_FILTER_FAMILY), 9);
    EXPECT_EQ(step(LOW_PASS_TYPE, 11, 1, STEP_FILTER_FAMILY), 13);
    EXPECT_EQ(step(HIGH_PASS_TYPE, 22, 1, STEP_FILTER_SLOPE), 10);
    EXPECT_EQ(step(HIGH_PASS_TYPE, 22, 1, 5), 22);
    // A code that belongs to the other filter side does not flip in slope mode; it gives 8.
    EXPECT_EQ(step(HIGH_PASS_TYPE, 9, 1, STEP_FILTER_SLOPE), 8);    // not a high-pass code
    EXPECT_EQ(step(LOW_PASS_TYPE, 0, 1, STEP_FILTER_FAMILY), 9);
}

TEST_F(ParamStep, LinearKindsAndEnds)
{
    struct row { param_id id; uint16_t raw; int direction; uint16_t result; };
    const row rows[] = {
        {PAN, 100, 1, 101}, {PAN, 100, -1, 99}, {PAN, 200, 1, 200}, {PAN, 0, -1, 0}, {PAN, 0, 1, 1},
        {GATE, 80, -1, 80}, {GATE, 0, 1, 0}, {GATE, 40, 1, 39},
        {param_id_of(CHAN_INPUT, 0, 4), 60, 1, 60},                      // preamp gain
        {param_id_of(CHAN_INPUT, 0, 27), 9950, 1, 10000},                // attack in 10 ms steps
        {param_id_of(CHAN_INPUT, 0, 27), 10000, 1, 10000},
        {param_id_of(CHAN_INPUT, 0, 28), 100, -1, 100},                  // release
        {param_id_of(CHAN_INPUT, 0, 28), 100, 1, 600},
        {param_id_of(CHAN_INPUT, 0, 2), 0, 3, 1},                        // switch
        {param_id_of(CHAN_INPUT, 0, 2), 1, -3, 0},
        {param_id_of(CHAN_INPUT, 0, 2), 1, 0, 1},
        {param_id_of(CHAN_OUTPUT, 0, 63), 400, 1, 400},                  // delay
        {param_id_of(CHAN_OUTPUT, 0, 61), 3, 1, 3},                      // feedback suppressor
        {param_id_of(CHAN_INPUT, 0, 5), 0, 1, 1},                        // phase
        {param_id_of(CHAN_FX, 0, 146), 32, 1, 32},                       // effect type
        {ID_FX_PROGRAM, 1, -1, 1},
        {ID_FX_PROGRAM, 16, 1, 17},
        {param_id_of(CHAN_INPUT, 0, 19), 65535, 1, 65535},               // solo word: raw
        {param_id_of(CHAN_INPUT, 0, 19), 0, -1, 0},
        {2489, 15, 1, 15},
        {40, 7, 1, 8},                                                   // meter word: kind 0
    };
    for (const row& r : rows)
        EXPECT_EQ(step(r.id, r.raw, r.direction), r.result) << "id " << r.id << " raw " << r.raw;
}

TEST_F(ParamStep, IdsBeyondTheTableGiveZero)
{
    notified.clear();
    // 2834 already counts as beyond the table. Both entry points then return 0 and notify nothing.
    EXPECT_EQ(param_step(store, 2834, 1, 0), 0);
    EXPECT_EQ(param_step(store, 70000, -1, 0), 0);
    EXPECT_EQ(step_value(store.values, 2834, 1, 0), 0);
    EXPECT_TRUE(notified.empty());
}

TEST_F(ParamStep, SliderPositions)
{
    struct row { int kind; uint16_t raw; int percent; };
    // Table kinds report index × 100 / (count − 1) with integer division. Kind 15 word 1200 is
    // entry 48 of 60, so 80. Kind 12 word 35 is entry 16, so 16 × 100 / 27 = 59. Flag bits are
    // ignored, and words past the top clamp to 100. Linear kinds scale over their range: kind 2
    // spans 0 to 200 and clamps 250, and kind 3 gives 50 at 30.
    const row rows[] = {
        {15, 1200, 80}, {15, 0xC000 | 1200, 80}, {15, 0, 0}, {15, 1300, 100}, {16, 2000, 100},
        {2, 100, 50}, {2, 0, 0}, {2, 200, 100}, {2, 250, 100},
        {1, 1, 100}, {1, 0, 0}, {3, 30, 50}, {17, 65535, 100},
        {10, 0x8320, 0}, {10, 0, 100}, {10, 0x8190, 50},
        {12, 10, 0}, {12, 200, 100}, {12, 35, 16 * 100 / 27},
        {22, 0x80C5, 0}, {22, 20000, 100}, {22, 1000, 133 * 100 / 235},
        {23, 500, 50}, {24, 100, 9 * 100 / 66}, {20, 0x80C4, 0}, {21, 20600, 100},
    };
    for (const row& r : rows)
        EXPECT_EQ(slider_percent(r.kind, r.raw), r.percent) << "kind " << r.kind << " raw " << r.raw;

    // With an id, the kind comes from the id's descriptor: the fader matches kind 15, and pan 150
    // of 200 gives 75.
    store.values[FADER] = 1200;
    EXPECT_EQ(param_slider_percent(store.values, FADER), 80);
    store.values[PAN] = 150;
    EXPECT_EQ(param_slider_percent(store.values, PAN), 75);
}

}  // namespace
