/*
 * Measures CPU and wall time across stretches of the Qt event loop, runs that loop for a set time
 * or until a condition holds, counts paint events and prints latency percentiles. cpu_span starts
 * both clocks when built and stop() fixes both spans, so measure_cpu only brackets run_for.
 */
#include "bench/qt/bench_support.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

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
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    // done() is polled every 20 ms, so the condition is noticed up to 20 ms after it becomes true.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    check.start();
    // Checking first means a condition that is already met skips the loop; the final call tells
    // the caller whether the condition or the time limit ended the wait.
    if (!done())
        loop.exec();
    return done();
}

cpu_span::cpu_span() : cpu0_(cpu_seconds()) { wall_.start(); }

void cpu_span::stop()
{
    cpu_ = cpu_seconds() - cpu0_;
    wall_s_ = static_cast<double>(wall_.elapsed()) / 1000.0;
}

cpu_span measure_cpu(int ms)
{
    cpu_span span;
    run_for(ms);
    span.stop();
    return span;
}

bool paint_watch::eventFilter(QObject*, QEvent* e)
{
    if (e->type() == QEvent::Paint) {
        ++paints;
        if (on_paint)
            on_paint();
    }
    return false;
}

void print_latency(const char* what, std::vector<double> v, int lost)
{
    if (v.empty()) {
        std::printf("%s: no samples (%d lost)\n", what, lost);
        return;
    }
    std::sort(v.begin(), v.end());
    // The index is p times the count, floored and clamped to the last sample: with 10 samples, p50
    // takes index 5 and p99 takes index 9, the largest.
    auto pct = [&](double p) { return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))]; };
    double sum = 0;
    for (double x : v)
        sum += x;
    const auto over = std::count_if(v.begin(), v.end(), [](double x) { return x > 21.0; });
    std::printf("%s: n=%zu lost=%d  mean %.2f ms  p50 %.2f ms  p99 %.2f ms  max %.2f ms  over 21 ms: %td\n", what,
                v.size(), lost, sum / static_cast<double>(v.size()), pct(0.50), pct(0.99), v.back(), over);
}
