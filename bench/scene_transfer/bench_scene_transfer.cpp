// Time of a scene export (start to the file text) and of an import (start to
// the commit's answer) against kt40-mixer, over loopback TCP and over a
// pseudo-terminal line that the simulator paces at 128000 baud in both
// directions (a byte reaches either end only once it would have crossed the
// wire), beside the wire-time limit of the frames exchanged.
//
// The limit: a transfer is a chain of requests, each sent once its
// predecessor's answer is in, so the fewest bytes it can take are one
// request and one answer per step (48 value blocks, 64 name slots, the title,
// and for an import the commit), and on a 128000-baud 8N1 line (ten bits a
// byte) none of them can overlap. Re-sends are not part of the limit. On
// the serial line it also prints how much longer than its wire time each
// exchange took (the time requests and answers wait on threads and processes).
//
//   bench_scene_transfer [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

using clk = std::chrono::steady_clock;
constexpr double WIRE_BAUD = 128000.0;
constexpr mixer_ports PORTS{18587, 18586, 18588};
constexpr uint16_t CTL_PORT = PORTS.ctl;
constexpr int SCENE = 3;

// A transfer request as it left: when, its command, its frame length and
// payload byte 1 (a value block's count, a name slot's index).
struct request_sent {
    clk::time_point at;
    uint8_t cmd;
    size_t bytes;
    uint8_t arg;
};

bool transfer_command(uint8_t cmd)
{
    return (cmd >= CMD_VALUE_READ && cmd <= CMD_NAME_WRITE) || cmd == CMD_TITLE_READ || cmd == CMD_TITLE_WRITE;
}

// Counts the bytes that pass, notes the transfer requests, then hands them on.
struct counting_transport final : link_transport {
    link_transport& inner;
    uint64_t sent = 0, received = 0;
    std::vector<request_sent> requests;
    explicit counting_transport(link_transport& t) : inner(t) {}
    void open() override { inner.open(); }
    void close() override { inner.close(); }
    size_t queued_bytes() const override { return inner.queued_bytes(); }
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
        if (n >= 5 && transfer_command(d[2]))
            requests.push_back({clk::now(), d[2], n, n > 4 ? d[4] : uint8_t{0}});
        inner.send(d, n);
    }
};

// The fewest bytes of one transfer of a scene whose names and title have
// these lengths: (request, answer) per step, five bytes of frame around each
// payload.
uint64_t limit_bytes(bool upload, const std::vector<size_t>& names, size_t title)
{
    uint64_t b = 0;
    for (int start = 0; start < PARAM_COUNT; start += 60) {
        const uint64_t values = 2u * static_cast<uint64_t>(std::min(60, PARAM_COUNT - start));
        b += upload ? (9 + values) + 9 : 9 + (9 + values);
    }
    for (size_t len : names)
        b += 7 + (7 + len);   // the name travels one way only
    b += 6 + (6 + title);
    if (upload)
        b += 6 + 6;           // commit
    return b;
}

struct timing {
    std::vector<double> seconds;
    uint64_t sent = 0, received = 0;
};

// The fewest bytes of the answer to a request.
size_t answer_bytes(const request_sent& r, const std::vector<size_t>& names, size_t title)
{
    switch (r.cmd) {
    case CMD_VALUE_READ:
        return 9 + 2u * r.arg;
    case CMD_VALUE_WRITE:
        return 9;
    case CMD_NAME_READ:
        return 7 + (r.arg < names.size() ? names[r.arg] : 0);
    case CMD_NAME_WRITE:
        return 7;
    case CMD_TITLE_READ:
        return 6 + title;
    default:   // commit, title written
        return 6;
    }
}

