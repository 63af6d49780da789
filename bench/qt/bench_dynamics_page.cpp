// CPU of the surface with input 1's dynamics page open against kt40-mixer:
// the meter word polled every 50 ms moves the level markers of both charts
// (the simulator's meters move whenever they are read). Run it in a private
// network namespace with its own X server:
//
//   tests/integration/netns_xvfb_run.sh build/bench/bench_dynamics_page [seconds]
//
// Prints the CPU share of one core, the charts' repaints and the marker
// moves; the repaints are bounded by the 100 ms redraw coalescing (at most
// ten a second per chart).
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/core/app_core.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/in_charts_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/dyn_chart.h"
#include "bench/qt/bench_support.h"
#include "bench/qt/surface_run.h"
#include "platform/desktop/main_window.h"

namespace {

int g_seconds = 10;

void bench(main_window& w)
{
    if (!run_until([] { return ui_core()->store.read_finished; }, 20000)) {
        std::printf("FAILED: no full read from kt40-mixer\n");
        return;
    }
    QTest::mouseClick(home_page_record()->layer_btns[0], Qt::LeftButton);
    run_for(300);
    for (channel_strip* s : w.surface()->findChildren<channel_strip*>())
        if (s->tag == (CHAN_INPUT << 8 | 0) && s->isVisible()) {
            QTest::mouseClick(s->btn_enter, Qt::LeftButton);
            break;
        }
    input_record* in = input_page_record();
    if (!in) {
        std::printf("FAILED: no input page\n");
        return;
    }
    run_for(300);
    QTest::mouseClick(in->dynamics, Qt::LeftButton);
    in_charts_record* r = in_charts_page_record();
    if (!r || !run_until([r] { return r->comp.chart->isVisible() && r->comp.chart->plot.level_shown; }, 3000)) {
        std::printf("FAILED: the dynamics page shows no level marker\n");
        return;
    }
    run_for(1000);
    dyn_chart* charts[] = {r->gate_chart, r->comp.chart};
    int paints0[2], redraws0[2];
    for (int i = 0; i < 2; ++i) {
        paints0[i] = charts[i]->paint_count;
        redraws0[i] = charts[i]->plot.redraw_count;
    }
    const cpu_span span = measure_cpu(g_seconds * 1000);
    const double secs = span.wall_s();
    std::printf("cpu, input 1 dynamics page, meters polled every 50 ms: %.2f s CPU in %.2f s = %.2f %% of one core\n",
                span.cpu_s(), secs, span.percent());
    const char* names[] = {"gate chart", "compressor chart"};
    for (int i = 0; i < 2; ++i)
        std::printf("%s: %d repaints, %d marker redraws (%.1f a second; the coalescing allows 10)\n", names[i],
                    charts[i]->paint_count - paints0[i], charts[i]->plot.redraw_count - redraws0[i],
                    (charts[i]->plot.redraw_count - redraws0[i]) / secs);
}

}  // namespace

int main(int argc, char** argv)
{
    g_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    return surface_bench_run("dyn", [](main_window& w, mixer_process&) {
        std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
        bench(w);
    });
}
