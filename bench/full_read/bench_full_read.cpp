// A full read (its first request to "read finished!") against kt40-mixer on
// each kind of line, measured against what the line physically allows:
//
//   bytes: the fewest a full read can take, both directions: 2834 ids asked
//          in 48 request frames of at most sixty, 2834 pairs in 48 reports.
//   time:  serial 128000 baud (8N1, ten bits a byte): the lockstep limit, in
//          which each request and its report cross the wire one after the
//          other, and the full-duplex floor, where only the longer direction
//          counts; a line with a delay: 48 round trips of that delay.
//
// Request frames and repeat requests (an id asked again; the ids the 1 s
// supervision tick asks for anyway are left out) show waste directly.
//
//   bench_full_read [runs] [kinds...]    kinds: tcp udp delay30 delay200 serial
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/link_counter.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

constexpr double WIRE_BAUD = 128000.0;
constexpr uint16_t TCP_PORT = 18487, UDP_PORT = 18486, CTL_PORT = 18488;

constexpr int READ_FRAMES = (PARAM_COUNT + LINK_BATCH - 1) / LINK_BATCH;   // 48
constexpr double FLOOR_OUT = PARAM_COUNT * 2.0 + READ_FRAMES * LINK_MIN_FRAME;
constexpr double FLOOR_IN = PARAM_COUNT * 4.0 + READ_FRAMES * LINK_MIN_FRAME;

double wire_s(double bytes) { return bytes * 10.0 / WIRE_BAUD; }

int repeat_requests(const link_counter& c)
{
    int r = 0;
    for (const auto& [id, k] : c.asked)
        if (!tick_asks_for(id))
            r += k - 1;
    return r;
}

struct result {
    double seconds = 0;
    uint64_t sent = 0, received = 0;
    int request_frames = 0, repeats = 0;
    bool ok = false;
};

result one_read(int kind, const char* serial)
{
    link_port_config cfg;
    cfg.tcp_port = TCP_PORT;
    cfg.udp_port = UDP_PORT;
    surface_core s(kind, cfg, serial);
    link_counter counter(s.port);
    s.app.engine.transport = &counter;
    // Counting starts as the full read marks every id, before its first frame.
    std::chrono::steady_clock::time_point t0;
    auto names = s.app.store.hooks.full_read_names;
    s.app.store.hooks.full_read_names = [&] {
        counter.counting = true;
        t0 = std::chrono::steady_clock::now();
        names();
    };
    result r;
    r.ok = s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60));
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.sent = counter.sent_bytes;
    r.received = counter.received_bytes;
    r.request_frames = counter.request_frames;
    r.repeats = repeat_requests(counter);
    s.app.engine.transport = &s.port;
    return r;
}

struct line {
    std::string name;
    int kind;
    std::vector<std::string> mixer_args;
    double limit_s;         // the line's time limit (0: none worth stating)
    const char* limit_name;
};

void report(const line& l, const std::vector<result>& rs)
{
    double total = 0, best = 1e9;
    result last{};
    int ok = 0;
    for (const result& r : rs) {
        if (!r.ok)
            continue;
        ++ok;
        total += r.seconds;
        best = std::min(best, r.seconds);
        last = r;
    }
    if (!ok) {
        std::printf("%-22s failed\n", l.name.c_str());
        return;
    }
    const double mean = total / ok;
    std::printf("%-22s mean %6.3f s  best %6.3f s  request frames %3d  repeat requests %4d  "
                "bytes out %6llu (%.2f x floor) in %6llu (%.2f x floor)",
                l.name.c_str(), mean, best, last.request_frames, last.repeats,
                static_cast<unsigned long long>(last.sent), static_cast<double>(last.sent) / FLOOR_OUT,
                static_cast<unsigned long long>(last.received), static_cast<double>(last.received) / FLOOR_IN);
    if (l.limit_s > 0)
        std::printf("  %s %.3f s: %.2f x", l.limit_name, l.limit_s, mean / l.limit_s);
    if (l.kind == TRANSPORT_SERIAL)
        std::printf("  (full-duplex floor %.3f s: %.2f x)", wire_s(std::max(FLOOR_OUT, FLOOR_IN)),
                    mean / wire_s(std::max(FLOOR_OUT, FLOOR_IN)));
    std::printf("  [%d/%zu runs]\n", ok, rs.size());
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    const std::vector<std::string> ports = {"--tcp-port", std::to_string(TCP_PORT), "--udp-port",
                                            std::to_string(UDP_PORT), "--ctl-port", std::to_string(CTL_PORT)};
    const std::vector<line> lines = {
        {"tcp", TRANSPORT_TCP, {}, 0, ""},
        {"udp", TRANSPORT_UDP, {}, 0, ""},
        {"delay30", TRANSPORT_TCP, {"--delay", "30"}, READ_FRAMES * 0.030, "48 round trips"},
        {"delay200", TRANSPORT_TCP, {"--delay", "200"}, READ_FRAMES * 0.200, "48 round trips"},
        {"serial", TRANSPORT_SERIAL, {"--pace"}, wire_s(FLOOR_OUT + FLOOR_IN), "lockstep wire"},
    };
    std::printf("floor: %.0f bytes out, %.0f bytes in (%d frames each way)\n", FLOOR_OUT, FLOOR_IN, READ_FRAMES);
    for (const line& l : lines) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), l.name) == wanted.end())
            continue;
        std::vector<result> rs;
        for (int i = 0; i < runs; ++i) {
            pty_pair pty;
            mixer_process mixer;
            std::vector<std::string> args = {"--reset", "--quiet"};
            if (l.kind == TRANSPORT_SERIAL) {
                if (!pty.ok()) {
                    std::fprintf(stderr, "cannot make the serial line\n");
                    return 1;
                }
                args.insert(args.end(), {"--serial", pty.a(), "--ctl-port", std::to_string(CTL_PORT)});
            } else {
                args.insert(args.end(), ports.begin(), ports.end());
            }
            args.insert(args.end(), l.mixer_args.begin(), l.mixer_args.end());
            if (!mixer.start(args, CTL_PORT)) {
                std::fprintf(stderr, "cannot start kt40-mixer\n");
                return 1;
            }
            rs.push_back(one_read(l.kind, l.kind == TRANSPORT_SERIAL ? pty.b().c_str() : nullptr));
        }
        report(l, rs);
    }
    return 0;
}
