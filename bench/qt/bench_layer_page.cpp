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
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/fader.h"
#include "app/ui/widgets/level_meter.h"
#include "bench/qt/bench_support.h"
#include "bench/qt/surface_run.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"
#include "tests/support/pty_pair.h"

namespace {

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
    bench_clock::time_point t0;
    g.watch.on_send = [&](const uint8_t* d, size_t n) {
        if (pending && frame_has_pair(d, n, id, expect)) {
            samples.push_back(ms_between(t0, bench_clock::now()));
            pending = false;
        }
    };
    std::uniform_int_distribution<int> gap(3, 37);   // spreads the moves over the send phase
    for (int i = 0; i < g.n; ++i) {
        run_for(gap(g.rng));
        const QPoint to = knob + QPoint(0, (i % 2) ? 0 : -3);
        t0 = bench_clock::now();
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
    print_latency("control latency (drag -> command 3 sent)", samples, lost);
}

void bench_display(main_window& w)
{
    if (!connect_and_show(w))
        return;
    app_core& app = *ui_core();
    channel_strip* s = input_strip(w, 0);
    const param_id id = param_id_of(CHAN_INPUT, 0, CODE_FADER);
    bench_clock::time_point t_socket, t_decoded;
    bool pending = false, decoded = false;
    QString expect;
    std::vector<double> from_socket, from_decode;
    int lost = 0;

    auto notify = app.store.hooks.notify;
    app.store.hooks.notify = [&, notify](param_id i, uint16_t v, bool fd) {
        if (pending && i == id && fd && !decoded) {
            t_decoded = bench_clock::now();
            decoded = true;
        }
        notify(i, v, fd);
    };
    paint_watch watch;
    watch.on_paint = [&] {
        if (pending && s->value_label->text() == expect) {
            const auto now = bench_clock::now();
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
        t_socket = bench_clock::now();
        if (!run_until([&] { return !pending; }, 500)) {
            ++lost;
            pending = false;
        }
    }
    s->value_label->removeEventFilter(&watch);
    app.store.hooks.notify = notify;
    print_latency("display latency (command 37 at the socket -> label repainted)", from_socket, lost);
    print_latency("display latency (frame decoded -> label repainted)", from_decode, 0);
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
    paint_watch watch;
    for (channel_strip* s : layer_page_record()->layers[0].strips)
        for (level_meter* m : s->meters)
            if (m)
                m->installEventFilter(&watch);
    const cpu_span span = measure_cpu(g.n * 1000);
    std::printf("%s: %.2f s CPU in %.2f s = %.2f %% of one core (%llu meter repaints)\n",
                linked ? "cpu, layer 1, meters moving" : "cpu, layer 1, idle, no link", span.cpu_s(), span.wall_s(),
                span.percent(), static_cast<unsigned long long>(watch.paints));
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

    pty_pair line;
    surface_bench how;
    if (g.mode == "idle") {
        how.ini = "[app]\nLINK=none\n";
        how.with_mixer = false;
    } else if (link == "udp") {
        how.ini = "[app]\nLINK=udp\nMIXER=127.0.0.1\n";
    } else if (link == "serial" && line.ok()) {
        how.ini = "[app]\nLINK=serial\nCOMPORT=" + std::string(line.b()) + "\n";
        how.mixer_args = {"--serial", line.a(), "--pace"};
    }
    std::printf("mode %s, link %s\n", g.mode.c_str(), g.mode == "idle" ? "none" : link.c_str());
    auto body = [](main_window& w, mixer_process& mixer) {
        g.mixer = &mixer;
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
    };
    return surface_bench_run("layer", body, how);
}
