// CPU of the whole surface on the brief page against kt40-mixer: all 26
// meters polled every 50 ms and drawn every 20 ms (the simulator's meters
// move when read). Run it in a private network namespace with its own X
// server (the surface uses the fixed ports 8087/8088 there):
//
//   tests/integration/netns_xvfb_run.sh build/bench/bench_brief_page [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "app/core/app_core.h"
#include "app/startup.h"
#include "app/ui/page_manager.h"
#include "app/ui/pages/brief_page.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/level_meter.h"
#include "platform/desktop/main_window.h"
#include "tests/support/mixer_process.h"

namespace fs = std::filesystem;

namespace {

double cpu_seconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
         + static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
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

// Counts the paints of the widgets it watches.
struct paint_count : QObject {
    uint64_t paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int g_seconds = 10;
int g_rc = 0;

void bench(main_window&)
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
    paint_count watch;
    int meters = 0;
    for (brief_strip* s : r->strips)
        for (int m = 0; m < s->meter_count(); ++m) {
            s->meters[static_cast<size_t>(m)]->installEventFilter(&watch);
            ++meters;
        }
    const double c0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    run_for(g_seconds * 1000);
    const double cpu = cpu_seconds() - c0;
    const double secs = static_cast<double>(wall.elapsed()) / 1000.0;
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("cpu, brief page, %d meters moving: %.2f s CPU in %.2f s = %.2f %% of one core "
                "(%llu meter repaints, %.0f per second; load average %.2f)\n",
                meters, cpu, secs, 100.0 * cpu / secs, static_cast<unsigned long long>(watch.paints),
                static_cast<double>(watch.paints) / secs, load[0]);
}

}  // namespace

int main(int argc, char** argv)
{
    g_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("kt40_bench_brief_" + std::to_string(::getpid()));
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
    return rc != 0 ? rc : g_rc;
}
