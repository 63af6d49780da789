/*
 * Tests for single EQ curves. eq_curve_make builds a band, high-pass or low-pass curve from
 * frequency, gain, Q and a shape code. eq_curve_compute fills resp with one level per eq_point, in
 * hundredths of a dB, and clears dirty. eq_curve_sum adds several curves point by point. The
 * setters mark a curve dirty only on a change of at least one hundredth and ask the owning
 * eq_curve_owner to schedule a recalculation; test_owner stands in for that graph. Levels are
 * checked against a reference table, against corner values and against the off positions where a
 * curve must be flat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/curves/eq_curves.h"

namespace {

// Levels computed independently (tests/unit/eq_curve_reference.py: complex
// transfer functions with unnormalised coefficients).
struct level_at {
    // Frequency in Hz; each one becomes its own eq_point, so level i lines up with resp[i].
    double f;
    // Expected level in dB, compared with resp at 100 units per dB to within half a unit.
    double db;
};
struct reference_case {
    const char* name;
    int kind;
    double f0, gain, q;
    // Shape code: 0 for the band cases, a filter design code for the others.
    uint32_t shape;
    std::vector<level_at> levels;
};
// Each band case reaches exactly its gain at f0. Some filter cases list f0 first, which is why the
// frequencies are not in order.
const std::vector<reference_case> REFERENCE = {
    {"band 1 kHz +6 dB Q 1", 2, 1000, 6, 1, 0, {{100, 0.065187}, {700, 3.882029}, {1000, 6.000000}, {1400, 4.034254}, {10000, 0.047602}}},
    {"band 223.6 Hz -9.5 dB Q 4.3", 2, 223.6, -9.5, 4.3, 0, {{50, -0.034316}, {200, -4.920403}, {223.6, -9.500000}, {250, -4.917897}, {2000, -0.007878}}},
    {"high-pass Butterworth 24 dB at 100 Hz", 0, 100, 0, 1, 20, {{25, -48.165329}, {50, -24.099697}, {100, -3.010285}, {200, -0.016921}, {1000, 0.000000}}},
    {"low-pass Bessel 18 dB at 5 kHz", 1, 5000, 0, 1, 17, {{1000, -0.323644}, {5000, -7.780530}, {10000, -22.940895}, {15000, -39.106080}, {20000, -62.541814}}},
    {"high-pass Linkwitz-Riley 24 dB at 250 Hz", 0, 250, 0, 1, 24, {{250, -6.020606}, {60, -49.614784}, {125, -24.611170}, {500, -0.526034}, {4000, -0.000121}}},
    {"high-pass Butterworth 12 dB at 80 Hz", 0, 80, 0, 1, 8, {{80, -3.010303}, {20, -24.099480}, {40, -12.304603}, {160, -0.263263}, {800, -0.000433}}},
};

// A stand-in graph: fixed points, counts the recalculation requests.
struct test_owner : eq_curve_owner {
    std::vector<eq_point> pts;
    int scheduled = 0;
    std::span<const eq_point> eq_points() const override { return pts; }
    // Counts instead of arming a timer, so a test can see how many recalculation requests each
    // setter made.
    void eq_schedule_update() override { ++scheduled; }
};

// A logarithmic sweep from 14 Hz to 24 kHz, as the graph's point table.
std::vector<eq_point> sweep(int n)
{
    std::vector<eq_point> p;
    // Point i lies at exp(ln 14 + i(ln 24000 − ln 14)/n): the first point is exactly 14 Hz and the
    // last is one step short of 24 kHz.
    for (int i = 0; i < n; ++i)
        p.push_back(eq_point_at(std::exp(std::log(14.0) + i * (std::log(24000.0) - std::log(14.0)) / n)));
    return p;
}

// Returns the curve by value with resp already filled for pts.
eq_curve computed(eq_curve_kind kind, double f, double gain, double q, uint32_t shape, std::span<const eq_point> pts)
{
    eq_curve c = eq_curve_make(kind, f, gain, q, shape);
    eq_curve_compute(c, pts);
    return c;
}

// An empty resp also counts as all zero.
bool all_zero(const eq_curve& c)
{
    for (int16_t v : c.resp)
        if (v != 0)
            return false;
    return true;
}

// The extra 1e-6 lets a level that rounds to exactly half a hundredth pass.
TEST(EqCurves, ResponsesMatchTheIndependentTable)
{
    for (const reference_case& rc : REFERENCE) {
        std::vector<eq_point> pts;
        for (const level_at& l : rc.levels)
            pts.push_back(eq_point_at(l.f));
        const eq_curve c = computed(static_cast<eq_curve_kind>(rc.kind), rc.f0, rc.gain, rc.q, rc.shape, pts);
        ASSERT_EQ(c.resp.size(), pts.size());
        EXPECT_EQ(c.dirty, 0);
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_NEAR(c.resp[i], 100 * rc.levels[i].db, 0.5 + 1e-6) << rc.name << " at " << rc.levels[i].f << " Hz";
    }
}

// At f0 a Linkwitz-Riley 24 (24 high, 25 low) must sit at −6.02 dB and a Butterworth 12 (8 high, 9
// low) at −3.01 dB. In hundredths these round to −602 and −301.
TEST(EqCurves, PassFilterLevelsAtTheirCornerFrequency)
{
    const eq_point at_f0[] = {eq_point_at(1000)};
    EXPECT_EQ(computed(EQ_KIND_HPF, 1000, 0, 1, 24, at_f0).resp[0], -602);   // Linkwitz-Riley 24
    EXPECT_EQ(computed(EQ_KIND_HPF, 1000, 0, 1, 8, at_f0).resp[0], -301);    // Butterworth 12
    EXPECT_EQ(computed(EQ_KIND_LPF, 1000, 0, 1, 9, at_f0).resp[0], -301);
    EXPECT_EQ(computed(EQ_KIND_LPF, 1000, 0, 1, 25, at_f0).resp[0], -602);
}

// A band at 0 dB is flat at any f0 and Q. A high-pass at 19.6 Hz and a low-pass at 20001 Hz are
// their off positions and give all zeros, while 19.7 Hz and 20000 Hz already shape the curve.
TEST(EqCurves, FlatBandAndFiltersAtTheirOffFrequencies)
{
    const std::vector<eq_point> pts = sweep(300);
    for (double f : {20.0, 1000.0, 19000.0})
        for (double q : {0.6, 1.0, 28.08})
            EXPECT_TRUE(all_zero(computed(EQ_KIND_BAND, f, 0, q, 0, pts))) << f << " Hz, Q " << q;
    EXPECT_TRUE(all_zero(computed(EQ_KIND_HPF, 19.6, 0, 1, 20, pts)));
    EXPECT_TRUE(all_zero(computed(EQ_KIND_LPF, 20001, 0, 1, 21, pts)));
    EXPECT_FALSE(all_zero(computed(EQ_KIND_HPF, 19.7, 0, 1, 20, pts)));
    EXPECT_FALSE(all_zero(computed(EQ_KIND_LPF, 20000, 0, 1, 21, pts)));
}

// The first codes switch a computed curve to flat. The second set leaves resp as it was with dirty
// at 0, but computing over a new 50-point table then gives 50 zeros.
TEST(EqCurves, PlaceholderShapesAreFlatAndUnknownShapesKeepTheirResponse)
{
    const std::vector<eq_point> pts = sweep(200);
    for (uint32_t code : {32u, 33u, 36u, 37u, 64u, 65u, 66u, 67u, 68u, 69u}) {
        eq_curve c = computed(EQ_KIND_HPF, 1000, 0, 1, 20, pts);
        eq_curve_set_shape(c, code);
        eq_curve_compute(c, pts);
        EXPECT_TRUE(all_zero(c)) << code;
    }
    for (uint32_t code : {34u, 35u, 38u, 39u, 0u, 7u, 70u, 0xFFFFu}) {
        eq_curve c = computed(EQ_KIND_LPF, 1000, 0, 1, 21, pts);
        const std::vector<int16_t> before = c.resp;
        eq_curve_set_shape(c, code);
        eq_curve_compute(c, pts);
        EXPECT_EQ(c.resp, before) << code;
        EXPECT_EQ(c.dirty, 0) << code;
        // A new point table with an unknown shape starts flat.
        eq_curve_compute(c, sweep(50));
        EXPECT_EQ(c.resp.size(), 50u);
        EXPECT_TRUE(all_zero(c)) << code;
    }
}

// Even codes are high-pass at 2 kHz and odd codes low-pass at 500 Hz. Both are judged at 1 kHz,
// one octave into the stop side, and at 20 kHz or 50 Hz, one decade into the pass side.
TEST(EqCurves, EveryDesignedShapeIsAFilterOfItsDirection)
{
    // Each code falls by at least 3 dB an octave beyond f0 on its stop side
    // and stays within 0.25 dB of 0 a decade into its pass side (the
    // cascaded Bessel sections are the slowest).
    const eq_point pts[] = {eq_point_at(50), eq_point_at(1000), eq_point_at(4000), eq_point_at(20000)};
    for (uint32_t code = 8; code <= 63; ++code) {
        // 32 to 39 are the flat and kept codes tested above, not designed shapes.
        if (code >= 32 && code < 40)
            continue;
        const bool hp = code % 2 == 0;
        const eq_curve c = computed(hp ? EQ_KIND_HPF : EQ_KIND_LPF, hp ? 2000 : 500, 0, 1, code, pts);
        const int16_t stop = hp ? c.resp[1] : c.resp[2];
        const int16_t pass = hp ? c.resp[3] : c.resp[0];
        EXPECT_LE(stop, -300) << code;
        EXPECT_NEAR(pass, 0, 25) << code;
    }
}

TEST(EqCurves, SettersCompareAtOneHundredthAndScheduleTheGraph)
{
    test_owner g;
    eq_curve c = eq_curve_make(EQ_KIND_BAND, 1000.0, 0, 1, 0);
    c.graph = &g;
    // Cleared so that only what the setters below do shows in dirty.
    c.dirty = 0;
    eq_curve_set_freq(c, 1000.004);
    EXPECT_EQ(c.dirty, 0);
    EXPECT_EQ(g.scheduled, 0);
    EXPECT_EQ(eq_curve_get_freq(c), 1000.0);
    eq_curve_set_freq(c, 1000.01);
    EXPECT_EQ(c.dirty, 1);
    EXPECT_EQ(g.scheduled, 1);
    EXPECT_EQ(c.freq_x100, 100001);

    c.dirty = 0;
    eq_curve_set_gain(c, 0.004);
    eq_curve_set_q(c, 1.004);
    eq_curve_set_shape(c, 0);
    EXPECT_EQ(c.dirty, 0);
    eq_curve_set_gain(c, -3.5);
    EXPECT_EQ(eq_curve_get_gain(c), -3.5);
    EXPECT_EQ(g.scheduled, 2);
    eq_curve_set_shape(c, 20);
    EXPECT_EQ(g.scheduled, 3);
}

// Q that is zero, negative, NaN or infinite is dropped, and so are a zero, negative or NaN
// frequency and a NaN gain. The curve keeps 1000 Hz, 6 dB and Q 2, and the graph is never asked to
// update.
TEST(EqCurves, ValuesThatWouldDivideByZeroAreRefused)
{
    test_owner g;
    g.pts = sweep(100);
    eq_curve c = eq_curve_make(EQ_KIND_BAND, 1000, 6, 2, 0);
    c.graph = &g;
    for (double q : {0.0, -1.0, double(NAN), double(INFINITY)})
        eq_curve_set_q(c, q);
    for (double f : {0.0, -5.0, double(NAN)})
        eq_curve_set_freq(c, f);
    eq_curve_set_gain(c, NAN);
    EXPECT_EQ(c.q, 2);
    EXPECT_EQ(c.freq, 1000);
    EXPECT_EQ(c.gain, 6);
    EXPECT_EQ(g.scheduled, 0);
}

TEST(EqCurves, LevelsBelowTheSixteenBitFloorAreCut)
{
    // A 48 dB/oct high-pass at 20 kHz is about -500 dB at 14 Hz.
    const eq_point pts[] = {eq_point_at(14), eq_point_at(10000)};
    const eq_curve c = computed(EQ_KIND_HPF, 20000, 0, 1, 26, pts);
    EXPECT_EQ(c.resp[0], EQ_RESP_MIN);
    EXPECT_GT(c.resp[1], EQ_RESP_MIN);
}

// The null slot is skipped. total is resized to the count given, and each entry holds the int32_t
// sum of the int16_t levels.
TEST(EqCurves, SumAddsEveryCurvePointByPoint)
{
    const std::vector<eq_point> pts = sweep(64);
    const eq_curve hp = computed(EQ_KIND_HPF, 100, 0, 1, 8, pts);
    const eq_curve b1 = computed(EQ_KIND_BAND, 1000, 6, 1, 0, pts);
    const eq_curve b2 = computed(EQ_KIND_BAND, 4000, -3, 2, 0, pts);
    const eq_curve* curves[] = {&hp, nullptr, &b1, &b2};
    std::vector<int32_t> total;
    eq_curve_sum(curves, pts.size(), total);
    ASSERT_EQ(total.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(total[i], hp.resp[i] + b1.resp[i] + b2.resp[i]) << i;
}

}  // namespace
