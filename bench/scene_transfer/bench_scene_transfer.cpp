// Time of a scene export (start to the file text) and of an import (start to
// the commit's answer) against kt40-mixer, over loopback TCP and over a
// pseudo-terminal line paced at 128000 baud in both directions, beside the
// wire-time limit of the frames exchanged.
//
// The limit: a transfer is a chain of requests, each sent once its
// predecessor's answer is in, so the fewest bytes it can take are one
// request and one answer per step (48 value blocks, 64 name slots, the title,
// and for an import the commit), and on a 128000-baud 8N1 line (ten bits a
// byte) none of them can overlap. Re-sends are not part of the limit.
//
//   bench_scene_transfer [runs]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/surface_core.h"

namespace {

using clk = std::chrono::steady_clock;
constexpr double WIRE_BAUD = 128000.0;
constexpr uint16_t TCP_PORT = 18587, UDP_PORT = 18586, CTL_PORT = 18588;
constexpr int SCENE = 3;

// The surface's side of a real line: frames leave no faster than the baud
// rate allows, each reaching the far end when its last byte would (the
// pseudo-terminal itself carries them at once). Counts the bytes both ways.
struct paced_transport final : link_transport {
    link_transport& inner;
    const bool pace;
    uint64_t sent = 0, received = 0;

    paced_transport(link_transport& t, bool paced) : inner(t), pace(paced)
    {
        if (pace)
            thread = std::thread([this] { drain(); });
    }
    ~paced_transport() override
    {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        cv.notify_all();
        if (thread.joinable())
            thread.join();
    }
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
        if (!pace) {
            inner.send(d, n);
            return;
        }
        {
            std::lock_guard lock(m);
            queue.emplace_back(d, d + n);
        }
        cv.notify_all();
    }

private:
    void drain()
    {
        clk::time_point line_free = clk::now();
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop)
                return;
            std::vector<uint8_t> frame = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            const auto wire = std::chrono::duration_cast<clk::duration>(
                std::chrono::duration<double>(static_cast<double>(frame.size()) * 10.0 / WIRE_BAUD));
            line_free = std::max(line_free, clk::now()) + wire;
            std::this_thread::sleep_until(line_free);
            inner.send(frame.data(), frame.size());
            lock.lock();
        }
    }

    std::mutex m;
    std::condition_variable cv;
    std::deque<std::vector<uint8_t>> queue;
    bool stop = false;
    std::thread thread;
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
    link_port_config cfg;
    cfg.tcp_port = TCP_PORT;
    cfg.udp_port = UDP_PORT;
    surface_core s(kind, cfg, serial);
    if (!s.run_until([&] { return s.read_finished(); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "%s: no full read\n", name);
        return false;
    }
    paced_transport line(s.port, kind == TRANSPORT_SERIAL);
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
    for (int i = 0; i < runs && !failed; ++i) {
        for (bool upload : {false, true}) {
            const uint64_t sent0 = line.sent, recv0 = line.received;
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
        if (!mixer.start({"--reset", "--quiet", "--tcp-port", std::to_string(TCP_PORT), "--udp-port",
                          std::to_string(UDP_PORT), "--ctl-port", std::to_string(CTL_PORT)},
                         CTL_PORT)) {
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
