// The layer page against kt40-mixer, the whole surface in one process on a
// real window. Run it in a private network namespace with its own X server
// (the surface uses the fixed ports 8086/8087 and the simulator its control
// port 8088 there):
//
//   tests/integration/netns_xvfb_run.sh build/bench/bench_layer_page MODE [N] [tcp|udp|serial]
//
// serial: a pseudo-terminal pair, the simulator paced at 128000 baud.
//
// Modes:
//   control [moves]    synthetic drag of input 1's fader, one move at a time;
//                      time from the move to the command-3 frame carrying the
//                      new value leaving for the socket (p50, p99, max)
//   display [changes]  the simulator changes input 1's fader (command 37);
//                      time from the frame at the surface's socket to the
//                      strip's value label repainted, and from the engine's
//                      decoding of the frame to that repaint
//   cpu [seconds]      CPU of the surface on layer 1 with every meter polled
//                      and moving (the simulator's meters move when read)
//   idle [seconds]     CPU of the surface on layer 1 with no link and no traffic
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/protocol/link_transport.h"
#include "app/startup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
         + static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void print_stats(const char* what, std::vector<double> v, int lost)
{
    if (v.empty()) {
        std::printf("%s: no samples (%d lost)\n", what, lost);
        return;
    }
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))]; };
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto over = std::count_if(v.begin(), v.end(), [](double x) { return x > 21.0; });
    std::printf("%s: n=%zu lost=%d  mean %.2f ms  p50 %.2f ms  p99 %.2f ms  max %.2f ms  over 21 ms: %td\n", what,
                v.size(), lost, sum / static_cast<double>(v.size()), pct(0.50), pct(0.99), v.back(), over);
}

// Watches the frames the surface sends: calls on_send for each.
struct watching_transport final : link_transport {
    link_transport* inner = nullptr;
    std::function<void(const uint8_t*, size_t)> on_send;
    void open() override { inner->open(); }
    void close() override { inner->close(); }
    int poll(ring_buf* q) override { return inner->poll(q); }
    size_t queued_bytes() const override { return inner->queued_bytes(); }
    void send(const uint8_t* d, size_t n) override
    {
        inner->send(d, n);
        if (on_send)
            on_send(d, n);
    }
};

// True when a command-3 frame carries (id, value).
bool frame_has_pair(const uint8_t* d, size_t n, uint16_t id, uint16_t value)
{
    if (n < 5 || d[0] != 0x80 || d[2] != 3)
        return false;
    const size_t len = std::min<size_t>(d[1], n);   // the length counts start, length and command
    for (size_t i = 3; i + 3 < len; i += 4)
        if ((d[i] << 8 | d[i + 1]) == id && (d[i + 2] << 8 | d[i + 3]) == value)
            return true;
    return false;
}

// Runs the event loop (nothing else) until done() or the time is up.
bool run_until(const std::function<bool()>& done, int limit_ms)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    check.start();
    if (!done())
        loop.exec();
    return done();
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

channel_strip* input_strip(main_window& w, int channel)
{
    // The interface's widgets: on a scaled desktop they are no children of the window.
    for (channel_strip* s : w.surface()->findChildren<channel_strip*>())
        if (layer_strip_type(s) == CHAN_INPUT && layer_strip_channel(s) == channel)
            return s;
    return nullptr;
}

struct bench_run {
    std::string mode;
    int n = 0;
    mixer_process* mixer = nullptr;
    watching_transport watch;
    std::mt19937 rng{12345};
};
bench_run g;

bool connect_and_show(main_window& w)
{
    if (!run_until([] { return ui_core()->store.read_finished; }, 20000)) {
        std::printf("FAILED: no full read from kt40-mixer\n");
        return false;
    }
    QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
    run_for(300);
    return input_strip(w, 0) != nullptr;
}

void bench_control(main_window& w)
{
    if (!connect_and_show(w))
        return;
    app_core& app = *ui_core();
    channel_strip* s = input_strip(w, 0);
    fader* f = s->fader;
    const param_id id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    // Hold the knob and move it between two points a few pixels apart.
    const fader_geometry& geo = f->geometry_px();
    const QPoint knob((geo.slot_x1 + geo.slot_x2) / 2, fader_y_of(geo, fader_pos_of(fader_law(), FADER_LAW_COUNT, fader_get_value(f))));
    QTest::mousePress(f, Qt::LeftButton, {}, knob);

    std::vector<double> samples;
    int lost = 0;
    bool pending = false;
    uint16_t expect = 0;
    clock_type::time_point t0;
    g.watch.on_send = [&](const uint8_t* d, size_t n) {
        if (pending && frame_has_pair(d, n, id, expect)) {
            samples.push_back(ms_between(t0, clock_type::now()));
            pending = false;
        }
    };
    std::uniform_int_distribution<int> gap(3, 37);   // spreads the moves over the send phase
    for (int i = 0; i < g.n; ++i) {
        run_for(gap(g.rng));
        const QPoint to = knob + QPoint(0, (i % 2) ? 0 : -3);
        t0 = clock_type::now();
        pending = true;
        QTest::mouseMove(f, to);
        expect = param_get(app.store, id);
        if (!run_until([&] { return !pending; }, 500)) {
            ++lost;
            pending = false;
        }
    }
    QTest::mouseRelease(f, Qt::LeftButton, {}, knob);
    g.watch.on_send = nullptr;
    print_stats("control latency (drag -> command 3 sent)", samples, lost);
}

