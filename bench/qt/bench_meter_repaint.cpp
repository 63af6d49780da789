// CPU cost of level meters on a real window: 26 meters (every channel of the
// brief page) get a new value 20 times a second for 10 s, as meter polling
// does. Prints the process CPU time (user + system) against the wall time.
// Run it on a display, or under Xvfb:
//   xvfb-run -a ./bench_meter_repaint [seconds] [smooth|random]
// "smooth" moves each meter a little per update (programme material);
// "random" jumps anywhere in the range every time (the worst case).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "app/ui/widgets/level_meter.h"
#include "bench/qt/bench_support.h"

namespace {

constexpr int METER_COUNT = 26;
constexpr int UPDATE_MS = 50;

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool random_jumps = argc > 2 && std::strcmp(argv[2], "random") == 0;

    QWidget window;
    window.setFixedSize(1280, 800);
    window.setStyleSheet("background: #202020;");
    std::vector<level_meter*> meters;
    for (int i = 0; i < METER_COUNT; ++i) {
        level_meter* m = meter_create(&window);
        m->setGeometry(20 + i * 48, 200, 8, 400);
        meters.push_back(m);
    }
    window.show();

    std::mt19937 rng(1);
    std::uniform_int_distribution<int> any(0, 120), step(-6, 6);
    std::vector<int> level(METER_COUNT, 60);
    long updates = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (int i = 0; i < METER_COUNT; ++i) {
            level[i] = random_jumps ? any(rng) : std::clamp(level[i] + step(rng), 0, 120);
            meter_set_value(meters[i], level[i]);
        }
        ++updates;
    });

    // Start measuring once the window is up, so start-up costs are not counted.
    std::optional<cpu_span> span;
    QTimer::singleShot(500, [&] {
        span.emplace();
        poll.start(UPDATE_MS);
        QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    });
    app.exec();
    if (!span)
        return 1;
    span->stop();
    const double secs = span->wall_s();
    std::printf("meters %d, %s values, %ld updates in %.2f s (platform %s)\n", METER_COUNT,
                random_jumps ? "random" : "smooth", updates, secs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("cpu %.3f s = %.2f %% of one core\n", span->cpu_s(), span->percent());
    return 0;
}