// Each exchange (a request to the next request) less the wire time of the
// request and its answer: what waiting on threads and processes adds, in ms.
void add_overheads(const std::vector<request_sent>& reqs, const std::vector<size_t>& names, size_t title,
                   std::vector<double>& out)
{
    for (size_t i = 0; i + 1 < reqs.size(); ++i) {
        const double gap = std::chrono::duration<double>(reqs[i + 1].at - reqs[i].at).count();
        const double wire = static_cast<double>(reqs[i].bytes + answer_bytes(reqs[i], names, title)) * 10.0 / WIRE_BAUD;
        out.push_back((gap - wire) * 1e3);
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void report(const char* link, const char* what, const timing& t, uint64_t limit)
{
    if (t.seconds.empty()) {
        std::printf("%-26s %-7s failed\n", link, what);
        return;
    }
    double total = 0, best = 1e9;
    for (double s : t.seconds) {
        total += s;
        best = std::min(best, s);
    }
    const double mean = total / static_cast<double>(t.seconds.size());
    const double wire = static_cast<double>(limit) * 10.0 / WIRE_BAUD;
    std::printf("%-26s %-7s mean %6.3f s  best %6.3f s  bytes out %6llu in %6llu  limit %5llu B = %5.3f s  ratio %5.2f\n",
                link, what, mean, best, static_cast<unsigned long long>(t.sent / t.seconds.size()),
                static_cast<unsigned long long>(t.received / t.seconds.size()),
                static_cast<unsigned long long>(limit), wire, mean / wire);
}

bool bench_link(const char* name, int kind, const char* serial, const mixer_process& mixer, int runs)
{
    surface_core s(kind, link_config_of(PORTS), serial);
    if (!s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "%s: no full read\n", name);
        return false;
    }
    counting_transport line(s.port);
    s.app.engine.transport = &line;
    scene_jobs& jobs = s.app.scene_work;
    std::string text;
    bool failed = false;
    jobs.view.exported = [&](std::string t) { text = std::move(t); };
    jobs.view.notice = [&](const std::string& n, uint16_t, uint32_t, bool) {
        failed = failed || n.find("失败") != std::string::npos;
    };

    // A scene with every channel named and a title, as a show file would be.
    for (int m = 0; m < CHAN_NAME_COUNT; ++m)
        link_set_channel_name(s.app.engine, m, "Channel " + std::to_string(m + 1));
    if (!s.run_until([&] { return !s.app.engine.chan_write.pending; }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "%s: channel names not written\n", name);
        return false;
    }
    mixer.ctl("scene " + std::to_string(SCENE) + " save");
    mixer.ctl("scene " + std::to_string(SCENE) + " title Sunday service");

    timing exports, imports;
    std::vector<std::vector<request_sent>> transfers;
    for (int i = 0; i < runs && !failed; ++i) {
        for (bool upload : {false, true}) {
            const uint64_t sent0 = line.sent, recv0 = line.received;
            line.requests.clear();
            const auto t0 = clk::now();
            const bool started = upload ? scene_import_start(jobs, SCENE, text) : scene_export_start(jobs, SCENE);
            if (!started || !s.run_until([&] { return !scene_transfer_running(jobs); }, std::chrono::seconds(60)) ||
                failed) {
                failed = true;
                break;
            }
            timing& t = upload ? imports : exports;
            t.seconds.push_back(std::chrono::duration<double>(clk::now() - t0).count());
            t.sent += line.sent - sent0;
            t.received += line.received - recv0;
            transfers.push_back(line.requests);
        }
    }
    s.app.engine.transport = &s.port;
    // What the scene holds decides the bytes of its names and title.
    std::vector<size_t> names;
    for (const std::string& n : s.app.engine.xfer_names)
        names.push_back(n.size());
    const size_t title = s.app.engine.xfer_title.size();
    if (failed)
        std::fprintf(stderr, "%s: a transfer failed\n%s\n", name, mixer.log().c_str());
    report(name, "export", exports, limit_bytes(false, names, title));
    report(name, "import", imports, limit_bytes(true, names, title));
    // Loopback TCP has no wire time to compare with.
    if (kind != TRANSPORT_SERIAL)
        return !failed;
    std::vector<double> over;
    for (const auto& reqs : transfers)
        add_overheads(reqs, names, title, over);
    std::printf("%-26s each of %zu exchanges above its wire time: median %.2f ms, p90 %.2f ms, p99 %.2f ms\n", name,
                over.size(), percentile(over, 0.5), percentile(over, 0.9), percentile(over, 0.99));
    return !failed;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool ok = true;
    {
        mixer_process mixer;
        if (!mixer.start_on(PORTS)) {
            std::fprintf(stderr, "cannot start kt40-mixer\n");
            return 1;
        }
        ok = bench_link("loopback TCP", TRANSPORT_TCP, nullptr, mixer, runs) && ok;
    }
    {
        pty_pair pty;
        mixer_process mixer;
        if (!pty.ok() || !mixer.start({"--reset", "--quiet", "--serial", pty.a(), "--pace", "--ctl-port",
                                       std::to_string(CTL_PORT)},
                                      CTL_PORT)) {
            std::fprintf(stderr, "cannot start the serial line\n");
            return 1;
        }
        ok = bench_link("pty paced at 128000 baud", TRANSPORT_SERIAL, pty.b().c_str(), mixer, runs) && ok;
    }
    return ok ? 0 : 1;
}
