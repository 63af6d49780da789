// EQ curve recalculation: four bands, the high-pass and low-pass filters and
// their sum over every pixel column of the graph, as after a scene recall
// that changes every curve. Sizes: the input page's graph at 1280 × 800 and
// the graph's default size.
#include <benchmark/benchmark.h>

#include "app/util/clock.h"
#include "app/util/core_timers.h"
#include "app/curves/eq_plot.h"

namespace {

void recalc_all(benchmark::State& state, uint32_t hp_shape)
{
    manual_clock clock;
    timer_list timers;
    timers_init(timers, clock);
    eq_plot g(&timers);
    g.layout(static_cast<int>(state.range(0)), 300, 24, 19);
    for (double f : {50.0, 223.6, 1000.0, 4472.1})
        g.add_band(f, 3, 1.4);
    g.add_hpf(80, hp_shape);
    g.add_lpf(16000, hp_shape + 1);
    for (auto _ : state) {
        for (eq_curve* c : {g.hpf.get(), g.lpf.get()})
            c->dirty = 1;
        for (auto& b : g.bands)
            b->dirty = 1;
        g.recalculate();
        benchmark::DoNotOptimize(g.sum_y.data());
    }
    state.counters["columns"] = static_cast<double>(g.plot_w);
}

// Butterworth 24 dB (two sections each) and Linkwitz-Riley 48 dB (four).
void BM_RecalculateAll_24dB(benchmark::State& s) { recalc_all(s, 20); }
void BM_RecalculateAll_48dB(benchmark::State& s) { recalc_all(s, 30); }

}  // namespace

BENCHMARK(BM_RecalculateAll_24dB)->Arg(1129)->Arg(304)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecalculateAll_48dB)->Arg(1129)->Arg(304)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
