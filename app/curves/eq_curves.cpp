#include "app/curves/eq_curves.h"

#include <algorithm>
#include <cmath>

namespace {

// Q of a second-order section for the high-pass and the low-pass code of a
// pair; a Q of 0 stands for a first-order section.
struct pass_q {
    double hp;
    double lp;
};
constexpr pass_q FIRST{0, 0};
constexpr pass_q BW12{0.707106544800711, 0.7071446287005226};
constexpr pass_q BESSEL{0.5773504926818718, 0.5774155654292669};
constexpr pass_q BW18{0.9999992045996837, 0.9997589510477013};
constexpr pass_q BW24A{1.3065644940070889, 1.3067514717803075};
constexpr pass_q BW24B{0.5411964065845227, 0.5411366136198881};
constexpr pass_q BW30A{1.6180339888271817, 1.6180339888271817};
constexpr pass_q BW30B{0.6180339887902606, 0.6180339887902606};
constexpr pass_q BW36A{0.5176381882164414, 0.5175921050402528};
constexpr pass_q BW36C{1.931851489633714, 1.9314301856396467};
constexpr pass_q BW42A{2.246979603823764, 2.246979603823764};
constexpr pass_q BW42B{0.8019377357999808, 0.8019377357999808};
constexpr pass_q BW42C{0.5549581321144866, 0.5549581321144866};
constexpr pass_q BW48A{0.5097956299341924, 0.509862408694738};
constexpr pass_q BW48B{0.6013447988467182, 0.6013821034084735};
constexpr pass_q BW48C{0.8999759830684372, 0.9000991248190391};
constexpr pass_q BW48D{2.5629186436560953, 2.563485122055519};

struct pass_design {
    uint32_t hp_code;   // the low-pass code is hp_code + 1
    int count;
    pass_q sections[4];
};

// The mixer's filter type codes: even codes high-pass, odd codes low-pass.
constexpr pass_design PASS_DESIGNS[] = {
    {8, 1, {BW12}},                          // Butterworth 12 dB/oct
    {10, 1, {BESSEL}},                       // Bessel 12
    {12, 2, {FIRST, FIRST}},                 // Linkwitz-Riley 12
    {14, 2, {FIRST, BW18}},                  // Butterworth 18
    {16, 2, {FIRST, BESSEL}},                // Bessel 18
    {18, 2, {FIRST, BW12}},                  // Linkwitz-Riley 18
    {20, 2, {BW24A, BW24B}},                 // Butterworth 24
    {22, 2, {BESSEL, BESSEL}},               // Bessel 24
    {24, 2, {BW12, BW12}},                   // Linkwitz-Riley 24
    {26, 4, {BW48A, BW48B, BW48C, BW48D}},   // Butterworth 48
    {28, 4, {BESSEL, BESSEL, BESSEL, BESSEL}},
    {30, 4, {BW24A, BW24B, BW24A, BW24B}},   // Linkwitz-Riley 48
    {40, 1, {FIRST}},                        // 6 dB/oct, one per family
    {42, 1, {FIRST}},
    {44, 1, {FIRST}},
    {46, 3, {FIRST, BW30A, BW30B}},          // Butterworth 30
    {48, 3, {FIRST, BESSEL, BESSEL}},
    {50, 3, {FIRST, BW12, BW18}},            // Linkwitz-Riley 30
    {52, 3, {BW36A, BW12, BW36C}},           // Butterworth 36
    {54, 3, {BESSEL, BESSEL, BESSEL}},
    {56, 4, {FIRST, FIRST, BW18, BW18}},     // Linkwitz-Riley 36
    {58, 4, {FIRST, BW42A, BW42B, BW42C}},   // Butterworth 42
    {60, 4, {FIRST, BESSEL, BESSEL, BESSEL}},
    {62, 4, {FIRST, BW18, BW24A, BW24B}},    // Linkwitz-Riley 42
};

// Placeholder codes: a flat response.
bool shape_flat(uint32_t code)
{
    return code == 32 || code == 33 || code == 36 || code == 37 || (code >= 64 && code <= 69);
}

const pass_design* design_of(uint32_t code)
{
    for (const pass_design& d : PASS_DESIGNS)
        if (code == d.hp_code || code == d.hp_code + 1)
            return &d;
    return nullptr;
}

int32_t x100(double v) { return static_cast<int32_t>(std::lround(v * 100.0)); }

// One first- or second-order section, coefficients divided by a0.
struct eq_section {
    double b0, b1, b2, a1, a2;
};

eq_section normalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The peaking section of a band; ω₀ and gain / 40 rounded to single precision.
eq_section band_section(double f0, double gain, double q)
{
    const double w0 = static_cast<float>(EQ_TWO_PI * f0 / EQ_SAMPLE_RATE);
    const double a = std::pow(10.0, static_cast<double>(static_cast<float>(gain / 40.0)));
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    return normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

eq_section first_order(bool high_pass, double w0)
{
    const double k = std::cos(w0) / (1 + std::sin(w0));
    if (high_pass)
        return {(1 + k) / 2, -(1 + k) / 2, 0, -k, 0};
    return {(1 - k) / 2, (1 - k) / 2, 0, -k, 0};
}

eq_section second_order(bool high_pass, double w0, double q)
{
    const double alpha = std::sin(w0) / (2 * q);
    const double c = std::cos(w0);
    if (high_pass)
        return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

bool pass_off(const eq_curve& c)
{
    return (c.kind == EQ_KIND_LPF && c.freq >= EQ_LPF_OFF_HZ) || (c.kind == EQ_KIND_HPF && c.freq <= EQ_HPF_OFF_HZ);
}

int16_t to_resp(double db)
{
    const double v = std::round(100.0 * db);
    // Also catches a zero of the filter exactly on a point (−∞) and NaN.
    if (!(v >= EQ_RESP_MIN))
        return EQ_RESP_MIN;
    return static_cast<int16_t>(std::min(v, 32767.0));
}

}  // namespace

eq_point eq_point_at(double f)
{
    const double w = EQ_TWO_PI * f / EQ_SAMPLE_RATE;
    return {f, std::sin(w), std::cos(w)};
}

eq_curve eq_curve_make(eq_curve_kind kind, double freq, double gain, double q, uint32_t shape)
{
    eq_curve c;
    c.kind = kind;
    c.is_pass = kind == EQ_KIND_BAND ? 0 : 1;
    c.freq = freq;
    c.gain = gain;
    c.q = q;
    c.shape = shape;
    c.freq_x100 = x100(freq);
    c.gain_x100 = x100(gain);
    c.q_x100 = x100(q);
    c.dirty = 1;
    return c;
}

namespace {

// The common part of the three setters.
void set_rounded(eq_curve& c, double v, double& value, int32_t& rounded)
{
    const int32_t r = x100(v);
    if (r == rounded)
        return;
    value = v;
    rounded = r;
    c.dirty = 1;
    if (c.graph)
        c.graph->eq_schedule_update();
}

}  // namespace

// A frequency or Q of 0 would divide by zero or take the logarithm of 0.
void eq_curve_set_freq(eq_curve& c, double hz)
{
    if (std::isfinite(hz) && hz > 0)
        set_rounded(c, hz, c.freq, c.freq_x100);
}

void eq_curve_set_gain(eq_curve& c, double db)
{
    if (std::isfinite(db))
        set_rounded(c, db, c.gain, c.gain_x100);
}

void eq_curve_set_q(eq_curve& c, double q)
{
    if (std::isfinite(q) && q > 0)
        set_rounded(c, q, c.q, c.q_x100);
}

void eq_curve_set_shape(eq_curve& c, uint32_t code)
{
    if (code == c.shape)
        return;
    c.shape = code;
    c.dirty = 1;
    if (c.graph)
        c.graph->eq_schedule_update();
}

double eq_curve_get_freq(const eq_curve& c) { return c.freq; }
double eq_curve_get_gain(const eq_curve& c) { return c.gain; }

bool eq_shape_known(uint32_t code) { return shape_flat(code) || design_of(code) != nullptr; }

namespace {

// The sections of a curve as it stands: empty for a flat or switched-off filter.
std::vector<eq_section> sections_of(const eq_curve& c)
{
    std::vector<eq_section> out;
    if (c.kind == EQ_KIND_BAND) {
        out.push_back(band_section(c.freq, c.gain, c.q));
        return out;
    }
    if (pass_off(c))
        return out;
    const pass_design* d = design_of(c.shape);
    if (!d)
        return out;
    const bool high_pass = c.shape % 2 == 0;
    const double w0 = EQ_TWO_PI * c.freq / EQ_SAMPLE_RATE;
    for (int i = 0; i < d->count; ++i) {
        const double q = high_pass ? d->sections[i].hp : d->sections[i].lp;
        out.push_back(q == 0 ? first_order(high_pass, w0) : second_order(high_pass, w0, q));
    }
    return out;
}

// |H(e^jω)|² of a section: z⁻¹ = cos ω − j sin ω, z⁻² = cos 2ω − j sin 2ω.
// The levels of a cascade add, so their squared magnitudes multiply and one
// logarithm per point serves every section.
double section_power(const eq_section& s, const eq_point& p)
{
    const double c = p.cos_w, sn = p.sin_w;
    const double c2 = c * c - sn * sn, s2 = 2 * sn * c;
    const double num_re = s.b0 + s.b1 * c + s.b2 * c2;
    const double num_im = -(s.b1 * sn + s.b2 * s2);
    const double den_re = 1 + s.a1 * c + s.a2 * c2;
    const double den_im = -(s.a1 * sn + s.a2 * s2);
    return (num_re * num_re + num_im * num_im) / (den_re * den_re + den_im * den_im);
}

}  // namespace

void eq_curve_compute(eq_curve& c)
{
    if (c.graph)
        eq_curve_compute(c, c.graph->eq_points());
    else
        c.dirty = 0;
}

void eq_curve_compute(eq_curve& c, std::span<const eq_point> points)
{
    // A new array starts flat, so an unknown shape never shows garbage.
    if (c.resp.size() != points.size())
        c.resp.assign(points.size(), 0);
    c.dirty = 0;
    if (c.kind != EQ_KIND_BAND && !eq_shape_known(c.shape))
        return;
    const std::vector<eq_section> sections = sections_of(c);
    if (sections.empty()) {
        std::fill(c.resp.begin(), c.resp.end(), 0);
        return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        double power = 1;
        for (const eq_section& s : sections)
            power *= section_power(s, points[i]);
        c.resp[i] = to_resp(10.0 * std::log10(power));
    }
}

void eq_curve_sum(std::span<const eq_curve* const> curves, size_t points, std::vector<int32_t>& total)
{
    total.assign(points, 0);
    for (const eq_curve* c : curves) {
        if (!c)
            continue;
        const size_t n = std::min(points, c->resp.size());
        for (size_t i = 0; i < n; ++i)
            total[i] += c->resp[i];
    }
}
