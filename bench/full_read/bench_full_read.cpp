// Time of a full read (link-up to "read finished!") against kt40-mixer over
// loopback TCP, loopback UDP and a pseudo-terminal line paced at 128000 baud,
// each beside the time the same bytes need on a 128000-baud wire (8N1: ten
// bits per byte, both directions at once). The ratio is the figure.
//
//   bench_full_read [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

constexpr double WIRE_BAUD = 128000.0;
constexpr uint16_t TCP_PORT = 18487, UDP_PORT = 18486, CTL_PORT = 18488;

// Counts the bytes that pass, then hands them on.
struct counting_transport final : link_transport {
    link_transport& inner;
    uint64_t sent = 0, received = 0;
    explicit counting_transport(link_transport& t) : inner(t) {}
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
        inner.send(d, n);
    }
};

struct result {
    double seconds = 0;
    uint64_t sent = 0, received = 0;
    bool ok = false;
};

result one_read(int kind, const char* serial)
{
    link_port_config cfg;
    cfg.tcp_port = TCP_PORT;
    cfg.udp_port = UDP_PORT;
    surface_core s(kind, cfg, serial);
    counting_transport counter(s.port);
    s.app.engine.transport = &counter;
    result r;
    // Link-up, then the full read starts a second later: time from its start.
    if (!s.run_until([&] { return s.full_reads_started > 0; }, std::chrono::seconds(10)))
        return r;
    const uint64_t sent0 = counter.sent, recv0 = counter.received;
    const auto t0 = std::chrono::steady_clock::now();
    r.ok = s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60));
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.sent = counter.sent - sent0;
    r.received = counter.received - recv0;
    s.app.engine.transport = &s.port;
    return r;
}

void report(const char* name, const std::vector<result>& rs)
{
    double best = 1e9, total = 0;
    result last{};
    int ok = 0;
    for (const result& r : rs) {
        if (!r.ok)
            continue;
        ++ok;
        best = std::min(best, r.seconds);
        total += r.seconds;
        last = r;
    }
    if (!ok) {
        std::printf("%-28s failed\n", name);
        return;
    }
    const double wire = static_cast<double>(std::max(last.sent, last.received)) * 10.0 / WIRE_BAUD;
    std::printf("%-28s mean %7.3f s  best %7.3f s  bytes out %6llu in %6llu  wire %6.3f s  ratio %5.2f\n",
                name, total / ok, best, static_cast<unsigned long long>(last.sent),
                static_cast<unsigned long long>(last.received), wire, (total / ok) / wire);
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<std::string> ports = {"--tcp-port", std::to_string(TCP_PORT), "--udp-port",
                                            std::to_string(UDP_PORT), "--ctl-port", std::to_string(CTL_PORT)};
    for (int kind : {TRANSPORT_TCP, TRANSPORT_UDP}) {
        std::vector<result> rs;
        for (int i = 0; i < runs; ++i) {
            mixer_process mixer;
            std::vector<std::string> args = ports;
            args.push_back("--reset");
            if (!mixer.start(args, CTL_PORT)) {
                std::fprintf(stderr, "cannot start kt40-mixer\n");
                return 1;
            }
            rs.push_back(one_read(kind, nullptr));
        }
        report(kind == TRANSPORT_TCP ? "loopback TCP" : "loopback UDP", rs);
    }
    std::vector<result> rs;
    for (int i = 0; i < runs; ++i) {
        pty_pair line;
        mixer_process mixer;
        if (!line.ok() || !mixer.start({"--reset", "--serial", line.a(), "--pace", "--ctl-port",
                                        std::to_string(CTL_PORT)},
                                       CTL_PORT)) {
            std::fprintf(stderr, "cannot start the serial line\n");
            return 1;
        }
        rs.push_back(one_read(TRANSPORT_SERIAL, line.b().c_str()));
    }
    report("pty paced at 128000 baud", rs);
    return 0;
}
