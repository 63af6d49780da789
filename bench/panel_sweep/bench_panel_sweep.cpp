// A panel fader swept through its range at 100 events per second against
// kt40-mixer's virtual panel over loopback TCP: the surface's core with the
// panel taken over, driven by the loop the surface runs. Reports the latency
// from each event (the control-port command that moves the virtual fader) to
// the command-3 frame that carries its value or a later one, the receive
// queue's fill after every pass, and the bytes per event beside the fewest
// possible (one 9-byte command-96 frame in, one 9-byte command-3 frame out).
//
//   bench_panel_sweep [events]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue/param_layout.h"
#include "peer/mixer_ctl.h"
#include "tests/support/mixer_process.h"
#include "tests/support/surface_core.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr mixer_ports PORTS{18587, 18586, 18588};
constexpr uint16_t CTL_PORT = PORTS.ctl;
constexpr auto EVENT_PERIOD = std::chrono::milliseconds(10);   // 100 events per second
constexpr size_t FEWEST_BYTES_PER_EVENT = 9 + 9;

struct frame_seen {
    steady::time_point at;
    uint16_t value;
};

// Notes the time of every command-3 frame that writes input 1's fader, and
// every command-99 frame (none should carry a slot back to the panel).
struct watching_transport final : link_transport {
    link_transport& inner;
    param_id fader;
    std::vector<frame_seen> writes;
    uint64_t sent = 0, received = 0, slot_frames = 0;
    watching_transport(link_transport& t, param_id id) : inner(t), fader(id) {}
    void open() override { inner.open(); }
    void close() override { inner.close(); }
    int poll(ring_buf* q) override
    {
        const int n = inner.poll(q);
        if (n > 0)
            received += static_cast<uint64_t>(n);
        return n;
    }
    void send(const uint8_t* d, size_t n) override
    {
        sent += n;
        if (n >= LINK_MIN_FRAME && d[2] == CMD_WRITE)
            for (size_t k = LINK_HEADER; k + 4 <= n - LINK_CRC; k += 4)
                if (be16(d + k) == fader)
                    writes.push_back({steady::now(), be16(d + k + 2)});
        if (n >= LINK_MIN_FRAME && d[2] == CMD_PANEL && be16(d + LINK_HEADER) < PANEL_ID_LIGHTS)
            ++slot_frames;
        inner.send(d, n);
    }
};

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int events = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    param_desc_init();
    mixer_process mixer;
    if (!mixer.start_on(PORTS)) {
        std::fprintf(stderr, "cannot start kt40-mixer\n");
        return 1;
    }
    surface_core s(TRANSPORT_TCP, link_config_of(PORTS));
    s.app.options.take_over_panel = true;
    const param_id fader = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    watching_transport watch(s.port, fader);
    s.app.engine.transport = &watch;
    if (!s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "no full read\n");
        return 1;
    }
    // Let the read's own traffic (names, lights, panel table) settle.
    s.run_until([] { return false; }, std::chrono::milliseconds(500));
    watch.writes.clear();
    watch.slot_frames = 0;
    const uint64_t sent0 = watch.sent, recv0 = watch.received;

    // Values rise through the fader's range, one per event, each new.
    std::vector<uint16_t> values;
    for (int i = 0; i < events; ++i)
        values.push_back(static_cast<uint16_t>(1 + i * 1599 / std::max(1, events - 1)));
    std::vector<steady::time_point> event_at(values.size());
    std::atomic<bool> done{false};
    std::thread panel([&] {
        auto next = steady::now();
        for (size_t i = 0; i < values.size(); ++i) {
            std::this_thread::sleep_until(next);
            event_at[i] = steady::now();
            std::string answer;
            mixer_ctl_request(CTL_PORT, "panel fader 0 " + std::to_string(values[i]), answer);
            next += EVENT_PERIOD;
        }
        done = true;
    });
    int32_t queue_max = 0;
    uint64_t passes = 0, passes_with_bytes_left = 0;
    const auto last = values.back();
    std::vector<frame_seen> stored;   // the store's value after each pass that changed it
    s.run_until([&] {
        const uint16_t v = param_get(s.app.store, fader);
        if (stored.empty() || stored.back().value != v)
            stored.push_back({steady::now(), v});
        const int32_t used = ring_buf_used(s.app.engine.rx_queue.get());
        queue_max = std::max(queue_max, used);
        ++passes;
        passes_with_bytes_left += used > 0;
        return done && param_get(s.app.store, fader) == last && !watch.writes.empty() &&
               watch.writes.back().value == last;
    }, std::chrono::seconds(10 + events / 50));
    panel.join();

    // Each event's latency: to the first sighting of its value or a later
    // one (values rise, so a later value is larger).
    const auto latencies = [&](const std::vector<frame_seen>& seen) {
        std::vector<double> out;
        size_t f = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            while (f < seen.size() && (seen[f].value < values[i] || seen[f].at < event_at[i]))
                ++f;
            if (f == seen.size())
                break;
            out.push_back(std::chrono::duration<double, std::milli>(seen[f].at - event_at[i]).count());
        }
        return out;
    };
    const std::vector<double> ms = latencies(watch.writes);
    const std::vector<double> in_store = latencies(stored);
    const double bytes = static_cast<double>((watch.sent - sent0) + (watch.received - recv0));
    std::printf("events %d at 100/s, answered %zu, final value %s\n", events, ms.size(),
                param_get(s.app.store, fader) == last ? "reached" : "MISSED");
    std::printf("event -> store:     p50 %.1f ms  p99 %.1f ms  max %.1f ms\n", percentile(in_store, 0.5),
                percentile(in_store, 0.99), percentile(in_store, 1.0));
    std::printf("event -> command 3: p50 %.1f ms  p99 %.1f ms  max %.1f ms  (send phases every %u ms)\n",
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), SEND_PHASE_MS);
    std::printf("receive queue after a pass: max %d of %zu bytes; passes with bytes left %llu of %llu\n", queue_max,
                static_cast<size_t>(LINK_RX_QUEUE), static_cast<unsigned long long>(passes_with_bytes_left),
                static_cast<unsigned long long>(passes));
    std::printf("command-3 frames %zu, slot positions sent back to the panel %llu\n", watch.writes.size(),
                static_cast<unsigned long long>(watch.slot_frames));
    std::printf("bytes per event %.1f (fewest %zu): ratio %.2f\n", bytes / events, FEWEST_BYTES_PER_EVENT,
                bytes / events / static_cast<double>(FEWEST_BYTES_PER_EVENT));
    mixer.stop();
    return ms.size() == values.size() ? 0 : 1;
}
