#include "app/main_loop.h"

#include "app/app_core.h"

main_loop::main_loop(app_core& app, QObject* parent) : QObject(parent), app_(app)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(MAIN_LOOP_PERIOD_MS);
    connect(&timer_, &QTimer::timeout, this, &main_loop::pass);
}

void main_loop::start() { timer_.start(); }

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
    if (app_.shell.engine_enabled && engine_pass)
        engine_pass();
}
