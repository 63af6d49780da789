// Device link: how fast received bytes are decoded (valid frames mixed with
// garbage, fed in 320-byte chunks like the serial and UDP polls), and what an
// idle engine pass costs the main loop.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/core/app_core.h"

namespace {

std::vector<uint8_t> frame(uint8_t cmd, const std::vector<uint8_t>& p)
{
    std::vector<uint8_t> out(p.size() + LINK_MIN_FRAME);
    out.resize(link_encode(cmd, p.data(), p.size(), out.data()));
    return out;
}

// About 1 MB of value reports (1 to 60 pairs) with runs of garbage between
// some of them; the garbage holds start bytes so that the decoder has to look.
std::vector<uint8_t> mixed_stream(double garbage_share)
{
    std::mt19937 rng(42);
    std::vector<uint8_t> s;
    while (s.size() < (1u << 20)) {
        std::vector<uint8_t> p(4 * (1 + rng() % 60));
        for (auto& b : p)
            b = static_cast<uint8_t>(rng());
        const auto f = frame(CMD_REPORT, p);
        s.insert(s.end(), f.begin(), f.end());
        if (std::uniform_real_distribution<>(0, 1)(rng) < garbage_share) {
            const size_t n = 1 + rng() % 40;
            for (size_t i = 0; i < n; ++i)
                s.push_back(i % 7 == 0 ? LINK_START : static_cast<uint8_t>(rng()));
        }
    }
    return s;
}

void decode(benchmark::State& st)
{
    const auto stream = mixed_stream(st.range(0) / 100.0);
    ring_buf_ptr q(ring_buf_create(LINK_RX_QUEUE, false));
    uint8_t f[LINK_FRAME_MAX];
    size_t frames = 0;
    for (auto _ : st) {
        ring_buf_reset(q.get());
        for (size_t at = 0; at < stream.size();) {
            const int32_t room = q->capacity - ring_buf_used(q.get());
            const size_t n = std::min<size_t>({320, stream.size() - at, static_cast<size_t>(room)});
            ring_buf_write(q.get(), stream.data() + at, static_cast<int32_t>(n));
            at += n;
            size_t t;
            while ((t = link_extract(q.get(), f, false)) > 0)
                ++frames;
            if (ring_buf_used(q.get()) > 0)
                while ((t = link_extract(q.get(), f, true)) > 0)
                    ++frames;
        }
    }
    benchmark::DoNotOptimize(frames);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * stream.size()));
}
// Argument: percentage of frames followed by a run of garbage.
BENCHMARK(decode)->Arg(0)->Arg(10)->Arg(50);

struct chunk_transport final : link_transport {
    const std::vector<uint8_t>* stream = nullptr;
    size_t at = 0;
    void open() override {}
    void close() override {}
    int poll(ring_buf* q) override
    {
        if (!stream || at >= stream->size())
            return 0;
        const int32_t room = q->capacity - ring_buf_used(q);
        const size_t n = std::min<size_t>({320, stream->size() - at, static_cast<size_t>(room)});
        ring_buf_write(q, stream->data() + at, static_cast<int32_t>(n));
        at += n;
        return static_cast<int>(n);
    }
    void send(const uint8_t*, size_t) override {}
};

// Decoding plus dispatch: every report is stored and announced.
void engine_receive(benchmark::State& st)
{
    const auto stream = mixed_stream(0.1);
    manual_clock clock;
    app_core app(clock);
    param_store_init(app.store, nullptr);
    app.options.transport = TRANSPORT_TCP;
    chunk_transport t;
    t.stream = &stream;
    app.engine.transport = &t;
    size_t notices = 0;
    app.store.hooks.notify = [&](param_id, uint16_t, bool) { ++notices; };
    for (auto _ : st) {
        t.at = 0;
        while (t.at < stream.size())
            link_engine_pass(app.engine);
    }
    benchmark::DoNotOptimize(notices);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * stream.size()));
}
BENCHMARK(engine_receive);

// An idle surface: nothing received, nothing pending. The main loop runs
// this at least 50 times a second.
void idle_engine_pass(benchmark::State& st)
{
    manual_clock clock;
    app_core app(clock);
    param_store_init(app.store, nullptr);
    app.options.transport = TRANSPORT_TCP;
    chunk_transport t;
    app.engine.transport = &t;
    for (auto _ : st) {
        clock.advance(20);
        link_engine_pass(app.engine);
    }
}
BENCHMARK(idle_engine_pass);

}  // namespace

BENCHMARK_MAIN();
