// EQ curves: one filter of a channel's equaliser as the EQ graph shows it
// (the high-pass filter, the low-pass filter or one parametric band), its
// magnitude response at the graph's evaluation frequencies and the sum of
// all curves. Everything is computed locally at 48 kHz, each filter as a
// cascade of first- and second-order sections; nothing comes from the mixer.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

constexpr double EQ_SAMPLE_RATE = 48000.0;
// 2π as the mixer's single-precision constant, widened.
constexpr double EQ_TWO_PI = 6.2831854820251465;
// Responses are hundredths of a dB in 16 bits; lower levels are cut here.
constexpr int16_t EQ_RESP_MIN = -32767;
// A pass filter is off at or beyond these frequencies.
constexpr double EQ_HPF_OFF_HZ = 19.6;
constexpr double EQ_LPF_OFF_HZ = 20001.0;

enum eq_curve_kind : uint32_t {
    EQ_KIND_HPF = 0,
    EQ_KIND_LPF = 1,
    EQ_KIND_BAND = 2,
};

// One evaluation frequency with the sine and cosine of its angle, computed
// once per layout.
struct eq_point {
    double f;
    double sin_w;
    double cos_w;
};
eq_point eq_point_at(double f);

// What a curve needs from the graph that owns it.
struct eq_curve_owner {
    virtual ~eq_curve_owner() = default;
    // The graph's evaluation points.
    virtual std::span<const eq_point> eq_points() const = 0;
    // A setter changed a curve: recalculate soon.
    virtual void eq_schedule_update() = 0;
};

struct eq_curve {
    uint16_t id = 0;          // band number 1, 2, …; 0 high-pass, 1 low-pass
    uint16_t is_pass = 0;
    eq_curve_owner* graph = nullptr;
    uint32_t kind = EQ_KIND_BAND;
    double freq = 1000.0;     // Hz
    double gain = 0.0;        // dB; 0 for the pass filters
    double q = 1.0;
    uint32_t shape = 0;       // filter type code of a pass filter; 0 for a band
    std::vector<int16_t> resp;   // hundredths of a dB per evaluation point
    int32_t freq_x100 = 0, gain_x100 = 0, q_x100 = 0;   // change detection at 0.01
    uint8_t dirty = 1;
};

// A band or pass filter with its rounded copies filled in, dirty.
eq_curve eq_curve_make(eq_curve_kind kind, double freq, double gain, double q, uint32_t shape);

// Each setter compares the value × 100, rounded, with the stored copy; an
// equal value does nothing, another is stored, marks the curve dirty and
// asks the owning graph to recalculate. Values that are not finite numbers,
// and frequencies or Q values that are not above 0, are ignored (callers
// limit link values to their kind's range first). The shape compares exactly.
void eq_curve_set_freq(eq_curve& c, double hz);
void eq_curve_set_gain(eq_curve& c, double db);
void eq_curve_set_q(eq_curve& c, double q);
void eq_curve_set_shape(eq_curve& c, uint32_t code);
double eq_curve_get_freq(const eq_curve& c);
double eq_curve_get_gain(const eq_curve& c);

// The response over the owning graph's points (or the given ones), and the
// dirty flag cleared. A pass filter whose shape has no design keeps its
// previous response.
void eq_curve_compute(eq_curve& c);
void eq_curve_compute(eq_curve& c, std::span<const eq_point> points);

// True for the pass-filter shapes with a design (flat placeholders included).
bool eq_shape_known(uint32_t code);

// Point-by-point total (hundredths of a dB, 32 bits) of the given curves;
// null entries are skipped. total is resized to the number of points.
void eq_curve_sum(std::span<const eq_curve* const> curves, size_t points, std::vector<int32_t>& total);
