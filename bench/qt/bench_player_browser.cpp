// The player's file browser with a 2000-file folder: the time to fill the
// file list and show its first page, the time to page down and to scroll by
// a drag step (each with its repaint), and the CPU used while a file plays:
// the disc turning and the time shown once a second, for ten seconds.
//
//   xvfb-run -a build/bench/bench_player_browser      (or QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/res/res_volume.h"
#include "app/ui/font_cache.h"
#include "app/ui/ui_context.h"
#include "app/ui/widgets/disc.h"
#include "app/ui/widgets/media_list.h"
#include "bench/qt/bench_support.h"

namespace {

constexpr int FILES = 2000;
constexpr int PLAY_SECONDS = 10;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    steady_tick_clock clock;
    if (!res_mount())
        std::printf("resource volume missing: default font and no images\n");
    QWidget window;
    window.resize(1280, 800);
    ui_init(&window, &window, clock);
    font_preload();
    auto* column = new QVBoxLayout(&window);
    auto* disc = new media_disc(&window);
    auto* time_label = new QLabel("00:00", &window);
    auto* list = new media_list(&window);
    list->setFont(*font_get(18));
    list->set_row_height(40);
    column->addWidget(disc);
    column->addWidget(time_label);
    column->addWidget(list, 1);
    window.show();
    app.processEvents();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < FILES; ++i)
        list->insert(-1, std::to_string(i + 1) + ".Track " + std::to_string(i + 1) + " - a fairly long title.mp3",
                     static_cast<uintptr_t>(i));
    list->select(FILES / 2);
    list->scroll_to(FILES / 2);
    list->repaint();
    const double fill_ms = static_cast<double>(t.nsecsElapsed()) / 1e6;

    std::vector<double> page_ms, scroll_ms;
    for (int i = 0; i < 40; ++i) {
        t.restart();
        list->page_down();
        list->repaint();
        page_ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    for (int i = 0; i < 200; ++i) {
        t.restart();
        list->scroll_to(std::max(0, FILES / 2 - i));   // one row per step
        list->repaint();
        scroll_ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }

    // Playing: the disc turns, the time label changes once a second.
    disc->play();
    int seconds = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++seconds;
        time_label->setText(QString::asprintf("%02d:%02d", seconds / 60, seconds % 60));
    });
    tick.start(1000);
    cpu_span span;
    QTimer::singleShot(PLAY_SECONDS * 1000, &app, &QApplication::quit);
    app.exec();
    span.stop();

    std::printf("file list of %d entries: filled and first page shown in %.1f ms\n", FILES, fill_ms);
    std::printf("page down with repaint: median %.2f ms, worst %.2f ms\n", median(page_ms),
                *std::max_element(page_ms.begin(), page_ms.end()));
    std::printf("scroll by one row with repaint: median %.2f ms, worst %.2f ms\n", median(scroll_ms),
                *std::max_element(scroll_ms.begin(), scroll_ms.end()));
    std::printf("playing for %.1f s (disc turning, time once a second): %.2f %% of one core (goal: under 5 %%)\n",
                span.wall_s(), span.percent());
    return 0;
}
