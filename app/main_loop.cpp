#include "app/main_loop.h"

#include <algorithm>
#include <chrono>

#include "app/core/app_core.h"

main_loop::main_loop(app_core& app, QObject* parent) : QObject(parent), app_(app)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    timer_.setInterval(MAIN_LOOP_PERIOD_MS);
    connect(&timer_, &QTimer::timeout, this, &main_loop::pass);
    if (deadline_.fd() >= 0) {
        deadline_notifier_ = std::make_unique<QSocketNotifier>(deadline_.fd(), QSocketNotifier::Read);
        connect(deadline_notifier_.get(), &QSocketNotifier::activated, this, [this] {
            deadline_.drain();
            pass();
        });
    }
}

void main_loop::start() { schedule_next(false); }

void main_loop::wake()
{
    // Many wakes before the pass runs collapse into one queued call.
    if (!wake_pending_.exchange(true))
        QMetaObject::invokeMethod(this, &main_loop::pass, Qt::QueuedConnection);
}

void main_loop::pass()
{
    wake_pending_.store(false);
    timers_run(app_.timers);
    const bool engine_ran = app_.shell.engine_enabled && engine_pass;
    if (engine_ran)
        engine_pass();
    schedule_next(engine_ran);
    follow_wake_fd();
}

void main_loop::schedule_next(bool engine_ran)
{
    // The next pass comes when the next send phase is due (and never later
    // than the period): a timer that fires a moment early would otherwise
    // find 19 ms since the last send phase and leave a change waiting for
    // a second one.
    int next = MAIN_LOOP_PERIOD_MS;
    if (engine_ran) {
        const uint32_t since = ms_since(app_.clock.now_ms(), app_.engine.last_send_phase);
        if (since < SEND_PHASE_MS)
            next = std::clamp(static_cast<int>(SEND_PHASE_MS - since), 1, MAIN_LOOP_PERIOD_MS);
    }
    if (deadline_.fd() < 0) {
        timer_.start(next);
        return;
    }
    // The tick counts whole milliseconds of the steady clock, so the send
    // phase is due at the very start of the tick `next` ahead: waking there,
    // not a fraction of a millisecond after it, keeps send phases 20 ms apart
    // instead of up to 21.
    using namespace std::chrono;
    const auto tick = floor<milliseconds>(steady_clock::now().time_since_epoch());
    deadline_.arm(steady_clock::time_point(tick + milliseconds(next)));
}

void main_loop::follow_wake_fd()
{
    const int fd = wake_fd ? wake_fd() : -1;
    if (fd == notifier_fd_)
        return;
    notifier_.reset();
    notifier_fd_ = fd;
    if (fd < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { wake(); });
}
