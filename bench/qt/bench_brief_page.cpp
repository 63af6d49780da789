// CPU of the whole surface on the brief page against kt40-mixer: all 26
// meters polled every 50 ms and drawn every 20 ms (the simulator's meters
// move when read). Run it in a private network namespace with its own X
// server (the surface uses the fixed ports 8087/8088 there):
//
//   tests/integration/netns_xvfb_run.sh build/bench/bench_brief_page [seconds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/core/app_core.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/level_meter.h"
#include "bench/qt/bench_support.h"
#include "bench/qt/surface_run.h"

namespace {

int g_seconds = 10;
int g_rc = 0;

void bench()
{
    if (!run_until([] { return ui_core()->store.read_finished; }, 20000)) {
        std::printf("FAILED: no full read from kt40-mixer\n");
        g_rc = 1;
        return;
    }
    brief_record* r = brief_page_record();
    if (!r || !page_shown_is(PAGE_BRIEF)) {
        std::printf("FAILED: the brief page is not shown\n");
        g_rc = 1;
        return;
    }
    run_for(1000);   // meters moving
    paint_watch watch;
    int meters = 0;
    for (brief_strip* s : r->strips)
        for (int m = 0; m < s->meter_count(); ++m) {
            s->meters[static_cast<size_t>(m)]->installEventFilter(&watch);
            ++meters;
        }
    const cpu_span span = measure_cpu(g_seconds * 1000);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("cpu, brief page, %d meters moving: %.2f s CPU in %.2f s = %.2f %% of one core "
                "(%llu meter repaints, %.0f per second; load average %.2f)\n",
                meters, span.cpu_s(), span.wall_s(), span.percent(), static_cast<unsigned long long>(watch.paints),
                static_cast<double>(watch.paints) / span.wall_s(), load[0]);
}

}  // namespace

int main(int argc, char** argv)
{
    g_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rc = surface_bench_run("brief", [](main_window&, mixer_process&) { bench(); });
    return rc != 0 ? rc : g_rc;
}
