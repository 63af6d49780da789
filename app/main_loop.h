// The main loop on top of Qt's event loop: the core timers and one sync-engine
// pass at least every 20 ms, and a pass at once when a transport thread (or a
// value report) asks for it. No busy waiting: between passes the thread sleeps
// in the event loop.
#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <atomic>
#include <functional>

#include "platform/deadline_timer.h"

struct app_core;

constexpr int MAIN_LOOP_PERIOD_MS = 20;

class main_loop : public QObject {
    Q_OBJECT
public:
    explicit main_loop(app_core& app, QObject* parent = nullptr);
    // One engine pass; empty until the sync engine is attached.
    std::function<void()> engine_pass;
    // A descriptor that wakes the loop when readable (a transport without a
    // receive thread), or -1; asked again after every pass, since a pass may
    // close or open the connection.
    std::function<int()> wake_fd;
    void start();
    // Thread-safe: asks for a pass as soon as the main thread is free.
    void wake();

private:
    void pass();
    void schedule_next(bool engine_ran);
    void follow_wake_fd();

    app_core& app_;
    // Passes are timed by the deadline timer; the Qt timer stands in only
    // when the system gives no deadline timer.
    deadline_timer deadline_;
    std::unique_ptr<QSocketNotifier> deadline_notifier_;
    QTimer timer_;
    std::atomic<bool> wake_pending_{false};
    std::unique_ptr<QSocketNotifier> notifier_;
    int notifier_fd_ = -1;
};
