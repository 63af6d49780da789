// Cost of one engine-free request/send scan over an idle store: the bitmaps
// let the scan skip 32 idle items per word and the pending flags skip a set.
#include <benchmark/benchmark.h>

#include "app/protocol/param_store.h"

static void idle_scan(benchmark::State& st)
{
    param_store s;
    param_store_init(s, nullptr);
    // An idle store whose pending flags are still up (the worst idle case: the
    // whole bitmap is scanned and found empty).
    uint16_t out[60];
    for (auto _ : st) {
        s.read_set.pending = true;
        s.write_set.pending = true;
        sync_scan r, w;
        sync_collect(s.read_set, sync_time{}, out, 60, 60, r);
        sync_collect(s.write_set, sync_time{}, out, 60, 60, w);
        benchmark::DoNotOptimize(r.out + w.out);
    }
}
BENCHMARK(idle_scan);

static void idle_scan_flags_down(benchmark::State& st)
{
    param_store s;
    param_store_init(s, nullptr);
    uint16_t out[60];
    for (auto _ : st) {
        sync_scan r, w;
        if (s.read_set.pending)
            sync_collect(s.read_set, sync_time{}, out, 60, 60, r);
        if (s.write_set.pending)
            sync_collect(s.write_set, sync_time{}, out, 60, 60, w);
        benchmark::DoNotOptimize(r.out + w.out);
    }
}
BENCHMARK(idle_scan_flags_down);

static void one_pending_near_end(benchmark::State& st)
{
    param_store s;
    param_store_init(s, nullptr);
    uint16_t out[60];
    for (auto _ : st) {
        s.read_set.mark(2833);
        sync_scan r;
        sync_collect(s.read_set, sync_time{}, out, 60, 60, r);
        s.read_set.ack(2833);
        benchmark::DoNotOptimize(r.out);
    }
}
BENCHMARK(one_pending_near_end);

BENCHMARK_MAIN();