// Repaints of a widget, timed.
struct paint_watch : QObject {
    std::function<void()> on_paint;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && on_paint)
            on_paint();
        return false;
    }
};

void bench_display(main_window& w)
{
    if (!connect_and_show(w))
        return;
    app_core& app = *ui_core();
    channel_strip* s = input_strip(w, 0);
    const param_id id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    clock_type::time_point t_socket, t_decoded;
    bool pending = false, decoded = false;
    QString expect;
    std::vector<double> from_socket, from_decode;
    int lost = 0;

    auto notify = app.store.hooks.notify;
    app.store.hooks.notify = [&, notify](param_id i, uint16_t v, bool fd) {
        if (pending && i == id && fd && !decoded) {
            t_decoded = clock_type::now();
            decoded = true;
        }
        notify(i, v, fd);
    };
    paint_watch watch;
    watch.on_paint = [&] {
        if (pending && s->value_label->text() == expect) {
            const auto now = clock_type::now();
            from_socket.push_back(ms_between(t_socket, now));
            if (decoded)
                from_decode.push_back(ms_between(t_decoded, now));
            pending = false;
        }
    };
    s->value_label->installEventFilter(&watch);

    std::uniform_int_distribution<int> gap(10, 50);
    for (int i = 0; i < g.n; ++i) {
        run_for(gap(g.rng));
        const uint16_t raw = static_cast<uint16_t>(i % 2 ? 1100 : 1150);
        expect = i % 2 ? QStringLiteral("-10.0dB") : QStringLiteral("-5.0dB");
        decoded = false;
        pending = true;
        // The simulator sends the command-37 frame before it answers: when
        // the answer is here, the frame is at the surface's socket.
        g.mixer->ctl("set " + std::to_string(id) + " " + std::to_string(raw));
        t_socket = clock_type::now();
        if (!run_until([&] { return !pending; }, 500)) {
            ++lost;
            pending = false;
        }
    }
    s->value_label->removeEventFilter(&watch);
    app.store.hooks.notify = notify;
    print_stats("display latency (command 37 at the socket -> label repainted)", from_socket, lost);
    print_stats("display latency (frame decoded -> label repainted)", from_decode, 0);
}

void bench_cpu(main_window& w, bool linked)
{
    if (linked && !connect_and_show(w))
        return;
    if (!linked) {
        QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
        run_for(1000);
    } else {
        run_for(1000);   // meters moving
    }
    const double c0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    uint64_t meter_paints = 0;
    paint_watch watch;
    watch.on_paint = [&] { ++meter_paints; };
    for (channel_strip* s : layer_page_record()->layers[0].strips)
        for (level_meter* m : s->meters)
            if (m)
                m->installEventFilter(&watch);
    run_for(g.n * 1000);
    const double cpu = cpu_seconds() - c0;
    const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("%s: %.2f s CPU in %.2f s = %.2f %% of one core (%llu meter repaints)\n",
                linked ? "cpu, layer 1, meters moving" : "cpu, layer 1, idle, no link", cpu, secs,
                100.0 * cpu / secs, static_cast<unsigned long long>(meter_paints));
}

}  // namespace

int main(int argc, char** argv)
{
    g.mode = argc > 1 ? argv[1] : "control";
    const bool cpu_mode = g.mode == "cpu" || g.mode == "idle";
    g.n = argc > 2 ? std::max(1, std::atoi(argv[2])) : (cpu_mode ? 10 : g.mode == "display" ? 500 : 1000);
    const std::string link = argc > 3 ? argv[3] : "tcp";
    if (g.mode != "control" && g.mode != "display" && !cpu_mode) {
        std::fprintf(stderr, "usage: bench_layer_page control|display|cpu|idle [count|seconds] [tcp|udp|serial]\n");
        return 2;
    }

    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("kt40_bench_layer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    pty_pair line;
    std::vector<std::string> mixer_args;
    {
        std::ofstream ini("nativecfg.ini");
        if (g.mode == "idle") {
            ini << "[app]\nLINK=none\n";
        } else if (link == "udp") {
            ini << "[app]\nLINK=udp\nMIXER=127.0.0.1\n";
        } else if (link == "serial" && line.ok()) {
            ini << "[app]\nLINK=serial\nCOMPORT=" << line.b() << "\n";
            mixer_args = {"--serial", line.a(), "--pace"};
        } else {
            ini << "[app]\nLINK=tcp\n";
        }
    }
    mixer_process mixer;
    g.mixer = &mixer;
    if (g.mode != "idle" && !mixer.start(mixer_args)) {
        std::fprintf(stderr, "kt40-mixer did not start\n");
        return 1;
    }
    std::printf("mode %s, link %s\n", g.mode.c_str(), g.mode == "idle" ? "none" : link.c_str());

    kt40_started_hook = [](main_window& w) {
        QTimer::singleShot(0, &w, [&w] {
            app_core& app = *ui_core();
            g.watch.inner = app.engine.transport;
            app.engine.transport = &g.watch;
            std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
            if (g.mode == "control")
                bench_control(w);
            else if (g.mode == "display")
                bench_display(w);
            else
                bench_cpu(w, g.mode == "cpu");
            app.engine.transport = g.watch.inner;
            w.close();
        });
    };
    // The surface's own console lines stay out of the figures.
    std::fflush(stdout);
    char arg0[] = "kt40";
    char* args[] = {arg0, nullptr};
    const int rc = kt40_main(1, args);
    mixer.stop();
    fs::current_path(old);
    fs::remove_all(dir);
    return rc;
}
