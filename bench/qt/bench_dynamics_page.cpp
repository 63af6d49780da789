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
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/pages/home_page.h"
#include "app/ui/pages/in_charts_page.h"
#include "app/ui/pages/input_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/channel_strip.h"
#include "app/ui/widgets/dyn_chart.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

namespace fs = std::filesystem;

namespace {

int g_seconds = 10;

double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run_until(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limit_ms)
        run_for(20);
    return done();
}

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
    const double c0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    run_for(g_seconds * 1000);
    const double cpu = cpu_seconds() - c0;
    const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("cpu, input 1 dynamics page, meters polled every 50 ms: %.2f s CPU in %.2f s = %.2f %% of one core\n",
                cpu, secs, 100.0 * cpu / secs);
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
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("kt40_bench_dyn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::ofstream("nativecfg.ini") << "[app]\nLINK=tcp\n";
    mixer_process mixer;
    if (!mixer.start()) {
        std::fprintf(stderr, "kt40-mixer did not start\n");
        return 1;
    }
    kt40_started_hook = [](main_window& w) {
        QTimer::singleShot(0, &w, [&w] {
            std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
            bench(w);
            w.close();
        });
    };
    std::fflush(stdout);
    char arg0[] = "kt40";
    char* args[] = {arg0, nullptr};
    const int rc = kt40_main(1, args);
    mixer.stop();
    fs::current_path(old);
    fs::remove_all(dir);
    return rc;
}
