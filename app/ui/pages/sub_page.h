// A channel page's sub-page holder (the input page's dynamics page, the
// output page's compressor, link and send pages): it covers the page and
// stays hidden until a button opens it; the sub-page closes it again.
#pragma once
#include <initializer_list>

#include "app/ui/page_manager.h"

// Creates the holder over the page, hidden, with its pages, and makes it the
// page's holder (page_own_holder_count / page_own_holder serve slots 11, 12).
page_holder* sub_holder_create(page_object* page, std::initializer_list<page_id> pages);
// Selects page id in the holder and sends it select (a, b), the holder left
// hidden (on the page's own select).
void sub_holder_prepare(page_holder* h, page_id id, int a, int b);
// Shows the holder with page id and sends it select (a, b) with delivery.
// False, and the holder stays hidden, when no such page is registered: an
// empty holder would cover the page with nothing to close it.
bool sub_holder_open(page_holder* h, page_id id, int a, int b);
void sub_holder_close(page_holder* h);
bool sub_holder_shown(const page_holder* h);
