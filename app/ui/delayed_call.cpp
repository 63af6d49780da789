/*
 * Runs fn(a, b) once through QTimer::singleShot, owned by the given context or else by the
 * application.
 */
#include "app/ui/delayed_call.h"

#include <QCoreApplication>
#include <QTimer>

void delayed_call(std::function<void(intptr_t, intptr_t)> fn, intptr_t a, intptr_t b,
                  uint32_t delay_ms, QObject* context)
{
    QObject* owner = context ? context : QCoreApplication::instance();
    QTimer::singleShot(static_cast<int>(delay_ms), owner, [fn = std::move(fn), a, b] { fn(a, b); });
}
