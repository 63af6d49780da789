// A one-shot call on the main thread after a delay.
#pragma once
#include <cstdint>
#include <functional>

class QObject;

// Calls fn(a, b) once after delay_ms. With a context object, the call is
// dropped when that object is deleted first.
void delayed_call(std::function<void(intptr_t a, intptr_t b)> fn, intptr_t a, intptr_t b,
                  uint32_t delay_ms, QObject* context = nullptr);
