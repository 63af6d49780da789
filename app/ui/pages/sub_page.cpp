/*
 * Sub-page holders cover the whole page, start hidden and are listed in page->holders. prepare
 * selects a page and sends it select without showing the holder, passing false. open shows and
 * raises the holder before sending select with true. close only hides it. prepare and open both
 * check page_desc_of first, so an unregistered id leaves the holder hidden.
 */
#include "app/ui/pages/sub_page.h"

#include "app/ui/ui_context.h"

page_holder* sub_holder_create(page_object* page, std::initializer_list<page_id> pages)
{
    page_holder* h = holder_create(page);
    ui_fill_parent(h);
    for (page_id id : pages)
        holder_add(h, id);
    h->hide();
    page->holders.push_back(h);
    return h;
}

void sub_holder_prepare(page_holder* h, page_id id, int a, int b)
{
    // Hides first, so the holder ends hidden even when id is not registered.
    h->hide();
    if (!page_desc_of(id))
        return;
    if (page_object* p = holder_select(h, id))
        page_send(p, page_msg::select(a, b), false);
}

bool sub_holder_open(page_holder* h, page_id id, int a, int b)
{
    if (!page_desc_of(id))
        return false;
    page_object* p = holder_select(h, id);
    if (!p)
        return false;
    h->show();
    // Raised above the page's other children so it covers them.
    h->raise();
    page_send(p, page_msg::select(a, b), true);
    return true;
}

void sub_holder_close(page_holder* h) { h->hide(); }

bool sub_holder_shown(const page_holder* h) { return !h->isHidden(); }
