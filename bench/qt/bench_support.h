// What the window benchmarks measure with: the process's CPU time over a
// stretch of the event loop, running the loop for a while or until a
// condition, paint counting and latency figures.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// User plus system CPU time of this process, in seconds.
double cpu_seconds();

// Runs the event loop (nothing else) for ms, or until done() or the time is up.
void run_for(int ms);
bool run_until(const std::function<bool()>& done, int limit_ms);

// CPU and wall time from construction to stop().
class cpu_span {
public:
    cpu_span();
    void stop();
    double cpu_s() const { return cpu_; }
    double wall_s() const { return wall_s_; }
    double percent() const { return wall_s_ > 0 ? 100.0 * cpu_ / wall_s_ : 0.0; }

private:
    double cpu0_;
    QElapsedTimer wall_;
    double cpu_ = 0, wall_s_ = 0;
};

// Runs the event loop for ms and measures it.
cpu_span measure_cpu(int ms);

// Counts the paint events of every widget it is installed on; on_paint, when
// set, runs for each.
struct paint_watch : QObject {
    uint64_t paints = 0;
    std::function<void()> on_paint;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

using bench_clock = std::chrono::steady_clock;
inline double ms_between(bench_clock::time_point a, bench_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// "what: n=.. lost=..  mean  p50  p99  max  over 21 ms" in milliseconds.
void print_latency(const char* what, std::vector<double> samples_ms, int lost);
