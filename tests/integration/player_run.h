// The player page as a user works it: waiting for the USB disk's folder
// list, then tapping rows of the browser's lists.
#pragma once
#include <QTest>

#include "app/ui/pages/player_page.h"
#include "app/ui/widgets/media_list.h"

// The page exists, no scan runs and the folder list has entries.
inline bool player_listed()
{
    const player_record* r = player_page_record();
    return r && !media_is_scanning(*player_media()) && r->folder_list->count() > 0;
}

// A tap in the middle of a list row (rows scrolled into view count from the top).
inline void tap_row(media_list* l, int row)
{
    const QPoint p(40, l->contentsRect().top() + l->offset() + row * l->row_h() + l->row_h() / 2);
    QTest::mouseClick(l, Qt::LeftButton, {}, p);
}
