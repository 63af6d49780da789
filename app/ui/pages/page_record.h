// Gives a page made by its descriptor's create slot its record.
#pragma once
#include <memory>

#include <QPointer>

#include "app/ui/page_manager.h"
#include "app/ui/ui_context.h"

// Makes the record, lets the page own it and remembers the page in
// `current` for the module's record accessor. A record with a `core`
// gets the running surface's core (null in tests without one).
template <class T>
T& page_record_attach(page_object* page, QPointer<page_object>& current)
{
    auto owned = std::make_unique<T>();
    T& r = *owned;
    r.page = page;
    if constexpr (requires { r.core = ui_core(); })
        r.core = ui_core();
    page->data = std::move(owned);
    current = page;
    return r;
}
