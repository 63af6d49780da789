// A handle drag on the input page's EQ graph against kt40-mixer, the whole
// surface in one process on a real window. Run it in a private network
// namespace with its own X server:
//
//   tests/integration/netns_xvfb_run.sh build/bench/bench_input_page [seconds] [interval_ms]
//
// The band-2 handle of input 1 is dragged back and forth with one pointer
// move every interval (default 8 ms, a 125 Hz mouse) for the given time
// (default 5 s). Reported: the graph's redraws and recalculations per
// second, the surface's CPU while dragging, and the time from each move to
// the command-3 frame that carries its band frequency leaving for the
// socket (p50, p99, max).
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "app/core/app_core.h"
#include "app/catalogue/param_layout.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/pages/layer_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/eq_graph.h"
#include "bench/qt/bench_support.h"
#include "bench/qt/surface_run.h"
#include "platform/desktop/main_window.h"

namespace {

// True when a command-3 frame carries id (any value).
bool frame_has_id(const uint8_t* d, size_t n, uint16_t id)
{
    if (n < 5 || d[0] != 0x80 || d[2] != 3)
        return false;
    const size_t len = std::min<size_t>(d[1], n);
    for (size_t i = 3; i + 3 < len; i += 4)
        if ((d[i] << 8 | d[i + 1]) == id)
            return true;
    return false;
}

struct bench_run {
    int seconds = 5;
    int interval_ms = 8;
    watching_transport watch;
};
bench_run g;

void bench_drag(main_window& w)
{
    if (!run_until([] { return ui_core()->store.read_finished; }, 20000)) {
        std::printf("FAILED: no full read from kt40-mixer\n");
        return;
    }
    QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
    run_for(300);
    channel_strip* strip = nullptr;
    // The interface's widgets: on a scaled desktop they are no children of the window.
    for (channel_strip* s : w.surface()->findChildren<channel_strip*>())
        if (s->tag == (CHAN_INPUT << 8 | 0))
            strip = s;
    if (!strip) {
        std::printf("FAILED: no strip of input 1\n");
        return;
    }
    QTest::mouseClick(strip->btn_enter, Qt::LeftButton);
    input_record* r = input_page_record();
    if (!r || !page_shown_is(PAGE_INPUT)) {
        std::printf("FAILED: the input page did not open\n");
        return;
    }
    run_for(300);
    eq_graph* graph = r->graph;
    app_core& app = *ui_core();
    const param_id freq_id = param_id_of(CHAN_INPUT, 0, 43);

    // Moves whose value has not left yet, oldest first.
    std::deque<bench_clock::time_point> pending;
    std::vector<double> samples;
    g.watch.on_send = [&](const uint8_t* d, size_t n) {
        if (!frame_has_id(d, n, freq_id))
            return;
        // The frame carries the latest value: every move made before it is out.
        const auto now = bench_clock::now();
        for (const auto& t : pending)
            samples.push_back(ms_between(t, now));
        pending.clear();
    };

    int x, y;
    graph->plot.handle_centre(*eq_graph_get_band(graph, 1), &x, &y);
    const QPoint start(x, y);
    QTest::mousePress(graph, Qt::LeftButton, {}, start);
    const int paints0 = graph->paint_count, recalcs0 = graph->plot.recalc_count;
    cpu_span span;
    QElapsedTimer wall;
    wall.start();
    int moves = 0;
    const qint64 total_ms = static_cast<qint64>(g.seconds) * 1000;
    while (wall.elapsed() < total_ms) {
        // A sawtooth of 120 pixels across and 60 up and down.
        const int phase = moves % 120;
        const int dx = phase < 60 ? phase : 120 - phase;
        const QPoint to = start + QPoint(2 * dx, -dx);
        const uint16_t before = param_get(app.store, freq_id);
        const auto t = bench_clock::now();
        QTest::mouseMove(graph, to);
        if (param_get(app.store, freq_id) != before)
            pending.push_back(t);
        ++moves;
        run_for(g.interval_ms);
    }
    span.stop();
    const double secs = span.wall_s();
    const int paints = graph->paint_count - paints0, recalcs = graph->plot.recalc_count - recalcs0;
    QTest::mouseRelease(graph, Qt::LeftButton, {}, start);
    run_for(200);
    const int lost = static_cast<int>(pending.size());
    g.watch.on_send = nullptr;

    // The cost of one redraw of the whole graph, painted at once: the best
    // of ten batches, so that other programs on the machine count least.
    double paint_ms = 1e9;
    for (int batch = 0; batch < 10; ++batch) {
        QElapsedTimer paint_time;
        paint_time.start();
        constexpr int REPAINTS = 20;
        for (int i = 0; i < REPAINTS; ++i)
            graph->repaint();
        paint_ms = std::min(paint_ms, static_cast<double>(paint_time.nsecsElapsed()) / 1e6 / REPAINTS);
    }

    std::printf("drag: %d moves in %.2f s (%.0f per s)\n", moves, secs, moves / secs);
    std::printf("graph: %d x %d pixels, one redraw %.2f ms\n", graph->width(), graph->height(), paint_ms);
    std::printf("graph: %.1f redraws per s, %.1f recalculations per s\n", paints / secs, recalcs / secs);
    std::printf("cpu while dragging: %.2f s in %.2f s = %.1f %% of one core\n", span.cpu_s(), secs, span.percent());
    print_latency("latency (drag move -> command 3 with the band frequency sent)", samples, lost);
}

}  // namespace

int main(int argc, char** argv)
{
    g.seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    g.interval_ms = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;

    std::printf("drag for %d s, one move every %d ms\n", g.seconds, g.interval_ms);
    return surface_bench_run("input", [](main_window& w, mixer_process&) {
        app_core& app = *ui_core();
        g.watch.inner = app.engine.transport;
        app.engine.transport = &g.watch;
        bench_drag(w);
        app.engine.transport = g.watch.inner;
    });
}
